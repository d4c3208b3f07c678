// The panel in a real window: a timer at the simulator's panel rate runs a
// cycle and redraws; left clicks go to the panel (in edit mode they pick
// and drag gauges instead), keys and clicks beside it to the live strip;
// the panel is shown at 1x, 2x or fitted to the window; it runs until
// closed (or Q / Escape).
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/common/panel_constants.h"
#include "host/panel_host/live/window.h"

namespace live_window {

namespace {

constexpr UINT_PTR kCycleTimer = 1;
using panel_constants::kCyclesPerSecond;
// The timer is set for when the next cycle falls due (and again after
// each), so the process wakes at the panel's rate and no more; cycles
// follow the clock, not the timer, whose messages come late or merge when
// drawing is slow.
// Behind by more than this (a stalled machine), the panel skips ahead
// rather than running a burst of cycles.
constexpr int64_t kMostCyclesAtOnce = 4;
const char kWindowClass[] = "PanelHostWindow";
using panel_constants::kOutsidePanel;  // below a panel lower than the strip, as in snapshots
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

enum class Zoom { One, Two, Fit };

struct WindowState {
  const WindowPanel* panel;
  raster::Surface canvas;       // the whole client area
  raster::Surface panelCanvas;  // the panel alone, before it is placed
  raster::Surface panelShown;   // the panel as last placed on the canvas
  raster::Surface stripCanvas;  // the strip alone
  raster::Surface stripShown;   // the strip as last placed
  bool wholeAgain;              // the next frame places everything (a new layout)
  bool stale;                   // something changed: a frame is due
  bool acted;                   // by the user: the next frame draws the whole panel
  bool overlaid;                // the last frame drew the overlay
  UINT tick;                    // the timer's interval now, 0 when stopped
  LARGE_INTEGER start;
  LARGE_INTEGER frequency;
  int64_t cyclesRun;
  live_strip::Strip strip;
  bool wasPaused;
  bool dragging;
  Zoom zoom;
  int shownWidth, shownHeight;  // the panel as shown
};

bool Live(const WindowState* state) { return state->panel->live != nullptr; }

// Cycles fall due from now on, not for the time spent paused.
void Restart(WindowState* state) {
  QueryPerformanceCounter(&state->start);
  state->cyclesRun = 0;
}

// The cycles due since the window opened that have not run yet.
int64_t CyclesDue(WindowState* state) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  int64_t due = (now.QuadPart - state->start.QuadPart) * kCyclesPerSecond / state->frequency.QuadPart;
  int64_t behind = due - state->cyclesRun;
  if (behind > kMostCyclesAtOnce) {
    state->cyclesRun = due - kMostCyclesAtOnce;
    behind = kMostCyclesAtOnce;
  }
  return behind;
}

// The panel's size at a zoom of 1x or 2x (capped to the screen it is made for).
void PanelAt(const WindowState* state, int scale, int* w, int* h) {
  const WindowPanel& panel = *state->panel;
  *w = panel.width;
  *h = panel.height;
  if (scale == 1) return;
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRect(&frame, kStyle, FALSE);
  live_strip::PanelAtTwice(panel.width, panel.height, frame.right - frame.left, Live(state), w, h);
}

// The client area a zoom of 1x or 2x needs.
void ClientFor(const WindowState* state, int scale, int* width, int* height) {
  PanelAt(state, scale, width, height);
  if (Live(state)) {
    *width += live_strip::kWidth;
    if (*height < live_strip::kMinHeight) *height = live_strip::kMinHeight;
  }
}

// The canvas for a client area of width x height, and the panel's size in
// it: at its zoom, or as large as fits beside the strip.
void Layout(WindowState* state, int width, int height) {
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  const WindowPanel& panel = *state->panel;
  int w = panel.width, h = panel.height;
  if (state->zoom == Zoom::Two) {
    PanelAt(state, 2, &w, &h);
  } else if (state->zoom == Zoom::Fit) {
    int roomW = width - (Live(state) ? live_strip::kWidth : 0);
    if (roomW < 1) roomW = 1;
    // The larger scale that keeps the whole panel in the room left.
    if (int64_t(roomW) * panel.height <= int64_t(height) * panel.width) {
      w = roomW;
      h = int(int64_t(roomW) * panel.height / panel.width);
    } else {
      h = height;
      w = int(int64_t(height) * panel.width / panel.height);
    }
    if (w < 1) w = 1;
    if (h < 1) h = 1;
  }
  state->shownWidth = w;
  state->shownHeight = h;
  if (state->canvas.width != width || state->canvas.height != height) {
    raster::FreeSurface(&state->canvas);
    state->canvas = raster::MakeSurface(width, height, kOutsidePanel);
  }
  if (Live(state) && state->stripCanvas.height != height) {
    raster::FreeSurface(&state->stripCanvas);
    raster::FreeSurface(&state->stripShown);
    state->stripCanvas = raster::MakeSurface(live_strip::kWidth, height, kOutsidePanel);
    state->stripShown = raster::MakeSurface(live_strip::kWidth, height, kOutsidePanel);
  }
  state->wholeAgain = true;
  // A panel wider than the window leaves the strip in view, over its right part.
  state->strip.left = Live(state) && w > width - live_strip::kWidth ? width - live_strip::kWidth : w;
  if (state->strip.left < 0) state->strip.left = 0;
  state->strip.height = height;
  state->strip.zoomPercent = state->zoom == Zoom::Fit ? 0 : int(int64_t(w) * 100 / panel.width);
}

// Window pixels to panel pixels; false outside the panel.
bool ToPanel(const WindowState* state, int x, int y, int* px, int* py) {
  if (x < 0 || y < 0 || x >= state->shownWidth || y >= state->shownHeight) return false;
  if (Live(state) && x >= state->strip.left) return false;
  *px = int(int64_t(x) * state->panel->width / state->shownWidth);
  *py = int(int64_t(y) * state->panel->height / state->shownHeight);
  return true;
}

void Invalidate(HWND window, const raster::Box& box) {
  RECT r = {box.x0, box.y0, box.x1, box.y1};
  InvalidateRect(window, &r, FALSE);
}

// At most this many boxes of change a frame; past it they grow.
constexpr int kMostBoxes = 64;

// The shown pixels whose area reaches into a box of panel pixels, one
// wider each side, clipped to what shows of the panel.
raster::Box ShownBox(const WindowState* state, const raster::Box& box, int room) {
  const int pw = state->panel->width, ph = state->panel->height, sw = state->shownWidth, sh = state->shownHeight;
  raster::Box at = box;
  if (sw != pw || sh != ph) {
    at = {int(int64_t(box.x0) * sw / pw) - 1, int(int64_t(box.y0) * sh / ph) - 1,
          int((int64_t(box.x1) * sw + pw - 1) / pw) + 1, int((int64_t(box.y1) * sh + ph - 1) / ph) + 1};
    if (at.x0 < 0) at.x0 = 0;
    if (at.y0 < 0) at.y0 = 0;
  }
  if (at.x1 > sw) at.x1 = sw;
  if (at.y1 > sh) at.y1 = sh;
  if (at.x1 > room) at.x1 = room;
  if (at.x1 > state->canvas.width) at.x1 = state->canvas.width;
  if (at.y1 > state->canvas.height) at.y1 = state->canvas.height;
  return at;
}

// The panel's pixels of the shown box at onto the canvas: copied at 1x and
// 2x, else area-scaled. A row after the first is made as the second row of
// a piece, since a scaling's first row is not always computed as the rows
// after it (x87 intermediates): so every box gives the pixels a scaling of
// the whole panel gives, wherever it starts.
void Place(WindowState* state, const raster::Box& at) {
  const raster::Surface& from = state->panelCanvas;
  raster::Surface& canvas = state->canvas;
  const int pw = state->panel->width, ph = state->panel->height, sw = state->shownWidth, sh = state->shownHeight;
  if (sw == pw && sh == ph) {
    raster::CopyBox(&canvas, from, at);
  } else if (sw == 2 * pw && sh == 2 * ph) {
    // At 2x each shown pixel covers a quarter of one panel pixel: its
    // area mean is that pixel (the panel is opaque), so it is copied.
    for (int y = at.y0; y < at.y1; ++y) {
      const uint32_t* row = from.pixels + size_t(y / 2) * size_t(from.width);
      uint32_t* to = canvas.pixels + size_t(y) * size_t(canvas.width);
      for (int x = at.x0; x < at.x1; ++x) to[x] = row[x / 2] | raster::kOpaqueBlack;
    }
  } else {
    int above = at.y0 > 0 ? 1 : 0;
    raster::Surface piece = raster::MakeSurface(at.x1 - at.x0, at.y1 - at.y0 + above, 0xFF000000u);
    if (piece.pixels == nullptr) return;
    raster::ScaleAreaPart(from, sw, sh, at.x0, at.y0 - above, &piece);
    for (int y = at.y0; y < at.y1; ++y)
      std::memcpy(canvas.pixels + size_t(y) * size_t(canvas.width) + size_t(at.x0),
                  piece.pixels + size_t(y - at.y0 + above) * size_t(piece.width),
                  sizeof(uint32_t) * size_t(piece.width));
    raster::FreeSurface(&piece);
  }
}

// A frame: the panel and the strip drawn where they may have changed, and
// only the boxes where they differ from what the canvas shows are placed
// (scaled at a zoom) and invalidated, each on its own.
void Redraw(WindowState* state, HWND window) {
  state->stale = false;
  bool whole = state->wholeAgain || state->panelShown.pixels == nullptr;
  bool userAct = state->acted;
  state->acted = false;
  if (state->canvas.pixels == nullptr) return;
  const WindowPanel& panel = *state->panel;
  raster::Surface& canvas = state->canvas;
  bool overlay = Live(state) && (state->strip.overlay || state->strip.edit);
  raster::Box hint[kMostBoxes];
  // The overlay, and whatever the user did (a move, a reload), redraw it all.
  bool all = whole || userAct || overlay || state->overlaid;
  int hints = panel.draw(panel.context, &state->panelCanvas, all, hint, kMostBoxes);
  if (overlay) panel.live->overlay(panel.context, &state->panelCanvas);
  state->overlaid = overlay;
  if (whole) {
    for (int i = 0; i < canvas.width * canvas.height; ++i) canvas.pixels[i] = kOutsidePanel;
    InvalidateRect(window, nullptr, FALSE);
  }
  raster::Box boxes[kMostBoxes];
  int count = 0;
  const raster::Box panelBox = {0, 0, state->panelCanvas.width, state->panelCanvas.height};
  if (whole) boxes[count++] = panelBox;
  else if (hints < 0) raster::ChangedBoxes(state->panelCanvas, state->panelShown, panelBox, boxes, &count, kMostBoxes);
  else
    for (int i = 0; i < hints; ++i)
      raster::ChangedBoxes(state->panelCanvas, state->panelShown, hint[i], boxes, &count, kMostBoxes);
  count = raster::MergeOverlapping(boxes, count);
  // The panel's part left of the strip, as shown.
  int room = Live(state) ? state->strip.left : canvas.width;
  for (int i = 0; i < count; ++i) {
    raster::CopyBox(&state->panelShown, state->panelCanvas, boxes[i]);
    raster::Box at = ShownBox(state, boxes[i], room);
    if (raster::IsEmpty(at)) continue;
    Place(state, at);
    if (!whole) Invalidate(window, at);
  }
  if (Live(state) && state->stripCanvas.pixels != nullptr) {
    // Drawn on a surface of its own, only where a line changed, then placed
    // where it is.
    int left = state->strip.left;
    state->strip.left = 0;
    raster::Box lines[live_strip::kMostChanged];
    int changed = live_strip::DrawChanged(&state->strip, &state->stripCanvas, whole, lines, live_strip::kMostChanged);
    state->strip.left = left;
    raster::Box shown[kMostBoxes];
    int n = 0;
    if (whole) shown[n++] = {0, 0, state->stripCanvas.width, state->stripCanvas.height};  // the canvas was cleared
    else
      for (int i = 0; i < changed; ++i)
        raster::ChangedBoxes(state->stripCanvas, state->stripShown, lines[i], shown, &n, kMostBoxes);
    n = raster::MergeOverlapping(shown, n);
    for (int i = 0; i < n; ++i) {
      const raster::Box& b = shown[i];
      raster::CopyBox(&state->stripShown, state->stripCanvas, b);
      for (int y = b.y0; y < b.y1 && y < canvas.height; ++y)
        for (int x = b.x0; x < b.x1 && left + x < canvas.width; ++x)
          if (left + x >= 0)
            canvas.pixels[size_t(y) * size_t(canvas.width) + size_t(left + x)] =
                state->stripCanvas.pixels[size_t(y) * size_t(state->stripCanvas.width) + size_t(x)] | raster::kOpaqueBlack;
      if (!whole) Invalidate(window, {left + b.x0, b.y0, left + b.x1, b.y1});
    }
  }
  state->wholeAgain = false;
}

// The cycles that have fallen due, by the clock: after every message, so
// that neither drawing nor a flood of keys (whose messages come before the
// timer's) holds the panel's clock back. True when any ran.
bool RunDue(WindowState* state) {
  if (state->strip.paused) return false;
  int64_t due = CyclesDue(state);
  for (int64_t i = 0; i < due; ++i) {
    state->panel->cycle(state->panel->context);
    ++state->cyclesRun;
  }
  return due > 0;
}

// Asks for a frame after something the user did; it is drawn once the
// messages waiting are handled, so that a flood of keys costs one frame,
// not one a key.
void Touch(WindowState* state) {
  state->stale = true;
  state->acted = true;
}

// The timer set to wake the loop when the next cycle falls due; stopped
// while paused (a key or a click wakes it then).
void SetTick(WindowState* state, HWND window) {
  UINT ms = 0;
  if (!state->strip.paused) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // The instant cycle cyclesRun + 1 falls due, as CyclesDue counts.
    int64_t next = ((state->cyclesRun + 1) * state->frequency.QuadPart + kCyclesPerSecond - 1) / kCyclesPerSecond;
    int64_t left = next - (now.QuadPart - state->start.QuadPart);
    int64_t wait = (left * 1000 + state->frequency.QuadPart - 1) / state->frequency.QuadPart;
    ms = wait < 1 ? 1 : wait > 1000 ? 1000 : UINT(wait);
  }
  if (ms == state->tick) return;
  if (ms == 0) KillTimer(window, kCycleTimer);
  else SetTimer(window, kCycleTimer, ms, nullptr);
  state->tick = ms;
}

// The window's frame around a client area of width x height.
void Resize(HWND window, int width, int height) {
  RECT frame = {0, 0, width, height};
  AdjustWindowRect(&frame, kStyle, FALSE);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NextZoom(WindowState* state, HWND window) {
  state->zoom = state->zoom == Zoom::One ? Zoom::Two : state->zoom == Zoom::Two ? Zoom::Fit : Zoom::One;
  if (state->zoom == Zoom::Fit) {
    RECT client;
    GetClientRect(window, &client);
    Layout(state, client.right, client.bottom);
  } else {
    int width = 0, height = 0;
    ClientFor(state, state->zoom == Zoom::Two ? 2 : 1, &width, &height);
    Layout(state, width, height);
    Resize(window, width, height);  // WM_SIZE lays it out again at the size it got
  }
  std::printf("live: zoom %s\n", state->zoom == Zoom::One ? "1x" : state->zoom == Zoom::Two ? "2x" : "fit");
  std::fflush(stdout);
}

void Act(WindowState* state, HWND window, live_strip::Action action) {
  if (action == live_strip::Action::None) return;
  if (action == live_strip::Action::Quit) {
    DestroyWindow(window);
    return;
  }
  if (action == live_strip::Action::Zoom) NextZoom(state, window);
  if (action == live_strip::Action::Step) state->panel->cycle(state->panel->context);
  if (state->wasPaused && !state->strip.paused) Restart(state);
  state->wasPaused = state->strip.paused;
  Touch(state);
}

// One rectangle of the canvas to the screen, clipped to the canvas.
void PaintRect(const raster::Surface& canvas, HDC dc, RECT r) {
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  if (r.right > canvas.width) r.right = canvas.width;
  if (r.bottom > canvas.height) r.bottom = canvas.height;
  if (canvas.pixels == nullptr || r.right <= r.left || r.bottom <= r.top) return;
  int rows = r.bottom - r.top;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = canvas.width;
  info.bmiHeader.biHeight = -rows;  // rows from the top, as the canvas
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  SetDIBitsToDevice(dc, r.left, r.top, DWORD(r.right - r.left), DWORD(rows), r.left, 0, 0, UINT(rows),
                    canvas.pixels + size_t(r.top) * size_t(canvas.width), &info, DIB_RGB_COLORS);
}

// Only the rectangles invalidated go to the screen, each on its own (not
// the box around them all), as long as they are few.
void Paint(WindowState* state, HWND window) {
  struct {
    RGNDATAHEADER header;
    RECT rects[2 * kMostBoxes];
  } region;
  int rects = 0;
  HRGN update = CreateRectRgn(0, 0, 0, 0);
  if (update != nullptr && GetUpdateRgn(window, update, FALSE) == COMPLEXREGION &&
      GetRegionData(update, sizeof region, reinterpret_cast<RGNDATA*>(&region)) != 0 &&
      region.header.iType == RDH_RECTANGLES)
    rects = int(region.header.nCount);
  if (update != nullptr) DeleteObject(update);
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (rects > 0) {
    for (int i = 0; i < rects; ++i) PaintRect(state->canvas, dc, region.rects[i]);
  } else {
    PaintRect(state->canvas, dc, paint.rcPaint);
  }
  EndPaint(window, &paint);
}

int SpecialKey(WPARAM key) {
  switch (key) {
    case VK_LEFT: return live_strip::kKeyLeft;
    case VK_RIGHT: return live_strip::kKeyRight;
    case VK_UP: return live_strip::kKeyUp;
    case VK_DOWN: return live_strip::kKeyDown;
    case VK_PRIOR: return live_strip::kKeyPageUp;
    case VK_NEXT: return live_strip::kKeyPageDown;
  }
  return 0;
}

void MousePress(WindowState* state, HWND window, int x, int y) {
  int px = 0, py = 0;
  if (ToPanel(state, x, y, &px, &py)) {
    if (Live(state) && state->strip.edit) {
      state->panel->live->editPress(state->panel->context, px, py);
      state->dragging = true;
      SetCapture(window);
      Touch(state);
      return;
    }
    // Between cycles, as the host does: the next cycle acts on it.
    state->panel->click(state->panel->context, px, py);
    if (state->strip.paused) Touch(state);
  } else if (Live(state) && x >= state->strip.left) {
    Act(state, window, live_strip::Click(&state->strip, x, y));
  }
}

void MouseDrag(WindowState* state, HWND, int x, int y, bool shift) {
  if (!state->dragging) return;
  // Past the panel's edge the gauge goes on following the pointer.
  int px = int(int64_t(x) * state->panel->width / state->shownWidth);
  int py = int(int64_t(y) * state->panel->height / state->shownHeight);
  state->panel->live->editDrag(state->panel->context, px, py, shift);
  Touch(state);
}

void MouseRelease(WindowState* state, HWND) {
  if (!state->dragging) return;
  state->dragging = false;
  ReleaseCapture();
  state->panel->live->editRelease(state->panel->context);
  Touch(state);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case WM_TIMER:
      // Only wakes the loop, which runs the cycles due (RunDue).
      return 0;
    case WM_SIZE:
      if (state != nullptr && wParam != SIZE_MINIMIZED) {
        Layout(state, LOWORD(lParam), HIWORD(lParam));
        Redraw(state, window);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (state != nullptr) MousePress(state, window, short(LOWORD(lParam)), short(HIWORD(lParam)));
      return 0;
    case WM_MOUSEMOVE:
      if (state != nullptr)
        MouseDrag(state, window, short(LOWORD(lParam)), short(HIWORD(lParam)), (wParam & MK_SHIFT) != 0);
      return 0;
    case WM_LBUTTONUP:
      if (state != nullptr) MouseRelease(state, window);
      return 0;
    case WM_CAPTURECHANGED:
      if (state != nullptr && state->dragging && reinterpret_cast<HWND>(lParam) != window) MouseRelease(state, window);
      return 0;
    case WM_MOUSEWHEEL:
      if (state != nullptr && Live(state))
        Act(state, window, live_strip::Scroll(&state->strip, short(HIWORD(wParam)) / WHEEL_DELTA * 3));
      return 0;
    case WM_KEYDOWN:
      if (state != nullptr && Live(state) && SpecialKey(wParam) != 0)
        Act(state, window, live_strip::Key(&state->strip, SpecialKey(wParam)));
      return 0;
    case WM_CHAR:
      if (state != nullptr && Live(state)) {
        int key = int(wParam);
        if (key == 9 && GetKeyState(VK_SHIFT) < 0) key = live_strip::kKeyBackTab;
        // Shift and a number key of the top row (scan codes 2 to 10), whatever
        // character the keyboard's layout makes of it: the simulator's pop-ups.
        // In an entry it stays the character (digits need Shift on some layouts).
        int scan = int((lParam >> 16) & 0xFF);
        if (scan >= 2 && scan <= 10 && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 &&
            state->strip.entry == live_strip::Entry::None)
          key = live_strip::kKeyShiftDigit + scan - 1;
        Act(state, window, live_strip::Key(&state->strip, key));
      }
      return 0;
    case WM_PAINT:
      if (state != nullptr) {
        Paint(state, window);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the canvas covers the whole client area
    case WM_CLOSE:  // as Q: asks first when moved gauges are not written yet
      if (state != nullptr && Live(state)) {
        Act(state, window, live_strip::Close(&state->strip));
        return 0;
      }
      break;
    case WM_DESTROY:
      KillTimer(window, kCycleTimer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

WindowResult Failed(const char* reason) {
  WindowResult result = {false, {}};
  std::snprintf(result.reason, sizeof result.reason, "%s", reason);
  return result;
}

void FreeAll(WindowState* state) {
  raster::FreeSurface(&state->canvas);
  raster::FreeSurface(&state->panelCanvas);
  raster::FreeSurface(&state->panelShown);
  raster::FreeSurface(&state->stripCanvas);
  raster::FreeSurface(&state->stripShown);
}

}  // namespace

WindowResult WindowCanOpen() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  bool wine = ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  if (wine) {
    HKEY key = nullptr;
    char driver[64] = "";
    DWORD size = sizeof driver - 1;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\Drivers", 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegQueryValueExA(key, "Graphics", nullptr, nullptr, reinterpret_cast<BYTE*>(driver), &size);
      RegCloseKey(key);
    }
    if (std::strstr(driver, "null") != nullptr)
      return Failed("this Wine prefix has the null graphics driver, which shows no window "
                    "(tools/live-panel opens the window in a prefix with the X11 driver)");
    char display[128];
    if (GetEnvironmentVariableA("DISPLAY", display, sizeof display) == 0 &&
        GetEnvironmentVariableA("WAYLAND_DISPLAY", display, sizeof display) == 0)
      return Failed("no display: DISPLAY is not set");
  }
  return {true, {}};
}

WindowResult RunPanelWindow(const WindowPanel& panel) {
  if (panel.width <= 0 || panel.height <= 0 || panel.cycle == nullptr || panel.draw == nullptr ||
      panel.click == nullptr)
    return Failed("no panel to show");
  WindowResult can = WindowCanOpen();
  if (!can.ok) return can;
  WindowState state = {};
  state.panel = &panel;
  state.zoom = Zoom::One;
  int width = 0, height = 0;
  ClientFor(&state, 1, &width, &height);
  state.panelCanvas = raster::MakeSurface(panel.width, panel.height, 0xFF000000u);
  state.panelShown = raster::MakeSurface(panel.width, panel.height, 0xFF000000u);
  state.strip = live_strip::Make(panel.live, panel.context, panel.width, height);
  Layout(&state, width, height);
  if (state.canvas.pixels == nullptr || state.panelCanvas.pixels == nullptr) {
    FreeAll(&state);
    return Failed("out of memory for the window's picture");
  }

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);  // already registered on a second run: fine

  // The panel's and its window's titles, then the program's.
  char title[256] = "panel_host";
  if (panel.live != nullptr && panel.live->title != nullptr) panel.live->title(panel.context, title, sizeof title);
  RECT frame = {0, 0, width, height};
  AdjustWindowRect(&frame, kStyle, FALSE);
  HWND window = CreateWindowA(kWindowClass, title, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                              frame.bottom - frame.top, nullptr, nullptr, instance, &state);
  if (window == nullptr) {
    DWORD error = GetLastError();
    FreeAll(&state);
    char reason[96];
    std::snprintf(reason, sizeof reason, "the window could not be created (error %lu)", error);
    return Failed(reason);
  }
  Redraw(&state, window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  QueryPerformanceFrequency(&state.frequency);
  Restart(&state);
  SetTick(&state, window);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
    if (!IsWindow(window)) continue;
    bool ran = RunDue(&state);
    if (ran) state.stale = true;
    // A frame once the waiting messages are handled, or with each cycle.
    MSG waiting;
    if (state.stale && (ran || !PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE))) Redraw(&state, window);
    SetTick(&state, window);
  }
  FreeAll(&state);
  return {true, {}};
}

}  // namespace live_window

// The panel in a real window: a timer at the simulator's panel rate runs a
// cycle and redraws; left clicks go to the panel, keys and clicks beside it
// to the live strip; it runs until closed.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/common/panel_constants.h"
#include "host/pictures/render.h"

namespace render {

namespace {

constexpr UINT_PTR kCycleTimer = 1;
using panel_constants::kCyclesPerSecond;
// The timer ticks more often than cycles fall due: cycles follow the clock,
// not the timer, whose messages come late or merge when drawing is slow.
constexpr UINT kTickMilliseconds = 10;
// Behind by more than this (a stalled machine), the panel skips ahead
// rather than running a burst of cycles.
constexpr int64_t kMostCyclesAtOnce = 4;
const char kWindowClass[] = "PanelHostWindow";
using panel_constants::kOutsidePanel;  // below a panel lower than the strip, as in snapshots

struct WindowState {
  const WindowPanel* panel;
  raster::Surface canvas;       // the whole client area
  raster::Surface panelCanvas;  // the panel alone, before it is placed
  LARGE_INTEGER start;
  LARGE_INTEGER frequency;
  int64_t cyclesRun;
  live_strip::Strip strip;
  bool wasPaused;
};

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

void Redraw(WindowState* state, HWND window) {
  if (state->canvas.pixels == nullptr) return;
  const WindowPanel& panel = *state->panel;
  panel.draw(panel.context, &state->panelCanvas);
  if (panel.live != nullptr && state->strip.overlay) panel.live->overlay(panel.context, &state->panelCanvas);
  raster::Blit(&state->canvas, state->panelCanvas, 0, 0, true);
  if (panel.live != nullptr) live_strip::Draw(&state->strip, &state->canvas);
  InvalidateRect(window, nullptr, FALSE);
}

void Act(WindowState* state, HWND window, live_strip::Action action) {
  if (action == live_strip::Action::None) return;
  if (action == live_strip::Action::Step) state->panel->cycle(state->panel->context);
  if (state->wasPaused && !state->strip.paused) Restart(state);
  state->wasPaused = state->strip.paused;
  Redraw(state, window);
}

void Paint(WindowState* state, HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (state->canvas.pixels != nullptr) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = state->canvas.width;
    info.bmiHeader.biHeight = -state->canvas.height;  // rows from the top, as the canvas
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, state->canvas.width, state->canvas.height, 0, 0, 0,
                      state->canvas.height, state->canvas.pixels, &info, DIB_RGB_COLORS);
  }
  EndPaint(window, &paint);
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
      if (state != nullptr && wParam == kCycleTimer && !state->strip.paused) {
        int64_t due = CyclesDue(state);
        for (int64_t i = 0; i < due; ++i) {
          state->panel->cycle(state->panel->context);
          ++state->cyclesRun;
        }
        if (due > 0) Redraw(state, window);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (state != nullptr) {
        int x = short(LOWORD(lParam)), y = short(HIWORD(lParam));
        if (x < state->panel->width && y < state->panel->height) {
          // Between cycles, as the host does: the next cycle acts on it.
          state->panel->click(state->panel->context, x, y);
          if (state->strip.paused) Redraw(state, window);
        } else if (state->panel->live != nullptr && x >= state->strip.left) {
          Act(state, window, live_strip::Click(&state->strip, x, y));
        }
      }
      return 0;
    case WM_CHAR:
      if (state != nullptr && state->panel->live != nullptr) Act(state, window, live_strip::Key(&state->strip, char(wParam)));
      return 0;
    case WM_PAINT:
      if (state != nullptr) {
        Paint(state, window);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // the canvas covers the whole client area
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
  int width = panel.width, height = panel.height;
  if (panel.live != nullptr) {
    width += live_strip::kWidth;
    if (height < live_strip::kMinHeight) height = live_strip::kMinHeight;
  }
  WindowState state = {};
  state.panel = &panel;
  state.canvas = raster::MakeSurface(width, height, kOutsidePanel);
  state.panelCanvas = raster::MakeSurface(panel.width, panel.height, 0xFF000000u);
  state.strip = live_strip::Make(panel.live, panel.context, panel.width, height);
  if (state.canvas.pixels == nullptr || state.panelCanvas.pixels == nullptr) {
    raster::FreeSurface(&state.canvas);
    raster::FreeSurface(&state.panelCanvas);
    return Failed("out of memory for the window's picture");
  }

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);  // already registered on a second run: fine

  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, width, height};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowA(kWindowClass, "panel_host", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              instance, &state);
  if (window == nullptr) {
    DWORD error = GetLastError();
    raster::FreeSurface(&state.canvas);
    raster::FreeSurface(&state.panelCanvas);
    char reason[96];
    std::snprintf(reason, sizeof reason, "the window could not be created (error %lu)", error);
    return Failed(reason);
  }
  Redraw(&state, window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  QueryPerformanceFrequency(&state.frequency);
  Restart(&state);
  SetTimer(window, kCycleTimer, kTickMilliseconds, nullptr);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  raster::FreeSurface(&state.canvas);
  raster::FreeSurface(&state.panelCanvas);
  return {true, {}};
}

}  // namespace render

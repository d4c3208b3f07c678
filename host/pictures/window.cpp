// The panel in a real window: a timer at the simulator's panel rate runs a
// cycle and redraws; left clicks go to the panel; it runs until closed.
#include <windows.h>

#include "host/pictures/render.h"

namespace render {

namespace {

constexpr UINT_PTR kCycleTimer = 1;
constexpr int kCyclesPerSecond = 18;  // the simulator's panel rate
// The timer ticks more often than cycles fall due: cycles follow the clock,
// not the timer, whose messages come late or merge when drawing is slow.
constexpr UINT kTickMilliseconds = 10;
// Behind by more than this (a stalled machine), the panel skips ahead
// rather than running a burst of cycles.
constexpr int64_t kMostCyclesAtOnce = 4;
const char kWindowClass[] = "PanelHostWindow";

struct WindowState {
  const WindowPanel* panel;
  raster::Surface canvas;
  LARGE_INTEGER start;
  LARGE_INTEGER frequency;
  int64_t cyclesRun;
};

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
  state->panel->draw(state->panel->context, &state->canvas);
  InvalidateRect(window, nullptr, FALSE);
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
      if (state != nullptr && wParam == kCycleTimer) {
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
        // Between cycles, as the host does: the next cycle acts on it.
        state->panel->click(state->panel->context, short(LOWORD(lParam)), short(HIWORD(lParam)));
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
    case WM_DESTROY:
      KillTimer(window, kCycleTimer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int RunPanelWindow(const WindowPanel& panel) {
  if (panel.width <= 0 || panel.height <= 0 || panel.cycle == nullptr || panel.draw == nullptr ||
      panel.click == nullptr)
    return 2;
  WindowState state{&panel, raster::MakeSurface(panel.width, panel.height, 0xFF000000u), {}, {}, 0};
  if (state.canvas.pixels == nullptr) return 1;

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);  // already registered on a second run: fine

  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, panel.width, panel.height};
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowA(kWindowClass, "panel_host", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              instance, &state);
  if (window == nullptr) {
    raster::FreeSurface(&state.canvas);
    return 1;
  }
  Redraw(&state, window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  QueryPerformanceFrequency(&state.frequency);
  QueryPerformanceCounter(&state.start);
  SetTimer(window, kCycleTimer, kTickMilliseconds, nullptr);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  raster::FreeSurface(&state.canvas);
  return 0;
}

}  // namespace render

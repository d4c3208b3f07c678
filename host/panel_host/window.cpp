// The panel in a real window: a timer at the simulator's panel rate runs a
// cycle and redraws; left clicks go to the panel; it runs until closed.
#include <windows.h>

#include "host/panel_host/render.h"

namespace render {

namespace {

// WM_TIMER compares against this id and WM_DESTROY kills the timer by it.
constexpr UINT_PTR kCycleTimer = 1;
// Integer division makes this 55 ms, so the timer asks for slightly more than 18 a second.
constexpr UINT kCycleMilliseconds = 1000 / 18;  // 18 panel cycles a second
const char kWindowClass[] = "PanelHostWindow";

// It lives on the stack of RunPanelWindow while the window holds a pointer to it, so it must
// outlast the message loop. The canvas is made and freed there; the panel stays the caller's.
struct WindowState {
  const WindowPanel* panel;
  Canvas canvas;
};

void Redraw(WindowState* state, HWND window) {
  if (state->canvas.pixels == nullptr) return;
  state->panel->draw(state->panel->context, &state->canvas);
  // The screen does not change here: this marks the client area stale, and the next WM_PAINT
  // copies the canvas.
  InvalidateRect(window, nullptr, FALSE);
}

void Paint(WindowState* state, HWND window) {
  PAINTSTRUCT paint;
  // The BeginPaint and EndPaint pair runs even without pixels, since it clears the stale area;
  // otherwise WM_PAINT would keep coming.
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
  // Null for messages that Windows sends before WM_CREATE has stored the pointer, hence the tests
  // below.
  auto* state = reinterpret_cast<WindowState*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case WM_TIMER:
      if (state != nullptr && wParam == kCycleTimer) {
        state->panel->cycle(state->panel->context);
        Redraw(state, window);
      }
      return 0;
    case WM_LBUTTONDOWN:
      // The words of lParam are signed client coordinates: 0xFFFF is -1, not 65535.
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
      // Makes GetMessageA return 0, which ends the loop in RunPanelWindow.
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Blocks until the window is closed, then returns 0; 2 means an unusable panel, 1 that the canvas
// or the window could not be made.
int RunPanelWindow(const WindowPanel& panel) {
  if (panel.width <= 0 || panel.height <= 0 || panel.cycle == nullptr || panel.draw == nullptr ||
      panel.click == nullptr)
    return 2;
  WindowState state{&panel, MakeCanvas(panel.width, panel.height, 0xFF000000u)};
  if (state.canvas.pixels == nullptr) return 1;

  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);  // already registered on a second run: fine

  // No sizing border and no maximize box, so the client area keeps the panel's size and the canvas
  // goes on covering it.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT frame = {0, 0, panel.width, panel.height};
  // Grows the client rectangle by the frame, which makes left and top negative; the outer size is
  // therefore right - left and bottom - top.
  AdjustWindowRect(&frame, style, FALSE);
  HWND window = CreateWindowA(kWindowClass, "panel_host", style, CW_USEDEFAULT, CW_USEDEFAULT,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                              instance, &state);
  if (window == nullptr) {
    FreeCanvas(&state.canvas);
    return 1;
  }
  // WM_CREATE has already run inside CreateWindowA. Drawing before the window is shown gives the
  // first paint a finished picture.
  Redraw(&state, window);
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  SetTimer(window, kCycleTimer, kCycleMilliseconds, nullptr);

  MSG message;
  // WM_QUIT gives 0 and an error -1; both end the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  FreeCanvas(&state.canvas);
  return 0;
}

}  // namespace render

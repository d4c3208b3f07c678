// Runs offset_server.exe as a process of its own for the Wine programs:
// started with arguments, found by its window, always ended.
#pragma once

#include <windows.h>

#include <cstdio>

#include "host/offset_server/offset_server.h"

class ServerProcess {
 public:
  ~ServerProcess() { Stop(); }

  // Starts the server and waits (up to 10 s) for its window of class
  // windowClass. The server ends itself after 60 s whatever happens.
  bool Start(const char* arguments, const char* windowClass = "UIPCMAIN") {
    char command[1024];
    std::snprintf(command, sizeof command, "\"%s\" --lifetime 60000 --class %s %s",
                  OFFSET_SERVER_PATH, windowClass, arguments);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop_[0] ? desktop_ : nullptr;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process_))
      return false;
    for (int i = 0; i < 500; ++i) {
      HWND found = FindWindowExA(nullptr, nullptr, windowClass, nullptr);
      DWORD owner = 0;
      if (found != nullptr) GetWindowThreadProcessId(found, &owner);
      if (found != nullptr && owner == process_.dwProcessId) {
        window_ = found;
        return true;
      }
      if (WaitForSingleObject(process_.hProcess, 20) == WAIT_OBJECT_0) break;
    }
    Stop();
    return false;
  }

  // Closes the window and waits for the process; kills it if it hangs.
  void Stop() {
    if (process_.hProcess == nullptr) return;
    if (window_ != nullptr) PostMessageA(window_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 5000) != WAIT_OBJECT_0) {
      TerminateProcess(process_.hProcess, 3);
      WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    process_ = {};
    window_ = nullptr;
  }

  void Kill() {
    if (process_.hProcess != nullptr) TerminateProcess(process_.hProcess, 3);
    Stop();
  }

  // Sends a control message (offset_server.h) and returns its answer.
  uint32_t Control(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window_, message, wParam, lParam, SMTO_BLOCK, 5000, &answer);
    return uint32_t(answer);
  }

  HWND Window() const { return window_; }

  // Moves the calling thread, and every server started after, to a desktop
  // of this process's own, so that no other program finds the server's
  // window, nor this program another's. Call before the thread has windows.
  static bool UsePrivateDesktop() {
    std::snprintf(desktop_, sizeof desktop_, "offset_ipc_%lu", GetCurrentProcessId());
    HDESK desk = CreateDesktopA(desktop_, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    return desk != nullptr && SetThreadDesktop(desk);
  }

 private:
  static inline char desktop_[64] = "";
  PROCESS_INFORMATION process_ = {};
  HWND window_ = nullptr;
};

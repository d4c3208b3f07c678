// Runs offset_server.exe as a process of its own for the Wine programs:
// started with arguments, found by its window, steered over its standard
// input and output (the window takes no steering), always ended.
#pragma once

#include <windows.h>

#include <cstdio>

#include "host/common/text_builder.h"
#include "host/offset_server/offset_server.h"

class ServerProcess {
 public:
  ~ServerProcess() { Stop(); }

  // Starts the server and waits (up to 10 s) for its window of class
  // windowClass. The server ends itself after 60 s whatever happens.
  bool Start(const char* arguments, const char* windowClass = kIpcWindowClass) {
    char command[1024];
    text_builder::TextBuilder line(command, sizeof command);
    if (!line.Format("\"%s\" --lifetime 60000 --steer --class %s %s", OFFSET_SERVER_PATH, windowClass,
                     arguments))
      return false;
    // The server's ends of the two pipes are inherited; ours are not.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE theirIn = nullptr, theirOut = nullptr;
    if (!CreatePipe(&theirIn, &requests_, &inherited, 0)) return false;
    if (!CreatePipe(&answers_, &theirOut, &inherited, 0)) {
      CloseHandle(theirIn);
      ClosePipes();
      return false;
    }
    SetHandleInformation(requests_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(answers_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop_[0] ? desktop_ : nullptr;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = theirIn;
    startup.hStdOutput = theirOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    bool started = CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                  &process_) != 0;
    CloseHandle(theirIn);
    CloseHandle(theirOut);
    if (!started) {
      ClosePipes();
      return false;
    }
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
    ClosePipes();
  }

  void Kill() {
    if (process_.hProcess != nullptr) TerminateProcess(process_.hProcess, 3);
    Stop();
  }

  // Sends a steering request (offset_server.h) and returns its answer;
  // 0 when the server is gone.
  uint32_t Control(offset_server::Control control, uint32_t first = 0, uint32_t second = 0) {
    const uint32_t request[3] = {uint32_t(control), first, second};
    uint32_t answer = 0;
    DWORD n = 0;
    if (requests_ == nullptr || !WriteFile(requests_, request, sizeof request, &n, nullptr)) return 0;
    auto* at = reinterpret_cast<uint8_t*>(&answer);
    for (DWORD got = 0; got < sizeof answer; got += n)
      if (!ReadFile(answers_, at + got, sizeof answer - got, &n, nullptr) || n == 0) return 0;
    return answer;
  }

  HWND Window() const { return window_; }

  // Closes our end of the steering pipe, as a parent that ends would, and
  // waits up to ms for the process to end by itself: true if it did.
  bool CloseSteeringAndWait(DWORD ms) {
    if (requests_ != nullptr) CloseHandle(requests_);
    requests_ = nullptr;
    return process_.hProcess != nullptr && WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0;
  }

  // Moves the calling thread, and every server started after, to a desktop
  // of this process's own, so that no other program finds the server's
  // window, nor this program another's. Call before the thread has windows.
  static bool UsePrivateDesktop() {
    text_builder::TextBuilder(desktop_, sizeof desktop_).Format("offset_ipc_%lu", GetCurrentProcessId());
    HDESK desk = CreateDesktopA(desktop_, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    return desk != nullptr && SetThreadDesktop(desk);
  }

 private:
  void ClosePipes() {
    if (requests_ != nullptr) CloseHandle(requests_);
    if (answers_ != nullptr) CloseHandle(answers_);
    requests_ = answers_ = nullptr;
  }

  static inline char desktop_[64] = "";
  HANDLE requests_ = nullptr;  // our end of the server's standard input
  HANDLE answers_ = nullptr;   // our end of its standard output
  PROCESS_INFORMATION process_ = {};
  HWND window_ = nullptr;
};

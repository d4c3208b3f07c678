// The offset client's Windows calls, made for real (the .gau).
#include <windows.h>

#include "apu/offset_ipc/windows_ops.h"

namespace {

// Thin adapters turn the table's plain addresses and fixed-width integers into Win32 types and
// back, and the table at the end binds each one to its entry. They keep no state and pass failures
// on as Windows reports them, so judging results and retrying is left to the caller. The ANSI
// variants are called, matching the table's char strings.
void* FindWindowExCall(void* parent, void* childAfter, const char* className,
                       const char* windowName) {
  return FindWindowExA(static_cast<HWND>(parent), static_cast<HWND>(childAfter), className,
                       windowName);
}

uint32_t RegisterWindowMessageCall(const char* name) { return RegisterWindowMessageA(name); }

uint32_t GetCurrentProcessIdCall() { return GetCurrentProcessId(); }

uint16_t GlobalAddAtomCall(const char* name) { return GlobalAddAtomA(name); }

uint16_t GlobalDeleteAtomCall(uint16_t atom) { return GlobalDeleteAtom(atom); }

void* CreateFileMappingCall(void* file, void* security, uint32_t protect, uint32_t sizeHigh,
                            uint32_t sizeLow, const char* name) {
  return CreateFileMappingA(static_cast<HANDLE>(file),
                            static_cast<LPSECURITY_ATTRIBUTES>(security), protect, sizeHigh,
                            sizeLow, name);
}

// Windows keeps this value per thread and later calls may overwrite it, so it has to be fetched
// straight after the call it concerns.
uint32_t GetLastErrorCall() { return GetLastError(); }

void* MapViewOfFileCall(void* mapping, uint32_t access, uint32_t offsetHigh, uint32_t offsetLow,
                        uint32_t bytes) {
  return MapViewOfFile(static_cast<HANDLE>(mapping), access, offsetHigh, offsetLow, bytes);
}

int32_t UnmapViewOfFileCall(const void* base) { return UnmapViewOfFile(base); }

int32_t CloseHandleCall(void* handle) { return CloseHandle(static_cast<HANDLE>(handle)); }

uint32_t SendMessageTimeoutCall(void* window, uint32_t message, uint32_t wParam, int32_t lParam,
                                uint32_t flags, uint32_t timeoutMs, uint32_t* result) {
  // Windows writes a pointer-sized result, which would overrun the caller's 32-bit variable in a
  // 64-bit build; starting at 0 gives *result a defined value even when the send fails.
  DWORD_PTR answer = 0;
  LRESULT delivered = SendMessageTimeoutA(static_cast<HWND>(window), message, wParam, lParam,
                                          flags, timeoutMs, &answer);
  *result = static_cast<uint32_t>(answer);
  return delivered != 0 ? 1 : 0;
}

void SleepCall(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace

// Constant initialization fills the table before any dynamic initializer runs.
constinit IpcWindowsOps ipcWindowsOps = {
    .findWindowEx = FindWindowExCall,
    .registerWindowMessage = RegisterWindowMessageCall,
    .getCurrentProcessId = GetCurrentProcessIdCall,
    .globalAddAtom = GlobalAddAtomCall,
    .globalDeleteAtom = GlobalDeleteAtomCall,
    .createFileMapping = CreateFileMappingCall,
    .getLastError = GetLastErrorCall,
    .mapViewOfFile = MapViewOfFileCall,
    .unmapViewOfFile = UnmapViewOfFileCall,
    .closeHandle = CloseHandleCall,
    .sendMessageTimeout = SendMessageTimeoutCall,
    .sleep = SleepCall,
};

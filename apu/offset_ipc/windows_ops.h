// The Windows calls of the offset client, as one table of our own so that
// the client runs against the real system (windows_ops_win32.cpp, in the
// .gau) or against a test double (windows_ops_twin, among the stand-ins).
// Each entry takes the Win32 function's arguments, in its order; handles
// are plain addresses so that this header needs no Windows headers.
#pragma once

#include <cstdint>

struct IpcWindowsOps {
  void* (*findWindowEx)(void* parent, void* childAfter, const char* className,
                        const char* windowName);
  uint32_t (*registerWindowMessage)(const char* name);
  uint32_t (*getCurrentProcessId)();
  uint16_t (*globalAddAtom)(const char* name);
  uint16_t (*globalDeleteAtom)(uint16_t atom);
  void* (*createFileMapping)(void* file, void* security, uint32_t protect,
                             uint32_t sizeHigh, uint32_t sizeLow, const char* name);
  uint32_t (*getLastError)();
  void* (*mapViewOfFile)(void* mapping, uint32_t access, uint32_t offsetHigh,
                         uint32_t offsetLow, uint32_t bytes);
  int32_t (*unmapViewOfFile)(const void* base);
  int32_t (*closeHandle)(void* handle);
  // Returns nonzero when delivered; the message result goes to *result.
  uint32_t (*sendMessageTimeout)(void* window, uint32_t message, uint32_t wParam,
                                 int32_t lParam, uint32_t flags, uint32_t timeoutMs,
                                 uint32_t* result);
  void (*sleep)(uint32_t milliseconds);
};

// Defined by whichever side is linked: the real one or the test double.
extern IpcWindowsOps ipcWindowsOps;

// Win32 constants the client passes through the table.
inline constexpr uint32_t kIpcPageReadWrite = 0x04;      // PAGE_READWRITE
inline constexpr uint32_t kIpcFileMapWrite = 0x0002;     // FILE_MAP_WRITE
inline constexpr uint32_t kIpcSmtoBlock = 0x0001;        // SMTO_BLOCK
inline constexpr uint32_t kIpcErrorAlreadyExists = 183;  // ERROR_ALREADY_EXISTS
inline void* const kIpcInvalidHandle = reinterpret_cast<void*>(~uintptr_t{0});

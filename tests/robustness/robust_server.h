// The offset server for the APU robustness tests, the same calls in both
// builds: natively the client's test double, under Wine our offset server
// in its library form on a thread of this program, its window on a desktop
// of this program's own so that no other test program meets it.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/offset_server/offset_server.h"
#else
#include "host/offset_server/windows_ops_twin.h"
#endif

namespace robust {

#ifdef _WIN32

// Once per program, before this thread has a window.
inline bool UseOwnDesktop() {
  static int done = 0;
  if (done == 0) {
    char name[64];
    std::snprintf(name, sizeof name, "robust_%lu", GetCurrentProcessId());
    HDESK desk = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    done = desk != nullptr && SetThreadDesktop(desk) ? 1 : -1;
  }
  return done == 1;
}

inline bool StartServer() {
  if (!UseOwnDesktop()) return false;
  if (offset_server::Running()) offset_server::Stop();
  offset_server::Options options;
  options.desktop = GetThreadDesktop(GetCurrentThreadId());
  return offset_server::Start(options);
}
// The server goes away: its window is destroyed, its thread ends.
inline void StopServer() {
  if (offset_server::Running()) offset_server::Stop();
}
inline void NoServer() { StopServer(); }
// The server goes on taking messages but answers each only after 2.5 s,
// past the client's 2000 ms time-out.
inline void StallServer() { offset_server::Steer(offset_server::kControlStall, 0, 2500); }
// Exchange messages that reached the server, once it has handled those it
// still holds (a stalled server handles them late, one by one: a message
// sent after them waits its turn).
inline uint32_t ServerReceived() {
  SendMessageA(offset_server::Window(), WM_NULL, 0, 0);
  return offset_server::Steer(offset_server::kControlReceived);
}

// The module's own calls of SendMessageTimeoutA, counted through its import
// address table: a server that is gone receives nothing to count.
inline uint32_t sendAttempts = 0;
inline decltype(&SendMessageTimeoutA) realSendMessageTimeout = nullptr;
inline LRESULT WINAPI CountedSendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                                UINT flags, UINT timeout, PDWORD_PTR result) {
  sendAttempts += 1;
  return realSendMessageTimeout(window, message, wParam, lParam, flags, timeout, result);
}
// After each load of the module; false if it imports no SendMessageTimeoutA.
inline bool CountSendAttempts(const char* moduleName) {
  auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleA(moduleName));
  if (base == nullptr) return false;
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name != 0; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "USER32.dll") != 0 || d->OriginalFirstThunk == 0)
      continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) continue;
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), "SendMessageTimeoutA") != 0) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection))
        return false;
      realSendMessageTimeout = reinterpret_cast<decltype(&SendMessageTimeoutA)>(slots->u1.Function);
      slots->u1.Function = reinterpret_cast<DWORD>(&CountedSendMessageTimeout);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return true;
    }
  }
  return false;
}
inline uint32_t SendAttempts() { return sendAttempts; }

inline void PokeBytes(uint32_t offset, uint32_t size, const void* source) {
  offset_server::Poke(offset, size, source);
}
inline void PeekBytes(uint32_t offset, uint32_t size, void* destination) {
  offset_server::Peek(offset, size, destination);
}

#else

inline bool StartServer() {
  windows_ops_twin::Reset();
  return true;
}
inline void StopServer() { windows_ops_twin::VanishServer(); }
inline void NoServer() {
  windows_ops_twin::Reset();
  windows_ops_twin::SetWindows(false, false);
}
// Sends time out with a last-error value of 0 (code 11; a vanished server
// gives 12).
inline void StallServer() { windows_ops_twin::FailSends(true, 0); }
inline bool CountSendAttempts(const char*) { return true; }
inline uint32_t SendAttempts() { return windows_ops_twin::CallCount(windows_ops_twin::Op::SendMessageTimeout); }
inline void PokeBytes(uint32_t offset, uint32_t size, const void* source) {
  windows_ops_twin::Poke(offset, size, source);
}
inline void PeekBytes(uint32_t offset, uint32_t size, void* destination) {
  windows_ops_twin::Peek(offset, size, destination);
}

#endif

inline void PokeWord(uint32_t offset, uint32_t value) { PokeBytes(offset, 4, &value); }
inline uint32_t PeekWord(uint32_t offset) {
  uint32_t value = 0;
  PeekBytes(offset, 4, &value);
  return value;
}

}  // namespace robust

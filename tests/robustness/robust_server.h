// The offset server for the APU robustness tests, the same calls in both
// builds: natively the client's test double, under Wine our offset server
// in its library form on a thread of this program, its window on a desktop
// of this program's own so that no other test program meets it.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>

#include <cstdio>

#include "host/offset_server/offset_server.h"
#else
#include "host/offset_server/offset_ipc_double.h"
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
inline void PokeBytes(uint32_t offset, uint32_t size, const void* source) {
  offset_server::Poke(offset, size, source);
}
inline void PeekBytes(uint32_t offset, uint32_t size, void* destination) {
  offset_server::Peek(offset, size, destination);
}

#else

inline bool StartServer() {
  ipc_double::Reset();
  return true;
}
inline void StopServer() { ipc_double::VanishServer(); }
inline void NoServer() {
  ipc_double::Reset();
  ipc_double::SetWindows(false, false);
}
inline void PokeBytes(uint32_t offset, uint32_t size, const void* source) {
  ipc_double::Poke(offset, size, source);
}
inline void PeekBytes(uint32_t offset, uint32_t size, void* destination) {
  ipc_double::Peek(offset, size, destination);
}

#endif

inline void PokeWord(uint32_t offset, uint32_t value) { PokeBytes(offset, 4, &value); }
inline uint32_t PeekWord(uint32_t offset) {
  uint32_t value = 0;
  PeekBytes(offset, 4, &value);
  return value;
}

}  // namespace robust

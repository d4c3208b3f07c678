// Many install and remove cycles of the APU panel with the offset server
// running: each install opens the link under the next block name, and each
// removal leaves no atom, no mapping and no handle behind.
//
// Natively (the client's double, no waits) 10,000 cycles. Under Wine each
// open waits 100 ms once, so the default is 300 cycles (about 35 s);
// ROBUST_INSTALL_CYCLES=<n> in the environment sets another number, e.g.
// ROBUST_INSTALL_CYCLES=10000 for the full run (about 20 minutes).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "apu/tests/apu_panel.h"
#include "tests/robustness/robust_server.h"

#ifdef _WIN32
#include <chrono>
#endif

namespace {

using namespace apu_test;

uint32_t CycleCount() {
  if (const char* text = std::getenv("ROBUST_INSTALL_CYCLES")) return uint32_t(std::strtoul(text, nullptr, 10));
#ifdef _WIN32
  return 300;
#else
  return 10000;
#endif
}

void BlockName(char* name, size_t size, uint32_t count) {
#ifdef _WIN32
  std::snprintf(name, size, "FsasmLib:IPC:%lX:%X", GetCurrentProcessId(), count);
#else
  std::snprintf(name, size, "FsasmLib:IPC:%X:%X", windows_ops_twin::kDefaultProcessId, count);
#endif
}

// The counter of the open link's block name, 0 if there is none.
uint32_t OpenCount() {
#ifdef _WIN32
  for (uint32_t n = 1; n < 0x10000; ++n) {
    char name[64];
    BlockName(name, sizeof name, n);
    if (GlobalFindAtomA(name) != 0) return n;
  }
  return 0;
#else
  uint32_t pid = 0, n = 0;
  if (windows_ops_twin::LiveViews() == 0) return 0;
  return std::sscanf(windows_ops_twin::LastMappingName(), "FsasmLib:IPC:%X:%X", &pid, &n) == 2 ? n : 0;
#endif
}

bool AtomExists(const char* name) {
#ifdef _WIN32
  return GlobalFindAtomA(name) != 0;
#else
  (void)name;
  return windows_ops_twin::LiveAtoms() != 0;
#endif
}

bool MappingExists(const char* name) {
#ifdef _WIN32
  HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
  if (mapping != nullptr) CloseHandle(mapping);
  return mapping != nullptr;
#else
  (void)name;
  return windows_ops_twin::LiveHandles() != 0 || windows_ops_twin::LiveViews() != 0;
#endif
}

// Handles the process holds; natively the double's mapping handles.
// GetProcessHandleCount gives 0 under Wine, so the handle table is walked:
// every value that GetHandleInformation accepts is an open handle.
uint32_t HandleCount() {
#ifdef _WIN32
  uint32_t count = 0;
  for (uintptr_t value = 4; value < 0x10000; value += 4) {
    DWORD flags = 0;
    count += GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) ? 1 : 0;
  }
  return count;
#else
  return windows_ops_twin::LiveHandles();
#endif
}

class ApuLongRun : public ApuPanel {
 protected:
  bool WithOffsetServer() override { return true; }
  void BeforeInstall() override {
    ASSERT_TRUE(robust::StartServer());
    robust::PokeWord(0x0B74, 0x400000);
    robust::PokeWord(0x0B78, 1000);
  }
};

TEST_F(ApuLongRun, InstallRemoveCyclesLeaveNothingBehind) {
  uint32_t first = OpenCount();
  ASSERT_NE(first, 0u) << "the fixture's install opened the link";
  RemoveAll();
  uint32_t handles = HandleCount();
#ifdef _WIN32
  DWORD reported = 0;
  BOOL ok = GetProcessHandleCount(GetCurrentProcess(), &reported);
  std::printf("GetProcessHandleCount: %s, %lu; open handles found: %u\n", ok ? "TRUE" : "FALSE", reported,
              handles);
#endif
  uint32_t cycles = CycleCount();
#ifdef _WIN32
  auto start = std::chrono::steady_clock::now();
#endif
  for (uint32_t i = 1; i <= cycles; ++i) {
    char name[64];
    BlockName(name, sizeof name, first + i);
    InstallAll();
    ASSERT_TRUE(AtomExists(name)) << "cycle " << i << ": the next counter, " << name;
    ASSERT_TRUE(MappingExists(name)) << "cycle " << i;
    Click(MainSwitch);
    PanelCycle();  // one fuel probe through the link
    RemoveAll();
    ASSERT_FALSE(AtomExists(name)) << "cycle " << i << ": atom left behind";
    ASSERT_FALSE(MappingExists(name)) << "cycle " << i << ": mapping left behind";
    // Walking the handle table takes Wine about 0.4 s: every 25th cycle.
    if (i % 25 == 0 || i == cycles) {
      ASSERT_EQ(HandleCount(), handles) << "cycle " << i << ": handles";
    }
  }
#ifdef _WIN32
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%u install/remove cycles: %.1f s, handle count %u throughout\n", cycles, seconds, handles);
#else
  EXPECT_EQ(windows_ops_twin::LiveAtoms(), 0u);
#endif
  EXPECT_EQ(sim_host::TrapCount(), 0);
  InstallAll();  // for the fixture's removal
}

}  // namespace

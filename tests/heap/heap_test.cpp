// The modules allocate nothing: each real .gau is loaded, and right after
// LoadLibrary every allocation function that it imports (and the ways to
// reach one without an import: GetProcAddress, LoadLibrary) is pointed, in
// its import address table, at a counting thunk that forwards to the real
// one. Then its gauges are installed, run for 10,000 panel cycles with
// clicks and changing variables, and removed; no thunk may have been called.
//
// What the runtime's start-up code allocates while Windows loads the module
// happens before the patch and is the runtime's; so is what its unload does
// (reported, not checked). Runs under Wine only.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/offset_server/offset_server.h"
#include "host/simulator/module_loader.h"
#include "host/simulator/sound_stand_in.h"
#include "host/simulator/sim_host.h"

namespace {

// --- counting thunks ----------------------------------------------------------

enum Fn {
  // The order is shared: calls, originals, kThunks and kHooked are all indexed by these values,
  // and HookIndex returns a position in kHooked as one of them. A new function needs its row at
  // the same place in both tables, and kFnCount must stay last because it sizes all four.
  kMalloc, kCalloc, kRealloc, kFree, kStrdup, kStrdupPosix, kWcsdup, kAlignedMalloc, kAlignedFree, kExpand,
  kHeapAlloc, kHeapReAlloc, kHeapFree, kHeapCreate, kLocalAlloc, kLocalReAlloc, kLocalFree,
  kGlobalAlloc, kGlobalReAlloc, kGlobalFree, kVirtualAlloc, kVirtualFree,
  kGetProcAddress, kLoadLibraryA, kLoadLibraryW, kLoadLibraryExA, kLoadLibraryExW,
  kFnCount
};

// The import to look for, by DLL and function name, and the address that PatchImports writes over
// its slot.
struct Hooked {
  const char* dll;
  const char* name;
  void* thunk;
};

// Indexed by Fn and shared by all tests in this program, so LoadAndRun zeroes it before each
// patch.
long calls[kFnCount];
// Filled by PatchImports just before a slot is redirected. A thunk whose entry is still null would
// jump to address 0.
void* originals[kFnCount];

// An import slot holds a bare code address with no room for context, so the function's index is a
// template argument and each entry gets a thunk of its own. The signature must match the real
// function's, since the same arguments are passed on.
template <Fn F, typename R, typename... A>
R __cdecl CountCdecl(A... a) {
  ++calls[F];
  return reinterpret_cast<R(__cdecl*)(A...)>(originals[F])(a...);
}
// Under WINAPI on 32-bit x86 the called function pops its arguments. The parameter list must
// therefore have the right total size, or the caller's stack pointer is off after the call.
template <Fn F, typename R, typename... A>
R WINAPI CountStdcall(A... a) {
  ++calls[F];
  return reinterpret_cast<R(WINAPI*)(A...)>(originals[F])(a...);
}

// Instantiates one thunk per Fn value, in enum order. The return and parameter types are those of
// the real function; a void return works because the thunk may return a void expression.
void* const kThunks[kFnCount] = {
    reinterpret_cast<void*>(&CountCdecl<kMalloc, void*, size_t>),
    reinterpret_cast<void*>(&CountCdecl<kCalloc, void*, size_t, size_t>),
    reinterpret_cast<void*>(&CountCdecl<kRealloc, void*, void*, size_t>),
    reinterpret_cast<void*>(&CountCdecl<kFree, void, void*>),
    reinterpret_cast<void*>(&CountCdecl<kStrdup, char*, const char*>),
    reinterpret_cast<void*>(&CountCdecl<kStrdupPosix, char*, const char*>),
    reinterpret_cast<void*>(&CountCdecl<kWcsdup, wchar_t*, const wchar_t*>),
    reinterpret_cast<void*>(&CountCdecl<kAlignedMalloc, void*, size_t, size_t>),
    reinterpret_cast<void*>(&CountCdecl<kAlignedFree, void, void*>),
    reinterpret_cast<void*>(&CountCdecl<kExpand, void*, void*, size_t>),
    reinterpret_cast<void*>(&CountStdcall<kHeapAlloc, LPVOID, HANDLE, DWORD, SIZE_T>),
    reinterpret_cast<void*>(&CountStdcall<kHeapReAlloc, LPVOID, HANDLE, DWORD, LPVOID, SIZE_T>),
    reinterpret_cast<void*>(&CountStdcall<kHeapFree, BOOL, HANDLE, DWORD, LPVOID>),
    reinterpret_cast<void*>(&CountStdcall<kHeapCreate, HANDLE, DWORD, SIZE_T, SIZE_T>),
    reinterpret_cast<void*>(&CountStdcall<kLocalAlloc, HLOCAL, UINT, SIZE_T>),
    reinterpret_cast<void*>(&CountStdcall<kLocalReAlloc, HLOCAL, HLOCAL, SIZE_T, UINT>),
    reinterpret_cast<void*>(&CountStdcall<kLocalFree, HLOCAL, HLOCAL>),
    reinterpret_cast<void*>(&CountStdcall<kGlobalAlloc, HGLOBAL, UINT, SIZE_T>),
    reinterpret_cast<void*>(&CountStdcall<kGlobalReAlloc, HGLOBAL, HGLOBAL, SIZE_T, UINT>),
    reinterpret_cast<void*>(&CountStdcall<kGlobalFree, HGLOBAL, HGLOBAL>),
    reinterpret_cast<void*>(&CountStdcall<kVirtualAlloc, LPVOID, LPVOID, SIZE_T, DWORD, DWORD>),
    reinterpret_cast<void*>(&CountStdcall<kVirtualFree, BOOL, LPVOID, SIZE_T, DWORD>),
    reinterpret_cast<void*>(&CountStdcall<kGetProcAddress, FARPROC, HMODULE, LPCSTR>),
    reinterpret_cast<void*>(&CountStdcall<kLoadLibraryA, HMODULE, LPCSTR>),
    reinterpret_cast<void*>(&CountStdcall<kLoadLibraryW, HMODULE, LPCWSTR>),
    reinterpret_cast<void*>(&CountStdcall<kLoadLibraryExA, HMODULE, LPCSTR, HANDLE, DWORD>),
    reinterpret_cast<void*>(&CountStdcall<kLoadLibraryExW, HMODULE, LPCWSTR, HANDLE, DWORD>),
};

// Row i must describe Fn value i: the row's position picks the counter and the saved original,
// while its thunk counts under its own template argument. For example, HeapFree is row 12 and
// kHeapFree is 12.
const Hooked kHooked[kFnCount] = {
    {"msvcrt.dll", "malloc", kThunks[kMalloc]},
    {"msvcrt.dll", "calloc", kThunks[kCalloc]},
    {"msvcrt.dll", "realloc", kThunks[kRealloc]},
    {"msvcrt.dll", "free", kThunks[kFree]},
    {"msvcrt.dll", "_strdup", kThunks[kStrdup]},
    {"msvcrt.dll", "strdup", kThunks[kStrdupPosix]},
    {"msvcrt.dll", "_wcsdup", kThunks[kWcsdup]},
    {"msvcrt.dll", "_aligned_malloc", kThunks[kAlignedMalloc]},
    {"msvcrt.dll", "_aligned_free", kThunks[kAlignedFree]},
    {"msvcrt.dll", "_expand", kThunks[kExpand]},
    {"KERNEL32.dll", "HeapAlloc", kThunks[kHeapAlloc]},
    {"KERNEL32.dll", "HeapReAlloc", kThunks[kHeapReAlloc]},
    {"KERNEL32.dll", "HeapFree", kThunks[kHeapFree]},
    {"KERNEL32.dll", "HeapCreate", kThunks[kHeapCreate]},
    {"KERNEL32.dll", "LocalAlloc", kThunks[kLocalAlloc]},
    {"KERNEL32.dll", "LocalReAlloc", kThunks[kLocalReAlloc]},
    {"KERNEL32.dll", "LocalFree", kThunks[kLocalFree]},
    {"KERNEL32.dll", "GlobalAlloc", kThunks[kGlobalAlloc]},
    {"KERNEL32.dll", "GlobalReAlloc", kThunks[kGlobalReAlloc]},
    {"KERNEL32.dll", "GlobalFree", kThunks[kGlobalFree]},
    {"KERNEL32.dll", "VirtualAlloc", kThunks[kVirtualAlloc]},
    {"KERNEL32.dll", "VirtualFree", kThunks[kVirtualFree]},
    {"KERNEL32.dll", "GetProcAddress", kThunks[kGetProcAddress]},
    {"KERNEL32.dll", "LoadLibraryA", kThunks[kLoadLibraryA]},
    {"KERNEL32.dll", "LoadLibraryW", kThunks[kLoadLibraryW]},
    {"KERNEL32.dll", "LoadLibraryExA", kThunks[kLoadLibraryExA]},
    {"KERNEL32.dll", "LoadLibraryExW", kThunks[kLoadLibraryExW]},
};

// DLL names are compared without regard to case, because an import table may spell them either
// way; exported function names are case-sensitive. Returns -1 for a function that is not counted.
int HookIndex(const char* dll, const char* name) {
  for (int i = 0; i < kFnCount; ++i)
    if (_stricmp(kHooked[i].dll, dll) == 0 && std::strcmp(kHooked[i].name, name) == 0) return i;
  return -1;
}

// Releases and lookups count as much as allocations, so a lone free or GetProcAddress also makes
// the total nonzero.
long TotalCalls() {
  long total = 0;
  for (long c : calls) total += c;
  return total;
}

// --- the import address table -------------------------------------------------

struct Patched {
  // An Fn value, the index into kHooked, calls and originals.
  int hook;
  // Points into the mapped module, so it must not be read once the module is unloaded.
  DWORD* slot;  // the module's IAT entry
};

// Lists every import of the module and points the hooked ones at their
// thunks; returns how many it patched (into patched[]).
int PatchImports(HMODULE module, Patched* patched, int capacity) {
  // An HMODULE is the address at which the image is mapped; the offsets in its headers are
  // relative to it.
  auto* base = reinterpret_cast<uint8_t*>(module);
  auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
  auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int count = 0;
  // The descriptor array has no count; an entry with a zero Name ends it.
  for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress); d->Name != 0; ++d) {
    const char* dll = reinterpret_cast<const char*>(base + d->Name);
    // The loader has overwritten the FirstThunk entries with addresses, so the names survive only
    // in the OriginalFirstThunk table. Without that table the imports cannot be matched, and the
    // test fails rather than passing with functions uncounted.
    EXPECT_NE(d->OriginalFirstThunk, 0u) << dll << ": no name table to find the imports by";
    if (d->OriginalFirstThunk == 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + d->FirstThunk);
    std::printf("  %s:", dll);
    // The two tables run in parallel: entry n of names describes slot n. Both advance in the loop
    // header so that the continue statements below keep them in step.
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      // An import by ordinal carries no name to look up, so it is listed by number and left alone.
      if (IMAGE_SNAP_BY_ORDINAL32(names->u1.Ordinal)) {
        std::printf(" #%lu", static_cast<unsigned long>(IMAGE_ORDINAL32(names->u1.Ordinal)));
        continue;
      }
      auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      const char* name = reinterpret_cast<const char*>(byName->Name);
      int hook = HookIndex(dll, name);
      std::printf(" %s%s", name, hook >= 0 ? "*" : "");
      if (hook < 0 || count == capacity) continue;
      DWORD* slot = reinterpret_cast<DWORD*>(&slots->u1.Function);
      DWORD protection = 0;
      // The import table may lie in a read-only page, where a plain write would fault. The old
      // protection is kept and put back after the write.
      EXPECT_TRUE(VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection));
      // Must come before the slot is overwritten; saved afterwards, the original would be the
      // thunk itself, which would then call itself without end.
      originals[hook] = reinterpret_cast<void*>(*slot);
      *slot = static_cast<DWORD>(reinterpret_cast<uintptr_t>(kHooked[hook].thunk));
      VirtualProtect(slot, sizeof *slot, protection, &protection);
      patched[count++] = {hook, slot};
    }
    std::printf("\n");
  }
  std::printf("  (* counted from here on)\n");
  return count;
}

// --- driving a module ---------------------------------------------------------

constexpr int kCycles = 10000;
constexpr uint32_t kPreUpdate = 6;

struct Loaded {
  HMODULE module;
  sim_host::Module records;
};

// One panel cycle: each gauge of the module is run once, in index order.
void Cycle(const sim_host::Module& m) {
  for (int i = 0; i < sim_host::GaugeCount(m); ++i) sim_host::Cycle(sim_host::GaugeAt(m, i));
}

// The APU from cold to running, stopped and started again, with the
// offset server on a thread (fuel in the first tank).
void DriveApu(const sim_host::Module& m) {
  // These are gauge indices for GaugeAt, so they must follow the order of the gauges in the
  // module.
  enum { MainSwitch = 1, FuelSwitch = 2, BatterySwitch = 3, GeneratorSwitch = 4, BleedairSwitch = 5,
         RezhimSwitch = 6, StartButton = 7, StopButton = 8, LampCheckButton = 9 };
  // A click that does not return 1 fails the test, so a drive that misses its gauge is noticed.
  auto click = [&](int gauge, int y) { EXPECT_EQ(sim_host::Click(sim_host::GaugeAt(m, gauge), 0, y), 1); };
  uint32_t level = 0x7FFFFFFF, capacity = 1000;
  offset_server::Poke(0x0B74, 4, &level);
  offset_server::Poke(0x0B78, 4, &capacity);
  for (int g : {MainSwitch, FuelSwitch, RezhimSwitch, GeneratorSwitch, BleedairSwitch, BatterySwitch}) click(g, 0);
  sim_host::SetVariable(769, 1.0);
  for (int i = 0; i < kCycles; ++i) {
    // The pattern repeats every 2500 cycles, four times in 10,000: start at 0, 2500, 5000 and
    // 7500, stop at 1500, 4000, 6500 and 9000. The lamp check is clicked on two cycles running.
    switch (i % 2500) {
      case 0: click(StartButton, 0); break;
      case 1200: click(LampCheckButton, 0); break;
      case 1201: click(LampCheckButton, 0); break;
      case 1500: click(StopButton, 0); break;
    }
    sim_host::SetVariable(604, i * 0.05);
    Cycle(m);
  }
}

// Both stopwatches stepped through run, hold and reset while time goes on.
void DriveClock(const sim_host::Module& m) {
  sim_host::AnyGaugeHeader* clock = sim_host::FindGauge(m, "Clock");
  // Leaves only this function; LoadAndRun still removes the gauges and closes the module.
  ASSERT_NE(clock, nullptr);
  for (int i = 0; i < kCycles; ++i) {
    // Ten clicks for each stopwatch, at cycles 0, 1000 and so on up to 9000, which is more than
    // three rounds of the three steps.
    if (i % 1000 == 0) {
      EXPECT_EQ(sim_host::Click(clock, 15, 141), 1);
      EXPECT_EQ(sim_host::Click(clock, 203, 141), 1);
    }
    sim_host::SetVariable(557, 45000.0 + i * 0.055);
    // Integer division holds each value for 18 cycles, and it wraps after 60 values, or 1080
    // cycles: i = 1000 gives 55, i = 1080 gives 0.
    sim_host::SetVariable(5, static_cast<double>((i / 18) % 60));
    Cycle(m);
  }
}

// Each of the eight variables set and cleared again in turn.
void DriveVelSound(const sim_host::Module& m) {
  constexpr uint32_t kVariableIds[8] = {400, 399, 439, 438, 478, 477, 517, 516};
  for (int i = 0; i < kCycles; ++i) {
    // Each variable has ten cycles, five set and five cleared, so it is back at 0 before the next
    // one's turn. At i = 27 the id is 439 and the value 0.0. A round takes 80 cycles, which makes
    // 125 rounds.
    uint32_t id = kVariableIds[(i / 10) % 8];
    sim_host::SetVariable(id, i % 10 < 5 ? 1.0 : 0.0);
    Cycle(m);
  }
}

struct Result {
  long inUse;     // from the patch to the end of moduleDeinit
  long atUnload;  // the runtime's own, inside FreeLibrary
  // The tests require more than 0, because with nothing patched inUse would be 0 whatever the
  // module did.
  int patched;
};

// Loads, patches, starts, installs, drives, removes, stops and unloads one module, in that order.
// The patch comes before StartModule so that the module's own start is counted too.
Result LoadAndRun(const char* file, void (*drive)(const sim_host::Module&)) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s/%s", GAUGE_DIR, file);
  sim_host::LoadedModule loaded;
  char error[400];
  if (!sim_host::OpenModule(path, &loaded, error, sizeof error)) {
    ADD_FAILURE() << error;
    // All zero, so the caller's check on patched fails as well.
    return {};
  }
  auto module = static_cast<HMODULE>(loaded.library);
  std::printf("%s imports:\n", file);
  Patched patched[kFnCount];
  // Before the patch, since a thunk can count as soon as its slot is written, and an earlier
  // test's calls would otherwise be included.
  std::memset(calls, 0, sizeof calls);
  int count = PatchImports(module, patched, kFnCount);

  // The thunks count and forward: call through the module's own slot.
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(*patched[i].slot, reinterpret_cast<uintptr_t>(kHooked[patched[i].hook].thunk));
    // A live trial for modules that import calloc: one call through the slot must reach the real
    // function and raise the count from 0 to 1. The count is then put back so that the trial is
    // not charged to the module. std::free is called from the test program, whose imports are not
    // patched.
    if (patched[i].hook == kCalloc) {
      void* p = reinterpret_cast<void*(__cdecl*)(size_t, size_t)>(*patched[i].slot)(4, 4);
      EXPECT_NE(p, nullptr);
      std::free(p);
      EXPECT_EQ(calls[kCalloc], 1);
      calls[kCalloc] = 0;
    }
  }

  {
    const sim_host::Module& m = loaded.module;
    sim_host::Reset(m);
    sim_host::StartModule(loaded);
    for (int i = 0; i < sim_host::GaugeCount(m); ++i) sim_host::Install(sim_host::GaugeAt(m, i));
    drive(m);
    for (int i = 0; i < sim_host::GaugeCount(m); ++i) sim_host::Remove(sim_host::GaugeAt(m, i));
    sim_host::StopModule(loaded);
    EXPECT_EQ(sim_host::TrapCount(), 0);
  }
  // Taken after StopModule and before CloseModule, so that what the unload does stays out of
  // inUse.
  Result result{TotalCalls(), 0, count};
  for (int i = 0; i < kFnCount; ++i)
    if (calls[i] != 0) std::printf("  %s!%s called %ld times\n", kHooked[i].dll, kHooked[i].name, calls[i]);
  // The counters run on through the unload; this copy lets the report name the functions called
  // there.
  long before[kFnCount];
  std::memcpy(before, calls, sizeof calls);
  sim_host::CloseModule(&loaded);
  result.atUnload = TotalCalls() - result.inUse;
  std::printf("  %ld calls while in use, %ld in the runtime's unload:", result.inUse, result.atUnload);
  for (int i = 0; i < kFnCount; ++i)
    if (calls[i] != before[i]) std::printf(" %s x%ld", kHooked[i].name, calls[i] - before[i]);
  std::printf("\n");
  return result;
}

TEST(Heap, ApuPanelAllocatesNothing) {
  // The offset server on a desktop of this program's own, so that no other
  // test's module meets it.
  char name[64];
  // The process id keeps apart the desktops of test programs running at once.
  std::snprintf(name, sizeof name, "heap_test_%lu", GetCurrentProcessId());
  HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  ASSERT_NE(desktop, nullptr);
  // Comes before anything here makes a window, because Windows refuses to move a thread that
  // already has windows on its desktop.
  ASSERT_TRUE(SetThreadDesktop(desktop));
  offset_server::Options options;
  options.desktop = desktop;
  ASSERT_TRUE(offset_server::Start(options));
  sound_stand_in::Reset();
  Result r = LoadAndRun("ZK8_N1_APU.gau", DriveApu);
  // Read while the server is still running, before Stop.
  uint32_t blocks = offset_server::Steer(offset_server::kControlBlocks);
  offset_server::Stop();
  // More than one block per cycle on average; without this traffic, a count of zero allocations
  // would say little about the module at work.
  EXPECT_GT(blocks, static_cast<uint32_t>(kCycles)) << "the module did not talk to the server";
  EXPECT_GT(sound_stand_in::CallCount(), 0);
  EXPECT_GT(r.patched, 0);
  EXPECT_EQ(r.inUse, 0);
}

TEST(Heap, ClockAllocatesNothing) {
  Result r = LoadAndRun("Karvo_Clock.gau", DriveClock);
  EXPECT_GT(r.patched, 0);
  EXPECT_EQ(r.inUse, 0);
}

TEST(Heap, VelSoundAllocatesNothing) {
  sound_stand_in::Reset();
  Result r = LoadAndRun("Orvane.gau", DriveVelSound);
  // Shows that the drive did reach the sound calls, so the zero below covers them.
  EXPECT_GT(sound_stand_in::CountOf(sound_stand_in::Op::Play, nullptr), 0);
  EXPECT_GT(r.patched, 0);
  EXPECT_EQ(r.inUse, 0);
}

}  // namespace

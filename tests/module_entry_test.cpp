// The entry hook of every built module, called through the module's own
// entry point as the loader calls it: 1 for every reason.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using EntryPoint = BOOL(WINAPI*)(HINSTANCE, DWORD, LPVOID);

EntryPoint EntryOf(HMODULE module) {
  auto base = reinterpret_cast<const BYTE*>(module);
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  return reinterpret_cast<EntryPoint>(const_cast<BYTE*>(base + nt->OptionalHeader.AddressOfEntryPoint));
}

TEST(ModuleEntry, AcceptsEveryReason) {
  // FSSound.dll from the programs' folder, for the modules that import it.
  ASSERT_NE(LoadLibraryA("FSSound.dll"), nullptr);
  for (const char* name : {"Karvo_Clock.gau", "Orvane.gau", "ZK8_N1_APU.gau"}) {
    SCOPED_TRACE(name);
    std::string path = std::string(GAUGE_DIR) + "\\" + name;
    HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    EntryPoint entry = EntryOf(module);
    // Thread attach and detach, then detach and attach of the process, so
    // that the module is attached again when it is freed.
    for (DWORD reason : {DWORD{DLL_THREAD_ATTACH}, DWORD{DLL_THREAD_DETACH}, DWORD{DLL_PROCESS_DETACH},
                         DWORD{DLL_PROCESS_ATTACH}}) {
      EXPECT_EQ(entry(module, reason, nullptr), TRUE) << "reason " << reason;
    }
    EXPECT_TRUE(FreeLibrary(module));
  }
}

}  // namespace

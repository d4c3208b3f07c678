// FSSound.dll as the modules bind it: the six operations by ordinal only,
// and nothing done to any sound for a handle that holds no loaded sound.
#include <windows.h>

#include <gtest/gtest.h>

#include "frame/sound_library.h"
#include "host/simulator/sound_stand_in.h"

namespace {

using LoadFn = int32_t(GAUGE_CALL*)(SoundHandle*, const char*);
using HandleFn = int32_t(GAUGE_CALL*)(SoundHandle);
using PlayFn = int32_t(GAUGE_CALL*)(SoundHandle, int32_t);
using FreeFn = int32_t(GAUGE_CALL*)(SoundHandle*);

// The DLL must already be loaded, so call sound_stand_in::Reset() first: GetModuleHandleA only
// looks up a loaded module and does not load one.
template <typename Fn>
Fn Ordinal(int ordinal) {
  // MAKEINTRESOURCEA places the number where a name pointer would go; GetProcAddress takes such a
  // small value as an ordinal.
  FARPROC address = GetProcAddress(GetModuleHandleA("FSSound.dll"), MAKEINTRESOURCEA(ordinal));
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(address));
}

TEST(FSSound, OperationsAreExportedByOrdinalOnly) {
  sound_stand_in::Reset();  // binds the DLL
  HMODULE library = GetModuleHandleA("FSSound.dll");
  ASSERT_NE(library, nullptr);
  for (int ordinal : {1, 5, 7, 12, 13, 14})
    EXPECT_NE(GetProcAddress(library, MAKEINTRESOURCEA(ordinal)), nullptr) << ordinal;
  // The decorated spellings are tried too: 32-bit stdcall appends the argument bytes, here 8 for
  // two 4-byte parameters.
  for (const char* name : {"SoundLoad", "SoundIsPlaying", "SoundPlay", "SoundSetVolume", "SoundStop",
                           "SoundFree", "_SoundLoad@8", "SoundLoad@8"})
    EXPECT_EQ(GetProcAddress(library, name), nullptr) << name;
}

TEST(FSSound, StopAndFreeLeaveOtherSoundsAloneForUnloadedHandles) {
  sound_stand_in::Reset();
  auto load = Ordinal<LoadFn>(1);
  auto isPlaying = Ordinal<HandleFn>(5);
  auto play = Ordinal<PlayFn>(7);
  auto stop = Ordinal<HandleFn>(13);
  auto release = Ordinal<FreeFn>(14);

  SoundHandle running = 0, failed = 0;
  sound_stand_in::SetLoadResult("Sound\\failed.wav", 0);
  ASSERT_EQ(load(&running, "Sound\\running.wav"), 1);
  ASSERT_EQ(load(&failed, "Sound\\failed.wav"), 0);
  ASSERT_NE(play(running, 1), 0);

  // Zero, whatever the refused load left in its handle, and two extreme 32-bit values.
  const SoundHandle strangers[] = {0, failed, 0x7FFFFFFF, 0xFFFFFFFF};
  for (SoundHandle handle : strangers) {
    SCOPED_TRACE(handle);
    stop(handle);
    // release takes a pointer and could overwrite the handle, so it gets a copy to compare
    // afterwards.
    SoundHandle copy = handle;
    release(&copy);
    EXPECT_EQ(copy, handle);
    EXPECT_NE(isPlaying(running), 0);
  }
  // The counter-check: release does end a sound that is loaded, so the loop did not pass merely
  // because ordinal 14 does nothing.
  release(&running);
  EXPECT_EQ(isPlaying(running), 0);
}

}  // namespace

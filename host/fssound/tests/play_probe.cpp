// play_probe.exe ROOT PATH: plays the sound of PATH (taken from ROOT) once
// through the real audio output and waits until it has ended. Exit status 1
// without an audio device, 2 if the file does not load.
#include <cstdio>

#include "host/fssound/playback.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: play_probe ROOT PATH\n");
    return 2;
  }
  if (!playback::Enable(argv[1])) return 1;
  char resolved[MAX_PATH];
  playback::Wav wav;
  if (!playback::Resolve(argv[2], resolved, sizeof resolved) || !playback::Read(resolved, &wav)) return 2;
  playback::Attach(1, &wav, resolved);
  playback::Play(1, false);
  while (playback::Playing(1)) Sleep(20);
  std::printf("played %s\n", resolved);
  return 0;
}

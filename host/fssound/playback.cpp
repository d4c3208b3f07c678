/*
 * Reads WAV files into memory and plays them by handle on waveOut devices. Read checks a file and
 * records where its format and samples lie, Attach moves the result into the handle's slot, and
 * Play starts a voice on it through the ops given to Enable. All functions share one static
 * player. No thread here watches for sounds that end: their devices are given back by Reap, which
 * runs at the next Play, Stop, Free or Playing.
 */
#include "host/fssound/playback.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "host/simulator/sound_path.h"
#include "host/simulator/wav_header.h"

namespace playback {

// --- winmm's waveOut: one device handle per playing sound -------------------

struct Voice {
  HWAVEOUT device;
  WAVEHDR header;
};

namespace {

UINT WaveOutDevices() { return waveOutGetNumDevs(); }

// The device reads the samples straight from wav.bytes, with no copy, so wav must outlive the
// voice. The voice is on the heap because winmm keeps using the header's address until it is
// unprepared.
Voice* WaveOutStart(const char*, const Wav& wav, bool loop, MMRESULT* error) {
  auto* voice = new Voice{};
  WAVEFORMATEX format = {};
  std::memcpy(&format, wav.bytes.data() + wav.formatAt, 16);  // Read checked 16 bytes are there
  MMRESULT result = waveOutOpen(&voice->device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
  if (result == MMSYSERR_NOERROR) {
    voice->header.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(wav.bytes.data() + wav.dataAt));
    voice->header.dwBufferLength = wav.dataSize;
    // Both flags on the one header make this single buffer the whole loop.
    if (loop) {
      voice->header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
      voice->header.dwLoops = 0xFFFFFFFF;  // until stopped: some 136 years of a one-second sound
    }
    result = waveOutPrepareHeader(voice->device, &voice->header, sizeof voice->header);
    if (result == MMSYSERR_NOERROR) {
      result = waveOutWrite(voice->device, &voice->header, sizeof voice->header);
      if (result == MMSYSERR_NOERROR) return voice;
      // Undoes only the steps that succeeded; result still holds the first failure, since the
      // results of these cleanup calls are dropped.
      waveOutUnprepareHeader(voice->device, &voice->header, sizeof voice->header);
    }
    waveOutClose(voice->device);
  }
  *error = result;
  delete voice;
  return nullptr;
}

bool WaveOutDone(Voice* voice) {
  // winmm sets the flag from its own thread.
  return (*static_cast<volatile DWORD*>(&voice->header.dwFlags) & WHDR_DONE) != 0;
}

void WaveOutStop(Voice* voice) {
  // The reset must come first: a header still queued cannot be unprepared, nor its device closed.
  waveOutReset(voice->device);
  waveOutUnprepareHeader(voice->device, &voice->header, sizeof voice->header);
  waveOutClose(voice->device);
  delete voice;
}

}  // namespace

const AudioOps kWaveOut = {WaveOutDevices, WaveOutStart, WaveOutDone, WaveOutStop};

// --- the sounds -------------------------------------------------------------

namespace {

constexpr SoundHandle kMaxHandles = 64;  // the bookkeeping's handles run 1..64

struct Sound {
  bool present;
  Wav wav;
  char path[MAX_PATH];  // resolved, for the ops and the warnings
  Voice* voice;
  bool loop;
};

struct Player {
  const AudioOps* ops;
  bool enabled;
  bool startWarned;
  char root[MAX_PATH];
  // Indexed by the handle itself, so element 0 is never filled.
  Sound sounds[kMaxHandles + 1];
};
Player player;

// Null for a handle out of range or one with no sound attached.
Sound* Of(SoundHandle handle) {
  return handle >= 1 && handle <= kMaxHandles && player.sounds[handle].present ? &player.sounds[handle] : nullptr;
}

void Silence(Sound* sound) {
  if (sound->voice != nullptr) player.ops->stop(sound->voice);
  sound->voice = nullptr;
}

// Sounds played once that have ended give their device back.
void Reap() {
  // Loops are skipped: they hold their device until silenced.
  for (Sound& sound : player.sounds)
    if (sound.voice != nullptr && !sound.loop && player.ops->done(sound.voice)) Silence(&sound);
}

}  // namespace

bool Enable(const char* root, const AudioOps* ops) {
  // Comes before ops is replaced, so that running voices are stopped by the ops that started them.
  // It also leaves playback off if a check below fails.
  Disable();
  player.ops = ops;
  if (root == nullptr || root[0] == '\0') root = ".";
  DWORD length = GetFullPathNameA(root, sizeof player.root, player.root, nullptr);
  // For a buffer that is too small the call returns the size needed, so a length at or above the
  // buffer's size is a failure too.
  if (length == 0 || length >= sizeof player.root) {
    std::fprintf(stderr, "FSSound: the sound root %s is too long or not a path; sounds are not played\n", root);
    return false;
  }
  // Stopping at 3 characters keeps a drive's root: "Z:\a\" becomes "Z:\a", but "Z:\" stays.
  while (length > 3 && (player.root[length - 1] == '\\' || player.root[length - 1] == '/'))
    player.root[--length] = '\0';
  if (ops->deviceCount() == 0) {
    std::fprintf(stderr, "FSSound: no audio device; sounds are not played\n");
    std::fflush(stderr);
    return false;
  }
  player.enabled = true;
  return true;
}

void Reset() {
  for (Sound& sound : player.sounds) {
    if (player.ops != nullptr) Silence(&sound);
    // Only after Silence, as this frees the bytes a device may still be reading.
    sound = Sound{};
  }
}

void Disable() {
  Reset();
  player.enabled = false;
  player.startWarned = false;
}

bool Enabled() { return player.enabled; }

bool Resolve(const char* path, char* resolved, size_t size) {
  return sound_stand_in::ResolvePath(player.root, path, resolved, size);
}

bool Read(const char* path, Wav* wav) {
  *wav = Wav{};
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "FSSound: %s: not found\n", path);
    return false;
  }
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) wav->bytes.insert(wav->bytes.end(), buffer, buffer + got);
  std::fclose(file);

  wav_header::Layout layout;
  wav_header::Fault fault = wav_header::Parse(wav->bytes.data(), wav->bytes.size(), wav->bytes.size(), &layout);
  if (fault != wav_header::Fault::None) {
    std::fprintf(stderr, "FSSound: %s: %s\n", path, wav_header::FaultText(fault));
    *wav = Wav{};
    return false;
  }
  wav->formatAt = layout.formatAt;
  wav->dataAt = layout.dataAt;
  wav->dataSize = layout.dataSize;
  return true;
}

void Attach(SoundHandle handle, Wav* wav, const char* path) {
  // Guards the array index; handle 0, for instance, is ignored.
  if (handle < 1 || handle > kMaxHandles) return;
  Sound& sound = player.sounds[handle];
  // The old voice must end before its bytes are replaced.
  Silence(&sound);
  sound = Sound{};
  if (wav == nullptr) return;
  sound.present = true;
  // Takes the bytes over without copying them; the caller's wav is not to be used afterwards.
  sound.wav = std::move(*wav);
  std::snprintf(sound.path, sizeof sound.path, "%s", path);
}

void Play(SoundHandle handle, bool loop) {
  Reap();
  Sound* sound = Of(handle);
  if (!player.enabled || sound == nullptr) return;
  Silence(sound);  // a sound played again starts from its beginning
  MMRESULT error = MMSYSERR_NOERROR;
  sound->voice = player.ops->start(sound->path, sound->wav, loop, &error);
  sound->loop = loop;
  // One warning serves all sounds until Disable clears the flag.
  if (sound->voice == nullptr && !player.startWarned) {
    char text[MAXERRORLENGTH] = "";
    waveOutGetErrorTextA(error, text, sizeof text);
    std::fprintf(stderr, "FSSound: cannot play %s: %s (error %u); later failures are not reported\n", sound->path,
                 text, error);
    std::fflush(stderr);
    player.startWarned = true;
  }
}

void Stop(SoundHandle handle) {
  Reap();
  if (Sound* sound = Of(handle)) Silence(sound);
}

void Free(SoundHandle handle) {
  Reap();
  // A null wav silences the handle and releases its bytes.
  Attach(handle, nullptr, "");
}

// Reap has just cleared the voice of a sound that ended, so a voice still present means it is
// playing.
bool Playing(SoundHandle handle) {
  Reap();
  Sound* sound = Of(handle);
  return sound != nullptr && sound->voice != nullptr;
}

// Of cannot be null here, because Playing has already found the sound.
bool Looping(SoundHandle handle) { return Playing(handle) && Of(handle)->loop; }

}  // namespace playback

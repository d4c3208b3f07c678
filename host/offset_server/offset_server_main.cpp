// offset_server.exe: the offset server as a process of its own, for the
// integration tests and the demo. It runs until its window is closed
// (WM_CLOSE) or its lifetime ends, then writes the dump if asked.
//
//   offset_server.exe [--class FS98MAIN] [--code N] [--seed FILE]
//                     [--dump FILE] [--log FILE] [--zeros] [--result N]
//                     [--stall MS] [--lifetime MS] [--steer]
//
// --steer: steering requests (offset_server::Control) come from the
// process that started this one, over the pipe that is its standard
// input: three 32-bit words (control, first, second), each answered by
// one word on standard output. Only the holder of the pipe can steer;
// when it closes the pipe the server ends.
#include <cstdio>
#include <cstring>

#include "host/offset_server/offset_server.h"
#include "host/common/text_lines.h"

namespace {

bool ReadWhole(HANDLE pipe, void* buffer, DWORD size) {
  auto* at = static_cast<uint8_t*>(buffer);
  while (size > 0) {
    DWORD n = 0;
    if (!ReadFile(pipe, at, size, &n, nullptr) || n == 0) return false;
    at += n;
    size -= n;
  }
  return true;
}

// Set when the steering pipe breaks: the main thread then stops the
// server, which also ends a stall in progress (a WM_CLOSE would wait
// behind it in the window's queue).
volatile LONG pipeClosed = 0;

// Answers steering requests until the pipe breaks.
DWORD WINAPI SteerFromPipe(void*) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  uint32_t request[3];
  while (ReadWhole(in, request, sizeof request)) {
    uint32_t answer = offset_server::Steer(offset_server::Control(request[0]), request[1], request[2]);
    DWORD written = 0;
    if (!WriteFile(out, &answer, sizeof answer, &written, nullptr) || written != sizeof answer) break;
  }
  InterlockedExchange(&pipeClosed, 1);
  return 0;
}

bool Number(const char* option, const char* text, long long high, long long* out) {
  if (text_lines::ParseInt(text, 0, high, out, 0)) return true;
  std::fprintf(stderr, "offset_server: %s takes a whole number from 0 to %lld, not %s\n", option, high, text);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  offset_server::Options options;
  const char* dumpPath = nullptr;
  long long lifetimeMs = 120000;  // never outlive a forgotten test
  bool steer = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--zeros") == 0) { options.answerZeros = true; continue; }
    if (std::strcmp(arg, "--steer") == 0) { steer = true; continue; }
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (value == nullptr) {
      std::fprintf(stderr, "offset_server: %s needs a value\n", arg);
      return 2;
    }
    ++i;
    long long number = 0;
    bool ok = true;
    if (std::strcmp(arg, "--class") == 0) {
      options.windowClass = value;
    } else if (std::strcmp(arg, "--code") == 0) {
      ok = Number(arg, value, 0xFFFF, &number);
      options.simulatorCode = uint16_t(number);
    } else if (std::strcmp(arg, "--seed") == 0) {
      options.seedPath = value;
    } else if (std::strcmp(arg, "--dump") == 0) {
      dumpPath = value;
    } else if (std::strcmp(arg, "--log") == 0) {
      options.logPath = value;
    } else if (std::strcmp(arg, "--result") == 0) {
      ok = Number(arg, value, 0xFFFFFFFF, &number);
      options.messageResult = uint32_t(number);
    } else if (std::strcmp(arg, "--stall") == 0) {
      ok = Number(arg, value, 0xFFFFFFFF, &number);
      options.stallMs = uint32_t(number);
    } else if (std::strcmp(arg, "--lifetime") == 0) {
      ok = Number(arg, value, 0x7FFFFFFF, &lifetimeMs);
    } else {
      std::fprintf(stderr, "offset_server: unknown option %s\n", arg);
      return 2;
    }
    if (!ok) return 2;
  }
  if (!offset_server::Start(options)) {
    std::fprintf(stderr, "offset_server: could not start\n");
    return 1;
  }
  if (steer) {
    HANDLE thread = CreateThread(nullptr, 0, SteerFromPipe, nullptr, 0, nullptr);
    if (thread == nullptr) {
      offset_server::Stop();
      return 1;
    }
    CloseHandle(thread);
  }
  DWORD started = GetTickCount();
  while (offset_server::Running() && pipeClosed == 0 && GetTickCount() - started < DWORD(lifetimeMs)) Sleep(20);
  if (!offset_server::Stop()) return 1;
  if (dumpPath != nullptr && !offset_server::Dump(dumpPath)) return 1;
  return 0;
}

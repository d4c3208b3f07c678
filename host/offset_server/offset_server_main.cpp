// offset_server.exe: the offset server as a process of its own, for the
// integration tests and the demo. It runs until its window is closed
// (WM_CLOSE) or its lifetime ends, then writes the dump if asked.
//
//   offset_server.exe [--class FS98MAIN] [--code N] [--seed FILE]
//                     [--dump FILE] [--log FILE] [--zeros] [--result N]
//                     [--stall MS] [--lifetime MS]
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/offset_server/offset_server.h"

int main(int argc, char** argv) {
  offset_server::Options options;
  const char* dumpPath = nullptr;
  unsigned long lifetimeMs = 120000;  // never outlive a forgotten test
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto number = [&] { return value ? std::strtoul(value, nullptr, 0) : 0ul; };
    if (std::strcmp(arg, "--zeros") == 0) { options.answerZeros = true; continue; }
    if (value == nullptr) {
      std::fprintf(stderr, "offset_server: %s needs a value\n", arg);
      return 2;
    }
    ++i;
    if (std::strcmp(arg, "--class") == 0) options.windowClass = value;
    else if (std::strcmp(arg, "--code") == 0) options.simulatorCode = uint16_t(number());
    else if (std::strcmp(arg, "--seed") == 0) options.seedPath = value;
    else if (std::strcmp(arg, "--dump") == 0) dumpPath = value;
    else if (std::strcmp(arg, "--log") == 0) options.logPath = value;
    else if (std::strcmp(arg, "--result") == 0) options.messageResult = uint32_t(number());
    else if (std::strcmp(arg, "--stall") == 0) options.stallMs = uint32_t(number());
    else if (std::strcmp(arg, "--lifetime") == 0) lifetimeMs = number();
    else {
      std::fprintf(stderr, "offset_server: unknown option %s\n", arg);
      return 2;
    }
  }
  if (!offset_server::Start(options)) {
    std::fprintf(stderr, "offset_server: could not start\n");
    return 1;
  }
  DWORD started = GetTickCount();
  while (offset_server::Running() && GetTickCount() - started < lifetimeMs) Sleep(20);
  offset_server::Stop();
  if (dumpPath != nullptr && !offset_server::Dump(dumpPath)) return 1;
  return 0;
}

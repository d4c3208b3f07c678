/*
 * Turns the server's growing hex log into trace entries. ReadServerLog resumes at log->consumed,
 * gathers the bytes of one block at a time in log->block and hands each finished block to
 * DecodeBlock, which records its writes and empties the buffer for the next. The caller's
 * ServerLog carries the position between calls, so consumed, blockSize and the flags must start at
 * zero and the same object must serve the whole session.
 */
#include "host/panel_host/offset_log.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace bench {

namespace {

uint32_t Word(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The write requests of one served block, as the client sent it.
void DecodeBlock(ServerLog* log, Trace* trace) {
  const uint8_t* b = log->block;
  uint32_t at = 0;
  while (at + 4 <= log->blockSize) {
    uint32_t kind = Word(b + at);
    if (!log->blockServed || kind == 0 || at + 12 > log->blockSize) break;
    uint32_t offset = Word(b + at + 4), size = Word(b + at + 8);
    // Kind 1 has a 16-byte header and kind 2 one of 12, each followed by size bytes: a 2-byte
    // write at 0 puts the next request at 14.
    uint32_t header = kind == 1 ? 16 : 12;
    if (kind != 1 && kind != 2) break;
    if (size > log->blockSize - at - header) break;
    if (kind == 2) RecordWrite(trace, offset, size, b + at + header);
    at += header + size;
  }
  log->blockSize = 0;
  log->inBlock = false;
}

}  // namespace

void ReadServerLog(ServerLog* log, Trace* trace) {
  if (log->path[0] == '\0') return;
  HANDLE file = CreateFileA(log->path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  static char text[1 << 16];
  for (;;) {
    SetFilePointer(file, log->consumed, nullptr, FILE_BEGIN);
    DWORD n = 0;
    if (!ReadFile(file, text, sizeof text - 1, &n, nullptr) || n == 0) break;
    text[n] = '\0';
    // Only whole lines are used; a line still being written stays past consumed and is read again
    // later.
    char* last = std::strrchr(text, '\n');
    if (last == nullptr) break;
    *last = '\0';
    log->consumed += long(last - text + 1);
    for (char* line = text; line != nullptr;) {
      char* next = std::strchr(line, '\n');
      if (next != nullptr) *next++ = '\0';
      if (std::strncmp(line, "block ", 6) == 0) {
        if (log->inBlock) DecodeBlock(log, trace);
        const char* result = std::strstr(line, " result ");
        log->inBlock = true;
        log->blockServed = result != nullptr && std::strtoul(result + 8, nullptr, 10) != 0;
      } else if (log->inBlock) {
        for (char* p = line; *p != '\0';) {
          char* end = nullptr;
          unsigned long byte = std::strtoul(p, &end, 16);
          if (end == p) break;
          if (log->blockSize < sizeof log->block) log->block[log->blockSize++] = uint8_t(byte);
          p = end;
        }
      }
      line = next;
    }
  }
  CloseHandle(file);
  if (log->inBlock) DecodeBlock(log, trace);
}

}  // namespace bench

// The offset writes of a session, as the offset server hands over each
// block it served (its onBlock callback, on the server's thread); the
// session takes them into the trace on the panel thread.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/offset_server/offset_block.h"
#include "host/panel_host/trace.h"

namespace panel_host {

inline constexpr int kMaxPendingWrites = 1024;

struct OffsetWatch {
  CRITICAL_SECTION lock;
  struct Write {
    uint32_t offset;
    uint32_t size;
    uint8_t data[8];  // the first bytes: a trace shows values of up to 8
  } pending[kMaxPendingWrites];
  int pendingCount;
  int lost;  // writes past the room of one cycle
  // Every served block also to the live window (null: none), under lock.
  void (*blockHook)(const offset_block::Block& block, uint32_t result, void* context);
  void* blockHookContext;
};

void StartWatch(OffsetWatch* watch);
void StopWatch(OffsetWatch* watch);
// The server's onBlock: every write of a served block (result nonzero).
void OnServedBlock(const offset_block::Block& block, uint32_t result, void* context);
// The writes handed over since the last call, into the trace.
void TakeWrites(OffsetWatch* watch, Trace* trace);

}  // namespace panel_host

/*
 * Carries offset writes from the server's thread to the panel thread. OnServedBlock queues them in
 * a fixed array under the lock, and TakeWrites drains that array into the trace under the same
 * lock, so the two never touch it at once. StartWatch must come before the first block and
 * StopWatch after the last, since both sides need the critical section.
 */
#include "host/panel_host/offset_watch.h"

#include <cstdio>
#include <cstring>

namespace panel_host {

void StartWatch(OffsetWatch* watch) {
  InitializeCriticalSection(&watch->lock);
  watch->pendingCount = 0;
  watch->lost = 0;
  watch->blockHook = nullptr;
  watch->blockHookContext = nullptr;
}

void StopWatch(OffsetWatch* watch) { DeleteCriticalSection(&watch->lock); }

void OnServedBlock(const offset_block::Block& block, uint32_t result, void* context) {
  if (result == 0) return;  // refused: nothing was stored
  auto* watch = static_cast<OffsetWatch*>(context);
  EnterCriticalSection(&watch->lock);
  // Called ahead of the filter for writes, so the hook sees blocks of reads too.
  if (watch->blockHook != nullptr) watch->blockHook(block, result, watch->blockHookContext);
  offset_block::Request request;
  for (uint32_t cursor = 0; block.Next(&cursor, &request);) {
    if (request.kind != kIpcKindWrite) continue;
    if (watch->pendingCount == kMaxPendingWrites) {
      watch->lost += 1;
      continue;
    }
    OffsetWatch::Write& w = watch->pending[watch->pendingCount++];
    w.offset = request.offset;
    // size keeps the request's full length though data holds at most 8 bytes; shorter values are
    // padded with zeros.
    w.size = request.size;
    std::memset(w.data, 0, sizeof w.data);
    std::memcpy(w.data, request.data, request.size < sizeof w.data ? request.size : sizeof w.data);
  }
  LeaveCriticalSection(&watch->lock);
}

void TakeWrites(OffsetWatch* watch, Trace* trace) {
  EnterCriticalSection(&watch->lock);
  for (int i = 0; i < watch->pendingCount; ++i)
    RecordWrite(trace, watch->pending[i].offset, watch->pending[i].size, watch->pending[i].data);
  watch->pendingCount = 0;
  if (watch->lost > 0) {
    std::fprintf(stderr, "panel_host: %d offset writes in one cycle past the trace's room of %d\n", watch->lost,
                 kMaxPendingWrites);
    watch->lost = 0;
  }
  LeaveCriticalSection(&watch->lock);
}

}  // namespace panel_host

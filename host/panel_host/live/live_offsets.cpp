#include "host/panel_host/live/live_offsets.h"

#include <cstdio>
#include <cstring>

#include "host/common/text_builder.h"
#include "host/offset_server/offset_server.h"
#include "host/offset_server/request_text.h"
#include "host/simulator/module_call.h"
#include "host/simulator/variable_names.h"

namespace panel_host {

namespace {

// The tanks by the bench's one table of them, as the APU searches them.
uint32_t TankAt(int t) { return variable_names::FuelTankAt(t).offset; }

uint32_t Word(uint32_t offset) {
  uint32_t word = 0;
  offset_server::Peek(offset, 4, &word);
  return word;
}

// The server's thread, in the middle of a gauge's call: the gauge that
// made the exchange is the call in progress.
void OnBlock(const offset_block::Block& block, uint32_t, void* context) {
  auto* pane = static_cast<OffsetPane*>(context);
  const char* gauge = module_call::Current().gauge;
  EnterCriticalSection(&pane->lock);
  offset_block::Request request;
  for (uint32_t cursor = 0; block.Next(&cursor, &request);) {
    if (pane->pendingCount == kMaxExchanged) {
      pane->pendingLost += 1;
      continue;
    }
    Exchanged& e = pane->pending[pane->pendingCount++];
    e.write = request.kind == kIpcKindWrite;
    e.offset = request.offset;
    e.size = request.size;
    std::memset(e.data, 0, sizeof e.data);
    uint32_t kept = request.size < sizeof e.data ? request.size : uint32_t(sizeof e.data);
    // The block is the copy as it came: a read's answer is what the space
    // holds now (a later write of the same block to it aside).
    if (e.write) std::memcpy(e.data, request.data, kept);
    else offset_server::Peek(request.offset, kept, e.data);
    std::snprintf(e.gauge, sizeof e.gauge, "%s", gauge != nullptr ? gauge : "?");
  }
  LeaveCriticalSection(&pane->lock);
}

// The shown tanks' indexes into the table.
int Shown(int* tanks) {
  int count = 0;
  for (int t = 0; t < kTankCount && t < variable_names::FuelTankCount(); ++t)
    if (t < 2 || Word(TankAt(t) + 4) != 0) tanks[count++] = t;
  return count;
}

}  // namespace

void StartOffsetPane(OffsetPane* pane, OffsetWatch* watch) {
  pane->watch = watch;
  if (watch == nullptr) return;
  InitializeCriticalSection(&pane->lock);
  EnterCriticalSection(&watch->lock);
  watch->blockHook = OnBlock;
  watch->blockHookContext = pane;
  LeaveCriticalSection(&watch->lock);
}

void StopOffsetPane(OffsetPane* pane) {
  if (pane->watch == nullptr) return;
  EnterCriticalSection(&pane->watch->lock);
  pane->watch->blockHook = nullptr;
  pane->watch->blockHookContext = nullptr;
  LeaveCriticalSection(&pane->watch->lock);
  DeleteCriticalSection(&pane->lock);
  pane->watch = nullptr;
}

void TakeExchange(OffsetPane* pane, int cycle) {
  if (pane->watch == nullptr) return;
  EnterCriticalSection(&pane->lock);
  if (pane->pendingCount > 0 || pane->pendingLost > 0) {
    std::memcpy(pane->shown, pane->pending, sizeof pane->pending[0] * size_t(pane->pendingCount));
    pane->shownCount = pane->pendingCount;
    pane->shownLost = pane->pendingLost;
    pane->shownCycle = cycle;
  }
  pane->pendingCount = 0;
  pane->pendingLost = 0;
  LeaveCriticalSection(&pane->lock);
}

int ExchangedRows(const OffsetPane& pane) {
  if (pane.watch == nullptr) return -1;
  return pane.shownCount == 0 ? 0 : pane.shownCount + 1 + (pane.shownLost > 0 ? 1 : 0);
}

// Row 0 names the cycle; then one row an exchange; then what did not fit.
void ExchangedRow(const OffsetPane& pane, int index, char* text, int size) {
  text_builder::TextBuilder out(text, size_t(size));
  if (index == 0) {
    out.Format("in cycle %d:", pane.shownCycle);
    return;
  }
  if (index > pane.shownCount) {
    out.Format("and %d more", pane.shownLost);
    return;
  }
  const Exchanged& e = pane.shown[index - 1];
  request_text::AppendRequest(&out, e.write, e.offset, e.size, e.data);
  out.Format("  %s", e.gauge);
}

int TankRows(const OffsetPane& pane) {
  if (pane.watch == nullptr) return 0;
  int tanks[kTankCount];
  return Shown(tanks);
}

void TankRow(const OffsetPane& pane, int index, char* text, int size) {
  text_builder::TextBuilder out(text, size_t(size));
  int tanks[kTankCount];
  if (pane.watch == nullptr || index >= Shown(tanks)) return;
  uint32_t offset = TankAt(tanks[index]);
  uint32_t level = Word(offset), capacity = Word(offset + 4);
  out.Format("%s 0x%04X: %.4g %% (%u), capacity %u", variable_names::FuelTankAt(tanks[index]).name, offset,
             level * 100.0 / kFullTank, level, capacity);
}

uint32_t TankOffset(const OffsetPane& pane, int index) {
  int tanks[kTankCount];
  int count = pane.watch != nullptr ? Shown(tanks) : 0;
  return index < count ? TankAt(tanks[index]) : 0;
}

uint32_t TankLevel(double percent) {
  if (!(percent >= 0)) return 0;
  if (percent >= 100) return uint32_t(kFullTank);
  return uint32_t(percent / 100.0 * kFullTank + 0.5);
}

}  // namespace panel_host

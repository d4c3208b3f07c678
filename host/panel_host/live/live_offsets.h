// The live window's offsets pane: every offset the gauges read or wrote in
// the last cycle that exchanged any, decoded (offset, size, value, whose
// exchange), taken from the server's blocks through the offset watch; and
// the fuel tanks the APU searches, their levels to read and set.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/offset_server/offset_block.h"
#include "host/panel_host/offset_watch.h"

namespace panel_host {

inline constexpr int kMaxExchanged = 128;
inline constexpr int kTankCount = 9;
inline constexpr double kFullTank = 8388608.0;  // a level of 100 %

struct Exchanged {
  bool write;
  uint32_t offset;
  uint32_t size;
  uint8_t data[8];  // what was written, or the answer read
  char gauge[32];   // whose call made the exchange
};

struct OffsetPane {
  OffsetWatch* watch;  // null: no server
  CRITICAL_SECTION lock;
  Exchanged pending[kMaxExchanged];  // on the server's thread, this cycle
  int pendingCount;
  int pendingLost;
  Exchanged shown[kMaxExchanged];  // the last cycle that had any
  int shownCount;
  int shownLost;
  int shownCycle;
};

// Hooks the pane to the watch's blocks; watch null: no server, nothing.
void StartOffsetPane(OffsetPane* pane, OffsetWatch* watch);
void StopOffsetPane(OffsetPane* pane);
// After cycle: what it exchanged, if anything, becomes what is shown.
void TakeExchange(OffsetPane* pane, int cycle);
// Rows of the pane: -1 without a server.
int ExchangedRows(const OffsetPane& pane);
void ExchangedRow(const OffsetPane& pane, int index, char* text, int size);
// The tanks shown: the first two and any other that has a capacity.
int TankRows(const OffsetPane& pane);
void TankRow(const OffsetPane& pane, int index, char* text, int size);
// A shown tank's level offset, and its level as stored for percent.
uint32_t TankOffset(const OffsetPane& pane, int index);
uint32_t TankLevel(double percent);

}  // namespace panel_host

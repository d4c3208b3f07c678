// The offset writes of the session, read back from the server's log as it
// grows (each block it served, in hex).
#pragma once

#include <cstdint>

#include "host/panel_host/trace.h"

namespace bench {

struct ServerLog {
  char path[260];
  long consumed;
  uint8_t block[0x10000];
  uint32_t blockSize;
  bool inBlock;
  bool blockServed;  // refused blocks changed nothing
};

// Every write of the blocks logged since the last call, into the trace. The
// server logs a block before it answers, so after a cycle all are there.
void ReadServerLog(ServerLog* log, Trace* trace);

}  // namespace bench

// Benchmark, not a test: the cost of one IpcProcess with two 4-byte reads
// next to one bare SendMessageTimeoutA of the same message to the same
// server window (the server serves the same two-read block either way),
// measured in one run, exchanges interleaved. The bare send first puts the
// block's first word back as a client writing a new block would: a block
// sent as it was answered is taken for a retry (offset_server.h) and costs
// the server a fresh mapping. Run under Wine:
//   wine-run bin/offset_ipc_bench.exe [rounds] [exchanges per round]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu/offset_ipc/offset_ipc.h"
#include "host/offset_server/tests/server_process.h"
#include "benchmarks/wall_clock.h"

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
  int perRound = argc > 2 ? std::atoi(argv[2]) : 500;
  if (rounds < 1 || rounds > 1000 || perRound < 1) return 2;

  if (!ServerProcess::UsePrivateDesktop()) return 1;
  ServerProcess server;
  if (!server.Start("")) {
    std::fprintf(stderr, "offset_ipc_bench: no server\n");
    return 1;
  }
  int32_t error = 0;
  if (!IpcOpen(0, &error)) {
    std::fprintf(stderr, "offset_ipc_bench: open failed, code %d\n", int(error));
    return 1;
  }
  server.Control(offset_server::kControlPokeWord, 0x0B7C, 1);
  server.Control(offset_server::kControlPokeWord, 0x0B80, 2);

  static double client[1000], bare[1000];
  uint32_t level = 0, capacity = 0;
  bool ok = true;
  auto clientExchange = [&] {
    double start = Now();
    IpcRead(0x0B7C, 4, &level, &error);
    IpcRead(0x0B80, 4, &capacity, &error);
    ok &= IpcProcess(&error) == 1;
    return Now() - start;
  };
  auto bareExchange = [&](UINT message, WPARAM wParam) {
    double start = Now();
    if (message == ipcLink.messageId) std::memcpy(ipcLink.viewBase, &kIpcKindRead, 4);
    DWORD_PTR result = 0;
    ok &= SendMessageTimeoutA(static_cast<HWND>(ipcLink.serverWindow), message, wParam, 0,
                              SMTO_BLOCK, 2000, &result) != 0;
    return Now() - start;
  };
  static double empty[1000];
  // Pairs alternate which goes first, so that drift in load hits both.
  for (int r = -1; r < rounds; ++r) {  // round -1 warms up
    double c = 0, b = 0, e = 0;
    for (int i = 0; i < perRound; ++i) {
      if (i % 2) {
        c += clientExchange();
        b += bareExchange(ipcLink.messageId, ipcLink.mappingAtom);
      } else {
        b += bareExchange(ipcLink.messageId, ipcLink.mappingAtom);
        c += clientExchange();
      }
      e += bareExchange(WM_NULL, 0);
    }
    if (r < 0) continue;
    client[r] = c / perRound;
    bare[r] = b / perRound;
    empty[r] = e / perRound;
  }
  IpcClose();
  server.Stop();
  if (!ok || level != 1 || capacity != 2) {
    std::fprintf(stderr, "offset_ipc_bench: an exchange failed\n");
    return 1;
  }
  double ratios[1000];
  for (int r = 0; r < rounds; ++r) ratios[r] = client[r] / bare[r];
  double q = Median(ratios, rounds);
  double c = Median(client, rounds), b = Median(bare, rounds);
  std::printf("rounds %d x %d exchanges\n", rounds, perRound);
  std::printf("IpcProcess, two 4-byte reads: %8.2f us (median)\n", c * 1e6);
  std::printf("bare SendMessageTimeoutA:     %8.2f us (median)\n", b * 1e6);
  std::printf("for scale, WM_NULL round trip: %8.2f us (median; the server's mapping work is the rest)\n",
              Median(empty, rounds) * 1e6);
  std::printf("ratio client/bare: %.4f (median of rounds), overhead %+.2f %%\n", q, (q - 1) * 100);
  return 0;
}

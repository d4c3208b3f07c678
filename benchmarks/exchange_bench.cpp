// Benchmark, not a test: one bench panel cycle of ZK8_N1_APU.gau as
// panel_host.exe runs it (the host stand-in, FSSound.dll, the offset server
// on a thread of this process), running at 100 % with the generator and
// bleed air feeding, against bare SendMessageTimeoutA round trips of the
// very blocks that cycle sent, and against WM_NULL round trips, to the same
// server window; measured in one run, rounds interleaved. Under Wine:
//   wine-run bin/exchange_bench.exe GAUGE_DIR [rounds] [cycles per round]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "apu/offset_ipc/offset_ipc.h"
#include "benchmarks/wall_clock.h"
#include "host/common/text_builder.h"
#include "host/offset_server/offset_server.h"
#include "host/simulator/module_loader.h"
#include "host/simulator/sim_host.h"
#include "host/simulator/sound_stand_in.h"

namespace {

enum { RiGauge = 0, MainSwitch = 1, FuelSwitch = 2, GeneratorSwitch = 4, BleedairSwitch = 5, RezhimSwitch = 6,
       StartButton = 7 };
constexpr uint32_t kRunPermitVar = 769;
constexpr uint32_t kTimerBaseVar = 604;
constexpr uint32_t kFirstTank = 0x0B74;
constexpr int kMaxBlocks = 8;
constexpr uint32_t kMaxBlockBytes = 2048;

// The blocks the server served in the last cycle, as they came.
struct Seen {
  uint8_t bytes[kMaxBlocks][kMaxBlockBytes];
  uint32_t length[kMaxBlocks];
  int count;  // this cycle's
  long total;
};
Seen seen;

void OnBlock(const offset_block::Block& block, uint32_t, void*) {
  seen.total += 1;
  if (seen.count == kMaxBlocks || block.Length() > kMaxBlockBytes) return;
  std::memcpy(seen.bytes[seen.count], block.Bytes(), block.Length());
  seen.length[seen.count] = block.Length();
  seen.count += 1;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "exchange_bench: %s\n", what);
  std::exit(1);
}

sim_host::LoadedModule apu;

sim_host::AnyGaugeHeader* G(int index) { return sim_host::GaugeAt(apu.module, index); }

void Click(int gauge, int y) {
  if (sim_host::Click(G(gauge), 0, y) != 1) Fail("a click was not taken");
}

void Cycle() {
  seen.count = 0;
  sim_host::PanelCycle(apu.module);
}

// As a flight brings it there: started to 100 %, generator on, then the
// bleed valve opened, which takes the panel clock (604) moving on.
void BringToFullFeed() {
  uint32_t fuel[2] = {0x7FFFFFFF, 1000};
  offset_server::Poke(kFirstTank, 8, fuel);
  Click(MainSwitch, 0);
  Click(FuelSwitch, 0);
  Click(RezhimSwitch, 0);
  Click(GeneratorSwitch, 0);
  sim_host::SetVariable(kRunPermitVar, 1.0);
  Click(StartButton, 0);
  for (int i = 0; i < 1000 && sim_host::LastValue(G(RiGauge), 2) != 100.0; ++i) Cycle();
  if (sim_host::LastValue(G(RiGauge), 2) != 100.0) Fail("the APU does not reach 100 %");
  Click(BleedairSwitch, 0);  // up: open
  for (int i = 1; i <= 12; ++i) {
    sim_host::SetVariable(kTimerBaseVar, i);
    Cycle();
  }
  Cycle();
  if (sim_host::LastValue(G(RiGauge), 2) != 100.0) Fail("the APU left 100 % with bleed air on");
}

double BareSend(UINT message, WPARAM wParam) {
  DWORD_PTR result = 0;
  double start = Now();
  if (SendMessageTimeoutA(static_cast<HWND>(ipcLink.serverWindow), message, wParam, 0, SMTO_BLOCK, 2000, &result) ==
      0)
    Fail("a bare send failed");
  return Now() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: exchange_bench GAUGE_DIR [rounds] [cycles per round]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::atoi(argv[2]) : 21;
  int perRound = argc > 3 ? std::atoi(argv[3]) : 300;
  if (rounds < 1 || rounds > 1000 || perRound < 1) return 2;

  // A desktop of its own: no other program's server window is found.
  char name[64];
  text_builder::TextBuilder(name, sizeof name).Format("exchange_bench_%lu", GetCurrentProcessId());
  HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (desktop == nullptr || !SetThreadDesktop(desktop)) Fail("no desktop of its own");
  offset_server::Options options;
  options.desktop = desktop;
  options.onBlock = OnBlock;
  if (!offset_server::Start(options)) Fail("the offset server did not start");

  char path[MAX_PATH], error[400];
  text_builder::TextBuilder(path, sizeof path).Format("%s\\ZK8_N1_APU.gau", argv[1]);
  if (!sim_host::OpenModule(path, &apu, error, sizeof error)) Fail(error);
  sim_host::Reset(apu.module);
  sound_stand_in::Reset();
  sim_host::StartModule(apu);
  for (int i = 0, n = sim_host::GaugeCount(apu.module); i < n; ++i) sim_host::Install(G(i));
  BringToFullFeed();
  int blocks = seen.count;
  if (blocks == 0) Fail("no exchange in a running cycle");

  // This program's own link to the same server: its block is the
  // cycle's blocks, copied in, sent bare. Its block's name counts its
  // opens; past the module's, so that the two names differ.
  int32_t code = 0;
  ipcLink.openCount = 0x10000;
  if (!IpcOpen(0, &code)) Fail("this program's own link did not open");

  static double cycle[1000], bare[1000], empty[1000], exchanges[1000];
  for (int r = -1; r < rounds; ++r) {  // round -1 warms up
    long before = seen.total;
    double start = Now();
    for (int i = 0; i < perRound; ++i) Cycle();
    double c = Now() - start;
    long served = seen.total - before;
    double b = 0, e = 0;
    for (int i = 0; i < perRound; ++i)
      for (int k = 0; k < blocks; ++k) {
        std::memcpy(ipcLink.viewBase, seen.bytes[k], seen.length[k]);
        b += BareSend(ipcLink.messageId, ipcLink.mappingAtom);
        e += BareSend(WM_NULL, 0);
      }
    if (r < 0) continue;
    cycle[r] = c / perRound;
    bare[r] = b / perRound;
    empty[r] = e / perRound;
    exchanges[r] = double(served) / perRound;
  }
  IpcClose();
  for (int i = 0, n = sim_host::GaugeCount(apu.module); i < n; ++i) sim_host::Remove(G(i));
  sim_host::StopModule(apu);
  sim_host::CloseModule(&apu);
  offset_server::Stop();

  double ratioBare[1000], ratioEmpty[1000];
  for (int r = 0; r < rounds; ++r) {
    ratioBare[r] = cycle[r] / bare[r];
    ratioEmpty[r] = cycle[r] / empty[r];
  }
  std::printf("rounds %d x %d cycles; exchanges a cycle %.2f (the blocks sent bare: %d)\n", rounds, perRound,
              Median(exchanges, rounds), blocks);
  std::printf("bench cycle, running, generator and bleed air:  %9.2f us (median)\n", Median(cycle, rounds) * 1e6);
  std::printf("bare SendMessageTimeoutA of its %d blocks:      %9.2f us (median)\n", blocks,
              Median(bare, rounds) * 1e6);
  std::printf("%d WM_NULL round trips:                         %9.2f us (median)\n", blocks,
              Median(empty, rounds) * 1e6);
  std::printf("ratio cycle / bare sends of its blocks: %.3f (median of rounds)\n", Median(ratioBare, rounds));
  std::printf("ratio cycle / as many WM_NULL trips:    %.3f (median of rounds)\n", Median(ratioEmpty, rounds));
  return 0;
}

// Benchmark, not a test: the time from LoadLibrary of a .gau to the end of
// installing all its gauges, as the host does it (exports by ordinal, the
// service table written into ImportTable, moduleInit, services 2 and 3 for
// each gauge). Removal, moduleDeinit and FreeLibrary follow, untimed, so
// every round is a fresh load. The APU opens its offset link when "RI" is
// installed: measured with no server window (the open fails at once)
// and with the offset server on a thread of this program.
// Run under Wine:
//   wine-run bin/module_load_bench.exe [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "benchmarks/wall_clock.h"
#include "host/offset_server/offset_server.h"
#include "host/simulator/module_loader.h"

namespace {

// One load to installed; returns seconds, or a negative value on failure.
double LoadAndInstall(const char* file) {
  char path[MAX_PATH];
  std::snprintf(path, sizeof path, "%s/%s", GAUGE_DIR, file);
  double start = Now();
  sim_host::LoadedModule loaded;
  char error[400];
  if (!sim_host::OpenModule(path, &loaded, error, sizeof error)) return -1;
  const sim_host::Module& m = loaded.module;
  sim_host::Reset(m);
  sim_host::StartModule(loaded);
  int gauges = sim_host::GaugeCount(m);
  for (int i = 0; i < gauges; ++i) sim_host::Install(sim_host::GaugeAt(m, i));
  double elapsed = Now() - start;

  for (int i = 0; i < gauges; ++i) sim_host::Remove(sim_host::GaugeAt(m, i));
  sim_host::StopModule(loaded);
  sim_host::CloseModule(&loaded);
  return sim_host::TrapCount() == 0 ? elapsed : -1;
}

bool Measure(const char* label, const char* file, int rounds) {
  static double times[1000];
  if (LoadAndInstall(file) < 0) {  // warm-up: the file cache, FSSound.dll's first binding
    std::fprintf(stderr, "module_load_bench: %s does not load or install\n", file);
    return false;
  }
  for (int r = 0; r < rounds; ++r) {
    times[r] = LoadAndInstall(file);
    if (times[r] < 0) return false;
  }
  double median = Median(times, rounds);
  std::printf("%-34s %9.1f us (median), min %9.1f us, max %9.1f us\n", label, median * 1e6, times[0] * 1e6,
              times[rounds - 1] * 1e6);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 51;
  if (rounds < 1 || rounds > 1000) return 2;

  // A desktop of its own, so that no other program's server is found and
  // no other program finds ours.
  char name[64];
  std::snprintf(name, sizeof name, "module_load_bench_%lu", GetCurrentProcessId());
  HDESK desktop = CreateDesktopA(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (desktop == nullptr || !SetThreadDesktop(desktop)) return 1;

  // FSSound.dll stays loaded, as in the simulator, which binds it before any gauge.
  if (LoadLibraryA("FSSound.dll") == nullptr) {
    std::fprintf(stderr, "module_load_bench: no FSSound.dll\n");
    return 1;
  }
  std::printf("LoadLibrary to all gauges installed, %d rounds\n", rounds);
  bool ok = Measure("Karvo_Clock.gau", "Karvo_Clock.gau", rounds) &&
            Measure("Orvane.gau", "Orvane.gau", rounds) &&
            Measure("ZK8_N1_APU.gau, no offset server", "ZK8_N1_APU.gau", rounds);
  if (ok) {
    offset_server::Options options;
    options.desktop = desktop;
    ok = offset_server::Start(options) && Measure("ZK8_N1_APU.gau, offset server", "ZK8_N1_APU.gau", rounds);
    offset_server::Stop();
  }
  return ok ? 0 : 1;
}

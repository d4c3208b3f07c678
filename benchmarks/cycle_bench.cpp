#include "benchmarks/cycle_bench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Out of line and by name, so that callgrind collects the measured steps
// and nothing of the set-up.
extern "C" __attribute__((noinline)) void MeasuredSteps(void (*step)(), long n) {
  for (long k = 0; k < n; ++k) step();
  asm volatile("" ::: "memory");
}

int RunBenchCases(int argc, char** argv, const BenchCase* cases, int count) {
  if (argc == 4 && std::strcmp(argv[1], "--count") == 0) {
    long n = std::strtol(argv[2], nullptr, 10);
    for (int i = 0; i < count; ++i) {
      if (std::strcmp(cases[i].name, argv[3]) != 0) continue;
      cases[i].setUp();
      MeasuredSteps(cases[i].step, n);
      if (cases[i].report != nullptr) cases[i].report(n);
      return 0;
    }
    std::fprintf(stderr, "no case %s\n", argv[3]);
    return 2;
  }
  // Google Benchmark enters a case several times (to size the runs, then
  // each repetition); the module's state is process-wide, so a case's
  // set-up runs once, on the first entry.
  static bool setUpDone[64] = {};
  if (count > 64) return 2;
  for (int i = 0; i < count; ++i) {
    const BenchCase c = cases[i];
    benchmark::RegisterBenchmark(c.name, [c, i](benchmark::State& state) {
      if (!setUpDone[i]) c.setUp();
      setUpDone[i] = true;
      for (auto _ : state) c.step();
    });
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

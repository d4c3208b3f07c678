// The frame of the native benchmark programs. Each program names its
// cases: a set-up that brings the module into a state, and the step that
// is measured (one panel cycle, one pre-update).
//
//   prog [Google Benchmark flags]   every case, timed by Google Benchmark
//   prog --count N CASE             set-up of CASE, then its step N times
//                                   inside MeasuredSteps, for callgrind:
//                                   collect only there
//                                   (--toggle-collect=MeasuredSteps) and
//                                   divide by N; the set-up's own steps
//                                   are left out
#pragma once

struct BenchCase {
  const char* name;
  void (*setUp)();
  void (*step)();
  // Prints, after the --count steps, what they did, e.g. the exchanges a
  // step made (null: nothing).
  void (*report)(long steps);
};

// Cases run in the order given, one set-up each.
int RunBenchCases(int argc, char** argv, const BenchCase* cases, int count);

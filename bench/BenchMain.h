#pragma once

#include <benchmark/benchmark.h>

// main() of a benchmark program whose pairs share one world (servers, a
// runtime): it is made once after the arguments are read and undone before
// the program ends, so nothing of it outlives the process's statics.
template <typename World>
int runBenchmarks(int argc, char** argv, World*& world) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  world = new World();
  benchmark::RunSpecifiedBenchmarks();
  delete world;
  world = nullptr;
  benchmark::Shutdown();
  return 0;
}

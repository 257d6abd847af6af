#pragma once

#include <benchmark/benchmark.h>

#include <functional>

// main() of a benchmark program whose pairs share one world (servers, a
// runtime): it is made once after the arguments are read and undone before
// the program ends, so nothing of it outlives the process's statics.
// `beforeRuns`, when given, runs once in the made world before the first benchmark.
template <typename World>
int runBenchmarks(int argc, char** argv, World*& world, const std::function<void()>& beforeRuns = {}) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  world = new World();
  if (beforeRuns) beforeRuns();
  benchmark::RunSpecifiedBenchmarks();
  delete world;
  world = nullptr;
  benchmark::Shutdown();
  return 0;
}

// The benchmarks' main: the heap set as the program sets it, then the runs.

#include "platform/HeapThresholds.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  korvo::RestartWithHeapTunables(argv);
  korvo::FixHeapThresholds();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

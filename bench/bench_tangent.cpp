// The search for the circles touching three elements: 9,261 solves from the
// grid of curve parameters, for a line, a circle and a point. Goal: under 150 ms.

#include "core/geometry/Tangents.h"

#include <benchmark/benchmark.h>

namespace korvo {
namespace {

void BM_TangentCircleSearch(benchmark::State& state) {
  const SolverCurve curves[3] = {SolverLine(-40, 0, 40, 0), SolverCircle(0, 20, 6), SolverPoint(16, 8)};
  const double picked[2][3] = {{0, 20, 6}, {16, 8, curves[2].radius}};
  int found = 0;
  for (auto _ : state) {
    TangentCircleTable table;
    TangentCirclesSearch(table, curves, picked, 2);
    found = table.Count;
    benchmark::DoNotOptimize(table);
  }
  state.counters["candidates"] = found;
}
BENCHMARK(BM_TangentCircleSearch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

// Picking and intersection snapping in a drawing of 320,000 elements (the
// default Memory setting): a click visits every element once. Goal: under
// 5 ms per pick on one core.

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/input/Picking.h"
#include "core/Settings.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace korvo {
namespace {

using bench::kElements;

void EnsureApplication() {
  if (!bench::StartApplication("bench_picking")) return;
  TextPoolCapacity = 100;
  PickFlashMilliseconds = 0;
}

// A grid of 1.5-unit cells: a quarter each of points, lines, circles and arcs,
// all shown (as a repaint would mark them).
std::unique_ptr<TChildForm> MakeDrawing() {
  EnsureApplication();
  auto w = std::make_unique<TChildForm>();
  w->resize(1024, 768);
  for (int i = 0; i < kElements; ++i) {
    const double x = bench::CellX(i), y = bench::CellY(i);
    switch (i % 4) {
      case 0: AppendPoint(w.get(), false, x, y); break;
      case 1: AppendLine(w.get(), false, x, y, x + 1.0, y + 0.5); break;
      case 2: AppendCircle(w.get(), false, x, y, 0.7); break;
      default: AppendArc(w.get(), false, x, y, 0.7, 0.5, 2.5); break;
    }
    w->ElementStates[i] |= esDisplayed;
  }
  w->PickFilter = pfPoint | pfLine | pfCircle | pfArc;
  return w;
}

// A click in the middle of the drawing: several candidates (candidate mode).
void BM_PickElement(benchmark::State& state) {
  auto w = MakeDrawing();
  for (auto _ : state) {
    benchmark::DoNotOptimize(PickElement(w.get(), 750.2, 120.3));
    w->CandidateMode = 0;
  }
  state.counters["candidates"] = w->LastCandidate + 1;
}
BENCHMARK(BM_PickElement)->Unit(benchmark::kMillisecond);

// A click far from everything: the whole store is visited and nothing found.
void BM_PickElementMiss(benchmark::State& state) {
  auto w = MakeDrawing();
  for (auto _ : state) benchmark::DoNotOptimize(PickElement(w.get(), -500, -500));
}
BENCHMARK(BM_PickElementMiss)->Unit(benchmark::kMillisecond);

void BM_SnapIntersection(benchmark::State& state) {
  auto w = MakeDrawing();
  bool found = false;
  for (auto _ : state) {
    found = SnapIntersection(w.get(), 750.2, 120.3);
    benchmark::DoNotOptimize(found);
  }
  state.counters["found"] = found;
}
BENCHMARK(BM_SnapIntersection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

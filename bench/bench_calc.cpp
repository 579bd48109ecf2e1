// Contour tracing, hatching and duplicate deletion in drawings of 320,000
// elements (the default Memory setting). Goals: a closed contour of 9,999
// segments traced under 100 ms while the rest of the drawing lies on other
// pages; the same contour hatched under 100 ms; the duplicates of 320,000
// elements, a tenth of them repeats, found under 1 s.

#include "BenchSupport.h"
#include "commands/calc/CalcCommands.h"
#include "core/Child.h"
#include "core/geometry/ContourSegment.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/HatchLines.h"
#include "core/input/ContourTrace.h"
#include "core/model/ElementStore.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace korvo {
namespace {

using bench::kElements;

constexpr int kSegments = 9999;

std::unique_ptr<TChildForm> NewWindow() {
  bench::StartApplication("bench_calc");
  auto w = std::make_unique<TChildForm>();
  w->resize(1024, 768);
  w->FormResize();
  return w;
}

// A polygon of radius 1000 with kSegments edges on page 0, each edge stored
// in alternating direction; the rest of the store on pages 1-255.
std::unique_ptr<TChildForm> ContourDrawing() {
  auto w = NewWindow();
  for (int k = 0; k < kSegments; ++k) {
    const double a = kTwoPi * k / kSegments, b = kTwoPi * (k + 1) / kSegments;
    const double x1 = 1000 * std::cos(a), y1 = 1000 * std::sin(a);
    const double x2 = 1000 * std::cos(b), y2 = 1000 * std::sin(b);
    if (k % 2 == 0)
      AppendLine(w.get(), false, x1, y1, x2, y2);
    else
      AppendLine(w.get(), false, x2, y2, x1, y1);
  }
  for (int i = kSegments; i < kElements; ++i) {
    w->CurrentPage = 1 + i % 255;
    if (!bench::AppendCellFigure(w.get(), i)) AppendPoint(w.get(), false, bench::CellX(i), bench::CellY(i));
  }
  w->CurrentPage = 0;
  for (int i = 0; i < w->ElementCount; ++i) w->ElementStates[i] |= esDisplayed;
  return w;
}

void BM_TraceClosedContour(benchmark::State& state) {
  auto w = ContourDrawing();
  for (auto _ : state) {
    if (SeekContour(w.get(), 0, 0, 0, false) != 1) {
      state.SkipWithError("no trace");
      break;
    }
    ContourTraceState = 1;
    TraceContour(w.get());
    if (ContourTraceResult != 2 || int(ContourSegments.size()) != kSegments) {
      state.SkipWithError("the contour did not close");
      break;
    }
  }
  state.counters["segments"] = double(ContourSegments.size());
}
BENCHMARK(BM_TraceClosedContour)->Unit(benchmark::kMillisecond);

void BM_HatchClosedContour(benchmark::State& state) {
  std::vector<HatchBoundary> boundary;
  for (int k = 0; k < kSegments; ++k) {
    const double a = kTwoPi * k / kSegments, b = kTwoPi * (k + 1) / kSegments;
    boundary.push_back({1, {1000 * std::cos(a), 1000 * std::sin(a), 1000 * std::cos(b), 1000 * std::sin(b), 0}});
  }
  std::vector<HatchSegment> out;
  for (auto _ : state) {
    if (GenerateHatchLines(boundary, 45, 10, out) != hsOk) {
      state.SkipWithError("hatching refused");
      break;
    }
  }
  state.counters["segments"] = double(out.size());
}
BENCHMARK(BM_HatchClosedContour)->Unit(benchmark::kMillisecond);

// The grid of cells on page 0; every tenth element repeats an earlier one.
void BM_FindDuplicates(benchmark::State& state) {
  auto w = NewWindow();
  const int originals = kElements - kElements / 10;
  for (int i = 0; i < originals; ++i)
    if (!bench::AppendCellFigure(w.get(), i)) AppendPoint(w.get(), false, bench::CellX(i), bench::CellY(i));
  for (int k = 0; w->ElementCount < kElements; ++k) {
    const int i = (k * 9) % originals;
    w->ElementHeaders[w->ElementCount] = w->ElementHeaders[i];
    w->ElementRecords[w->ElementCount] = w->ElementRecords[i];
    w->ElementStates[w->ElementCount] = w->ElementStates[i];
    ++w->ElementCount;
  }
  std::size_t found = 0;
  for (auto _ : state) found = FindDuplicates(w.get()).size();
  state.counters["found"] = double(found);
}
BENCHMARK(BM_FindDuplicates)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

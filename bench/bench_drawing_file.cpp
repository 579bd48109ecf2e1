// Appending 320,000 elements (the default Memory setting) to a drawing window's
// store, and saving and loading them as a drawing file. Goal: save plus load
// within 0.3 s on one core.

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "files/DrawingFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

namespace korvo {
namespace {

using bench::kElements;

// Runs its setup only on the first start, since StartApplication gives false afterwards; the pool
// of 0.3 × 320,000 = 96,000 texts holds the 80,000 notes FillDrawing adds.
void EnsureApplication() {
  if (!bench::StartApplication("bench_drawing_file")) return;
  Memory = kElements;
  TextPoolCapacity = int(0.3 * kElements);
}

// A quarter each of lines, circles, arcs and notes with a text of their own.
void FillDrawing(TChildForm* w) {
  // Emptying the store and the text pool first lets each BM_Append iteration refill the same
  // window from zero instead of adding onto the last one.
  w->ElementCount = 0;
  w->PoolTextCount = 0;
  for (int i = 0; i < kElements; ++i) {
    // Cells with i % 4 below 3 get a line, circle or arc; only every fourth cell falls through to
    // become a note.
    if (bench::AppendCellFigure(w, i)) continue;
    ElementData d{};
    d.SetFloat(0, float(bench::CellX(i)));
    d.SetFloat(1, float(bench::CellY(i)));
    d.SetFloat(3, 3.5f);
    d.SetInt(4, AddPoolText(w, "NOTE " + std::to_string(i)));
    AppendNote(w, false, ekNote, d);
  }
}

void BM_Append(benchmark::State& state) {
  EnsureApplication();
  TChildForm w;
  for (auto _ : state) {
    FillDrawing(&w);
    benchmark::DoNotOptimize(w.ElementCount);
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state) {
  EnsureApplication();
  QTemporaryDir dir;
  std::string path = dir.path().toStdString() + "/BENCH.DG4";
  TChildForm w;
  FillDrawing(&w);
  for (auto _ : state) benchmark::DoNotOptimize(SaveDrawing(&w, path));
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_Load(benchmark::State& state) {
  EnsureApplication();
  QTemporaryDir dir;
  std::string path = dir.path().toStdString() + "/BENCH.DG4";
  {
    TChildForm w;
    FillDrawing(&w);
    SaveDrawing(&w, path);
  }
  TChildForm r;
  r.resize(1920, 1080);
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadDrawing(&r, path, false));
    // Each load must give back all 320,000 elements.
    if (r.ElementCount != kElements) state.SkipWithError("not every element was loaded");
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

void BM_SaveAndLoad(benchmark::State& state) {
  EnsureApplication();
  QTemporaryDir dir;
  std::string path = dir.path().toStdString() + "/BENCH.DG4";
  TChildForm w;
  FillDrawing(&w);
  TChildForm r;
  r.resize(1920, 1080);
  for (auto _ : state) {
    // The save runs inside the timed loop too, so each iteration measures a full save plus load of
    // the same file.
    SaveDrawing(&w, path);
    benchmark::DoNotOptimize(LoadDrawing(&r, path, false));
  }
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_SaveAndLoad)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

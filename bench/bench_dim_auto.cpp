// Automatic dimensions of 1,000 points, each its own column and row: from the
// second window corner to the last of the 2,000 new elements drawn and
// journaled, in a drawing window of 1920 x 1080 pixels with the points in
// view. Goal: under 100 ms.

#include "BenchSupport.h"
#include "annotation/AnnotationCommands.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/ProgramFolder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace korvo {
namespace {

constexpr int kPoints = 1000;

void EnsureApplication() {
  if (!bench::StartApplication("bench_dim_auto")) return;
  static QTemporaryDir folder;
  ProgramFolder = folder.path().toStdString() + "/";
  OpenUndoJournals();
  TextPoolCapacity = 20000;
  AutoSave = 1 << 30;
  DimDecimals = 2;
  AutoPenDim = 3;
  RegisterAnnotationCommands();
}

// Points on a diagonal 0.1 apart, all in view; the command waits for its
// second corner.
std::unique_ptr<TChildForm> MakeDrawing() {
  auto w = std::make_unique<TChildForm>();
  w->resize(1920, 1080);
  w->FormResize();
  InitPage(w.get(), 0);
  for (int i = 0; i < kPoints; ++i) AppendPoint(w.get(), true, 0.1 * i, 0.05 * i);
  ResetCommand(w.get(), 1035);
  CursorX = CursorY = -1;
  DispatchCommand(w.get(), ceValue);  // origin
  DispatchCommand(w.get(), ceValue);  // first corner
  return w;
}

void BM_AutoDimensions(benchmark::State& state) {
  EnsureApplication();
  int added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = MakeDrawing();
    CursorX = 0.1 * kPoints;
    CursorY = 0.05 * kPoints;
    state.ResumeTiming();
    DispatchCommand(w.get(), ceValue);
    state.PauseTiming();
    added = w->ElementCount - kPoints;
    w.reset();
    state.ResumeTiming();
  }
  state.counters["added"] = added;
}
BENCHMARK(BM_AutoDimensions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

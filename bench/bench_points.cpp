// Deleting every point of the current page in a drawing of 320,000 elements
// (the default Memory setting), 100,000 of them points, with the undo step the
// deletion journals: each run answers y to the command's question and then
// takes the step back. Goal: under 100 ms.

#include "BenchSupport.h"
#include "commands/PointCommands.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "platform/ProgramFolder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace korvo {
namespace {

using bench::kElements;

void EnsureApplication() {
  if (!bench::StartApplication("bench_points")) return;
  TextPoolCapacity = 100;
  static QTemporaryDir folder;
  ProgramFolder = folder.path().toStdString() + "/";
  OpenUndoJournals();
  RegisterPointCommands();
}

// Five cells in sixteen hold a point (100,000 in all), the others a line,
// a circle or an arc, all on page 0.
std::unique_ptr<TChildForm> MakeDrawing() {
  EnsureApplication();
  auto w = std::make_unique<TChildForm>();
  w->resize(1024, 768);
  InitPage(w.get(), 0);
  for (int i = 0; i < kElements; ++i) {
    const double x = bench::CellX(i), y = bench::CellY(i);
    if (i % 16 < 5) {
      AppendPoint(w.get(), false, x, y);
    } else {
      switch (i % 3) {
        case 0: AppendLine(w.get(), false, x, y, x + 1.0, y + 0.5); break;
        case 1: AppendCircle(w.get(), false, x, y, 0.7); break;
        default: AppendArc(w.get(), false, x, y, 0.7, 0.5, 2.5); break;
      }
    }
  }
  return w;
}

void BM_DeleteAllPoints(benchmark::State& state) {
  auto w = MakeDrawing();
  ResetUndo(w.get());
  for (auto _ : state) {
    ResetCommand(w.get(), 5);
    DispatchCommand(w.get(), ceYes);
    state.PauseTiming();
    UndoStep(w.get());
    ResetUndo(w.get());
    state.ResumeTiming();
  }
  // The last run's effect, as a check that each run deleted every point.
  ResetCommand(w.get(), 5);
  DispatchCommand(w.get(), ceYes);
  int deleted = 0;
  for (std::int32_t i = 0; i < w->ElementCount; ++i) deleted += (w->ElementStates[i] & esDeleted) ? 1 : 0;
  state.counters["deleted"] = deleted;
}
BENCHMARK(BM_DeleteAllPoints)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

// Deleting by a window over a whole drawing of 320,000 elements: the scan, the
// highlight, the answer y and its undo step, events included; each run then
// takes the step back. Goal: under 100 ms.

#include "BenchSupport.h"
#include "commands/EditCommands.h"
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
  if (!bench::StartApplication("bench_edit")) return;
  TextPoolCapacity = 100;
  static QTemporaryDir folder;
  ProgramFolder = folder.path().toStdString() + "/";
  OpenUndoJournals();
  RegisterEditCommands();
}

std::unique_ptr<TChildForm> MakeDrawing() {
  EnsureApplication();
  auto w = std::make_unique<TChildForm>();
  w->resize(1024, 768);
  InitPage(w.get(), 0);
  w->ViewScale = 0.1;  // the whole drawing in view, so that every element shows
  w->ViewOffsetX = -268;
  w->ViewOffsetY = 86;
  for (int i = 0; i < kElements; ++i) {
    const double x = bench::CellX(i), y = bench::CellY(i);
    switch (i % 4) {
      case 0: AppendPoint(w.get(), false, x, y); break;
      case 1: AppendLine(w.get(), false, x, y, x + 1.0, y + 0.5); break;
      case 2: AppendCircle(w.get(), false, x, y, 0.7); break;
      default: AppendArc(w.get(), false, x, y, 0.7, 0.5, 2.5); break;
    }
    w->ElementStates[i] |= esDisplayed;  // as a repaint leaves them
  }
  return w;
}

void BM_DeleteByWindow(benchmark::State& state) {
  auto w = MakeDrawing();
  ResetUndo(w.get());
  int deleted = 0;
  for (auto _ : state) {
    ResetCommand(w.get(), 1544);
    CursorX = -1e6, CursorY = -1e6;
    DispatchCommand(w.get(), ceValue);
    CursorX = 1e6, CursorY = 1e6;
    DispatchCommand(w.get(), ceValue);
    DispatchCommand(w.get(), ceYes);
    state.PauseTiming();
    deleted = 0;
    for (std::int32_t i = 0; i < w->ElementCount; ++i) deleted += (w->ElementStates[i] & esDeleted) ? 1 : 0;
    UndoStep(w.get());
    ResetUndo(w.get());
    state.ResumeTiming();
  }
  state.counters["deleted"] = deleted;
}
BENCHMARK(BM_DeleteByWindow)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

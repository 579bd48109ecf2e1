// Edit commands in a drawing of 320,000 elements, events included, each run
// then taking its step back: deleting by a window over the whole drawing (the
// scan, the highlight, the answer y and its undo step; goal under 100 ms),
// undoing that step (every element shown again), and one trim and one fillet
// of two lines below the grid, whose picks visit the whole store (goal under
// 20 ms each).

#include "BenchSupport.h"
#include "commands/CornerCommands.h"
#include "commands/EditCommands.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/input/Picking.h"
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
  PickFlashMilliseconds = 0;
  static QTemporaryDir folder;
  ProgramFolder = folder.path().toStdString() + "/";
  OpenUndoJournals();
  RegisterEditCommands();
  RegisterCornerCommands();
}

// The grid fills all but the last `spare` elements of the store.
std::unique_ptr<TChildForm> MakeDrawing(int spare = 0) {
  EnsureApplication();
  auto w = std::make_unique<TChildForm>();
  w->resize(1024, 768);
  InitPage(w.get(), 0);
  w->ViewScale = 0.1;  // the whole drawing in view, so that every element shows
  w->ViewOffsetX = -268;
  w->ViewOffsetY = 86;
  for (int i = 0; i < kElements - spare; ++i) {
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

// The delete by a window over the whole drawing, answered y.
void DeleteAllByWindow(TChildForm* w) {
  ResetCommand(w, 1544);
  CursorX = -1e6, CursorY = -1e6;
  DispatchCommand(w, ceValue);
  CursorX = 1e6, CursorY = 1e6;
  DispatchCommand(w, ceValue);
  DispatchCommand(w, ceYes);
}

void BM_DeleteByWindow(benchmark::State& state) {
  auto w = MakeDrawing();
  ResetUndo(w.get());
  int deleted = 0;
  for (auto _ : state) {
    DeleteAllByWindow(w.get());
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

// Its undo: every element back and shown again.
void BM_UndoDeleteByWindow(benchmark::State& state) {
  auto w = MakeDrawing();
  ResetUndo(w.get());
  for (auto _ : state) {
    state.PauseTiming();
    DeleteAllByWindow(w.get());
    state.ResumeTiming();
    UndoStep(w.get());
    state.PauseTiming();
    ResetUndo(w.get());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoDeleteByWindow)->Unit(benchmark::kMillisecond);

// The grid and, 200 below it, a long horizontal line crossed by a vertical one:
// far enough from the grid and from each other's picks that each pick finds
// one. The last slot of the store is left for the fillet's arc.
std::unique_ptr<TChildForm> MakeCrossing() {
  auto w = MakeDrawing(3);
  AppendLine(w.get(), false, 0, -200, 300, -200);
  AppendLine(w.get(), false, 150, -400, 150, -100);
  for (std::int32_t i = kElements - 3; i < kElements - 1; ++i) w->ElementStates[i] |= esDisplayed;
  return w;
}

// A left click on an element as the window takes it: the pick, then the event.
void Click(TChildForm* w, double x, double y) {
  CursorX = x, CursorY = y;
  if (PickElement(w, x, y)) DispatchCommand(w, ceElement);
}

// Runs the command's inputs once per iteration, then undoes its step.
template <typename Inputs>
void RunAndUndo(benchmark::State& state, std::int32_t code, Inputs inputs) {
  auto w = MakeCrossing();
  const std::int32_t before = w->ElementCount;
  ResetUndo(w.get());
  std::int32_t count = 0;
  for (auto _ : state) {
    ResetCommand(w.get(), code);
    inputs(w.get());
    state.PauseTiming();
    count = w->ElementCount;
    if (UndoSteps != 1) {
      state.SkipWithError("the command made no step");
      break;
    }
    UndoStep(w.get());
    ResetUndo(w.get());
    w->ElementCount = before;  // the undone arc's slot, free for the next run
    state.ResumeTiming();
  }
  state.counters["elements"] = count;
}

// The line picked near its left end is cut back to the vertical one.
void BM_Trim(benchmark::State& state) {
  RunAndUndo(state, 1536, [](TChildForm* w) {
    Click(w, 20, -200);
    Click(w, 150, -350);
  });
}
BENCHMARK(BM_Trim)->Unit(benchmark::kMillisecond);

// Fillet 5 in the quadrant above and right of the crossing.
void BM_Fillet(benchmark::State& state) {
  RunAndUndo(state, 1541, [](TChildForm* w) {
    Click(w, 250, -200);
    Click(w, 150, -120);
    InputValue = 5;
    DispatchCommand(w, ceValue);
    CursorX = 155, CursorY = -195;
    DispatchCommand(w, ceFreeClick);
  });
}
BENCHMARK(BM_Fillet)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

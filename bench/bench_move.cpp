// The Move page over a drawing of 320,000 elements (the default Memory
// setting). Goals: a window trap catching a tenth of them under 50 ms;
// moving 100,000 trapped elements with their undo step under 300 ms; pasting
// 100,000 elements under 300 ms.

#include "BenchSupport.h"
#include "commands/move/ClipWork.h"
#include "commands/move/TrapCommands.h"
#include "commands/move/Transforms.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/WindowScan.h"
#include "core/model/ElementStore.h"
#include "core/model/Trap.h"
#include "core/model/UndoJournal.h"
#include "platform/ProgramFolder.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace korvo {
namespace {

using bench::kElements;

// Setup runs only when bench::StartApplication returns true. Every call then builds a fresh 1024
// by 768 window filled with kElements cell figures, with a point wherever AppendCellFigure adds
// nothing.
std::unique_ptr<TChildForm> Drawing() {
  // Static, so the temporary folder named in ProgramFolder outlives every benchmark that uses it.
  static QTemporaryDir folder;
  if (bench::StartApplication("bench_move")) {
    ProgramFolder = folder.path().toStdString() + "/";
    OpenUndoJournals();
    RegisterTransformCommands();
    RegisterClipSubFunctions();
  }
  auto w = std::make_unique<TChildForm>();
  w->resize(1024, 768);
  w->FormResize();
  for (int i = 0; i < kElements; ++i)
    if (!bench::AppendCellFigure(w.get(), i)) AppendPoint(w.get(), false, bench::CellX(i), bench::CellY(i));
  // Every element is flagged displayed.
  for (int i = 0; i < w->ElementCount; ++i) w->ElementStates[i] |= esDisplayed;
  return w;
}

// Rows 0-31 of the 320 rows of 1000 cells: a tenth of the drawing.
const WorldWindow kTenth{-1, -1, 1500, 47.9};

void BM_TrapWindow(benchmark::State& state) {
  auto w = Drawing();
  std::int32_t trapped = 0;
  for (auto _ : state) {
    // The clearing is kept out of the timing. Without it, the window would find the elements of
    // the last iteration already trapped.
    state.PauseTiming();
    ClearTrap(w.get());
    state.ResumeTiming();
    trapped = TrapWindow(w.get(), kTenth);
  }
  state.counters["trapped"] = trapped;
}
BENCHMARK(BM_TrapWindow)->Unit(benchmark::kMillisecond);

void BM_MoveTrapped(benchmark::State& state) {
  auto w = Drawing();
  // The first 100,000 elements are flagged trapped directly, with no trap command run.
  for (int i = 0; i < 100000; ++i) w->ElementStates[i] |= esTrapped;
  // CopyOnMove is cleared before the loop, and the same trapped set is used by every iteration.
  CopyOnMove = false;
  for (auto _ : state) {
    // Each iteration restarts command 1797 and feeds it one value event, with the cursor at (0.5,
    // 0.25).
    ResetCommand(w.get(), 1797);
    CursorX = 0.5;
    CursorY = 0.25;
    RouteEvent(w.get(), ceValue);
    state.PauseTiming();
    // The undo state is cleared outside the timing, so each move starts from an empty undo state.
    ResetUndo(w.get());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MoveTrapped)->Unit(benchmark::kMillisecond);

void BM_Paste(benchmark::State& state) {
  auto w = Drawing();
  for (int i = 0; i < 100000; ++i) w->ElementStates[i] |= esTrapped;
  // The copy is made once, before the loop, with the cursor at the origin.
  StartSubFunction(w.get(), sfCopy);
  CursorX = CursorY = 0;
  RouteEvent(w.get(), ceValue);
  // Each iteration cuts the count back to 200,000, which leaves 120,000 free slots of the 320,000
  // for the 100,000 pasted elements.
  const std::int32_t base = 200000;
  for (auto _ : state) {
    state.PauseTiming();
    w->ElementCount = base;
    ResetUndo(w.get());
    state.ResumeTiming();
    StartSubFunction(w.get(), sfPaste);
    CursorX = 10;
    CursorY = 10;
    RouteEvent(w.get(), ceValue);
  }
  // The counter reports only the last iteration's paste.
  state.counters["pasted"] = double(w->ElementCount - base);
}
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

// Scripts against a big drawing, as the script host runs them: reading every
// element of a 320,000-element drawing with GetEntitie, and drawing 100,000
// lines (each shown and journaled into the run's undo step).
// Goal: under 1 s each.

#include "BenchSupport.h"

#include "core/model/UndoJournal.h"
#include "platform/ProgramFolder.h"
#include "script/ScriptHost.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace korvo::bench {
namespace {

QTemporaryDir* folder = nullptr;
TChildForm* bigWindow = nullptr;

void Start() {
  if (!StartApplication("bench_script_functions")) return;
  folder = new QTemporaryDir;
  ProgramFolder = folder->path().toStdString() + "/";
  OpenUndoJournals();
  InstallScriptHost();
}

TChildForm* NewWindow() {
  auto* w = new TChildForm;
  w->resize(800, 600);
  w->FormResize();
  InitPage(w, 0);
  return w;
}

void BM_GetEntitieOverTheDrawing(benchmark::State& state) {
  Start();
  TChildForm*& w = bigWindow;
  if (!w) {
    w = NewWindow();
    for (int i = 0; i < kElements; ++i)
      if (!AppendCellFigure(w, i)) AppendPoint(w, false, CellX(i), CellY(i));
  }
  const char* text =
      "var id, t, lt, lc, lw, n: Integer; a, b, c, d, e: Double;\n"
      "begin\n"
      "  id := 0; n := 0;\n"
      "  while GetEntitie(id, t, lt, lc, lw, a, b, c, d, e) do begin n := n + t; id := id + 1; end;\n"
      "end.";
  for (auto _ : state) {
    ScriptOutcome r = TheScriptHost().Run(w, text);
    if (r.code != 0) state.SkipWithError("script failed");
  }
  state.counters["elements"] = w->ElementCount;
}
BENCHMARK(BM_GetEntitieOverTheDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HundredThousandLines(benchmark::State& state) {
  Start();
  const char* text =
      "var i, k: Integer;\n"
      "begin\n"
      "  for i := 0 to 99999 do k := Line(i mod 400, i div 400, i mod 400 + 0.5, i div 400 + 0.7);\n"
      "end.";
  for (auto _ : state) {
    state.PauseTiming();
    TChildForm* w = NewWindow();
    state.ResumeTiming();
    ScriptOutcome r = TheScriptHost().Run(w, text);
    state.PauseTiming();
    if (r.code != 0 || w->ElementCount != 100000) state.SkipWithError("lines missing");
    delete w;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HundredThousandLines)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace korvo::bench

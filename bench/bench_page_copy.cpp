// Copying a page of 100,000 elements, 30,000 of them notes with a text of
// their own, through the page manager's copy button: the room check, the
// copies with their new pool texts, the journal dropped and the repaint of
// the window (1920 x 1080) showing the new page. Goal: under 200 ms.

#include "BenchSupport.h"
#include "core/model/ElementStore.h"
#include "core/view/AnnotationPainters.h"
#include "core/view/Repaint.h"
#include "core/view/ViewFit.h"
#include "shell/ListInput.h"
#include "shell/PageGrid.h"

#include <QComboBox>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace korvo {
namespace {

constexpr int kPageElements = 100000;
constexpr int kTarget = 1;

void EnsureApplication() {
  if (!bench::StartApplication("bench_page_copy")) return;
  Memory = bench::kElements;
  TextPoolCapacity = 2 * kPageElements;
  ShowGrid = false;
  InstallAnnotationPainters();
}

// Three figures and a note in every four cells, but for one note in ten,
// which is a line: 30,000 notes.
std::unique_ptr<TChildForm> MakeDrawing() {
  auto w = std::make_unique<TChildForm>();
  w->resize(1920, 1080);
  w->FormResize();
  InitPage(w.get(), 0);
  for (int i = 0; i < kPageElements; ++i) {
    if (bench::AppendCellFigure(w.get(), i)) continue;
    const double x = bench::CellX(i), y = bench::CellY(i);
    if (i % 40 == 3) {
      AppendLine(w.get(), false, x, y, x + 0.5, y + 1.0);
      continue;
    }
    ElementData d{};
    d.SetFloat(0, float(x));
    d.SetFloat(1, float(y));
    d.SetFloat(3, 1.0f);
    d.SetInt(4, AddPoolText(w.get(), "N" + std::to_string(i % 100)));
    AppendNote(w.get(), false, ekNote, d);
  }
  // Every element in sight, as the page manager's automatic fit would have it.
  FitPaperView(w.get());
  return w;
}

void BM_PageCopy(benchmark::State& state) {
  EnsureApplication();
  auto w = MakeDrawing();
  const std::int32_t elements = w->ElementCount;
  const std::int32_t texts = w->PoolTextCount;
  TPageGridDlg dlg;
  int displayed = 0;
  for (auto _ : state) {
    // The manager's copy button, its target answered in the list dialog.
    dialog_seam::Push(DialogHandler([](QDialog& d) {
      auto& grid = static_cast<TPageGridDlg&>(d);
      dialog_seam::Push(DialogHandler([](QDialog& list) {
        static_cast<TListInputDlg&>(list).ComboBox->setCurrentText(QString::number(kTarget));
        return int(mrOk);
      }));
      grid.CopyBtnClick();
      return int(mrCancel);
    }));
    dlg.Run(w.get());
    state.PauseTiming();
    if (w->ElementCount != 2 * elements) state.SkipWithError("the page was not copied");
    displayed = 0;
    for (std::int32_t i = elements; i < w->ElementCount; ++i) displayed += (w->ElementStates[i] & esDisplayed) != 0;
    w->ElementCount = elements;
    w->PoolTextCount = texts;
    w->PageUsed[kTarget] = 0;
    w->PageShown[kTarget] = 0;
    w->PageShown[0] = 1;
    w->CurrentPage = 0;
    state.ResumeTiming();
  }
  state.counters["displayed"] = displayed;
  state.SetItemsProcessed(state.iterations() * kPageElements);
}
BENCHMARK(BM_PageCopy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

// A page of 100,000 mixed elements printed into a 600 dpi A3 image (9921 x
// 7016 pixels): lines of every line type, circles, arcs, notes in the stroke
// font and linear dimensions, spread over the sheet. Goal: under 2 s.

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/Settings.h"
#include "output/PrintForm.h"
#include "output/PrintRender.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace korvo {
namespace {

constexpr int kElements = 100000;

void EnsureApplication() {
  // Kept to the end of the process: nothing is torn down at exit.
  static QApplication* app = nullptr;
  if (app) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char name[] = "bench_print";
  static char* argv[] = {name, nullptr};
  app = new QApplication(argc, argv);
  dialog_seam::SetTestMode(true);
  Memory = kElements;
  ElementCapacity = kElements + 20;
  TextPoolCapacity = kElements / 10 + 20;
  DimShowChecked = TextShowChecked = true;
  PrnTrueType = 0;
  PrnLineWidth = 0;
}

TChildForm* Drawing() {
  EnsureApplication();
  static TChildForm* w = nullptr;
  if (w) return w;
  w = new TChildForm;
  PageRecord& page = w->Pages[0];
  page.Paper = paA3;
  page.Orientation = orLandscape;
  page.OriginX = page.OriginY = 0;
  page.DrawScale = page.DimScale = 1;
  page.TitleIndex = -1;
  w->PageUsed[0] = w->PageShown[0] = 1;
  for (int i = 0; i < 7; ++i) w->ScaledDimSizes[i] = i == 6 ? 3.2 : 1.0;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(5, 415), y(5, 292), r(0.5, 15), a(0, 6.28);
  CurrentPen = 1;
  CurrentLineWidth = 0;
  for (int i = 0; i < kElements; ++i) {
    CurrentLineType = i % 10 < 6 ? 0 : i % 5;
    switch (i % 10) {
      case 0: case 1: case 2: case 6: case 7: {
        const double x1 = x(rng), y1 = y(rng);
        AppendLine(w, false, x1, y1, x1 + r(rng), y1 + r(rng));
        break;
      }
      case 3: AppendCircle(w, false, x(rng), y(rng), r(rng)); break;
      case 4: case 8: {
        const double s = a(rng);
        AppendArc(w, false, x(rng), y(rng), r(rng), s, s + 2);
        break;
      }
      case 5: {
        ElementData note{};
        note.SetFloat(0, float(x(rng))), note.SetFloat(1, float(y(rng))), note.SetFloat(2, 0), note.SetFloat(3, 2.5);
        note.SetInt(4, AddPoolText(w, i % 20 == 5 ? "M12x1.5" : "\x8C\x8A R5"));
        AppendNote(w, false, ekNote, note);
        break;
      }
      default: {
        ElementData dim{};
        const float x1 = float(x(rng)), y1 = float(y(rng)), len = float(r(rng) * 2);
        const float v[8] = {x1 + len / 2, y1 + 8, x1, y1, x1 + len, y1, 0, 1};
        for (int k = 0; k < 8; ++k) dim.SetFloat(k, v[k]);
        dim.SetInt(10, AddPoolText(w, "25.4"));
        dim.SetInt(11, -1), dim.SetInt(12, -1);
        AppendDimension(w, false, ekDimLinear, dim);
        break;
      }
    }
  }
  return w;
}

void BM_PrintA3At600Dpi(benchmark::State& state) {
  TChildForm* w = Drawing();
  QImage image(9921, 7016, QImage::Format_RGB32);
  PrintRenderContext ctx;
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPrintSheet(ctx, painter, w, 0, false, w->Pages[0], 600, 600);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  state.counters["elements"] = w->ElementCount;
}
BENCHMARK(BM_PrintA3At600Dpi)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace korvo

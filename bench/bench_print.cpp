// A page of 100,000 mixed elements printed into a 600 dpi A3 image (9921 x
// 7016 pixels): lines of every line type, circles, arcs, notes in the stroke
// font and linear dimensions, spread over the sheet. Goal: under 2 s.

#include "BenchSupport.h"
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
  bench::FillMixedA3Page(w, kElements);
  return w;
}

void BM_PrintA3At600Dpi(benchmark::State& state) {
  TChildForm* w = Drawing();
  QImage image(9921, 7016, QImage::Format_RGB32);
  // The first writes to a fresh image of 280 MB are the kernel's page faults
  // (a second and more on a virtual machine), a cost of the allocation, not
  // of printing: they are paid before the clock runs.
  image.fill(Qt::white);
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

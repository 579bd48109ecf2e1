// Full repaint of a drawing window of 1920 x 1080 pixels holding 320,000
// elements, a quarter each of lines, circles, arcs and notes with a text of
// their own. Goal: under 150 ms.
//
// Views: the whole drawing fitted into the window (every element drawn, a few
// pixels each), a detail at scale 1 (most elements rejected by their outcodes),
// and the fitted view with figures only, to tell the texts' share, or with
// placed symbols (a cross, a circle and an arc each) in place of the notes.
// Then the repaint of the area one erased line leaves, in each drawing, and
// the fitted view of 100,000 lines across the sheet, as a dense hatching
// draws them, at 0, 45 and 90 degrees; and a store full of curves, fitted so
// that each span of their splines is under a pixel (an import of many
// spline copies) or a few pixels long.

#include "BenchSupport.h"
#include "core/view/AnnotationPainters.h"
#include "core/view/FigurePainters.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/Settings.h"
#include "core/view/ViewFit.h"
#include "core/view/ViewMapping.h"
#include "files/DrawingFile.h"
#include "files/DxfImport.h"

#include <QTemporaryDir>
#include <QWheelEvent>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace korvo {
namespace {

using bench::kElements;

void EnsureApplication() {
  if (!bench::StartApplication("bench_repaint")) return;
  Memory = kElements;
  TextPoolCapacity = kElements / 4 + 20;
  ShowGrid = false;
  TextBoxDisp = false;
  Palette[pcScreen] = 0xFFFFFF;
  Palette[pcTitle] = 0x808080;
  InstallAnnotationPainters();
}

enum Fourth { kFigures = 0, kNotes = 1, kSymbols = 2 };

// A symbol file of a cross, a circle and an arc in the symbol folder.
void WriteSymbol() {
  static QTemporaryDir folder;
  SymbolFolder = folder.path().toStdString() + "/";
  std::string bytes("KVSYMBOL V1\0", 12);
  auto part = [&](int kind, double a, double b, double c, double d, double e) {
    char r[42] = {char(kind), 0};
    const double v[5] = {a, b, c, d, e};
    std::memcpy(r + 2, v, sizeof v);  // little-endian, as the file keeps them
    bytes.append(r, sizeof r);
  };
  part(1, -0.5, 0, 0.5, 0, 0);
  part(1, 0, -0.5, 0, 0.5, 0);
  part(2, 0, 0, 0.3, 0, 6.283185307179586);
  part(3, 0, 0, 0.6, 0, 1.5);
  std::ofstream(SymbolFolder + "CROSS.KVS", std::ios::binary) << bytes;
}

// 1000 columns by 320 rows, 1.5 units apart.
std::unique_ptr<TChildForm> MakeDrawing(int fourth) {
  if (fourth == kSymbols) WriteSymbol();
  auto w = std::make_unique<TChildForm>();
  w->resize(1920, 1080);
  w->FormResize();
  InitPage(w.get(), 0);
  for (int i = 0; i < kElements; ++i) {
    if (bench::AppendCellFigure(w.get(), i)) continue;
    const double x = bench::CellX(i), y = bench::CellY(i);
    if (fourth == kSymbols) {
      AppendSymbol(w.get(), false, "CROSS.KVS", x, y, 0.3, 1.0);
    } else if (fourth == kNotes) {
      ElementData d{};
      d.SetFloat(0, float(x));
      d.SetFloat(1, float(y));
      d.SetFloat(3, 1.0f);
      d.SetInt(4, AddPoolText(w.get(), "N" + std::to_string(i % 100)));
      AppendNote(w.get(), false, ekNote, d);
    } else {
      AppendLine(w.get(), false, x, y, x + 0.5, y + 1.0);
    }
  }
  return w;
}

void Fit(TChildForm* w) {
  FitPaperView(w);
}

void Detail(TChildForm* w) {
  w->ViewScale = 1.0;
  w->ViewOffsetX = -ClampViewOffset(750 * PixelsPerMm);
  w->ViewOffsetY = ClampViewOffset(240 * PixelsPerMm);
}

template <void (*View)(TChildForm*)>
void BM_Repaint(benchmark::State& state) {
  EnsureApplication();
  auto w = MakeDrawing(int(state.range(0)));
  View(w.get());
  for (auto _ : state) {
    RepaintDrawing(w.get(), false);
    w->DrawCanvas->End();
  }
  int displayed = 0;
  for (int i = 0; i < w->ElementCount; ++i) displayed += (w->ElementStates[i] & esDisplayed) != 0;
  state.counters["displayed"] = displayed;
  state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK_TEMPLATE(BM_Repaint, Fit)->Arg(kNotes)->Arg(kFigures)->Arg(kSymbols)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Repaint, Detail)->Arg(kNotes)->Unit(benchmark::kMillisecond);

// One line taken off the screen in the fitted view, and what lay under it
// drawn again: the step's cost of erasing on top of the command's own.
void BM_EraseOne(benchmark::State& state) {
  EnsureApplication();
  auto w = MakeDrawing(int(state.range(0)));
  Fit(w.get());
  RepaintDrawing(w.get(), false);
  const std::int32_t line = w->ElementCount / 2;  // a line in the middle of the drawing
  for (auto _ : state) {
    DrawElement(w.get(), line, pcScreen);
    RestoreErasedArea(w.get());
  }
}
BENCHMARK(BM_EraseOne)->Arg(kNotes)->Arg(kFigures)->Arg(kSymbols)->Unit(benchmark::kMillisecond);

// Lines of 400 units, 0.0025 units apart, across an A3 sheet at scale 1.
void BM_RepaintLongLines(benchmark::State& state) {
  EnsureApplication();
  constexpr int kLines = 100000;
  auto w = std::make_unique<TChildForm>();
  w->resize(1920, 1080);
  w->FormResize();
  InitPage(w.get(), 0);
  const double angle = double(state.range(0)) * 3.14159265358979 / 180, c = std::cos(angle), s = std::sin(angle);
  for (int i = 0; i < kLines; ++i) {
    const double t = -125 + i * 0.0025;  // across the lines, from the sheet's middle
    const double x = 210 - t * s, y = 148 + t * c;
    AppendLine(w.get(), false, x - 200 * c, y - 200 * s, x + 200 * c, y + 200 * s);
  }
  Fit(w.get());
  for (auto _ : state) {
    RepaintDrawing(w.get(), false);
    w->DrawCanvas->End();
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_RepaintLongLines)->Arg(0)->Arg(45)->Arg(90)->Unit(benchmark::kMillisecond);

// 12,800 curves of 200 points, 25 records each: the whole store. Each is a
// wave 0.1 units a point across a cell of its own, 80 columns by 160 rows;
// arg is the view scale in hundredths.
void BM_RepaintCurves(benchmark::State& state) {
  EnsureApplication();
  constexpr int kCurves = kElements / 25, kPoints = 200, kColumns = 80;
  auto w = std::make_unique<TChildForm>();
  w->resize(1920, 1080);
  w->FormResize();
  InitPage(w.get(), 0);
  float x[kPoints], y[kPoints];
  for (int c = 0; c < kCurves; ++c) {
    const float left = float(c % kColumns) * 25.0f, bottom = float(c / kColumns) * 4.0f;
    for (int i = 0; i < kPoints; ++i) x[i] = left + 0.1f * float(i), y[i] = bottom + float((i * 7 + c) % 5) * 0.3f;
    AppendCurve(w.get(), false, x, y, kPoints);
  }
  w->ViewScale = double(state.range(0)) / 100;
  w->ViewOffsetX = w->ViewOffsetY = 0;
  for (auto _ : state) {
    RepaintDrawing(w.get(), false);
    w->DrawCanvas->End();
  }
  state.SetItemsProcessed(state.iterations() * kCurves * (kPoints - 1) * 20);
}
BENCHMARK(BM_RepaintCurves)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

// Shows the window active at the setting's default zoom factor, as the wheel
// zooms only the active window; false, the benchmark skipped, where it is not.
bool ReadyForTheWheel(TChildForm& w, benchmark::State& state) {
  ZoomFac = 2.0;
  w.show();
  QApplication::setActiveWindow(&w);
  QApplication::processEvents();
  if (w.isActiveWindow()) return true;
  state.SkipWithError("the window is not active");
  return false;
}

// A block of one circle of radius 1 placed as an array of 600 x 500 copies
// one unit apart, scaled 1e12: 300,000 circles that pass around any view.
// After DXF import and a wheel step in, wheel steps in and out by turns at a
// point beside the window's middle, where the circles' centres pass close by
// the window; each iteration is one step (goal: 0.5 s of CPU).
void BM_WheelOverFarCircles(benchmark::State& state) {
  EnsureApplication();
  const QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/far.dxf";
  std::ofstream(path, std::ios::binary)
      << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nC\n70\n0\n10\n0\n20\n0\n0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\n1\n"
         "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n8\n0\n2\nC\n10\n0\n20\n0\n41\n1e12\n42\n1e12\n"
         "70\n600\n71\n500\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
  TChildForm w;
  w.resize(1920, 1080);
  w.FormResize();
  TCADPanel panel;
  std::string error;
  panel.ReadDXF(path, error, PanelRecordsForImport());
  if (!error.empty() || !ImportPanelRecords(&w, panel, false)) {
    state.SkipWithError("the DXF is not read");
    return;
  }
  if (!ReadyForTheWheel(w, state)) return;
  const auto step = [&](QPointF at, int delta) {
    QWheelEvent wheel(at, at, {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &wheel);
    w.DrawCanvas->End();
  };
  step({300, 200}, 120);
  int delta = 120;
  for (auto _ : state) {
    step({350, 220}, delta);
    delta = -delta;
  }
  state.counters["elements"] = w.ElementCount;
}
BENCHMARK(BM_WheelOverFarCircles)->Unit(benchmark::kMillisecond);

// 300,000 circles of radius 1,000,000 whose centres lie 100 to 400 units left
// of the paper, opened as a drawing in a window of 1920 x 1080 or 1280 x 720
// pixels (the second arg: its height); arg k is the view k wheel steps in
// from the circles' full view, about the paper's middle, to some 1e6 pixels
// of screen radius at k = 11 or 12. Each iteration is the wheel step that
// arrives at view k (at k = 0 the step out to it); the step back is left out
// of the time. From k = 2 on the circles pass wholly around the window and
// nothing is drawn (goal: 0.5 s of CPU each); the 720-pixel window meets
// them at a radius where a thin circle is a canvas arc.
void BM_WheelSweepOverFarCircles(benchmark::State& state) {
  EnsureApplication();
  constexpr int kColumns = 600, kRows = 500;
  static const QTemporaryDir dir;
  static const std::string path = [] {
    const std::string file = dir.path().toStdString() + "/far.DG4";
    TChildForm w;
    InitPage(&w, 0);
    const PageRecord& page = w.Pages[0];
    for (int i = 0; i < kColumns * kRows; ++i)
      AppendCircle(&w, false, page.OriginX - 400 + 0.5 * (i % kColumns), page.OriginY + 0.5 * (i / kColumns), 1e6);
    return WriteDrawingFile(&w, file) ? file : std::string();
  }();
  const int height = int(state.range(1)), width = height * 16 / 9;
  TChildForm w;
  w.resize(width, height);
  w.FormResize();
  if (path.empty() || !LoadDrawing(&w, path, false) || w.ElementCount != kColumns * kRows) {
    state.SkipWithError("the drawing is not read");
    return;
  }
  if (!ReadyForTheWheel(w, state)) return;
  FitPaperView(&w);
  const double fitScale = w.ViewScale;
  const std::int32_t fitX = w.ViewOffsetX, fitY = w.ViewOffsetY;
  const PageRecord& page = w.Pages[0];
  const PaperSizeMm paper = PaperDimensions[std::min<int>(page.Paper, paA4)];
  const double middleX = page.OriginX + paper.Width / 2, middleY = page.OriginY + paper.Height / 2;
  // The pixel of the paper's middle, where the wheel turns.
  const auto middle = [&] {
    double sx = 0, sy = 0;
    WorldToScreen(&w, middleX, middleY, sx, sy);
    return QPoint(int(std::clamp(sx, 0.0, width - 1.0)), int(std::clamp(sy, 0.0, height - 1.0)));
  };
  // The view steps wheel steps in from the full view, as the wheel leaves
  // it (the pixel under it kept in place), without painting it.
  const auto view = [&](int steps) {
    w.ViewScale = fitScale, w.ViewOffsetX = fitX, w.ViewOffsetY = fitY;
    for (int i = 0; i < steps; ++i) {
      const QPoint at = middle();
      const int dx = w.ViewCentreX - at.x(), dy = w.ViewCentreY - at.y();
      w.ViewOffsetX = ClampViewOffset(double(w.ViewOffsetX) + dx);
      w.ViewOffsetY = ClampViewOffset(double(w.ViewOffsetY) + dy);
      SetViewZoom(&w, w.ViewScale * ZoomFac);
      w.ViewOffsetX = ClampViewOffset(double(w.ViewOffsetX) - dx);
      w.ViewOffsetY = ClampViewOffset(double(w.ViewOffsetY) - dy);
    }
  };
  const int k = int(state.range(0));
  const int delta = k == 0 ? -120 : 120;
  std::int64_t vertices = 0;
  for (auto _ : state) {
    state.PauseTiming();
    view(k == 0 ? 1 : k - 1);
    const QPointF at(middle());
    QWheelEvent wheel(at, at, {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    const std::int64_t before = PolylineVertices;
    state.ResumeTiming();
    QApplication::sendEvent(&w, &wheel);
    w.DrawCanvas->End();
    vertices = PolylineVertices - before;
  }
  state.counters["radius_px"] = 1e6 * ViewFactor(&w);
  state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_WheelSweepOverFarCircles)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 12, 1), {1080, 720}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace korvo

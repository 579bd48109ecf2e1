// One repaint of DXF読込み's preview (the open dialog's panel, 292 x 400
// pixels) of what the dialog read: 300,000 circles placed at scale 1e12, a
// spline block inserted at 200 scales, and librecad-data's kin3.dxf; then
// wheel steps over the spline preview, each zooming by 1.5 about the panel's
// middle, over the splines' insertion point (eight in, eight out), and
// repainting. Goal: at most 0.5 s of CPU a repaint, whatever the panel holds.
//
// Also the read and first paint of a survey's contour map.
//
// Run by hand: build/bin/bench_preview_repaint (CPU time is the thread's).

#include "BenchSupport.h"
#include "common/HostileFiles.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <string>

namespace korvo {
namespace {

// The panel as the dialog fills it, with what the file at path reads into it.
std::unique_ptr<TCADPanel> PreviewOf(const std::string& path) {
  bench::StartApplication("bench_preview_repaint");
  auto panel = std::make_unique<TCADPanel>();
  panel->resize(292, 400);
  std::string error;
  panel->ReadDXF(path, error);
  panel->AutoScale();
  return panel;
}

std::string Written(const char* name, const std::string& bytes) {
  static QTemporaryDir folder;
  const std::string path = folder.path().toStdString() + "/" + name;
  QFile file(QString::fromStdString(path));
  if (file.open(QIODevice::WriteOnly)) file.write(bytes.data(), qint64(bytes.size()));
  return path;
}

void Repaint(benchmark::State& state, const std::string& path, bool wheel) {
  const std::unique_ptr<TCADPanel> panel = PreviewOf(path);
  // The wheel turns over the splines' insertion point.
  if (wheel) panel->ViewOffsetX = panel->ViewOffsetY = 0;
  QImage image(panel->size(), QImage::Format_RGB32);
  int step = 0;
  for (auto _ : state) {
    if (wheel) panel->ScaleCalc(step++ % 16 < 8 ? panel->Scale * 1.5 : panel->Scale / 1.5);
    QPainter painter(&image);
    panel->Render(painter);
  }
  state.counters["figures"] = panel->RecordLength();
  state.counters["primitives"] = double(panel->PaintedPrimitives());
}

void BM_Circles1e12(benchmark::State& state) {
  Repaint(state, Written("circles.dxf", test::CirclesAtScale1e12()), false);
}
void BM_Spline200Scales(benchmark::State& state) {
  Repaint(state, Written("splines.dxf", test::SplineAt200Scales()), false);
}
void BM_Spline200ScalesWheel(benchmark::State& state) {
  Repaint(state, Written("splines.dxf", test::SplineAt200Scales()), true);
}
void BM_Kin3(benchmark::State& state) { Repaint(state, "/usr/share/librecad/library/kinetics/kin3.dxf", false); }

// A survey's contour map as the dialog meets it: 1,100 fit-point splines of
// 20 points, millimetres some 45 km out, each line 40 to 120 m across (some
// 900 KB). Each iteration reads it and paints it once, what the user waits
// for before the preview shows. Goal: under 1 s of CPU.
std::string ContourMap() {
  std::string s;
  const int count = std::getenv("CONTOURS") ? std::atoi(std::getenv("CONTOURS")) : 1100;
  const double far = std::getenv("FAR") ? std::atof(std::getenv("FAR")) : 1;
  for (int i = 0; i < count; ++i) {
    const double cx = far * 45e6 + 30e3 * (i % 33), cy = far * 12e6 + 30e3 * (i / 33), r = 20e3 + 37 * i;
    s += test::Lines({"0", "SPLINE", "8", "0", "70", "8", "71", "3", "72", "0", "73", "0", "74", "20"});
    for (int k = 0; k < 20; ++k) {
      const double a = 0.4 * i + 0.28 * k, rr = r * (1 + 0.15 * std::sin(3 * a + i));
      s += test::Lines({"11", test::DxfNumber(cx + rr * std::cos(a)), "21", test::DxfNumber(cy + rr * std::sin(a)), "31", "0"});
    }
  }
  return test::DxfFile("", s);
}
// PREVIEW_DXF=FILE reads and paints that file instead (bench/make_survey_dxf.py
// makes a contour map and a site of large splines).
void BM_ContourMapReadAndPaint(benchmark::State& state) {
  const char* file = std::getenv("PREVIEW_DXF");
  const std::string path = file ? std::string(file) : Written("contours.dxf", ContourMap());
  QImage image(292, 400, QImage::Format_RGB32);
  for (auto _ : state) {
    const std::unique_ptr<TCADPanel> panel = PreviewOf(path);
    QPainter painter(&image);
    panel->Render(painter);
    state.counters["figures"] = panel->RecordLength();
    state.counters["primitives"] = double(panel->PaintedPrimitives());
  }
}

// What a unit of a paint costs, kind by kind: a panel of one kind of figure,
// more than its budget paints, painted whole; its "ns_per_unit" is the
// paint's time over the units it spent, which the budget's weights keep
// below some 78 ns (WorkMeter.h) for every kind.
void Kind(benchmark::State& state, void (*fill)(TCADPanel&)) {
  bench::StartApplication("bench_preview_repaint");
  TCADPanel panel;
  panel.resize(292, 400);
  panel.ShowGrid = false;
  fill(panel);
  QImage image(panel.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    panel.Render(painter);
  }
  state.counters["units"] = double(panel.PaintWork());
  state.counters["primitives"] = double(panel.PaintedPrimitives());
  state.counters["ns_per_unit"] =
      benchmark::Counter(double(panel.PaintWork()) * double(state.iterations()), benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
}

void BM_KindSmallCircles(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    for (int i = 0; i < 200000; ++i) p.AddCircle((i % 100) * 0.5 - 25, (i / 100 % 100) * 0.7 - 35, 1 + i % 7, 0, 1, 2, "0");
  });
}
void BM_KindFarCircles(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    for (int i = 0; i < 600000; ++i) p.AddCircle(1e12 + i * 1e-4, 0, 1e12, 0, 1, 2, "0");
  });
}
void BM_KindLongLines(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    for (int i = 0; i < 2000000; ++i) p.AddLine(-100, (i % 1000) * 0.1 - 50, 100, (i % 997) * 0.1 - 50, 0, 1, 2, "0");
  });
}
void BM_KindShortLines(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    for (int i = 0; i < 2000000; ++i) {
      const double x = (i % 1000) * 0.08 - 40, y = (i / 1000 % 1000) * 0.1 - 50;
      p.AddLine(x, y, x + 0.5, y + 0.3, 0, 1, 2, "0");
    }
  });
}
void BM_KindTexts(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    for (int i = 0; i < 400000; ++i) p.AddText((i % 20) * 4 - 40, (i / 20 % 30) * 4 - 55, 0, 3, 2, "ABCDEFGH", "0");
  });
}
void BM_KindSplines(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    TArrayDPoint list;
    for (int i = 0; i < 2000; ++i) list.push_back({i * 0.04 - 40, 30 * std::sin(i * 0.05)});
    for (int i = 0; i < 3000; ++i) p.AddSpline(list, false, 0, 1, 2, "0");
  });
}
void BM_KindFarSplines(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    TArrayDPoint list;
    for (int i = 0; i < 2000; ++i) list.push_back({i * 1e6, 1e9 * std::sin(i * 0.05)});
    for (int i = 0; i < 3000; ++i) p.AddSpline(list, false, 0, 1, 2, "0");
  });
}
void BM_KindFills(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    for (int i = 0; i < 400000; ++i) {
      const double x = (i % 40) * 2 - 40, y = (i / 40 % 50) * 2 - 50;
      p.AddHatch({{x, y}, {x + 3, y}, {x + 3, y + 3}, {x, y + 3}}, 2, "0");
    }
  });
}
void BM_KindEllipses(benchmark::State& state) {
  Kind(state, [](TCADPanel& p) {
    for (int i = 0; i < 200000; ++i) p.AddElps((i % 100) * 0.5 - 25, 0, 0.3, 1e9, 5, 0, kTwoPi, 0, 1, 2, "0");
  });
}

BENCHMARK(BM_KindSmallCircles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KindFarCircles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KindLongLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KindShortLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KindTexts)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KindSplines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KindFarSplines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KindFills)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KindEllipses)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ContourMapReadAndPaint)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Circles1e12)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Spline200Scales)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Spline200ScalesWheel)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_Kin3)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace korvo

// The DXF import through the viewer: a 100,000-line DXF of about 13 MB, made
// here, read by the hidden viewer and turned into a fitted drawing window
// (goal: under 0.25 s), and the viewer's paint of the same file fitted into
// its panel (goal: under 100 ms).

#include "BenchSupport.h"
#include "core/Child.h"
#include "files/dxf/DxfImport.h"
#include "files/viewer/CADPanel.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace korvo {
namespace {

constexpr int kDxfLines = 100000;

std::string DxfPath() {
  static QTemporaryDir dir;
  static const std::string path = [] {
    const std::string p = dir.path().toStdString() + "/LINES.DXF";
    std::ofstream out(p, std::ios::binary);
    out << "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n";
    char buf[320];
    for (int i = 0; i < kDxfLines; ++i) {
      const double x = (i % 1000) * 1.5, y = (i / 1000) * 1.5;
      const int n = std::snprintf(buf, sizeof buf,
                                  "  0\r\nLINE\r\n  8\r\nLAYER%d\r\n  6\r\nCONTINUOUS\r\n 62\r\n%d\r\n"
                                  " 10\r\n%.12f\r\n 20\r\n%.12f\r\n 11\r\n%.12f\r\n 21\r\n%.12f\r\n",
                                  i % 8, i % 7 + 1, x, y, x + 1, y + 1);
      out.write(buf, n);
    }
    out << "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
    return p;
  }();
  return path;
}

void BM_ImportDxfToFittedWindow(benchmark::State& state) {
  bench::StartApplication("bench_dxf_import");
  const std::string path = DxfPath();
  TCADPanel panel;
  for (auto _ : state) {
    TChildForm w;
    panel.Clear();
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    panel.ReadDXF(path, error);
    state.counters["read_ms"] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!ImportPanelRecords(&w, panel, false)) {
      state.SkipWithError("the drawing's store is full");
      break;
    }
    state.counters["elements"] = w.ElementCount;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.counters["MB"] = double(in.tellg()) / 1e6;
}
BENCHMARK(BM_ImportDxfToFittedWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ViewerPaint(benchmark::State& state) {
  bench::StartApplication("bench_dxf_import");
  TCADPanel panel;
  panel.resize(800, 600);
  std::string error;
  panel.ReadDXF(DxfPath(), error);
  panel.AutoScale();
  QImage image(panel.size(), QImage::Format_RGB32);
  for (auto _ : state) {
    QPainter painter(&image);
    panel.Render(painter);
  }
  state.counters["entities"] = panel.RecordLength();
}
BENCHMARK(BM_ViewerPaint)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

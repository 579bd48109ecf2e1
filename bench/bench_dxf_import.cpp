// The DXF import through the viewer: a 100,000-line DXF of about 13 MB, made
// here, read by the hidden viewer and turned into a fitted drawing window
// (goal: under 0.25 s), and the viewer's paint of the same file fitted into
// its panel (goal: under 100 ms). A 13 KB DXF of three levels of 100 inserts
// of a 400-vertex polyline (400 million lines) read by the viewer until the
// store is full (goal: within 2 s and under 1 GB: the rss_MB counter is the
// process's peak, so run it alone with --benchmark_filter=Nested).

#include "BenchSupport.h"
#include "core/Child.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"

#include "files/viewer/DxfReader.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/resource.h>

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
    bench::TimeViewerRead(state, panel, path);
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

std::string NestedInsertsPath() {
  static QTemporaryDir dir;
  static const std::string path = [] {
    const std::string p = dir.path().toStdString() + "/NESTED.DXF";
    std::ofstream out(p, std::ios::binary);
    out << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nP\n10\n0\n20\n0\n0\nLWPOLYLINE\n8\n0\n90\n400\n";
    for (int k = 0; k < 400; ++k) out << "10\n" << k % 97 << "\n20\n" << k * 7 % 89 << "\n";
    out << "0\nENDBLK\n";
    const char* names[] = {"P", "A", "B"};
    for (int level = 1; level < 3; ++level) {
      out << "0\nBLOCK\n2\n" << names[level] << "\n10\n0\n20\n0\n";
      for (int i = 0; i < 100; ++i) out << "0\nINSERT\n2\n" << names[level - 1] << "\n10\n" << i * 3 << "\n20\n0\n";
      out << "0\nENDBLK\n";
    }
    out << "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 100; ++i) out << "0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n" << i * 3 << "\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return p;
  }();
  return path;
}

void BM_NestedInsertsStopWhenTheStoreIsFull(benchmark::State& state) {
  bench::StartApplication("bench_dxf_import");
  const std::string path = NestedInsertsPath();
  TCADPanel panel;
  std::string error;
  for (auto _ : state) {
    panel.Clear();
    panel.ReadDXF(path, error);
  }
  if (error != kDxfTooMuch) state.SkipWithError(("not stopped as too much: " + error).c_str());
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  state.counters["rss_MB"] = double(usage.ru_maxrss) / 1024;
  state.counters["entities"] = panel.RecordLength();
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  state.counters["KB"] = double(in.tellg()) / 1e3;
}
BENCHMARK(BM_NestedInsertsStopWhenTheStoreIsFull)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace korvo

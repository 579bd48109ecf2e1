// Import time of 10,000 splines made here, in equal shares: cubics of seven
// control points, rational ones, and cubics through six fit points, each a
// wave some 60 units across. Through both DXF imports into a drawing: the
// viewer's reader with its conversion, and the CAD-import layer with the walk.
// Run by hand: bench_splines [--write PATH] (the file, for timing
// `korvo --convert` beside other converters).

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/HatchLines.h"
#include "core/geometry/Nurbs.h"
#include "core/geometry/WorkMeter.h"
#include "files/import/CurveImport.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "platform/HeapThresholds.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace korvo {
namespace {

constexpr int kSplines = 10000;

void WriteSplines(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  char buf[2048];
  for (int i = 0; i < kSplines; ++i) {
    const double x = (i % 100) * 70.0, y = (i / 100) * 40.0, h = 5 + i % 7;
    int n = 0;
    switch (i % 3) {
      case 0:
      case 1:  // seven control points, the second share weighted
        n = std::snprintf(buf, sizeof buf,
                          "0\nSPLINE\n8\nS\n70\n%d\n71\n3\n72\n11\n73\n7\n74\n0\n"
                          "40\n0\n40\n0\n40\n0\n40\n0\n40\n1\n40\n2\n40\n3\n40\n4\n40\n4\n40\n4\n40\n4\n",
                          i % 3 ? 12 : 8);
        out.write(buf, n);
        for (int k = 0; k < 7; ++k) {
          n = std::snprintf(buf, sizeof buf, "10\n%.6f\n20\n%.6f\n30\n0\n", x + 10.0 * k, y + (k % 2 ? h : -h));
          out.write(buf, n);
          if (i % 3) {
            n = std::snprintf(buf, sizeof buf, "41\n%s\n", k % 2 ? "2" : "1");
            out.write(buf, n);
          }
        }
        break;
      case 2:  // six fit points, no end tangents
        n = std::snprintf(buf, sizeof buf, "0\nSPLINE\n8\nS\n70\n8\n71\n3\n72\n0\n73\n0\n74\n6\n");
        out.write(buf, n);
        for (int k = 0; k < 6; ++k) {
          n = std::snprintf(buf, sizeof buf, "11\n%.6f\n21\n%.6f\n31\n0\n", x + 12.0 * k, y + (k % 2 ? h : -h));
          out.write(buf, n);
        }
        break;
    }
  }
  out << "0\nENDSEC\n0\nEOF\n";
}

const std::string& SplinesPath() {
  static QTemporaryDir dir;
  static const std::string path = [] {
    const std::string p = dir.path().toStdString() + "/SPLINES.DXF";
    WriteSplines(p);
    return p;
  }();
  return path;
}

void Start() {
  bench::StartApplication("bench_splines");
  ElementCapacity = 2000000;
}

void Count(benchmark::State& state, const TChildForm& w) { state.counters["elements"] = w.ElementCount; }

void BM_ViewerImportOfSplines(benchmark::State& state) {
  Start();
  const std::string& path = SplinesPath();
  TCADPanel panel;
  for (auto _ : state) {
    TChildForm w;
    bench::TimeViewerRead(state, panel, path);
    ConvertPanelRecords(&w, panel, false);
    Count(state, w);
  }
}
BENCHMARK(BM_ViewerImportOfSplines)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RescueImportOfSplines(benchmark::State& state) {
  Start();
  const std::string& path = SplinesPath();
  for (auto _ : state) {
    TChildForm w;
    const cadkit::CadLoad load = bench::TimePart(state, "read_ms", [&] { return cadkit::LoadDxf(path); });
    ImportCadDocument(&w, load.doc, false, false);
    Count(state, w);
  }
}
BENCHMARK(BM_RescueImportOfSplines)->Unit(benchmark::kMillisecond)->Iterations(3);

// The time a unit of the meter's work costs where the weights of WorkMeter.h
// are set (ns_per_unit: the time over the units charged), each kind beside
// the work that follows it in an import: a curve sampled and its samples
// fitted, of degree 2, 3 and 20 (a wave of 200 control points 100 units
// apart and 50 high); a hatch loop of ten such cubic edges clipped by one
// pattern line; the arcs of a loop sampled. The weights keep each at most
// the 78 ns a unit may cost.
Nurbs Wave(int degree) {
  Nurbs c;
  c.degree = degree;
  for (int i = 0; i < 200; ++i) c.control.push_back({100.0 * i, i % 2 ? 50.0 : -50.0});
  c.knots = ClampedUniformKnots(degree, c.control.size());
  return c;
}

HatchFill LoopOfSplineEdges() {
  HatchFill fill;
  HatchLoop loop;
  const Nurbs wave = Wave(3);
  for (int k = 0; k < 10; ++k) {
    HatchEdge e;
    e.kind = HatchEdge::kSpline;
    HatchSpline& s = e.Spline();
    s.knots = wave.knots;
    for (const PlanePoint& p : wave.control) s.control.push_back(p.X), s.control.push_back(p.Y + 1000.0 * k);
    loop.edges.push_back(e);
  }
  fill.loops.push_back(loop);
  fill.pattern.push_back({kPi / 4, 0, 0, -2.245, 2.245, {}});
  return fill;
}

void BM_UnitCost(benchmark::State& state) {
  const int kind = int(state.range(0));
  std::uint64_t units = 0;
  const Nurbs curve = Wave(kind == 0 ? 2 : kind == 1 ? 3 : 20);
  const HatchFill fill = LoopOfSplineEdges();
  HatchEdge arc;
  arc.kind = HatchEdge::kArc;
  arc.v[2] = 1000, arc.v[4] = 2 * kPi;
  for (auto _ : state) {
    WorkMeter meter(WorkMeter::kUnbounded, std::uint64_t(1) << 40);
    if (kind <= 2) {
      const std::vector<PlanePoint> samples = NurbsPolyline(curve, kSplineSampleGap, meter);
      benchmark::DoNotOptimize(FitSampledSpline(samples).points.data());
    } else if (kind == 3) {
      std::vector<HatchPiece> pieces;
      ClipHatchPattern(fill, pieces, meter);
      benchmark::DoNotOptimize(pieces.data());
    } else {
      std::vector<double> xy;
      HatchEdgePoints(arc, 0.0005, xy, meter);
      benchmark::DoNotOptimize(xy.data());
    }
    units += meter.work();
  }
  state.SetLabel(kind <= 2 ? "curve of degree " + std::to_string(curve.degree) : kind == 3 ? "hatch loop" : "arc");
  state.counters["units"] = double(units) / double(state.iterations());
  state.counters["ns_per_unit"] =
      benchmark::Counter(double(units) * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnitCost)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--write") == 0) {
    korvo::WriteSplines(argv[2]);
    return 0;
  }
  korvo::RestartWithHeapTunables(argv);
  korvo::FixHeapThresholds();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

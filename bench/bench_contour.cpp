// Offset of closed contours of 10,000 segments, as the contour offset command
// runs it (split, self-crossing test, offset, merge). Goal: under 50 ms.
// The contours have 9,998 segments: the split adds one, and the work list of
// the offset must stay below 10,000.

#include "core/geometry/ContourGeometry.h"
#include "core/geometry/Geometry.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using namespace korvo;

ContourSegment Line(double x1, double y1, double x2, double y2) {
  ContourSegment s;
  s.kind = csLine;
  s.d1 = x1;
  s.d2 = y1;
  s.d3 = x2;
  s.d4 = y2;
  return s;
}

constexpr int kCorners = 4999;

// A regular polygon of radius 1000 with every corner rounded by a tangent arc
// of radius 2: lines and arcs alternating, counter-clockwise.
Contour RoundedPolygon() {
  constexpr int n = kCorners;
  constexpr double R = 1000.0, rf = 2.0;
  const double step = kTwoPi / n;
  // Corner arcs are centred on the polygon scaled towards its centre so that
  // they touch both neighbouring edges.
  const double inradius = R * std::cos(step / 2);
  const double rc = (inradius - rf) / std::cos(step / 2);
  Contour c;
  for (int k = 0; k < n; ++k) {
    const double a = k * step;
    const double an = (k + 1) * step;
    const double ea = a + step / 2;  // normal of the edge k -> k+1
    // End of the arc at corner k and start of the arc at corner k+1 lie on the edge.
    const double x1 = rc * std::cos(a) + rf * std::cos(ea), y1 = rc * std::sin(a) + rf * std::sin(ea);
    const double x2 = rc * std::cos(an) + rf * std::cos(ea), y2 = rc * std::sin(an) + rf * std::sin(ea);
    c.push_back(Line(x1, y1, x2, y2));
    ContourSegment arc;
    arc.kind = csArcCcw;
    arc.d1 = rc * std::cos(an);
    arc.d2 = rc * std::sin(an);
    arc.d3 = rf;
    arc.d4 = ea;
    arc.d5 = ea + step;
    c.push_back(arc);
  }
  return c;
}

// A convex polygon near a circle of radius 1000 whose edges alternate between
// long ones and ones 0.001 long; offset inward, every short edge turns inside
// out and leaves a loop to remove.
Contour ChamferedPolygon() {
  constexpr int n = kCorners;
  constexpr double R = 1000.0;
  const double half = 0.0005 / R;
  Contour c;
  std::vector<std::pair<double, double>> p;
  for (int k = 0; k < n; ++k) {
    const double a = kTwoPi * k / n;
    // The contour starts with a long edge: the joint of the offset (the middle
    // of segment 0) must not lie on an edge that vanishes.
    p.push_back({R * std::cos(a + half), R * std::sin(a + half)});
    const double b = kTwoPi * (k + 1) / n;
    p.push_back({R * std::cos(b - half), R * std::sin(b - half)});
  }
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    c.push_back(Line(a.first, a.second, b.first, b.second));
  }
  return c;
}

void RunOffset(benchmark::State& state, const Contour& original, double d) {
  std::size_t segments = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Contour c = original;
    state.ResumeTiming();
    ContourFailure failure = ContourFailure::None;
    if (!SplitFirstSegment(c, failure) || !IsContourSelfCrossing(c) || !OffsetContour(c, d, failure) ||
        !MergeSplitSegment(c, failure)) {
      state.SkipWithError("offset failed");
      break;
    }
    segments = c.size();
    benchmark::DoNotOptimize(c.data());
  }
  state.counters["segments_in"] = static_cast<double>(original.size());
  state.counters["segments_out"] = static_cast<double>(segments);
}

void BM_OffsetRoundedPolygonInward(benchmark::State& state) {
  static const Contour contour = RoundedPolygon();
  RunOffset(state, contour, 5.0);
}
BENCHMARK(BM_OffsetRoundedPolygonInward)->Unit(benchmark::kMillisecond);

void BM_OffsetRoundedPolygonOutward(benchmark::State& state) {
  static const Contour contour = [] {
    Contour c = RoundedPolygon();
    ReverseContour(c);
    return c;
  }();
  RunOffset(state, contour, 5.0);
}
BENCHMARK(BM_OffsetRoundedPolygonOutward)->Unit(benchmark::kMillisecond);

void BM_OffsetRemovingLoops(benchmark::State& state) {
  static const Contour contour = ChamferedPolygon();
  RunOffset(state, contour, 5.0);
}
BENCHMARK(BM_OffsetRemovingLoops)->Unit(benchmark::kMillisecond);

}  // namespace

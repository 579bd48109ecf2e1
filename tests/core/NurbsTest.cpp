#include "core/geometry/Nurbs.h"

#include "common/TestSupport.h"

#include <QString>
#include <QStringList>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace korvo {
namespace {

// The chords of a curve on a meter with room for any.
std::vector<PlanePoint> Polyline(const Nurbs& c, double tolerance) {
  WorkMeter meter(WorkMeter::kUnbounded, std::uint64_t(1) << 40);
  return NurbsPolyline(c, tolerance, meter);
}

// A quarter of the unit circle as a rational quadratic, followed by a
// straight span: the weights and a knot of multiplicity two (a corner) count.
Nurbs QuarterCircleThenLine() {
  Nurbs c;
  c.degree = 2;
  c.control = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-2, 1}};
  c.weights = {1, std::sqrt(0.5), 1, 1, 1};
  c.knots = {0, 0, 0, 1, 1, 2, 2, 2};
  return c;
}

TEST(Nurbs, EvaluatesRationalCurvesExactly) {
  const Nurbs c = QuarterCircleThenLine();
  ASSERT_TRUE(NurbsUsable(c));
  for (int i = 0; i <= 100; ++i) {
    const double t = i / 100.0;
    const PlanePoint p = NurbsAt(c, t);
    EXPECT_NEAR(std::hypot(p.X, p.Y), 1.0, 1e-12) << t;
    EXPECT_GE(p.X, -1e-12);
  }
  const PlanePoint e = NurbsAt(c, 2.0), m = NurbsAt(c, 1.5);
  EXPECT_NEAR(e.X, -2, 1e-12);
  EXPECT_NEAR(e.Y, 1, 1e-12);
  EXPECT_NEAR(m.Y, 1, 1e-12);
  EXPECT_NEAR(m.X, -1, 1e-12);
  // An unclamped (periodic) cubic is drawn over its inner knots only.
  Nurbs periodic;
  periodic.degree = 3;
  periodic.control = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}};
  periodic.knots = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  ASSERT_TRUE(NurbsUsable(periodic));
  EXPECT_EQ(NurbsStart(periodic), 3);
  EXPECT_EQ(NurbsEnd(periodic), 7);
  const PlanePoint a = NurbsAt(periodic, 3), b = NurbsAt(periodic, 7);
  EXPECT_NEAR(a.X, b.X, 1e-12);
  EXPECT_NEAR(a.Y, b.Y, 1e-12);
}

TEST(Nurbs, RefusesWhatCannotBeEvaluated) {
  Nurbs c = QuarterCircleThenLine();
  c.knots.pop_back();
  EXPECT_FALSE(NurbsUsable(c));
  c = QuarterCircleThenLine();
  c.weights[1] = 0;
  EXPECT_FALSE(NurbsUsable(c));
  c = QuarterCircleThenLine();
  c.knots = {0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_FALSE(NurbsUsable(c));
  c = QuarterCircleThenLine();
  c.knots[4] = 0.5;
  EXPECT_FALSE(NurbsUsable(c));
  c = QuarterCircleThenLine();
  c.control[2].X = NAN;
  EXPECT_FALSE(NurbsUsable(c));
  EXPECT_FALSE(NurbsThroughPoints({{1, 1}, {1, 1}}, nullptr, nullptr));
}

// The distance of p from the polyline.
double GapToLine(const std::vector<PlanePoint>& line, const PlanePoint& p) {
  double best = 1e9;
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    const double dx = line[k + 1].X - line[k].X, dy = line[k + 1].Y - line[k].Y;
    double s = ((p.X - line[k].X) * dx + (p.Y - line[k].Y) * dy) / (dx * dx + dy * dy);
    s = std::clamp(s, 0.0, 1.0);
    best = std::min(best, std::hypot(line[k].X + s * dx - p.X, line[k].Y + s * dy - p.Y));
  }
  return best;
}

TEST(Nurbs, ChordsStayWithinTheTolerance) {
  // A cubic whose doubled inner knot joins two spans at a corner, and
  // whose knots are not where its pieces split.
  Nurbs cubic;
  cubic.degree = 3;
  cubic.control = {{0, 0}, {1, 2}, {2, -1}, {3, 3}, {4, 0}, {5, 2}, {6, 0}};
  cubic.knots = {0, 0, 0, 0, 0.3, 0.7, 0.7, 1, 1, 1, 1};
  ASSERT_TRUE(NurbsUsable(cubic));
  for (const Nurbs& c : {QuarterCircleThenLine(), cubic}) {
    // The curve itself, as chords far finer than any tolerance looked at.
    std::vector<PlanePoint> fine;
    const double start = NurbsStart(c), end = NurbsEnd(c);
    for (int i = 0; i <= 20000; ++i) fine.push_back(NurbsAt(c, start + (end - start) * i / 20000));
    for (double tolerance : {0.01, 0.0001}) {
      const std::vector<PlanePoint> line = Polyline(c, tolerance);
      ASSERT_GE(line.size(), 3u);
      EXPECT_EQ(line.front().X, fine.front().X);
      EXPECT_EQ(line.back().X, fine.back().X);
      // Every point of the curve lies within the tolerance of the chords,
      // and every point of the chords on the curve.
      for (std::size_t i = 0; i < fine.size(); i += 10) EXPECT_LE(GapToLine(line, fine[i]), tolerance * 1.0001) << i;
      for (const PlanePoint& p : line) EXPECT_LE(GapToLine(fine, p), 1e-7) << p.X << " " << p.Y;
    }
  }
  // A circle's chord of sagitta h is 2 sqrt(2 h) long: not far more chords than that needs.
  for (double tolerance : {0.01, 0.0001})
    EXPECT_LT(Polyline(QuarterCircleThenLine(), tolerance).size(),
              std::size_t(2.5 * (M_PI / 2) / (2 * std::sqrt(2 * tolerance))) + 10);
}

// The fit-point cubic is the one other programs build: ezdxf's
// reconstruction of such a spline, with and without end tangents, gives the
// same curve.
TEST(Nurbs, FitPointsGiveTheCubicOtherProgramsDraw) {
  struct Case {
    std::vector<PlanePoint> fit;
    bool tangents;
    PlanePoint start, end;
  };
  const Case cases[] = {
      {{{0, 0}, {10, 5}, {20, -3}, {30, 8}, {45, 0}, {50, 20}}, false, {}, {}},
      {{{0, 0}, {10, 5}, {20, -3}, {30, 8}, {45, 0}, {50, 20}}, true, {1, 1}, {0, -1}},
      {{{0, 0}, {3, 4}, {9, 1}}, false, {}, {}},
      {{{5, 5}, {8, 5}}, true, {0, 1}, {1, 0}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}, true, {1, 0}, {1, 0}},
  };
  // One run of python for every case: a line of 201 points each.
  std::ostringstream script;
  script << "from ezdxf.math import fit_points_to_cad_cv\n";
  for (const Case& k : cases) {
    script << "pts=[";
    for (const PlanePoint& p : k.fit) script << "(" << p.X << "," << p.Y << "),";
    script << "]\n";
    if (k.tangents)
      script << "s=fit_points_to_cad_cv(pts,tangents=[(" << k.start.X << "," << k.start.Y << "),(" << k.end.X << ","
             << k.end.Y << ")])\n";
    else
      script << "s=fit_points_to_cad_cv(pts)\n";
    script << "print(' '.join(repr(v) for p in s.points([i/200*s.max_t for i in range(201)]) for v in (p.x, p.y)))\n";
  }
  int code = 0;
  const std::optional<std::string> out =
      korvo::test::RunTool(korvo::test::SystemPython3(), {"-c", QString::fromStdString(script.str())}, code);
  if (!out) KORVO_MISSING("python3 is missing");
  ASSERT_EQ(code, 0) << *out;
  std::istringstream in(*out);
  for (const Case& k : cases) {
    const std::optional<Nurbs> c =
        NurbsThroughPoints(k.fit, k.tangents ? &k.start : nullptr, k.tangents ? &k.end : nullptr);
    ASSERT_TRUE(c);
    for (int i = 0; i <= 200; ++i) {
      double x = 0, y = 0;
      ASSERT_TRUE(in >> x >> y) << *out;
      const PlanePoint p = NurbsAt(*c, NurbsStart(*c) + (NurbsEnd(*c) - NurbsStart(*c)) * i / 200);
      EXPECT_NEAR(p.X, x, 1e-9) << i;
      EXPECT_NEAR(p.Y, y, 1e-9) << i;
    }
  }
  // Points on a line, whose end tangents cannot be estimated, give the line.
  const std::optional<Nurbs> line = NurbsThroughPoints({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, nullptr, nullptr);
  ASSERT_TRUE(line);
  for (int i = 0; i <= 20; ++i) EXPECT_NEAR(NurbsAt(*line, i / 20.0).Y, 0, 1e-12);
}

// Numbers a file may hold: weights whose sums overflow, points whose sums
// overflow, a size no absolute tolerance fits. Each ends with few samples, all
// finite, along the curve where it has one.
TEST(Nurbs, HostileNumbersGiveFewFiniteSamples) {
  SplineData weights;
  weights.control = {{0, 0}, {1e10, 2e10}, {2e10, -1e10}, {3e10, 0}};
  weights.knots = {0, 0, 0, 0, 1, 1, 1, 1};
  weights.weights = {1e300, 1, 1e300, 1};
  SplineData overflow = weights;
  overflow.control = {{0, 0}, {1e308, 1e308}, {-1e308, 1e308}, {1e308, 0}};
  overflow.weights.clear();
  SplineData huge = weights;
  huge.control = {{0, 0}, {1e15, 2e15}, {2e15, -1e15}, {3e15, 1e15}};
  huge.weights.clear();
  const struct {
    const char* name;
    SplineData data;
    std::size_t most;
  } cases[] = {{"weights of 1e300", weights, 2000}, {"sums past the doubles", overflow, 100}, {"1e15 across", huge, 100000}};
  for (const auto& c : cases) {
    const std::optional<Nurbs> curve = SplineCurve(c.data);
    ASSERT_TRUE(curve) << c.name;
    const std::vector<PlanePoint> samples = Polyline(*curve, kSplineSampleGap);
    EXPECT_LE(samples.size(), c.most) << c.name;
    for (const PlanePoint& p : samples) ASSERT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y)) << c.name;
  }
  // The weighted curve keeps its shape: the weights' ratios alone count.
  Nurbs small = *SplineCurve(weights);
  const std::optional<Nurbs> big = SplineCurve(weights);
  small.weights = {1, 1e-300, 1, 1e-300};
  for (int i = 0; i <= 10; ++i) {
    const PlanePoint a = NurbsAt(small, i / 10.0), b = NurbsAt(*big, i / 10.0);
    EXPECT_NEAR(a.X, b.X, 1e-3) << i;
    EXPECT_NEAR(a.Y, b.Y, 1e-3) << i;
  }
}

// Every point a curve's chords are worked out from is paid before it is
// made, at its degree's weight: the breaks of its knot spans, each kept as a
// piece to look at, and the points of every piece looked at. The chords of a
// wave of 200 control points cost at least their breaks and as many points
// again as they keep; a meter one unit short of their cost gives nothing and
// stops, one with room for exactly it gives the same chords.
TEST(Nurbs, ChordsPayForEveryPointBeforeItIsMade) {
  for (int degree : {3, 20}) {
    Nurbs wave;
    wave.degree = degree;
    for (int i = 0; i < 200; ++i) wave.control.push_back({100.0 * i, i % 2 ? 50.0 : -50.0});
    wave.knots = ClampedUniformKnots(degree, wave.control.size());
    const int inner = 200 - degree - 1;
    ASSERT_TRUE(NurbsUsable(wave));
    WorkMeter ample(WorkMeter::kUnbounded, 0);
    const std::vector<PlanePoint> line = NurbsPolyline(wave, kSplineSampleGap, ample);
    ASSERT_GT(line.size(), 1000u) << degree;
    const std::uint64_t point = CurvePointWork(degree), breaks = std::uint64_t(inner + 1) * (degree + 1) + 1;
    EXPECT_GE(ample.work(), breaks * (point + kCurvePieceWork) + line.size() * point) << degree;
    for (const std::uint64_t room : {ample.work() - 1, ample.work()}) {
      WorkMeter meter(WorkMeter::kUnbounded, 0);
      ASSERT_TRUE(meter.Charge(meter.idleRoom() - room));
      const std::vector<PlanePoint> again = NurbsPolyline(wave, kSplineSampleGap, meter);
      EXPECT_EQ(again.size(), room == ample.work() ? line.size() : 0u) << degree;
      EXPECT_EQ(meter.stopped(), room < ample.work()) << degree;
      EXPECT_LE(meter.work(), meter.idleRoom()) << degree;
    }
  }
}

// A spline is sampled by its shape: the same wave of 24 control points two
// metres and two kilometres across takes as many samples, each chord within
// its share of the size; a part of 50 units keeps the absolute gap.
TEST(Nurbs, SamplesFollowTheShapeNotTheSize) {
  const auto wave = [](double scale) {
    Nurbs c;
    for (int i = 0; i < 24; ++i) c.control.push_back({scale * 80 * i, scale * (i % 3 == 0 ? 300 : -150)});
    c.knots = ClampedUniformKnots(3, c.control.size());
    return c;
  };
  // The farthest a chord strays from the curve, looked at finely: the points
  // come in the chords' order, each near the chord of the last one.
  const auto stray = [](const Nurbs& c, const std::vector<PlanePoint>& line) {
    double worst = 0;
    std::size_t at = 0;
    for (int i = 0; i <= 100000; ++i) {
      const PlanePoint p = NurbsAt(c, NurbsStart(c) + (NurbsEnd(c) - NurbsStart(c)) * i / 100000);
      double best = HUGE_VAL;
      const std::size_t from = at > 2 ? at - 2 : 0;
      for (std::size_t k = from; k + 1 < line.size() && k < from + 64; ++k) {
        const PlanePoint &a = line[k], &b = line[k + 1];
        const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
        const double s = len2 > 0 ? std::clamp(((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2, 0.0, 1.0) : 0;
        if (const double g = std::hypot(a.X + s * dx - p.X, a.Y + s * dy - p.Y); g < best) best = g, at = k;
      }
      worst = std::max(worst, best);
    }
    return worst;
  };
  WorkMeter meter(WorkMeter::kUnbounded, 0);
  const Nurbs metres = wave(1), kilometres = wave(1000), part = wave(50.0 / 1840);
  ASSERT_TRUE(NurbsUsable(metres));
  const std::vector<PlanePoint> a = NurbsPolyline(metres, kSplineSampleGap, meter);
  const std::vector<PlanePoint> b = NurbsPolyline(kilometres, kSplineSampleGap, meter);
  const std::vector<PlanePoint> c = NurbsPolyline(part, kSplineSampleGap, meter);
  EXPECT_EQ(a.size(), b.size());
  EXPECT_LT(a.size(), 5000u);
  // A chord is judged by three points of its piece: it may stray a little more between.
  EXPECT_LE(stray(metres, a), SplineSampleGap(kSplineSampleGap, 1840) * 1.1);
  EXPECT_LE(stray(kilometres, b), SplineSampleGap(kSplineSampleGap, 1840e3) * 1.1);
  EXPECT_LE(stray(part, c), kSplineSampleGap * 1.1);
  EXPECT_GT(stray(part, c), kSplineSampleGap / 4);
}

}  // namespace
}  // namespace korvo

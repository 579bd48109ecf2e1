#include "core/geometry/ArcTangent3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace korvo {
namespace {

// The distinct status-0 circles of the whole start grid, rounded to 0.001.
std::vector<std::tuple<double, double, double>> SearchGrid(const SolverCurve& c1,
                                                           const SolverCurve& c2,
                                                           const SolverCurve& c3) {
  std::vector<std::tuple<double, double, double>> found;
  auto round3 = [](double v) { return std::round(v * 1000) / 1000 + 0.0; };
  for (int i = 0; i < kArc3GridCount; ++i)
    for (int j = 0; j < kArc3GridCount; ++j)
      for (int k = 0; k < kArc3GridCount; ++k) {
        Arc3Solution s;
        if (SolveArc3FromStart(c1, c2, c3, kArc3GridFirst + i * kArc3GridStep,
                               kArc3GridFirst + j * kArc3GridStep,
                               kArc3GridFirst + k * kArc3GridStep, s) != arc3Converged)
          continue;
        const auto circle = std::make_tuple(round3(s.cx), round3(s.cy), round3(s.radius));
        if (std::find(found.begin(), found.end(), circle) == found.end()) found.push_back(circle);
      }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(ArcTangent3, EvaluatorsAgreeWithTheirDerivatives) {
  SolverCurve arc = SolverCircle(3, 4, 5);
  arc.a0 = 0.3;
  arc.a1 = 2.0;
  SolverCurve line = SolverLine(1, 2, 7, -3);
  SolverCurve line1 = line;
  line1.kind = skLine;
  const double h = 1e-6;
  for (const SolverCurve& c : {arc, line, line1}) {
    for (double t : {-0.2, 0.0, 0.4, 1.1}) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << " t " << t);
      const SolverVector p0 = CurvePointAt(c, t - h), p1 = CurvePointAt(c, t + h);
      const SolverVector d = CurveTangentAt(c, t);
      EXPECT_NEAR(d.x, (p1.x - p0.x) / (2 * h), 1e-6);
      EXPECT_NEAR(d.y, (p1.y - p0.y) / (2 * h), 1e-6);
      const SolverVector d0 = CurveTangentAt(c, t - h), d1 = CurveTangentAt(c, t + h);
      const SolverVector s = CurveSecondDerivAt(c, t);
      EXPECT_NEAR(s.x, (d1.x - d0.x) / (2 * h), 1e-5);
      EXPECT_NEAR(s.y, (d1.y - d0.y) / (2 * h), 1e-5);
    }
  }
  const SolverVector p = CurvePointAt(arc, 0.0);
  EXPECT_NEAR(p.x, 3 + 5 * std::cos(0.3), 1e-12);
  EXPECT_NEAR(p.y, 4 + 5 * std::sin(0.3), 1e-12);
}

TEST(ArcTangent3, NewtonFromGivenStartValues) {
  const double ri = 5 * (2 - std::sqrt(2.0));  // incircle of the right triangle (0,0) (10,0) (0,10)
  const SolverCurve bottom = SolverLine(0, 0, 10, 0);
  const SolverCurve hypotenuse = SolverLine(10, 0, 0, 10);
  const SolverCurve left = SolverLine(0, 10, 0, 0);
  const SolverCurve shortBottom = SolverLine(0, 0, 2, 0);  // the incircle touches it beyond its end
  struct Case {
    const char* what;
    SolverCurve c1;
    double r, cx, cy, t1, t2, t3;
    int status;
    double er, ecx, ecy, et1;
  };
  const Case cases[] = {
      {"incircle", bottom, 2.5, 3, 3, 0.3, 0.5, 0.7, arc3Converged, ri, ri, ri, ri / 10},
      {"tangent point off the element", shortBottom, 2.5, 3, 3, 1.4, 0.5, 0.7, arc3OffElement, ri,
       ri, ri, ri / 2},
      {"negative radius", bottom, -2.5, 3, 3, 0.3, 0.5, 0.7, arc3NegativeRadius, -ri, ri, ri,
       ri / 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    double r = c.r, cx = c.cx, cy = c.cy, t1 = c.t1, t2 = c.t2, t3 = c.t3;
    int status = 99;
    EXPECT_EQ(VrCreArc3CrvNw(c.c1, hypotenuse, left, r, cx, cy, t1, t2, t3, kArc3Tolerance, status),
              c.status);
    EXPECT_EQ(status, c.status);
    EXPECT_NEAR(r, c.er, 1e-5);
    EXPECT_NEAR(cx, c.ecx, 1e-5);
    EXPECT_NEAR(cy, c.ecy, 1e-5);
    EXPECT_NEAR(t1, c.et1, 1e-5);
    EXPECT_NEAR(t2, 0.5, 1e-5);
    EXPECT_NEAR(t3, 1 - ri / 10, 1e-5);
  }

  // A linear step that cannot be solved: three parallel lines.
  double r = 10, cx = 0, cy = 0, t1 = 0.5, t2 = 0.5, t3 = 0.5;
  int status = 0;
  EXPECT_EQ(VrCreArc3CrvNw(SolverLine(0, 0, 10, 0), SolverLine(0, 1, 10, 1), SolverLine(0, 2, 10, 2),
                           r, cx, cy, t1, t2, t3, kArc3Tolerance, status),
            arc3LinearStepFailed);
}

TEST(ArcTangent3, SearchFindsEveryCircleWhereverTheCurvesLie) {
  // Lines y = 0 and y = 10 and a circle of radius 2 between them: circles of
  // radius 5 touching the small one from outside (centres 7 away) and from
  // inside (3 away). Moved far from the origin, the search finds the same.
  for (const auto& [ox, oy] : {std::pair{0.0, 0.0}, std::pair{3000.0, -2000.0}}) {
    SCOPED_TRACE(ox);
    const auto found = SearchGrid(SolverLine(ox - 20, oy, ox + 20, oy),
                                  SolverLine(ox - 20, oy + 10, ox + 20, oy + 10),
                                  SolverCircle(ox, oy + 5, 2));
    const std::vector<std::tuple<double, double, double>> expected = {
        {ox - 7, oy + 5, 5}, {ox - 3, oy + 5, 5}, {ox + 3, oy + 5, 5}, {ox + 7, oy + 5, 5}};
    EXPECT_EQ(found, expected);
  }
  // A circle through a point, touching a line and a circle.
  const auto found =
      SearchGrid(SolverLine(-30, 0, 30, 0), SolverCircle(0, 10, 3), SolverPoint(8, 5));
  EXPECT_FALSE(found.empty());
  for (const auto& [cx, cy, r] : found) {
    EXPECT_NEAR(std::fabs(cy), r, 2e-3);                                       // touches y = 0
    EXPECT_NEAR(std::hypot(cx - 8, cy - 5), r, 2e-3);                          // through the point
    const double d = std::hypot(cx, cy - 10);
    EXPECT_TRUE(std::fabs(d - (r + 3)) < 2e-3 || std::fabs(d - std::fabs(r - 3)) < 2e-3);
  }
}

TEST(ArcTangent3, NoSolutionLeavesNothingForTheNextSolve) {
  const SolverCurve bottom = SolverLine(0, 0, 10, 0);
  const SolverCurve hypotenuse = SolverLine(10, 0, 0, 10);
  const SolverCurve left = SolverLine(0, 10, 0, 0);
  const double ri = 5 * (2 - std::sqrt(2.0));

  // Three parallel lines have no tangent circle anywhere in the grid; the
  // triangle searched next still finds its incircle (its excircles touch the
  // sides' extensions only).
  EXPECT_TRUE(SearchGrid(SolverLine(0, 0, 10, 0), SolverLine(0, 1, 10, 1), SolverLine(0, 2, 10, 2))
                  .empty());
  const auto triangle = SearchGrid(bottom, hypotenuse, left);
  ASSERT_EQ(triangle.size(), 1u);
  EXPECT_NEAR(std::get<2>(triangle[0]), ri, 1e-3);

  // An iterate that stops being finite ends the attempt as no solution and
  // hands back the values it started from, so a caller that solves again with
  // the same variables starts from usable values.
  double r = 2.5, cx = 3, cy = 3, t1 = 0.3, t2 = 0.5, t3 = 0.7;
  int status = 0;
  EXPECT_EQ(VrCreArc3CrvNw(bottom, hypotenuse, SolverPoint(1e160, 0), r, cx, cy, t1, t2, t3,
                           kArc3Tolerance, status),
            arc3NotConverged);
  EXPECT_EQ(status, arc3NotConverged);
  EXPECT_EQ(r, 2.5);
  EXPECT_EQ(cx, 3.0);
  EXPECT_EQ(t3, 0.7);
  EXPECT_EQ(VrCreArc3CrvNw(bottom, hypotenuse, left, r, cx, cy, t1, t2, t3, kArc3Tolerance, status),
            arc3Converged);
  EXPECT_NEAR(r, ri, 1e-5);
}

TEST(ArcTangent3, GaussJordan) {
  // 2x + y - z = 8, -3x - y + 2z = -11, -2x + y + 2z = -3: (2, 3, -1).
  double a[3][4] = {{2, 1, -1, 8}, {-3, -1, 2, -11}, {-2, 1, 2, -3}};
  double det = 0;
  ASSERT_EQ(SolveGaussJordan(&a[0][0], 3, 4, det, 1e-14), 0);
  EXPECT_NEAR(a[0][3], 2, 1e-12);
  EXPECT_NEAR(a[1][3], 3, 1e-12);
  EXPECT_NEAR(a[2][3], -1, 1e-12);
  EXPECT_NEAR(det, -1, 1e-12);

  double singular[2][3] = {{1e-15, 1, 1}, {-1e-15, 2, 2}};
  det = 42;
  EXPECT_EQ(SolveGaussJordan(&singular[0][0], 2, 3, det, -1e-14), -1);  // |tolerance| is used
  EXPECT_EQ(det, 42);

  double huge[2][3] = {{1e200, 0, 1e200}, {0, 1e200, 2e200}};
  ASSERT_EQ(SolveGaussJordan(&huge[0][0], 2, 3, det, 1e-14), 1);
  EXPECT_EQ(det, 0);
  EXPECT_NEAR(huge[0][2], 1, 1e-12);
  EXPECT_NEAR(huge[1][2], 2, 1e-12);
}

TEST(ArcTangent3, TwoByTwoAndCircleThroughThreePoints) {
  double x = 7, y = 7;
  EXPECT_EQ(Solve2x2(1e-8, 0, 1, 0, 1e-8, 1, x, y, 1e-15), 0);  // det 1e-16
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 7);
  ASSERT_EQ(Solve2x2(1, 1, -3, 1, -1, -1, x, y, 1e-15), 1);  // x + y = 3, x - y = 1
  EXPECT_NEAR(x, 2, 1e-12);
  EXPECT_NEAR(y, 1, 1e-12);

  struct Case {
    double p[6];
    int result;
    double cx, cy, r;
  };
  const Case cases[] = {
      {{0, 0, 2, 0, 1, 1}, 1, 1, 0, 1},
      {{3, 4, 3, 4, 3, 4}, 1, 3, 4, 0},          // three equal points
      {{0, 0, 0, 0, 4, 0}, 1, 2, 0, 2},          // p1 = p2: midpoint of p1 and p3
      {{0, 0, 4, 0, 0, 0}, 1, 2, 0, 2},          // p1 = p3: midpoint of p1 and p2
      {{0, 0, 2, 0, 4, 0}, 0, 0, 0, 0},          // three distinct collinear points
  };
  for (const Case& c : cases) {
    double cx = -1, cy = -1, r = -1;
    ASSERT_EQ(CircleFrom3Points(c.p[0], c.p[1], c.p[2], c.p[3], c.p[4], c.p[5], cx, cy, r, 1e-6),
              c.result);
    if (!c.result) continue;
    EXPECT_NEAR(cx, c.cx, 1e-12);
    EXPECT_NEAR(cy, c.cy, 1e-12);
    EXPECT_NEAR(r, c.r, 1e-12);
  }
}

}  // namespace
}  // namespace korvo

// The tangent constructions as tables of telling figures, in the order the
// commands and the fillet rely on; the same figures far from the origin give
// the same candidates, moved.

#include "core/geometry/Tangents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace korvo {
namespace {

// Checks the tangent-circle and tangent-line constructions against figures worked out by hand,
// comparing candidates in the order the tables hold them. Each figure is built twice, at the
// origin and shifted by (5000, 5000), and the shift is subtracted before comparing, so one list of
// expectations serves both runs. Circle tables are read out as centres, line tables endpoint by
// endpoint, and the three-line solver is also checked for its result code. The search test instead
// measures each found circle's gap to all three curves and checks that the sorted set found does
// not move with the shift.
struct XY {
  double x, y;
};

std::vector<XY> Centres(const TangentCircleTable& t) {
  std::vector<XY> out;
  // Copies centres in table order, so a swapped pair of candidates fails the comparison even when
  // the set is right.
  for (int n = 0; n < t.Count; ++n) out.push_back({t.Entries[n].CentreX, t.Entries[n].CentreY});
  return out;
}

TEST(Tangents, CentresInTheirOrder) {
  // From (0, 0) at distance 4 and from (10, 0) at distance 3 + 4 = 7: subtracting x² + y² = 16
  // from (x - 10)² + y² = 49 gives x = 3.35, then y² = 16 - 11.2225 = 1911 / 400.
  const double h = std::sqrt(1911.0) / 20;  // the point-circle centres' offset from the axis
  // Outside both r 2 circles at radius 6 means 8 from each centre, so x = 5 and y² = 64 - 25 =
  // 15600 / 400; around the first means 4 from (0, 0) and 8 from (10, 0), so x = 2.6 and y² = 16 -
  // 6.76 = 3696 / 400. For the line and circle, y = 2 and 3 from (0, 3) give x² = 8.
  const double s8 = std::sqrt(8.0), s156 = std::sqrt(15600.0) / 20, s3696 = std::sqrt(3696.0) / 20;
  const struct {
    const char* name;
    std::function<void(TangentCircleTable&, double dx, double dy)> build;
    std::vector<XY> centres;
  } cases[] = {
      {"radius 2 and the two axes",
       [](TangentCircleTable& t, double dx, double dy) {
         // The lines y = 0 and x = 0 with radius 2 have four centres at (±2, ±2); the table fixes
         // their order.
         TangentCentresLineLine(t, -10 + dx, dy, 10 + dx, dy, dx, -10 + dy, dx, 10 + dy, 2);
       },
       {{2, -2}, {-2, 2}, {-2, -2}, {2, 2}}},
      {"parallel lines: none",
       [](TangentCircleTable& t, double dx, double dy) {
         TangentCentresLineLine(t, dx, dy, 10 + dx, dy, dx, 5 + dy, 10 + dx, 5 + dy, 2);
       },
       {}},
      {"radius 5 and circles r 5 at (0, 0) and (20, 0): the one between them",
       [](TangentCircleTable& t, double dx, double dy) { TangentCentresCircleCircle(t, dx, dy, 5, 20 + dx, dy, 5, 5); },
       {{10, 0}}},
      {"circles r 2 at (0, 0) and (10, 0), radius 6: outside both, then around the first, then around the second",
       [](TangentCircleTable& t, double dx, double dy) { TangentCentresCircleCircle(t, dx, dy, 2, 10 + dx, dy, 2, 6); },
       {{5, s156}, {5, -s156}, {2.6, s3696}, {2.6, -s3696}, {7.4, s3696}, {7.4, -s3696}}},
      {"concentric circles: none",
       [](TangentCircleTable& t, double dx, double dy) { TangentCentresCircleCircle(t, dx, dy, 2, dx, dy, 5, 1); },
       {}},
      {"the point (0, 5) and the x axis, radius 5",
       [](TangentCircleTable& t, double dx, double dy) {
         TangentCentresPointLine(t, dx, 5 + dy, -10 + dx, dy, 10 + dx, dy, 5);
       },
       {{5, 5}, {-5, 5}}},
      {"a point on the line: none",
       [](TangentCircleTable& t, double dx, double dy) {
         TangentCentresPointLine(t, dx, dy, -10 + dx, dy, 10 + dx, dy, 5);
       },
       {}},
      {"the point (0, 0) and a circle r 3 at (10, 0), radius 4: touching it from outside",
       [](TangentCircleTable& t, double dx, double dy) { TangentCentresPointCircle(t, dx, dy, 10 + dx, dy, 3, 4); },
       {{3.35, h}, {3.35, -h}}},
      {"points 10 apart, radius 5: the circles only touch",
       [](TangentCircleTable& t, double dx, double dy) { TangentCentresPointPoint(t, dx, dy, 10 + dx, dy, 5); }, {}},
      {"points 8 apart, radius 5: left of the first to the second first",
       [](TangentCircleTable& t, double dx, double dy) { TangentCentresPointPoint(t, dx, dy, 8 + dx, dy, 5); },
       {{4, 3}, {4, -3}}},
      {"a line and a circle on its left: along the line's direction first",
       [](TangentCircleTable& t, double dx, double dy) {
         // The circle r 1 at (0, 3) lies on the +y side of a line running towards +x, so the
         // centre at +√8 comes first; with the circle at (0, -3) the expected order is reversed.
         TangentCentresLineCircle(t, -10 + dx, dy, 10 + dx, dy, dx, 3 + dy, 1, 2);
       },
       {{s8, 2}, {-s8, 2}}},
      {"a circle on its right: the order turns",
       [](TangentCircleTable& t, double dx, double dy) {
         TangentCentresLineCircle(t, -10 + dx, dy, 10 + dx, dy, dx, -3 + dy, 1, 2);
       },
       {{-s8, -2}, {s8, -2}}},
  };
  for (const auto& c : cases) {
    // Expected values are relative to the unshifted figure; a result that depends on absolute
    // coordinates shows up as a miss only in the second run.
    for (const XY shift : {XY{0, 0}, XY{5000, 5000}}) {
      TangentCircleTable t;
      c.build(t, shift.x, shift.y);
      const std::vector<XY> got = Centres(t);
      ASSERT_EQ(got.size(), c.centres.size()) << c.name << " at " << shift.x;
      for (std::size_t i = 0; i < got.size(); ++i) {
        // Centres are allowed 1e-3, looser than the 1e-6 used for lines and for the three-line
        // circles.
        EXPECT_NEAR(got[i].x - shift.x, c.centres[i].x, 1e-3) << c.name << " " << i << " at " << shift.x;
        EXPECT_NEAR(got[i].y - shift.y, c.centres[i].y, 1e-3) << c.name << " " << i << " at " << shift.x;
      }
    }
  }
}

TEST(Tangents, PointOnACircleCentreIsTold) {
  TangentCircleTable t;
  // A point at the circle's centre makes the call return false; a point on the circle returns true
  // with no candidates, so false is kept for the centre case alone.
  EXPECT_FALSE(TangentCentresPointCircle(t, 10, 0, 10, 0, 3, 4));
  EXPECT_TRUE(TangentCentresPointCircle(t, 13, 0, 10, 0, 3, 4)) << "a point on the circle: no centre, nothing to tell";
  EXPECT_EQ(t.Count, 0);
}

TEST(Tangents, LinesInTheirOrder) {
  // Tangent from (0, 0) to the r 5 circle at (10, 0): the touch point is √75 from the origin, so x
  // = 75 / 10 = 7.5 and y² = 75 - 56.25 = 75 / 4. The inner tangents cross at (10, 0), 10 from
  // each centre, and give the same offset at x = 2.5 and 17.5.
  const double s3 = std::sqrt(75.0) / 2;
  struct Seg {
    double x1, y1, x2, y2;
  };
  const struct {
    const char* name;
    std::function<void(TangentLineTable&, double dx, double dy)> build;
    std::vector<Seg> lines;
  } cases[] = {
      {"from (0, 0) to a circle r 5 at (10, 0): upper first",
       [](TangentLineTable& t, double dx, double dy) { TangentLinesFromPoint(t, dx, dy, 10 + dx, dy, 5); },
       {{0, 0, 7.5, s3}, {0, 0, 7.5, -s3}}},
      {"a point on the circle: the tangent there, 200 long",
       [](TangentLineTable& t, double dx, double dy) { TangentLinesFromPoint(t, dx, 5 + dy, dx, dy, 5); },
       {{100, 5, -100, 5}}},
      {"a point inside: none",
       [](TangentLineTable& t, double dx, double dy) { TangentLinesFromPoint(t, 1 + dx, dy, dx, dy, 5); }, {}},
      {"two circles apart: four, outer, inner, inner, outer",
       [](TangentLineTable& t, double dx, double dy) {
         // The four sign pairs on the radii pick one tangent per call; here each call adds one
         // line, in the order outer, inner, inner, outer.
         for (const auto& s : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
           CommonTangentLine(t, dx, dy, s.first * 5.0, 20 + dx, dy, s.second * 5.0);
       },
       {{0, -5, 20, -5}, {2.5, s3, 17.5, -s3}, {2.5, -s3, 17.5, s3}, {0, 5, 20, 5}}},
      {"crossing circles: the two outer ones",
       [](TangentLineTable& t, double dx, double dy) {
         // Overlapping circles have no inner tangents, so the two mixed-sign calls add nothing and
         // only the first and last lines remain.
         for (const auto& s : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
           CommonTangentLine(t, dx, dy, s.first * 5.0, 6 + dx, dy, s.second * 5.0);
       },
       {{0, -5, 6, -5}, {0, 5, 6, 5}}},
      {"concentric circles: none",
       [](TangentLineTable& t, double dx, double dy) {
         for (const auto& s : {std::pair{1, 1}, {-1, 1}, {1, -1}, {-1, -1}})
           CommonTangentLine(t, dx, dy, s.first * 5.0, dx, dy, s.second * 2.0);
       },
       {}},
  };
  for (const auto& c : cases) {
    for (const XY shift : {XY{0, 0}, XY{5000, 5000}}) {
      TangentLineTable t;
      c.build(t, shift.x, shift.y);
      // A count mismatch stops the case, since the loop below indexes the expected list by the
      // table's count.
      ASSERT_EQ(t.Count, int(c.lines.size())) << c.name << " at " << shift.x;
      for (int i = 0; i < t.Count; ++i) {
        const TangentLineCandidate& g = t.Entries[i];
        const Seg& e = c.lines[std::size_t(i)];
        EXPECT_NEAR(g.X1 - shift.x, e.x1, 1e-6) << c.name << " " << i;
        EXPECT_NEAR(g.Y1 - shift.y, e.y1, 1e-6) << c.name << " " << i;
        EXPECT_NEAR(g.X2 - shift.x, e.x2, 1e-6) << c.name << " " << i;
        EXPECT_NEAR(g.Y2 - shift.y, e.y2, 1e-6) << c.name << " " << i;
      }
    }
  }
}

TEST(Tangents, CirclesOfThreeLines) {
  struct Want {
    double x, y, r;
  };
  const struct {
    const char* name;
    double lines[3][4];
    int result;
    std::vector<Want> circles;
  } cases[] = {
      {"y = 0, y = 4 and x = 0", {{-10, 0, 10, 0}, {-10, 4, 10, 4}, {0, -10, 0, 10}}, tlSolved, {{2, 2, 2}, {-2, 2, 2}}},
      {"the triangle (0, 0), (4, 0), (0, 3): excircles, then the incircle",
       {{0, 0, 4, 0}, {4, 0, 0, 3}, {0, 3, 0, 0}},
       tlSolved,
       {{6, 6, 6}, {-2, 2, 2}, {3, -3, 3}, {1, 1, 1}}},
      {"three parallel lines", {{0, 0, 10, 0}, {0, 1, 10, 1}, {0, 2, 10, 2}}, tlAllParallel, {}},
      {"two lines 0.00008 apart", {{0, 0, 10, 0}, {0, 0.00008, 10, 0.00008}, {5, -5, 5, 5}}, tlParallelTooClose, {}},
  };
  for (const auto& c : cases) {
    for (const XY shift : {XY{0, 0}, XY{5000, 5000}}) {
      double lines[3][4];
      for (int n = 0; n < 3; ++n)
        for (int k = 0; k < 4; ++k) lines[n][k] = c.lines[n][k] + (k % 2 ? shift.y : shift.x);
      TangentCircleTable t;
      // For the 3-4-5 triangle the incircle has radius (3 + 4 - 5) / 2 = 1 at (1, 1), and the
      // excircle opposite the hypotenuse has radius area / (s - 5) = 6 / 1 = 6 at (6, 6).
      EXPECT_EQ(TangentCirclesThreeLines(t, lines), c.result) << c.name;
      ASSERT_EQ(t.Count, int(c.circles.size())) << c.name;
      for (int i = 0; i < t.Count; ++i) {
        const Want& w = c.circles[std::size_t(i)];
        EXPECT_NEAR(t.Entries[i].CentreX - shift.x, w.x, 1e-6) << c.name << " " << i;
        EXPECT_NEAR(t.Entries[i].CentreY - shift.y, w.y, 1e-6) << c.name << " " << i;
        EXPECT_NEAR(t.Entries[i].Radius, w.r, 1e-6) << c.name << " " << i;
      }
    }
  }
}

// The distance from a point to a solver curve's element (a segment, a circle).
double Gap(const SolverCurve& c, double x, double y, double r) {
  // An arc is touched either from outside (centre distance = radius + r) or from inside (centre
  // distance = |radius - r|); the smaller of the two mismatches is the gap.
  if (c.kind == skArc) return std::fabs(std::hypot(x - c.x, y - c.y) - c.radius - r) < std::fabs(std::hypot(x - c.x, y - c.y) - std::fabs(c.radius - r))
                                  ? std::fabs(std::hypot(x - c.x, y - c.y) - c.radius - r)
                                  : std::fabs(std::hypot(x - c.x, y - c.y) - std::fabs(c.radius - r));
  // Any other kind is measured as a line through (x, y) along (ux, uy): the cross product divided
  // by the direction's length gives the perpendicular distance, which is compared with r.
  const double len = std::hypot(c.ux, c.uy);
  return std::fabs(std::fabs((x - c.x) * c.uy - (y - c.y) * c.ux) / len - r);
}

TEST(Tangents, SearchFindsCirclesTouchingAllThree) {
  const struct {
    const char* name;
    SolverCurve curves[3];
    int circleCount;
  } cases[] = {
      {"a line, a circle and a point",
       {SolverLine(-20, 0, 20, 0), SolverCircle(0, 10, 3), SolverPoint(8, 4)}, 2},
      {"three circles", {SolverCircle(0, 0, 3), SolverCircle(12, 0, 4), SolverCircle(5, 10, 2)}, 3},
  };
  for (const auto& c : cases) {
    std::vector<XY> first;
    for (const XY shift : {XY{0, 0}, XY{5000, 5000}}) {
      SolverCurve curves[3];
      double circles[3][3];
      int n = 0;
      for (int k = 0; k < 3; ++k) {
        curves[k] = c.curves[k];
        curves[k].x += shift.x;
        curves[k].y += shift.y;
        // Only the arc-kind curves are collected, in order, as the picked circles the search must
        // not return as candidates.
        if (curves[k].kind == skArc) circles[n][0] = curves[k].x, circles[n][1] = curves[k].y, circles[n++][2] = curves[k].radius;
      }
      TangentCircleTable t;
      TangentCirclesSearch(t, curves, circles, n);
      ASSERT_GT(t.Count, 0) << c.name;
      std::vector<XY> found;
      for (int i = 0; i < t.Count; ++i) {
        const TangentCircleCandidate& e = t.Entries[i];
        // Every candidate must touch all three curves within 1e-4, whichever way Gap measures
        // them.
        for (const SolverCurve& k : curves) EXPECT_LT(Gap(k, e.CentreX, e.CentreY, e.Radius), 1e-4) << c.name << " " << i;
        for (int m = 0; m < n; ++m)
          EXPECT_FALSE(std::fabs(e.CentreX - circles[m][0]) <= 0.005 && std::fabs(e.CentreY - circles[m][1]) <= 0.005 &&
                       std::fabs(e.Radius - circles[m][2]) <= 0.005)
              << c.name << ": a picked circle is no candidate";
        found.push_back({e.CentreX - shift.x, e.CentreY - shift.y});
      }
      // Sorting makes the comparison independent of the order the search found the circles in.
      std::sort(found.begin(), found.end(), [](XY a, XY b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
      // The unshifted run is kept as the reference for the shifted one.
      if (first.empty()) {
        first = found;
        continue;
      }
      ASSERT_EQ(found.size(), first.size()) << c.name << ": the same set far away";
      for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_NEAR(found[i].x, first[i].x, 1e-6) << c.name;
        EXPECT_NEAR(found[i].y, first[i].y, 1e-6) << c.name;
      }
    }
  }
  // A search without a solution leaves nothing that spoils the next one.
  SolverCurve none[3] = {SolverCircle(0, 0, 1), SolverCircle(0, 0, 2), SolverCircle(0, 0, 3)};
  const double picked[3][3] = {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}};
  TangentCircleTable t;
  // Three concentric circles have no common tangent circle, so the table stays empty.
  TangentCirclesSearch(t, none, picked, 3);
  EXPECT_EQ(t.Count, 0);
  SolverCurve some[3] = {SolverLine(-20, 0, 20, 0), SolverLine(-20, 6, 20, 6), SolverCircle(0, 3, 1)};
  // The same table is reused with no picked circles; finding candidates here shows the failed
  // search left no count or state behind.
  TangentCirclesSearch(t, some, picked, 0);
  EXPECT_GT(t.Count, 0);
}

}  // namespace
}  // namespace korvo

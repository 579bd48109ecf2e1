#include "core/geometry/ContourGeometry.h"

#include "common/Watchdog.h"
#include "core/geometry/ContourMeasure.h"
#include "core/geometry/Geometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

namespace korvo {
namespace {

// The last failure the contour operations reported, as a command would show it.
ContourFailure reported = ContourFailure::None;

ContourSegment Line(double x1, double y1, double x2, double y2) {
  ContourSegment s;
  s.kind = csLine;
  s.d1 = x1;
  s.d2 = y1;
  s.d3 = x2;
  s.d4 = y2;
  return s;
}

ContourSegment Arc(ContourSegmentKind kind, double cx, double cy, double r, double start,
                   double end) {
  ContourSegment s;
  s.kind = kind;
  s.d1 = cx;
  s.d2 = cy;
  s.d3 = r;
  s.d4 = start;
  s.d5 = end;
  return s;
}

// A closed polygon through the points, in their order.
Contour Polygon(std::initializer_list<std::pair<double, double>> points) {
  Contour c;
  const auto* p = points.begin();
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % points.size()];
    c.push_back(Line(a.first, a.second, b.first, b.second));
  }
  return c;
}

// The 100 x 50 rectangle from (0, 0); counter-clockwise as picked from inside.
Contour RectangleCcw() { return Polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}}); }
Contour RectangleCw() { return Polygon({{0, 0}, {0, 50}, {100, 50}, {100, 0}}); }

// A slot: two lines and two half circles of radius 10, counter-clockwise.
Contour SlotCcw() {
  return {Line(0, 0, 100, 0), Arc(csArcCcw, 100, 10, 10, -kPi / 2, kPi / 2),
          Line(100, 20, 0, 20), Arc(csArcCcw, 0, 10, 10, kPi / 2, 3 * kPi / 2)};
}

// An L shape with one concave corner at (40, 30), counter-clockwise.
Contour LShapeCcw() {
  return Polygon({{0, 0}, {100, 0}, {100, 30}, {40, 30}, {40, 80}, {0, 80}});
}

double DistanceTo(const Contour& c, double x, double y) {
  double best = 1e300;
  for (const ContourSegment& s : c) {
    double d = 1e300;
    if (s.kind == csLine) {
      d = SegmentDistance(s.d1, s.d2, s.d3, s.d4, x, y);
    } else {
      double a = s.d4, b = s.d5;
      NormalizeArcAngles(a, b);
      d = ArcDistance(s.d1, s.d2, s.d3, a, b, x, y);
      if (PseudoAngleOnArc(s.d1, s.d2, a, b, x, y))
        d = std::min(d, std::fabs(PointDistance(s.d1, s.d2, x, y) - std::fabs(s.d3)));
    }
    best = std::min(best, d);
  }
  return best;
}

// Points along a segment in travel order (ends included).
std::vector<std::pair<double, double>> Samples(const ContourSegment& s) {
  std::vector<std::pair<double, double>> out;
  for (int k = 0; k <= 8; ++k) {
    const double t = k / 8.0;
    if (s.kind == csLine) {
      out.push_back({s.d1 + t * (s.d3 - s.d1), s.d2 + t * (s.d4 - s.d2)});
    } else {
      const double a = s.kind == csArcCcw ? s.d4 + t * (s.d5 - s.d4) : s.d5 - t * (s.d5 - s.d4);
      out.push_back({s.d1 + s.d3 * std::cos(a), s.d2 + s.d3 * std::sin(a)});
    }
  }
  return out;
}

// A sound offset: a closed chain whose every point is d away from the original,
// never crossing itself.
void ExpectOffsetOf(const Contour& original, const Contour& result, double d) {
  ASSERT_GT(result.size(), 1u);
  for (std::size_t i = 0; i < result.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "segment " << i);
    double ex, ey, sx, sy;
    ContourTravelEnd(result[i], ex, ey);
    ContourTravelStart(result[(i + 1) % result.size()], sx, sy);
    EXPECT_NEAR(ex, sx, 1e-6);
    EXPECT_NEAR(ey, sy, 1e-6);
    if (result[i].kind != csLine) {
      EXPECT_LE(result[i].d4, result[i].d5);
      EXPECT_LE(result[i].d5 - result[i].d4, kTwoPi);
    }
    for (const auto& [x, y] : Samples(result[i])) EXPECT_NEAR(DistanceTo(original, x, y), d, 1e-6);
  }
  Contour copy = result;
  ASSERT_EQ(SplitFirstSegment(copy, reported), 1);
  EXPECT_EQ(IsContourSelfCrossing(copy), 1);
}

// The contour offset command's sequence; the result of OffsetContour.
int OffsetAsTheCommandDoes(Contour& c, double d) {
  if (!SplitFirstSegment(c, reported)) return -1;
  if (!IsContourSelfCrossing(c)) return -2;
  const int result = OffsetContour(c, std::fabs(d), reported);
  if (result && !MergeSplitSegment(c, reported)) return -3;
  return result;
}

int CountKind(const Contour& c, int kind) {
  return static_cast<int>(std::count_if(c.begin(), c.end(),
                                        [&](const ContourSegment& s) { return s.kind == kind; }));
}

class ContourGeometry : public ::testing::Test {
 protected:
  void SetUp() override { reported = ContourFailure::None; }

  std::vector<std::string> Messages() const {
    if (reported == ContourFailure::None) return {};
    return {ContourFailureText(reported)};
  }
};

TEST_F(ContourGeometry, RectangleOffsetOutwardGetsCornerArcs) {
  const Contour original = RectangleCw();
  Contour c = original;
  ASSERT_EQ(OffsetAsTheCommandDoes(c, 10), 1);
  ExpectOffsetOf(original, c, 10);
  EXPECT_EQ(c.size(), 8u);
  EXPECT_EQ(CountKind(c, csLine), 4);
  ASSERT_EQ(CountKind(c, csArcCw), 4);
  std::vector<std::pair<double, double>> centres;
  for (const ContourSegment& s : c) {
    if (s.kind != csArcCw) continue;
    EXPECT_NEAR(s.d3, 10.0, 1e-9);
    EXPECT_NEAR(s.d5 - s.d4, kPi / 2, 1e-9);
    centres.push_back({std::round(s.d1 * 1e6) / 1e6, std::round(s.d2 * 1e6) / 1e6});
  }
  std::sort(centres.begin(), centres.end());
  const std::vector<std::pair<double, double>> corners = {{0, 0}, {0, 50}, {100, 0}, {100, 50}};
  EXPECT_EQ(centres, corners);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ContourGeometry, RectangleOffsetInwardKeepsSharpCorners) {
  const Contour original = RectangleCcw();
  Contour c = original;
  ASSERT_EQ(OffsetAsTheCommandDoes(c, 10), 1);
  ExpectOffsetOf(original, c, 10);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(CountKind(c, csLine), 4);
  std::vector<std::pair<double, double>> starts;
  for (const ContourSegment& s : c) starts.push_back({std::round(s.d1 * 1e6) / 1e6, std::round(s.d2 * 1e6) / 1e6});
  std::sort(starts.begin(), starts.end());
  const std::vector<std::pair<double, double>> corners = {{10, 10}, {10, 40}, {90, 10}, {90, 40}};
  EXPECT_EQ(starts, corners);
}

TEST_F(ContourGeometry, OffsetsOnBothSides) {
  auto reversed = [](Contour c) {
    ReverseContour(c);
    return c;
  };
  struct Case {
    const char* what;
    Contour contour;
    double d;
    int lines, cwArcs, ccwArcs;
  };
  const Case cases[] = {
      {"slot inward", SlotCcw(), 2, 2, 0, 2},
      {"slot outward", reversed(SlotCcw()), 2, 2, 2, 0},
      {"slot outward by 5 (steps 0.01, 2, 2, 0.99)", reversed(SlotCcw()), 5, 2, 2, 0},
      {"slot inward to a hair", SlotCcw(), 9.99, 2, 0, 2},
      {"L inward: the concave corner rounded", LShapeCcw(), 5, 6, 1, 0},
      {"L outward: five convex corners rounded", reversed(LShapeCcw()), 5, 6, 5, 0},
      {"rectangle outward by 0.01 in one step", RectangleCw(), 0.01, 4, 4, 0},
      {"rectangle outward by 0.005: 0.01 then -0.005", RectangleCw(), 0.005, 4, 4, 0},
      {"rectangle inward by 0.005", RectangleCcw(), 0.005, 4, 0, 0},
      {"rectangle inward by 24.9", RectangleCcw(), 24.9, 4, 0, 0},
      {"L inward by 0.005", LShapeCcw(), 0.005, 6, 1, 0},
      {"L outward by 0.005", reversed(LShapeCcw()), 0.005, 6, 5, 0},
      {"slot outward by 0.005", reversed(SlotCcw()), 0.005, 2, 2, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Contour c = k.contour;
    ASSERT_EQ(OffsetAsTheCommandDoes(c, k.d), 1);
    ExpectOffsetOf(k.contour, c, k.d);
    EXPECT_EQ(CountKind(c, csLine), k.lines);
    EXPECT_EQ(CountKind(c, csArcCw), k.cwArcs);
    EXPECT_EQ(CountKind(c, csArcCcw), k.ccwArcs);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ContourGeometry, OffsetRemovesLoops) {
  // A 40 x 40 square (clockwise) with a notch 2 wide and 20 deep in its bottom
  // edge, offset outward by 3: the notch's walls run into each other and their
  // loop goes; what is left bulges around the notch's two corners.
  Contour notched =
      Polygon({{0, 0}, {19, 0}, {19, 20}, {21, 20}, {21, 0}, {40, 0}, {40, 40}, {0, 40}});
  ReverseContour(notched);
  // A thin spike on the top edge of a square (counter-clockwise), offset
  // inward: the spike goes, leaving arcs around its base corners.
  const Contour spiked =
      Polygon({{0, 0}, {30, 0}, {30, 30}, {16, 30}, {15, 60}, {14, 30}, {0, 30}});
  // A square with rounded corners (radius 1) offset inward to and past the
  // radius: the corner arcs are dropped or turn inside out, the corners become
  // sharp.
  const Contour rounded = {
      Line(1, 0, 19, 0),   Arc(csArcCcw, 19, 1, 1, -kPi / 2, 0), Line(20, 1, 20, 19),
      Arc(csArcCcw, 19, 19, 1, 0, kPi / 2), Line(19, 20, 1, 20),
      Arc(csArcCcw, 1, 19, 1, kPi / 2, kPi), Line(0, 19, 0, 1),
      Arc(csArcCcw, 1, 1, 1, kPi, 3 * kPi / 2)};
  struct Case {
    const char* what;
    Contour contour;
    double d;
    int lines, cwArcs;
  };
  const Case cases[] = {
      {"notch", notched, 3, 5, 6},
      {"spike", spiked, 2, 5, 2},
      {"rounded corners, new radius 0: dropped", rounded, 1, 4, 0},
      {"rounded corners, new radius negative", rounded, 3, 4, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Contour c = k.contour;
    ASSERT_EQ(OffsetAsTheCommandDoes(c, k.d), 1);
    ExpectOffsetOf(k.contour, c, k.d);
    EXPECT_EQ(CountKind(c, csLine), k.lines);
    EXPECT_EQ(CountKind(c, csArcCw), k.cwArcs);
    EXPECT_EQ(CountKind(c, csArcCcw), 0);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ContourGeometry, OffsetStepOfAShrinkingArc) {
  // A line arriving at 45 degrees at (0, 0), then a counter-clockwise arc of
  // radius 1 around (0, 1) starting there.
  const Contour source = {Line(-10, -10, 0, 0), Arc(csArcCcw, 0, 1, 1, -kPi / 2, 0)};
  struct Case {
    const char* what;
    double d;
    std::vector<int> kinds;
  };
  const Case cases[] = {
      {"new radius 0.5: the arc moves", 0.5, {csLine, csArcCw, csArcCcw}},
      {"new radius 0.00003: dropped", 1 - 0.00003, {csLine}},
      {"new radius 0.00008: a corner to the centre instead", 1 - 0.00008, {csLine, csArcCw}},
      {"new radius -1: a corner to the centre instead", 2, {csLine, csArcCw}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Contour out;
    ASSERT_EQ(BuildOffsetSegments(source, out, k.d, reported), 1);
    std::vector<int> kinds;
    for (const ContourSegment& s : out) kinds.push_back(s.kind);
    ASSERT_EQ(kinds, k.kinds);
    EXPECT_NEAR(out[0].d3, -k.d / std::sqrt(2.0), 1e-12);  // moved to the left
    EXPECT_NEAR(out[0].d4, k.d / std::sqrt(2.0), 1e-12);
    if (out.size() < 2) continue;
    // The corner arc: around the arc's old start (0, 0), radius d, from the
    // line's new end (direction 3 pi / 4) round to the direction of the centre.
    EXPECT_NEAR(out[1].d1, 0, 1e-12);
    EXPECT_NEAR(out[1].d2, 0, 1e-12);
    EXPECT_NEAR(out[1].d3, k.d, 1e-12);
    EXPECT_NEAR(out[1].d4, kPi / 2, 1e-9);
    EXPECT_NEAR(out[1].d5, 3 * kPi / 4, 1e-9);
    if (out.size() == 3) {
      EXPECT_NEAR(out[2].d3, 1 - k.d, 1e-12);
    }
  }
}

TEST_F(ContourGeometry, CornerArcThatShrinksToNothingIsDropped) {
  // At the concave corner (-52.98, 51.86) the second step makes a corner arc
  // whose ends meet a hair the wrong way round after joining; it must go, not
  // become a whole circle.
  const Contour quad = Polygon({{-32.73, 60.75}, {-52.98, 51.86}, {-85.04, 51.93}, {93.42, -24.72}});
  for (double d : {0.3, 0.5, 2.0}) {
    SCOPED_TRACE(d);
    Contour c = quad;
    ASSERT_EQ(OffsetAsTheCommandDoes(c, d), 1);
    ExpectOffsetOf(quad, c, d);
    EXPECT_EQ(CountKind(c, csArcCw), 1);
    for (const ContourSegment& s : c) {
      if (s.kind == csArcCw) {
        EXPECT_LT(s.d5 - s.d4, kPi);
      }
    }
  }
}

TEST_F(ContourGeometry, OffsetWithTheJointOnAPieceThatVanishes) {
  // The joint (the middle of segment 0) lies on a piece the offset consumes: a
  // corner chamfer offset inward, the bottom of a notch offset outward. Loops
  // are cut out between a segment and a later one, so a loop across the joint
  // would keep the wrong side; the offset moves the joint and still succeeds.
  Contour notch = Polygon({{19, 20}, {21, 20}, {21, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}, {19, 0}});
  ReverseContour(notch);
  struct Case {
    const char* what;
    Contour contour;
    double d;
    int lines, cwArcs;
  };
  const Case cases[] = {
      {"chamfer", Polygon({{0, 0.5}, {0.5, 0}, {20, 0}, {20, 20}, {0, 20}}), 3, 4, 0},
      {"notch bottom", notch, 3, 5, 6},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Contour c = k.contour;
    ASSERT_EQ(OffsetAsTheCommandDoes(c, k.d), 1);
    ExpectOffsetOf(k.contour, c, k.d);
    EXPECT_EQ(CountKind(c, csLine), k.lines);
    EXPECT_EQ(CountKind(c, csArcCw), k.cwArcs);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(ContourGeometry, OffsetFailures) {
  Contour c = RectangleCcw();
  EXPECT_EQ(OffsetContour(c, 0.00001, reported), 0);  // below the tolerance: no message
  EXPECT_TRUE(Messages().empty());

  // Offset inward past its middle, a shape has nothing left. The steps can
  // still join up into a closed chain, turned inside out (a 10 x 10 square by
  // 6 gives a 2 x 2 square through the opposite sides); that is a failure, not
  // an offset.
  const Contour square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  struct Case {
    const char* what;
    Contour contour;
    double d;
  };
  const Case collapsing[] = {
      {"square by 6", square, 6},
      {"square by 7", square, 7},
      {"square by 5", square, 5},
      {"square by 12", square, 12},
      {"slot by 11", SlotCcw(), 11},
      {"rectangle by 30", RectangleCcw(), 30},
  };
  for (const Case& k : collapsing) {
    SCOPED_TRACE(k.what);
    reported = ContourFailure::None;
    Contour work = k.contour;
    ASSERT_EQ(SplitFirstSegment(work, reported), 1);
    EXPECT_EQ(OffsetContour(work, k.d, reported), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{"輪郭オフセットに失敗しました"});
  }
  Contour nearly = square;
  EXPECT_EQ(OffsetAsTheCommandDoes(nearly, 4.9), 1);
  ExpectOffsetOf(square, nearly, 4.9);
  reported = ContourFailure::None;

  // Too many segments to split.
  Contour many;
  for (int i = 0; i < kContourWorkLimit; ++i) many.push_back(Line(i, 0, i + 1, 0));
  EXPECT_EQ(SplitFirstSegment(many, reported), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"輪郭構成要素超過"});
}

TEST_F(ContourGeometry, SplitAndMergeRestoreTheFirstSegment) {
  const Contour cases[] = {
      RectangleCcw(),
      {Arc(csArcCw, 0, 0, 5, 0.5, 2.5), Line(0, 0, 1, 1)},
      {Arc(csArcCcw, 0, 0, 5, -1.0, 2.0), Line(0, 0, 1, 1)},
  };
  for (const Contour& original : cases) {
    SCOPED_TRACE(int(original[0].kind));
    Contour c = original;
    ASSERT_EQ(SplitFirstSegment(c, reported), 1);
    ASSERT_EQ(c.size(), original.size() + 1);
    // The joint is inside segment 0: the copy ends where segment 0 now starts.
    double ex, ey, sx, sy;
    ContourTravelEnd(c.back(), ex, ey);
    ContourTravelStart(c[0], sx, sy);
    EXPECT_NEAR(ex, sx, 1e-12);
    EXPECT_NEAR(ey, sy, 1e-12);
    ASSERT_EQ(MergeSplitSegment(c, reported), 1);
    ASSERT_EQ(c.size(), original.size());
    EXPECT_NEAR(c[0].d1, original[0].d1, 1e-12);
    EXPECT_NEAR(c[0].d2, original[0].d2, 1e-12);
    EXPECT_NEAR(c[0].d3, original[0].d3, 1e-12);
    EXPECT_NEAR(c[0].d4, original[0].d4, 1e-12);
    EXPECT_NEAR(c[0].d5, original[0].d5, 1e-12);
  }

  // Halves whose angles lie a whole turn apart still merge.
  Contour turned = {Arc(csArcCcw, 0, 0, 5, 0.2, 1.0), Line(0, 0, 1, 1),
                    Arc(csArcCcw, 0, 0, 5, -0.5 + kTwoPi, 0.2 + kTwoPi)};
  ASSERT_EQ(MergeSplitSegment(turned, reported), 1);
  EXPECT_NEAR(turned[0].d4, -0.5, 1e-12);
  EXPECT_NEAR(turned[0].d5, 1.0, 1e-12);

  Contour mixed = {Arc(csArcCcw, 0, 0, 5, 0.2, 1.0), Line(0, 0, 1, 1), Line(1, 1, 2, 2)};
  EXPECT_EQ(MergeSplitSegment(mixed, reported), 0);
  EXPECT_EQ(Messages(), std::vector<std::string>{"輪郭オフセットに失敗しました"});
}

TEST_F(ContourGeometry, IntersectSegments) {
  struct Case {
    double i[4], j[4];
    int result;
    double x, y;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {0, 10, 10, 0}, 1, 5, 5},
      {{0, 0, 10, 0}, {10, 0, 10, 10}, 1, 10, 0},    // shared end point
      {{0, 0, 10, 0}, {0, 0, 0, 10}, 1, 0, 0},
      {{0, 0, 10, 0}, {11, -1, 11, 1}, 0, 0, 0},     // beyond the end
      {{0, 0, 10, 0}, {0, 1, 10, 1}, 0, 0, 0},       // parallel
  };
  for (const Case& c : cases) {
    double x = -1, y = -1;
    ASSERT_EQ(IntersectSegments(x, y, c.i[0], c.i[1], c.i[2], c.i[3], c.j[0], c.j[1], c.j[2],
                                c.j[3]),
              c.result);
    if (c.result) {
      EXPECT_NEAR(x, c.x, 1e-12);
      EXPECT_NEAR(y, c.y, 1e-12);
    }
  }
}

TEST_F(ContourGeometry, SelfCrossing) {
  // Segments 2 and 7 cross; 5 and 7 are collinear and do not.
  const Contour crossing = Polygon({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {15, 10}, {15, 5},
                                    {14, 5}, {12, 5}, {5, 5}, {0, 5}});
  EXPECT_EQ(FindContourCrossing(crossing, 2), 7);
  EXPECT_EQ(IsContourSelfCrossing(crossing), 0);

  // A line through an arc of the contour.
  const Contour lineThroughArc = {Line(0, 0, 20, 0), Arc(csArcCcw, 20, 5, 5, -kPi / 2, kPi / 2),
                                  Line(20, 10, 30, -5), Line(30, -5, 30, 20), Line(30, 20, 0, 20),
                                  Line(0, 20, 0, 0)};
  EXPECT_EQ(IsContourSelfCrossing(lineThroughArc), 0);

  struct Case {
    const char* what;
    Contour contour;
    int expected;
  };
  const Case cases[] = {
      {"rectangle", RectangleCcw(), 1},
      {"slot", SlotCcw(), 1},
      {"L", LShapeCcw(), 1},
      {"bow tie", Polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), 0},
      {"touching itself at a vertex", Polygon({{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}, {5, 5}}), 0},
      {"two crossing arcs", {Arc(csArcCcw, 0, 0, 5, -kPi / 2, kPi / 2), Line(0, 5, 3, 5),
                             Arc(csArcCw, 3, 0, 5, kPi / 2, 3 * kPi / 2), Line(3, -5, 0, -5)}, 0},
      // A line shorter than the degenerate length lies far from the arc its
      // extension would meet; that is no crossing.
      {"tiny line", {Line(0, 0, 0.001, 0), Line(0.001, 0, 50, -10), Line(50, -10, 50, -5),
                     Arc(csArcCcw, 50, 0, 5, -kPi / 2, kPi / 2), Line(50, 5, 50, 10),
                     Line(50, 10, 0, 0)}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Contour c = k.contour;
    ASSERT_EQ(SplitFirstSegment(c, reported), 1);
    EXPECT_EQ(IsContourSelfCrossing(c), k.expected);
    // The indexed search answers as the plain scan does.
    int plain = 1;
    for (int i = 0; i < static_cast<int>(c.size()); ++i)
      if (FindContourCrossing(c, i)) plain = 0;
    EXPECT_EQ(plain, k.expected);
  }
}

TEST_F(ContourGeometry, PointInContour) {
  const Contour big = Polygon({{0, 0}, {5000, 0}, {5000, 5000}, {0, 5000}});
  const Contour diamond = Polygon({{0, -10}, {10, 0}, {0, 10}, {-10, 0}});
  const Contour valley = Polygon({{0, 0}, {20, 0}, {20, 10}, {10, 5}, {0, 10}});
  const Contour circle = {Arc(csArcCcw, 0, 0, 10, 0, kPi), Arc(csArcCcw, 0, 0, 10, kPi, kTwoPi)};
  Contour slotCw = SlotCcw();
  ReverseContour(slotCw);
  // Two half circles meeting at the angle 1 (and 1 + 2 pi, a turn on).
  const Contour turned = {Arc(csArcCcw, 0, 0, 10, 1, 1 + kPi), Arc(csArcCcw, 0, 0, 10, 1 + kPi, 1 + kTwoPi)};
  const double jointX = 10 * std::cos(1.0);
  // A chain whose second line starts 0.00004 to the right of where the first ends.
  const Contour gapped = {Line(0, 0, 10, 0), Line(10.00004, 0, 10, 10), Line(10, 10, 0, 10), Line(0, 10, 0, 0)};
  struct Case {
    const char* what;
    const Contour& contour;
    double x, y;
    bool inside;
  };
  const Case cases[] = {
      {"big, near the bottom", big, 2500, 1, true},
      {"big, near the top", big, 2500, 4999, true},
      {"big, far below", big, 2500, -1500, false},
      {"big, far right", big, 9000, 2500, false},
      {"just inside an edge", big, 0.001, 2500, true},
      {"just outside an edge", big, -0.001, 2500, false},
      {"ray through the top vertex", diamond, 0, 0, true},
      {"ray through both vertices", diamond, 0, -20, false},
      {"below a horizontal vertex row", diamond, 10, -5, false},
      {"ray through a downward vertex", valley, 10, 1, true},
      {"above a downward vertex", valley, 10, 7, false},
      {"circle centre", circle, 0, 0, true},
      {"ray through the arcs' joint", circle, 10 - 1e-9, -20, false},
      {"tangent to the circle", circle, 10, -20, false},
      {"just inside the circle's side", circle, 9.999, 0, true},
      {"slot end", SlotCcw(), 105, 10, true},
      {"slot end, either direction", slotCw, 105, 10, true},
      {"outside the slot end", SlotCcw(), 105, 19, false},
      {"below a joint of angles a turn apart", turned, jointX, -20, false},
      {"inside, under that joint", turned, jointX, 0, true},
      {"ray through a gap in the chain", gapped, 10.00002, -5, false},
      {"inside a gapped chain", gapped, 9.99, 5, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPointInContour(c.contour, c.x, c.y), c.inside) << c.what;
}

TEST_F(ContourGeometry, Reverse) {
  Contour c = {Line(0, 0, 100, 0), Arc(csArcCcw, 100, 10, 10, -kPi / 2, kPi / 2),
               Line(100, 20, 0, 20), Arc(csArcCcw, 0, 10, 10, kPi / 2, 3 * kPi / 2)};
  for (int i = 0; i < 4; ++i) {
    c[i].element = 10 + i;
    c[i].link = 20 + i;
  }
  const Contour original = c;
  ReverseContour(c);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].kind, csArcCw);
  EXPECT_EQ(c[0].element, 13);
  EXPECT_EQ(c[0].link, 20);  // links stay where they are
  EXPECT_EQ(c[1].kind, csLine);
  EXPECT_EQ(c[1].d1, 0.0);
  EXPECT_EQ(c[1].d2, 20.0);
  EXPECT_EQ(c[1].d3, 100.0);
  EXPECT_EQ(c[3].d1, 100.0);
  EXPECT_EQ(c[3].d3, 0.0);
  // Still a closed chain, now the other way round.
  for (std::size_t i = 0; i < c.size(); ++i) {
    double ex, ey, sx, sy;
    ContourTravelEnd(c[i], ex, ey);
    ContourTravelStart(c[(i + 1) % c.size()], sx, sy);
    EXPECT_NEAR(ex, sx, 1e-9);
    EXPECT_NEAR(ey, sy, 1e-9);
  }
  ReverseContour(c);
  for (std::size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i].kind, original[i].kind);
    EXPECT_EQ(c[i].element, original[i].element);
    EXPECT_EQ(c[i].link, original[i].link);
    EXPECT_EQ(c[i].d1, original[i].d1);
    EXPECT_EQ(c[i].d4, original[i].d4);
  }
}

// A centroid's arc steps are counted before they run: a full circle gives
// its centre, and an arc far from zero, where a step moves nothing, ends as
// one of too many points.
TEST(ContourCentroid, ArcStepsAreCountedBeforeTheyRun) {
  Watchdog dog("a centroid far from zero", std::chrono::seconds(60));
  double cx = 0, cy = 0;
  Contour circle = {Arc(csArcCcw, 5, 7, 3, 0, kTwoPi)};
  ASSERT_EQ(ContourCentroid(circle, cx, cy), ctOk);
  EXPECT_NEAR(cx, 5, 1e-3);
  EXPECT_NEAR(cy, 7, 1e-3);
  Contour far = {Arc(csArcCcw, 0, 0, 10, 1e20, 1e20 + 1e5)};
  EXPECT_EQ(ContourCentroid(far, cx, cy), ctTooManyPoints);
}

}  // namespace
}  // namespace korvo

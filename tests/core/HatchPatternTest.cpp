// Clipping a hatch's pattern to its loops on an import's meter: the work it
// counts and the pieces the store pays for, and a pattern's dots as short dashes.

#include "common/Watchdog.h"
#include "core/geometry/HatchLines.h"
#include "core/geometry/Nurbs.h"

#include <chrono>
#include <cmath>
#include <string>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// A square of the side with horizontal pattern lines at the spacing, dashes as given.
HatchFill Square(double side, double spacing, std::vector<double> dashes = {}) {
  HatchFill fill;
  HatchLoop loop;
  loop.flags = 1;
  const double x[] = {0, side, side, 0}, y[] = {0, 0, side, side};
  for (int k = 0; k < 4; ++k) {
    HatchEdge e;
    e.v[0] = x[k], e.v[1] = y[k], e.v[2] = x[(k + 1) % 4], e.v[3] = y[(k + 1) % 4];
    loop.edges.push_back(e);
  }
  fill.loops.push_back(loop);
  HatchPatternLine line;
  line.offsetY = spacing;
  line.dashes = std::move(dashes);
  fill.pattern.push_back(line);
  return fill;
}

// The work of a clip is counted, not timed: every test of an edge against a
// scan line, in the pass that counts the crossings and the one that keeps
// them, is charged before it is made. Edges that each cross every scan line
// cost the edges times the lines twice over; past what the file pays for the
// pattern is refused before any piece is kept, the work charged within the pay.
TEST(HatchPattern, AClipIsBoundedByTheWorkItCounts) {
  for (const double spacing : {1.0, 0.1}) {
    HatchFill fill = Square(1000, spacing);
    HatchLoop& loop = fill.loops[0];
    loop.edges.clear();
    for (int i = 0; i < 200; ++i) {
      HatchEdge e;
      e.v[0] = i, e.v[1] = i % 2 ? 1000 : 0, e.v[2] = i + 1, e.v[3] = i % 2 ? 0 : 1000;
      loop.edges.push_back(e);
    }
    WorkMeter meter(WorkMeter::kUnbounded, 0);
    std::vector<HatchPiece> pieces;
    const bool clipped = ClipHatchPattern(fill, pieces, meter).status == HatchClip::kClipped;
    const double lines = 1000 / spacing;
    EXPECT_LE(meter.work(), kLeastIdleWork) << spacing;
    if (spacing == 1.0) {
      EXPECT_TRUE(clipped);
      EXPECT_GE(double(meter.work()), 2 * 200 * lines);
    } else {
      EXPECT_FALSE(clipped);
      EXPECT_TRUE(pieces.empty());
      EXPECT_EQ(meter.stop(), WorkMeter::Stop::OverWork);
    }
  }
}

// A piece lands as an element: the store pays for it. A pattern of more
// pieces than the store's whole room is refused with the count it needs and
// the meter runs on (the hatch lands as its boundary); one that would fit an
// emptier store fills this one.
TEST(HatchPattern, PiecesArePaidByTheStore) {
  const struct {
    std::uint64_t room, landed;
    HatchClip::Status status;
    std::size_t made;
    WorkMeter::Stop stop;
  } cases[] = {
      {100, 0, HatchClip::kClipped, 100, WorkMeter::Stop::None},
      {99, 0, HatchClip::kOverStore, 0, WorkMeter::Stop::None},
      {150, 60, HatchClip::kStopped, 0, WorkMeter::Stop::StoreFull},
  };
  for (const auto& c : cases) {
    WorkMeter meter(c.room, 0);
    ASSERT_TRUE(meter.Land(c.landed));
    std::vector<HatchPiece> pieces;
    const HatchClip clip = ClipHatchPattern(Square(100, 1), pieces, meter);
    EXPECT_EQ(clip.status, c.status) << c.room;
    EXPECT_EQ(clip.pieces, c.status == HatchClip::kOverStore ? 100u : 0u) << c.room;
    EXPECT_EQ(pieces.size(), c.made) << c.room;
    EXPECT_EQ(meter.stop(), c.stop) << c.room;
  }
  // Dashes are counted by the repeats a span meets, a piece a drawn dash:
  // on each of 100 lines 51, the last one at the span's end.
  WorkMeter meter(4999, 0);
  std::vector<HatchPiece> pieces;
  const HatchClip clip = ClipHatchPattern(Square(100, 1, {1, -1}), pieces, meter);
  EXPECT_EQ(clip.status, HatchClip::kOverStore);
  EXPECT_EQ(clip.pieces, 5100u);
}

// The dash repeats a span meets are counted as an integer before their loop
// runs: where their numbers lie past what a double counts (a dash of 1 at
// 1e20, where adding one to a repeat's number changes nothing) or are no
// number (a dash of 1e-9 at 1e300), the pattern is refused at once with
// little work and the meter running; nearer, the same dashes are made.
TEST(HatchPattern, DashRepeatsAreCountedBeforeTheyRun) {
  const struct {
    double x, width, dash;
    HatchClip::Status status;
    std::size_t pieces;
  } cases[] = {
      {1e20, 1e5, 1, HatchClip::kUnplaceable, 0},
      {1e300, 1e290, 1e-9, HatchClip::kUnplaceable, 0},
      {1e12, 10, 1, HatchClip::kClipped, 10 * 5},  // ten lines, five dashes each
  };
  for (const auto& c : cases) {
    Watchdog dog("a dashed pattern at " + std::to_string(c.x), std::chrono::seconds(60));
    HatchFill fill = Square(10, 1, {c.dash, -c.dash});
    for (HatchEdge& e : fill.loops[0].edges)
      for (const int i : {0, 2}) e.v[i] = e.v[i] == 0 ? c.x : c.x + c.width;
    WorkMeter meter(1000000, 0);
    std::vector<HatchPiece> pieces;
    EXPECT_EQ(ClipHatchPattern(fill, pieces, meter).status, c.status) << c.x;
    EXPECT_EQ(pieces.size(), c.pieces) << c.x;
    EXPECT_FALSE(meter.stopped()) << c.x;
    EXPECT_LE(meter.idle(), 400u) << c.x;
  }
}

// A dot, dash length 0, as a dash of kHatchDotLength centred on it, or a
// quarter of the line's repeat where that is shorter; never a point.
TEST(HatchPattern, DotsBecomeShortDashes) {
  for (const double gap : {2.0, 0.4}) {
    std::vector<HatchPiece> pieces;
    WorkMeter meter(WorkMeter::kUnbounded, 0);
    ASSERT_EQ(ClipHatchPattern(Square(10, 5, {0, -gap}), pieces, meter).status, HatchClip::kClipped);
    ASSERT_FALSE(pieces.empty());
    const double expected = std::min(kHatchDotLength, gap / 4);
    for (const HatchPiece& p : pieces) {
      const double length = std::hypot(p.x2 - p.x1, p.y2 - p.y1);
      EXPECT_GT(length, 0) << gap;
      EXPECT_LE(length, expected + 1e-12) << gap;
    }
    // Whole dashes inside, centred on the dots at every multiple of the gap.
    const HatchPiece& inner = pieces[1];
    EXPECT_NEAR(std::hypot(inner.x2 - inner.x1, inner.y2 - inner.y1), expected, 1e-12) << gap;
    EXPECT_NEAR(std::remainder((inner.x1 + inner.x2) / 2, gap), 0, 1e-9) << gap;
  }
}

// A loop of spline edges is sampled once, every point paid before it is made:
// the ends that join the edges, whether they close themselves and the chords
// clipped all come of one sampling. With a pattern line that clips nothing
// (all its lines one), the clip's work is each edge's sampling on its own and
// its chords kept, no more and no less; a meter short of it gives nothing.
TEST(HatchPattern, ALoopsSplineEdgesAreSampledOnceAndPaid) {
  HatchFill fill = Square(1000, 0);
  HatchLoop& loop = fill.loops[0];
  loop.edges.clear();
  for (int k = 0; k < 4; ++k) {
    HatchEdge e;
    e.kind = HatchEdge::kSpline;
    HatchSpline& s = e.Spline();
    // A wave of twenty control points, each edge on from the one before.
    for (int i = 0; i < 20; ++i) s.control.push_back(100.0 * (19 * k + i)), s.control.push_back(i % 2 ? 50 : -50);
    s.knots = ClampedUniformKnots(3, s.control.size() / 2);
    loop.edges.push_back(e);
  }
  std::uint64_t sampling = 0, chords = 0;
  for (const HatchEdge& e : loop.edges) {
    WorkMeter alone(WorkMeter::kUnbounded, 0);
    std::vector<double> xy;
    HatchEdgePoints(e, kHatchEdgeFlatness, xy, alone);
    ASSERT_GT(xy.size(), 200u);
    sampling += alone.work();
    chords += xy.size() / 2 - 1;
  }
  const std::uint64_t cost = sampling + chords * kClipChordWork;
  WorkMeter meter(WorkMeter::kUnbounded, 0);
  std::vector<HatchPiece> pieces;
  EXPECT_EQ(ClipHatchPattern(fill, pieces, meter).status, HatchClip::kClipped);
  EXPECT_EQ(meter.work(), cost);
  // A meter one unit short of it.
  WorkMeter shorter(WorkMeter::kUnbounded, 0);
  ASSERT_TRUE(shorter.Charge(shorter.idleRoom() - cost + 1));
  EXPECT_EQ(ClipHatchPattern(fill, pieces, shorter).status, HatchClip::kStopped);
  EXPECT_EQ(shorter.stop(), WorkMeter::Stop::OverWork);
  EXPECT_LE(shorter.work(), shorter.idleRoom());
}

}  // namespace
}  // namespace korvo

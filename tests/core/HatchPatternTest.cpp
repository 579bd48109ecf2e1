// Clipping a hatch's pattern to its loops within a budget: what one import's
// hatches may make between them, the work a refused pattern is charged, and
// a pattern's dots as short dashes.

#include "core/geometry/HatchLines.h"

#include <cmath>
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

TEST(HatchPattern, HatchesOfOneImportShareItsBudget) {
  HatchBudget budget;
  budget.pieces = 250;
  std::vector<HatchPiece> pieces;
  // A hundred pieces each (a scan line lies along the bottom edge): two fit,
  // and a small one in what is left.
  EXPECT_TRUE(ClipHatchPattern(Square(100, 1), pieces, budget));
  EXPECT_EQ(pieces.size(), 100u);
  EXPECT_TRUE(ClipHatchPattern(Square(100, 1), pieces, budget));
  EXPECT_TRUE(ClipHatchPattern(Square(10, 1), pieces, budget));
  EXPECT_EQ(pieces.size(), 10u);
  EXPECT_EQ(budget.pieces, 40u);
  // The third large one is refused and pays for the crossings it counted.
  EXPECT_FALSE(ClipHatchPattern(Square(100, 1), pieces, budget));
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(budget.pieces, 0u);
}

// Edges that each cross every scan line: refused once the crossings counted
// pass three times the budget, before any is kept, and charged for them.
TEST(HatchPattern, CrossingsAreCountedBeforeAnyIsKept) {
  HatchFill fill = Square(1000, 1);
  HatchLoop& loop = fill.loops[0];
  loop.edges.clear();
  for (int i = 0; i < 200; ++i) {
    HatchEdge e;
    e.v[0] = i, e.v[1] = i % 2 ? 1000 : 0, e.v[2] = i + 1, e.v[3] = i % 2 ? 0 : 1000;
    loop.edges.push_back(e);
  }
  HatchBudget budget;
  budget.pieces = 10000;
  std::vector<HatchPiece> pieces;
  EXPECT_FALSE(ClipHatchPattern(fill, pieces, budget));
  EXPECT_TRUE(pieces.empty());
  EXPECT_LT(budget.pieces, 10000u);
  EXPECT_FALSE(ClipHatchPattern(fill, pieces, std::size_t{10000}));
}

// A dot, dash length 0, as a dash of kHatchDotLength centred on it, or a
// quarter of the line's repeat where that is shorter; never a point.
TEST(HatchPattern, DotsBecomeShortDashes) {
  for (const double gap : {2.0, 0.4}) {
    std::vector<HatchPiece> pieces;
    ASSERT_TRUE(ClipHatchPattern(Square(10, 5, {0, -gap}), pieces));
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

}  // namespace
}  // namespace korvo

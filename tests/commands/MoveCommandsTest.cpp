// The Move page: the trap, the transforms of the trapped elements and their
// copies, the offset copy and the copies from other pages.

#include "commands/MoveFixture.h"
#include "core/geometry/Geometry.h"

#include <cmath>

namespace korvo {
namespace {

using test::MoveTest;

// Radians per degree, so 350 * kDeg is 350 degrees in the unit the arc records hold, as the
// rotation checks compare them.
constexpr double kDeg = kPi / 180;

// ---- trap ----

TEST_F(MoveTest, TrapWindowTakesWhatReachesInWhicheverWayTheCornersCome) {
  // A point exactly on the window's corner (10, 10) is expected to be trapped, so the window's
  // edge counts as inside.
  const std::int32_t border = AppendPoint(window, true, 10, 10);
  // Neither end of this line lies in the 10..20 window, yet it crosses it at y = 15 and is
  // trapped: reaching into the window is enough.
  const std::int32_t crossing = Line(0, 15, 30, 15);
  const std::int32_t outside = AppendCircle(window, true, 50, 50, 5);
  const std::int32_t note = Note(15, 15, "A");
  const std::int32_t noteOutside = Note(40, 40, "B");
  // Lies wholly inside the window, but moving it to page 1 must keep it out of a trap made on the
  // current page.
  const std::int32_t otherPage = Line(12, 12, 18, 18);
  window->ElementHeaders[otherPage].SetPage(1);
  // Also inside the window; clearing its esDisplayed flag after ShowAll leaves this point
  // undisplayed, and it is expected to stay untrapped.
  const std::int32_t hidden = AppendPoint(window, true, 15, 16);
  ShowAll();
  window->ElementStates[hidden] &= ~esDisplayed;
  // The same 10..20 square given four ways: lower-left then upper-right, the reverse, and both
  // orders of the other diagonal; every order must give the same trap.
  const double corners[4][4] = {{10, 10, 20, 20}, {20, 20, 10, 10}, {10, 20, 20, 10}, {20, 10, 10, 20}};
  for (const auto& c : corners) {
    // Cleared on each pass so a trap left by the previous corner order cannot make this pass
    // succeed.
    ClearTrap(window);
    Start(1792);
    // The first corner arrives as a typed value and the second as a point, so both inputs are
    // accepted at the corner steps.
    At(c[0], c[1], ceValue);
    At(c[2], c[3]);
    EXPECT_TRUE(Trapped(border) && Trapped(crossing) && Trapped(note)) << c[0] << "," << c[1];
    EXPECT_FALSE(Trapped(outside) || Trapped(noteOutside) || Trapped(otherPage) || Trapped(hidden));
    // After a window that traps something, the command is back at its first step, ready for
    // another.
    EXPECT_EQ(CommandStep, 1);
  }
  // Corners too close are asked again; a window that traps nothing beeps and restarts.
  const int beeps = dialog_seam::BeepCount();
  // Corners 0.00005 apart beep and the second corner is asked again at step 2; the next window,
  // (100, 100) to (110, 110), holds no element, so it beeps a second time and returns to step 1.
  Start(1792);
  At(100, 100);
  At(100.00005, 100);
  EXPECT_EQ(CommandStep, 2);
  At(110, 110);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 2);
  EXPECT_EQ(CommandStep, 1);
}

TEST_F(MoveTest, TrappedCurveIsDeletedRestoredAndRepennedWhole) {
  // Two chained records, the first continuing into the second; the window around (3, 3) sets the
  // trap flag on the first record alone.
  const std::int32_t curve = Chain(ekCurve, 2);
  ShowAll();
  Start(1792);
  At(2.5, 2.5);
  At(3.5, 3.5);
  ASSERT_TRUE(Trapped(curve));
  EXPECT_FALSE(Trapped(curve + 1)) << "the window traps a chain by its first record";

  // Setting the pen reaches both records of the trapped chain, and one undo puts back the pen 2
  // that Chain gives every record.
  CurrentPen = 5;
  SetTrapPen(window);
  EXPECT_EQ(window->ElementHeaders[curve].Pen(), 5);
  EXPECT_EQ(window->ElementHeaders[curve + 1].Pen(), 5);
  UndoStep(window);
  EXPECT_EQ(window->ElementHeaders[curve + 1].Pen(), 2);

  // Deletion answered yes marks both records deleted and one undo restores both, so the chain is
  // handled as a unit.
  Start(1796);
  Answer(true);
  EXPECT_TRUE(window->ElementStates[curve] & esDeleted);
  EXPECT_TRUE(window->ElementStates[curve + 1] & esDeleted);
  UndoStep(window);
  EXPECT_FALSE(window->ElementStates[curve] & esDeleted);
  EXPECT_FALSE(window->ElementStates[curve + 1] & esDeleted);
}

TEST_F(MoveTest, NothingTrappedChangesNothing) {
  // With nothing trapped each command reports or does nothing: no undo step is recorded and the
  // single line stays the only element.
  Line(0, 0, 10, 0);
  const std::int32_t steps = UndoSteps;
  Start(1796);
  Answer(true);
  EXPECT_TRUE(Said("トラップ対象要素が検索出来ません"));
  Start(1797);
  At(5, 0, ceValue);
  EXPECT_TRUE(Said("トラップ要素がありません。"));
  CurrentPen = 3;
  SetTrapPen(window);
  SetTrapLineType(window);
  EXPECT_EQ(UndoSteps, steps);
  EXPECT_EQ(window->ElementCount, 1);
}

TEST_F(MoveTest, ToggleAndReleaseTouchOnlyThePicked) {
  // a is picked twice, turning its trap on and then off; b is picked once and stays trapped; other
  // is on page 1 with its flag set directly.
  const std::int32_t a = Line(0, 0, 10, 0), b = Line(0, 5, 10, 5);
  const std::int32_t other = Line(0, 9, 10, 9);
  window->ElementHeaders[other].SetPage(1);
  window->ElementStates[other] |= esTrapped;
  Start(1794);
  Pick(a, 5, 0);
  Pick(b, 5, 5);
  Pick(a, 5, 0);
  EXPECT_FALSE(Trapped(a));
  EXPECT_TRUE(Trapped(b));
  Start(1795);
  Answer(true);
  EXPECT_FALSE(Trapped(b));
  EXPECT_TRUE(Trapped(other)) << "release works on the current page only";
}

// ---- transforms ----

TEST_F(MoveTest, ParallelCopiesTrapOnlyTheLastAndUndoAsOne) {
  // A typed offset of (0, 5) and three copies: copy k gets slots 1 and 3 equal to 5k, so the
  // copies sit at 5, 10 and 15; only the last copy stays trapped and the original loses its trap.
  const std::int32_t line = Line(0, 0, 10, 0);
  TrapAll();
  CopyOnMove = true;
  const std::int32_t steps = UndoSteps;
  Start(1797);
  At(0, 5, ceValue);
  Value(3);
  ASSERT_EQ(window->ElementCount, 4);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_DOUBLE_EQ(Rec(k).Double(1), 5.0 * k);
    EXPECT_DOUBLE_EQ(Rec(k).Double(3), 5.0 * k);
    EXPECT_EQ(Trapped(k), k == 3) << k;
  }
  EXPECT_FALSE(Trapped(line));
  // All three copies make one undo step, and undoing it marks every copy deleted.
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  for (int k = 1; k <= 3; ++k) EXPECT_TRUE(window->ElementStates[k] & esDeleted);
}

TEST_F(MoveTest, MoveOffsetLimitsAndCopyCounts) {
  Line(0, 0, 10, 0);
  TrapAll();
  Start(1797);
  // (0.00004, 0.00004) is refused as too small although its length, about 0.0000566, exceeds the
  // 0.00005 that (0.00005, 0) shows to be enough, so the limit is not on the length alone.
  At(0.00004, 0.00004, ceValue);
  EXPECT_TRUE(Said("移動量が少なすぎます。"));
  Start(1797);
  At(0.00005, 0, ceValue);
  EXPECT_DOUBLE_EQ(Rec(0).Double(0), 0.00005);
  EXPECT_TRUE(Trapped(0)) << "a move keeps the trap";

  // With copying on, counts of 0.9 and 257 are refused and leave the command at step 2; 256.7 is
  // accepted and yields 256 copies, 257 elements with the original.
  CopyOnMove = true;
  Start(1797);
  At(1, 0, ceValue);
  for (double refused : {0.9, 257.0}) {
    dialog_seam::Clear();
    Value(refused);
    EXPECT_TRUE(Said("移動回数が範囲外")) << refused;
    EXPECT_EQ(CommandStep, 2);
  }
  Value(256.7);
  EXPECT_EQ(window->ElementCount, 257);
}

TEST_F(MoveTest, RotationWrapsByWholeTurns) {
  // This arc runs from 350 to 370 degrees; rotated by 20 it would reach 370 to 390, but the record
  // holds 10 to 30, so both ends are shifted back by a whole turn. Angles of plus or minus 360 are
  // refused.
  const std::int32_t arc = AppendArc(window, true, 0, 0, 10, 350 * kDeg, 370 * kDeg);
  TrapAll();
  Start(1799);
  At(0, 0);
  for (double refused : {360.0, -360.0}) {
    dialog_seam::Clear();
    Value(refused);
    EXPECT_TRUE(Said("回転角度が異常です。")) << refused;
  }
  Value(20);
  EXPECT_NEAR(Rec(arc).Double(3), 10 * kDeg, 1e-12);
  EXPECT_NEAR(Rec(arc).Double(4), 30 * kDeg, 1e-12);

  // A 30-degree step with 25 copies: copy k starts at 10 + 30k degrees up to whole turns, e.g. k =
  // 12 gives 370, which must still be held within ±2π, and every copy keeps the 20-degree span.
  CopyOnMove = true;
  Start(1799);
  At(0, 0);
  Value(30);
  Value(25);
  ASSERT_EQ(window->ElementCount, 26);
  for (int k = 1; k <= 25; ++k) {
    const double start = Rec(k).Double(3), end = Rec(k).Double(4);
    EXPECT_TRUE(start >= -kTwoPi && end <= kTwoPi) << k;
    EXPECT_NEAR(std::remainder(start - (10 + 30 * k) * kDeg, kTwoPi), 0, 1e-9) << k;
    EXPECT_NEAR(end - start, 20 * kDeg, 1e-9) << k;
  }
}

TEST_F(MoveTest, MirrorKeepsArcsCounterClockwise) {
  // Mirroring the 0 to 90 degree arc about the x axis gives -90 to 0: the ends are swapped as well
  // as negated so the arc still runs counter-clockwise, and the centre's x, 20, is unchanged.
  const std::int32_t axis = Line(0, 0, 10, 0);
  const std::int32_t arc = AppendArc(window, true, 20, 0, 5, 0, kPi / 2);
  window->ElementStates[arc] |= esTrapped;
  Start(1800);
  Pick(axis, 5, 0);
  EXPECT_NEAR(Rec(arc).Double(3), -kPi / 2, 1e-12);
  EXPECT_NEAR(Rec(arc).Double(4), 0, 1e-12);
  EXPECT_DOUBLE_EQ(Rec(arc).Double(0), 20);
}

TEST_F(MoveTest, MirroredEllipticArcLandsOnItsImage) {
  // An axis that leans by less than the tolerance is the exact vertical through its first end.
  const std::int32_t axis = Line(0, -10, 0.00004, 10);
  // Centre x and y, rotation, semi-axes 4 and 2, then start and end parameters, as the check below
  // reads them.
  const std::int32_t ellipse = AppendEllipse(window, true, EllipseValues{10, 0, 0, 4, 2, 0, kPi / 2});
  const std::int32_t full = AppendEllipse(window, true, EllipseValues{10, 20, 0.3, 4, 2, 0, kTwoPi});
  window->ElementStates[ellipse] |= esTrapped;
  window->ElementStates[full] |= esTrapped;
  Start(1800);
  Pick(axis, 0, 0);
  const ElementData& e = Rec(ellipse);
  // Mirrored in x = 0, the centre (10, 0) moves to (-10, 0).
  EXPECT_DOUBLE_EQ(e.Double(0), -10);
  // The image of the first-quadrant arc lies in the second quadrant of its centre.
  const double mid = (e.Double(5) + e.Double(6)) / 2, rot = e.Double(2);
  // Rebuilds the point at the middle parameter from the semi-axes 4 and 2 turned by the record's
  // rotation, so the check holds whatever rotation and parameters the mirror chose.
  const double px = e.Double(0) + 4 * std::cos(mid) * std::cos(rot) - 2 * std::sin(mid) * std::sin(rot);
  const double py = e.Double(1) + 4 * std::cos(mid) * std::sin(rot) + 2 * std::sin(mid) * std::cos(rot);
  EXPECT_LT(px, -10);
  EXPECT_GT(py, 0);
  EXPECT_NEAR(Rec(full).Double(6) - Rec(full).Double(5), kTwoPi, 1e-12) << "a full ellipse stays full";
}

TEST_F(MoveTest, ScalingTakesTheSizeOfFactorAndScalesNotes) {
  const std::int32_t circle = AppendCircle(window, true, 10, 0, 5);
  const std::int32_t note = Note(4, 2, "N");
  TrapAll();
  Start(1801);
  At(0, 0);
  // 1 and -1 are refused as well as 0.009 and 100.1. -2 then scales about the origin by 2: the
  // circle's centre x goes from 10 to 20, not -20, its radius from 5 to 10, the note's x from 4 to
  // 8 and its size from 3.5 to 7.
  for (double refused : {1.0, -1.0, 0.009, 100.1}) {
    dialog_seam::Clear();
    Value(refused);
    EXPECT_TRUE(Said("倍率が異常です。")) << refused;
  }
  Value(-2);
  EXPECT_DOUBLE_EQ(Rec(circle).Double(0), 20);
  EXPECT_DOUBLE_EQ(Rec(circle).Double(2), 10);
  EXPECT_FLOAT_EQ(Rec(note).Float(0), 8);
  EXPECT_FLOAT_EQ(Rec(note).Float(3), 7);
}

TEST_F(MoveTest, RotateWithOnlyNotesTrappedFindsNothing) {
  // Notes alone are not counted as trapped elements for rotation, so the command reports nothing
  // to move.
  Note(4, 2, "N");
  TrapAll();
  Start(1799);
  At(0, 0);
  Value(10);
  EXPECT_TRUE(Said("トラップ要素がありません。"));
}

TEST_F(MoveTest, CopiesNeedRoomForEveryRecordAndText) {
  // Three chained records copied five times need 15 records; a capacity of 18 is refused with
  // nothing added although 3 + 15 would fill it exactly, while 19 lets the copies in, giving 18.
  Chain(ekCurve, 3);
  TrapAll();
  CopyOnMove = true;
  ElementCapacity = window->ElementCount + 15;
  Start(1797);
  At(1, 0, ceValue);
  Value(5);
  EXPECT_TRUE(Said("総要素量を超過します。"));
  EXPECT_EQ(window->ElementCount, 3);
  ElementCapacity = window->ElementCount + 16;
  Start(1797);
  At(1, 0, ceValue);
  Value(5);
  EXPECT_EQ(window->ElementCount, 18);
  // Point 7 of the last copy's third record had x 23 in the original, and the fifth copy is offset
  // by 5 × 1; record 16 still continues into 17, which ends the chain, so the links are copied
  // too.
  EXPECT_FLOAT_EQ(Rec(17).CurveX(7), 23 + 5);
  EXPECT_TRUE(window->ElementHeaders[16].Continues() && !window->ElementHeaders[17].Continues());
}

TEST_F(MoveTest, CopiedNotesOwnTheirTexts) {
  const std::int32_t note = Note(0, 0, "ABC");
  TrapAll();
  CopyOnMove = true;
  Start(1798);
  At(0, 0);
  At(10, 0);
  ASSERT_EQ(window->ElementCount, 2);
  // The copy gets a new pool index holding the same text rather than sharing the original's.
  EXPECT_NE(Rec(1).Int(4), Rec(note).Int(4));
  EXPECT_EQ(GetPoolText(window, Rec(1).Int(4)), "ABC");
}

TEST_F(MoveTest, OffsetCopyGoesToThePickedSide) {
  // The line's offset side follows the pick: on the line or above it gives y = 2, below gives -2.
  // For the circle of radius 5 at (50, 0), a pick at x = 51 inside gives radius 3 and at x = 60
  // outside gives 7.
  const std::int32_t line = Line(0, 0, 10, 0);
  const std::int32_t circle = AppendCircle(window, true, 50, 0, 5);
  struct Case {
    std::int32_t element;
    double px, py;
    int value;       // index into the new record
    double expected;
  } cases[] = {
      {line, 5, 0, 1, 2},     // exactly on the line: its left
      {line, 5, -1, 1, -2},
      {circle, 51, 0, 2, 3},  // from inside: smaller
      {circle, 60, 0, 2, 7},
  };
  for (const Case& c : cases) {
    Start(1802);
    Value(2);
    Pick(c.element, c.px, c.py);
    EXPECT_DOUBLE_EQ(Rec(window->ElementCount - 1).Double(c.value), c.expected) << c.px << "," << c.py;
  }
  // The last offset, 2, is offered again; 0.0009 is refused, and 100000 is accepted as the upper
  // bound and moves on to the pick step.
  Start(1802);
  EXPECT_TRUE(window->HasLastValue);
  EXPECT_EQ(window->LastValue, 2);
  Value(0.0009);
  EXPECT_TRUE(Said("オフセット量が範囲外です(0～100000)"));
  Value(100000);
  EXPECT_EQ(CommandStep, 2);
  dialog_seam::Clear();
  const std::int32_t count = window->ElementCount;
  // An inward offset of 5 on a circle of radius 5 would leave radius 0; it is refused with the
  // negative-radius message and no element is added.
  Start(1802);
  Value(5);
  Pick(circle, 50.5, 0);
  EXPECT_TRUE(Said("半径 が 負になります。"));
  EXPECT_EQ(window->ElementCount, count);
}

// ---- copies from other pages ----

TEST_F(MoveTest, CopyFromPageKeepsPlaceAndGivesNotesTextsOfTheirOwn) {
  const std::int32_t here = Line(0, 0, 10, 0);
  const std::int32_t note = Note(5, 5, "X");
  const std::int32_t symbol = AppendSymbol(window, true, "BOLT", 1, 2, 0, 1);
  window->ElementHeaders[note].SetPage(1);
  window->ElementHeaders[symbol].SetPage(1);
  // A pick on the current page is refused and the command stays at step 1; the note and symbol of
  // page 1 are then copied to page 0, the note's copy, element 3, with its own pool text and the
  // symbol's copy reusing the name slot.
  Start(1804);
  Pick(here, 5, 0);
  EXPECT_TRUE(Said("実行ページの要素です。"));
  EXPECT_EQ(CommandStep, 1);
  Pick(note, 5, 5);
  Start(1804);
  Pick(symbol, 1, 2);
  ASSERT_EQ(window->ElementCount, 5);
  EXPECT_EQ(window->ElementHeaders[3].Page(), 0);
  EXPECT_NE(Rec(3).Int(4), Rec(note).Int(4));
  EXPECT_EQ(GetPoolText(window, Rec(3).Int(4)), "X");
  EXPECT_EQ(Rec(4).Int(kSymbolNameSlot), Rec(symbol).Int(kSymbolNameSlot)) << "a symbol shares its name";
}

TEST_F(MoveTest, ChainCopyRefusedWholeAtTheLastSlot) {
  const std::int32_t curve = Chain(ekCurve, 2, 1);
  const std::int32_t point = AppendPoint(window, true, 1, 1);
  window->ElementHeaders[point].SetPage(1);
  // Capacity leaves room for one more element: the two-record chain is refused whole, adding no
  // element and no undo record, while the single point still fits.
  ElementCapacity = window->ElementCount + 1;
  const std::int32_t records = UndoRecords;
  Start(1804);
  Pick(curve, 0, 0);
  EXPECT_TRUE(Said("データ量が設定値を超えました"));
  EXPECT_EQ(window->ElementCount, 3);
  EXPECT_EQ(UndoRecords, records);
  Start(1804);
  Pick(point, 1, 1);
  EXPECT_EQ(window->ElementCount, 4);
}

TEST_F(MoveTest, ContourOfAnotherPageIsCopiedWholeInTraceOrder) {
  const std::int32_t bottom = Square(0, 0, 20);
  // All four lines of the square go to page 1; picking its bottom copies the four to page 0, the
  // first copy equal to the picked line, and one undo deletes all four.
  for (std::int32_t i = 0; i < 4; ++i) window->ElementHeaders[i].SetPage(1);
  ShowAll();
  Start(1805);
  Pick(bottom, 10, 1);
  ASSERT_EQ(window->ElementCount, 8);
  for (std::int32_t i = 4; i < 8; ++i) {
    EXPECT_EQ(window->ElementHeaders[i].Page(), 0);
    EXPECT_EQ(window->ElementHeaders[i].Kind(), ekLine);
  }
  EXPECT_EQ(Rec(4), Rec(bottom));
  UndoStep(window);
  for (std::int32_t i = 4; i < 8; ++i) EXPECT_TRUE(window->ElementStates[i] & esDeleted);
}

}  // namespace
}  // namespace korvo

// The tangent commands through a real drawing window: picks, intersection
// snaps as free points, the typed radius, the choosing click, one undo step.

#include "ConstructionFixture.h"
#include "core/geometry/Geometry.h"

#include <cmath>

namespace korvo {
namespace {

using test::Case;
using test::ConstructionTest;
using test::Event;
using test::Figure;
using test::FreeClickAt;
using test::PickAt;
using test::SnapAt;
using test::Typed;

Figure C(double x, double y, double r) { return {ekCircle, {x, y, r}}; }
Figure L(double x1, double y1, double x2, double y2) { return {ekLine, {x1, y1, x2, y2}}; }

// Appends the line through AppendLine with true as its second argument, as the Append calls of the
// cases do.
void Line(TChildForm* w, double x1, double y1, double x2, double y2) { AppendLine(w, true, x1, y1, x2, y2); }
// Two crossing lines of length 20 through the origin, the horizontal one stored first; the
// two-lines case picks them at (8, 0) and (0, 8).
void Axes(TChildForm* w) {
  Line(w, -10, 0, 10, 0);
  Line(w, 0, -10, 0, 10);
}

using TangentCommands = ConstructionTest;

// Each case runs command 513 through the window; the typed value is the radius, and where more
// than one circle fits a free click near one of them chooses it.
TEST_F(TangentCommands, CirclesOfATypedRadius) {
  const Case cases[] = {
      {"two lines: four candidates, the click chooses", 513, Axes,
       {PickAt(8, 0), PickAt(0, 8), Typed("2"), FreeClickAt(2.5, 2.5)}, {C(2, 2, 2)}, 0, {}, 1},
      {"two circles with one candidate: stored at once", 513,
       [](TChildForm* w) {
         // The circles touch at (10, 0) and their centres are 20 apart, so a circle of radius 5
         // can touch both only at centre (10, 0): one candidate, stored without a choosing click.
         AppendCircle(w, true, 0, 0, 5);
         AppendCircle(w, true, 20, 0, 5);
       },
       {PickAt(0, 5), PickAt(20, 5), Typed("5")}, {C(10, 0, 5)}, 0, {}, 1, nullptr, 1e-6},
      {"a point and a line", 513,
       [](TChildForm* w) {
         AppendPoint(w, true, 0, 5);
         // With radius 5 the centre lies at y = 5, at 5 from (0, 5), so x = ±5; the free click at
         // (-5, 10) lies nearer (-5, 5).
         Line(w, -10, 0, 10, 0);
       },
       {PickAt(0, 5), PickAt(6, 0), Typed("5"), FreeClickAt(-5, 10)}, {C(-5, 5, 5)}, 0, {}, 1},
      {"an intersection snap is a free point", 513,
       [](TChildForm* w) {
         Line(w, 25, 30, 35, 30);
         Line(w, 30, 25, 30, 35);
         // The snap near (30, 30) gives that crossing as a free point; a circle of radius 15 on
         // the line y = 0 through it can only have centre (30, 15).
         Line(w, -50, 0, 50, 0);
       },
       {SnapAt(30.3, 30.2), PickAt(40, 0), Typed("15")}, {C(30, 15, 15)}, 0, {}, 1},
      {"refusals: wrong events, radius 0 and -5, a point on the centre, concentric circles", 513,
       [](TChildForm* w) {
         AppendPoint(w, true, 10, 0);
         AppendCircle(w, true, 10, 0, 10);
         AppendCircle(w, true, 60, 0, 5);
         // Concentric rings 5 apart; the typed radius 1 asks for a circle of diameter 2 between
         // them.
         AppendCircle(w, true, 60, 0, 10);
       },
       {Event(ceValue), Event(cePoint), PickAt(10, 0), PickAt(20, 0), Typed("0"), Typed("-5"), Typed("2"),
        PickAt(65, 0), PickAt(70, 0), Typed("1")},
       {}, 4, {"点 と 中心点 が 一致しています。", "接円 は 存在しません。", "接円 は 存在しません。"}, 0},
  };
  RunCases(*this, cases);
}

TEST_F(TangentCommands, TangentLines) {
  // From (0, 0) to the circle of radius 5 about (10, 0) the tangent is √75 long at 30 degrees, so
  // it ends at (7.5, √75 / 2) ≈ (7.5, 4.33); the clicks at y = ±2.4 lie near the midpoints of the
  // upper and lower lines.
  const double s3 = std::sqrt(75.0) / 2;
  const Case cases[] = {
      {"from a point to a circle: the upper one", 265,
       [](TChildForm* w) {
         AppendPoint(w, true, 0, 0);
         AppendCircle(w, true, 10, 0, 5);
       },
       {PickAt(0, 0), PickAt(15, 0), FreeClickAt(3.75, 2.4)}, {L(0, 0, 7.5, s3)}, 0, {}, 1, nullptr, 1e-9},
      {"the circle picked first: the line still starts at the point", 265,
       [](TChildForm* w) {
         AppendPoint(w, true, 0, 0);
         AppendCircle(w, true, 10, 0, 5);
       },
       {PickAt(15, 0), PickAt(0, 0), FreeClickAt(3.75, -2.4)}, {L(0, 0, 7.5, -s3)}, 0, {}, 1, nullptr, 1e-9},
      {"a snapped point on the circle: the tangent there at once", 265,
       [](TChildForm* w) {
         AppendCircle(w, true, 0, 0, 5);
         // The snap at (0.2, 5.2) gives the crossing (0, 5) on the circle, and the tangent there
         // is the horizontal line y = 5, stored 200 long.
         Line(w, 0, 5, 0, 20);
       },
       {SnapAt(0.2, 5.2), PickAt(5, 0)}, {L(100, 5, -100, 5)}, 0, {}, 1, nullptr, 1e-9},
      {"two circles: an outer one", 265,
       [](TChildForm* w) {
         AppendCircle(w, true, 0, 0, 5);
         // Equal circles have outer tangents y = ±5; the click at (10, 5.5) chooses the upper one.
         AppendCircle(w, true, 20, 0, 5);
       },
       {PickAt(-5, 0), PickAt(25, 0), FreeClickAt(10, 5.5)}, {L(0, 5, 20, 5)}, 0, {}, 1, nullptr, 1e-9},
      {"concentric circles have none; a typed value beeps", 265,
       [](TChildForm* w) {
         AppendCircle(w, true, 0, 0, 5);
         AppendCircle(w, true, 0, 0, 10);
       },
       {Event(ceValue), PickAt(5, 0), PickAt(10, 0)}, {}, 1, {"接線 は 存在しません。"}, 0},
  };
  RunCases(*this, cases);
}

// The element a pick has taken, handed to the command: for lines no click can
// tell apart.
test::WindowAct Picked(std::int32_t index, double x, double y) {
  // Sets the picked index and cursor and dispatches ceElement straight to the command, so lines
  // too close for a click to tell apart can each be given.
  return [index, x, y](test::DrawingWindowFixture& t) {
    t.window->PickedElement = index;
    CursorX = x;
    CursorY = y;
    DispatchCommand(t.window, ceElement);
  };
}

TEST_F(TangentCommands, CirclesTouchingThreeElements) {
  const Case cases[] = {
      {"three lines: the two between the parallels", 514,
       [](TChildForm* w) {
         w->ViewScale = 4.0;  // picks 1.1 mm wide: the parallels 4 apart are picked apart
         Line(w, -10, 0, 10, 0);
         Line(w, -10, 4, 10, 4);
         // Circles touching both parallels have radius 2 and centre y = 2, so with x = 0 the
         // centre is (±2, 2); the click at (-4, 2) takes (-2, 2).
         Line(w, 0, -10, 0, 10);
       },
       {PickAt(7, 0), PickAt(7, 4), PickAt(0, -7), FreeClickAt(-4, 2)}, {C(-2, 2, 2)}, 0, {}, 1, nullptr, 1e-9},
      {"a triangle: the incircle", 514,
       [](TChildForm* w) {
         Line(w, 0, 0, 40, 0);
         Line(w, 40, 0, 0, 30);
         // A 30-40-50 right triangle has inradius (30 + 40 - 50) / 2 = 10, so the incircle's
         // centre is (10, 10).
         Line(w, 0, 30, 0, 0);
       },
       {PickAt(20, 0), PickAt(20, 15), PickAt(0, 15), FreeClickAt(10, 19)}, {C(10, 10, 10)}, 0, {}, 1, nullptr,
       1e-9},
      {"three parallel lines; two too close", 514,
       [](TChildForm* w) {
         Line(w, 0, 0, 10, 0);
         Line(w, 0, 10, 10, 10);
         Line(w, 0, 20, 10, 20);
         Line(w, 0, 40, 10, 40);
         // These two lines are 0.00008 apart; with the vertical line at x = 50 they give the
         // distance message.
         Line(w, 0, 40.00008, 10, 40.00008);
         Line(w, 50, 30, 50, 50);
       },
       {PickAt(5, 0), PickAt(5, 10), PickAt(5, 20), Picked(3, 5, 40), Picked(4, 5, 40.00008), PickAt(50, 45)}, {}, 0,
       {"全ての線が平行です。", "平行線の距離が少な過ぎます。"}, 0},
  };
  RunCases(*this, cases);
}

TEST_F(TangentCommands, SearchForALineACircleAndAPoint) {
  Line(window, -40, 0, 40, 0);
  AppendCircle(window, true, 0, 20, 6);
  AppendPoint(window, true, 16, 8);
  ResetCommand(window, 514);
  // Taken before the picks, so the check at the end counts the whole command as one undo step.
  const std::int32_t steps = UndoSteps;
  for (const auto& act : {PickAt(30, 0), PickAt(0, 26), PickAt(16, 8)}) act(*this);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
  ASSERT_EQ(CommandStep, 4);
  EXPECT_GT(window->FeedbackCount, 0);
  FreeClickAt(16, 8)(*this);
  // Three elements are stored before the command, so the stored circle is at index 3.
  ASSERT_EQ(window->ElementCount, 4);
  const ElementData& d = window->ElementRecords[3];
  const double x = d.Double(0), y = d.Double(1), r = d.Double(2);
  EXPECT_NEAR(std::fabs(y), r, 1e-4) << "touches the line";
  const double m = std::hypot(x, y - 20);
  // Touching the circle of radius 6 about (0, 20) means a centre distance of 6 + r outside or |6 -
  // r| inside; the smaller error must be near zero.
  EXPECT_LT(std::min(std::fabs(m - 6 - r), std::fabs(m - std::fabs(6 - r))), 1e-4) << "touches the circle";
  EXPECT_NEAR(std::hypot(x - 16, y - 8), r, 1e-4) << "passes through the point";
  EXPECT_EQ(UndoSteps, steps + 1);
}

}  // namespace
}  // namespace korvo

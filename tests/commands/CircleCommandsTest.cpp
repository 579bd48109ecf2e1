// The circle, arc and ellipse commands through a real drawing window.

#include "ConstructionFixture.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"

#include <cmath>

namespace korvo {
namespace {

using test::Case;
using test::ConstructionTest;
using test::Event;
using test::Figure;
using test::FreeClickAt;
using test::PickAt;
using test::RightAt;
using test::Typed;

// Figure builders: circle (x, y, r), arc (x, y, r, start, end), and ellipse (x, y, rotation, two
// semi-axes, start and end parameters).
Figure C(double x, double y, double r) { return {ekCircle, {x, y, r}}; }
Figure A(double x, double y, double r, double s, double e) { return {ekArc, {x, y, r, s, e}}; }
Figure E(double x, double y, double rot, double a, double b, double s, double e) {
  return {ekEllipse, {x, y, rot, a, b, s, e}};
}

void Line(TChildForm* w, double x1, double y1, double x2, double y2) { AppendLine(w, true, x1, y1, x2, y2); }
// Every test ellipse is centred at the origin with semi-axes 8 and 4.
void Ellipse(TChildForm* w, double rot, double s, double e) { AppendEllipse(w, true, {0, 0, rot, 8, 4, s, e}); }

using ConstructionCircles = ConstructionTest;

// A chord from (-1,0) to (1,0) with radius 2 has its centres at (0, ±√3).
const double r3 = std::sqrt(3.0);

// Traced examples: the circle at 10 with r 2 seen from the origin gives radius 8 when picked on
// its near side and 12 on its far side. From 10.5 inside it, the radius is 2 - 0.5 = 1.5. The
// points (0,0), (2,0), (1,1) give centre (1,0) and r 1. A two-point arc clicked near the upper
// centre (0,√3) is the minor arc from 240° to 300°, and near the lower centre it is the major arc
// from -240° to 60°.
TEST_F(ConstructionCircles, CirclesAndArcs) {
  const Case cases[] = {
      {"centre and typed radius; 0.005 and -3 beep", 512, nullptr,
       {Typed("0,0"), Typed("0.005"), Typed("-3"), Typed("0.01")}, {C(0, 0, 0.01)}, 2, {}, 1},
      {"centre and a point", 512, nullptr, {Typed("1,1"), RightAt(4, 5)}, {C(1, 1, 5)}, 0, {}, 1},
      {"a picked line y = 5 touched wherever it is picked", 512, [](TChildForm* w) { Line(w, -50, 5, 50, 5); },
       {Typed("0,0"), PickAt(30, 5)}, {C(0, 0, 5)}, 0, {}, 1},
      {"a circle picked on its near side: touched from outside", 512,
       [](TChildForm* w) { AppendCircle(w, true, 10, 0, 2); }, {Typed("0,0"), PickAt(8, 0)}, {C(0, 0, 8)}, 0,
       {}, 1},
      {"on its far side: enclosed", 512, [](TChildForm* w) { AppendCircle(w, true, 10, 0, 2); },
       {Typed("0,0"), PickAt(12, 0)}, {C(0, 0, 12)}, 0, {}, 1},
      {"a centre inside it: touched from inside", 512, [](TChildForm* w) { AppendCircle(w, true, 10, 0, 2); },
       {Typed("10.5,0"), PickAt(12, 0)}, {C(10.5, 0, 1.5)}, 0, {}, 1},
      {"three points", 515, nullptr, {Typed("0,0"), Typed("2,0"), Typed("1,1")}, {C(1, 0, 1)}, 0, {}, 1, nullptr,
       1e-12},
      {"three points: the second on the first beeps; collinear points have no circle", 515, nullptr,
       {Typed("0,0"), Typed("0.00004,0"), Typed("1,1"), Typed("2,2")}, {}, 1, {"三点を通過する円は成立しません。"}, 0,
       [](ConstructionTest&) { EXPECT_EQ(CommandStep, 1); }},
      {"three-point arc turning clockwise runs from the end", 517, nullptr,
       {Typed("0,0"), Typed("1,-1"), Typed("2,0")}, {A(1, 0, 1, -kPi, 0)}, 0, {}, 1, nullptr, 1e-12},
      {"three-point arc turning counter-clockwise runs from the start", 517, nullptr,
       {Typed("0,0"), Typed("1,1"), Typed("2,0")}, {A(1, 0, 1, 0, kPi)}, 0, {}, 1, nullptr, 1e-12},
      {"three-point arc of collinear points", 517, nullptr, {Typed("0,0"), Typed("1,0"), Typed("2,0")}, {}, 0,
       {"三点を通過する円は成立しません。"}, 0},
      {"two-point arc near the left candidate: the minor arc", 516, nullptr,
       {Typed("-1,0"), Typed("1,0"), Typed("2"), FreeClickAt(0, r3 + 2)},
       {A(0, r3, 2, DegToRadian(240), DegToRadian(300))}, 0, {}, 1, nullptr, 1e-9,},
      {"two-point arc near the right candidate: the major arc", 516, nullptr,
       {Typed("-1,0"), Typed("1,0"), Typed("2"), FreeClickAt(0, -r3 - 2)},
       {A(0, -r3, 2, DegToRadian(-240), DegToRadian(60))}, 0, {}, 1, nullptr, 1e-9},
      {"two-point arc refusals: the same end, half the chord, a radius the store refuses, a negative one", 516,
       nullptr,
       {Typed("-1,0"), Typed("-1.00004,0"), Typed("1,0"), Typed("1"), Typed("0.00005"), Typed("-2"), PickAt(5, 5),
        Typed("2"), Event(ceValue), FreeClickAt(0, r3 + 2)},
       {A(0, r3, 2, DegToRadian(240), DegToRadian(300))}, 2,
       {"座標値が不正です。", "半径の値が不正です。", "半径の値が不正です。", "半径の値が不正です。"}, 1, nullptr, 1e-9},
      {"arc to circle", 521, [](TChildForm* w) { AppendArc(w, true, 0, 0, 10, 0, kPi / 2); },
       {PickAt(10 / std::sqrt(2.0), 10 / std::sqrt(2.0))}, {C(0, 0, 10)}, 0, {}, 1},
      {"elliptic arc to a full ellipse", 521, [](TChildForm* w) { Ellipse(w, 0.5, 0, 1); }, {PickAt(0, 0)},
       {E(0, 0, 0.5, 8, 4, 0, kTwoPi)}, 0, {}, 1},
      {"circle to arc -90..90", 522, [](TChildForm* w) { AppendCircle(w, true, 0, 0, 10); },
       {PickAt(10, 0), Typed("-90"), Typed("90")}, {A(0, 0, 10, -kPi / 2, kPi / 2)}, 0, {}, 1},
      {"ellipse to arc by its parameter", 522, [](TChildForm* w) { Ellipse(w, 0, 0, kTwoPi); },
       {PickAt(0, 0), Typed("0"), Typed("180")}, {E(0, 0, 0, 8, 4, 0, kPi)}, 0, {}, 1},
      {"circle to arc refusals", 522, [](TChildForm* w) { AppendCircle(w, true, 0, 0, 10); },
       {PickAt(10, 0), Typed("360"), Typed("90"), Typed("360.5"), Typed("90"), PickAt(10, 0), Typed("0"),
        Typed("360"), PickAt(10, 0), Typed("10"), Typed("5")},
       {}, 0,
       {"開始角度の値がおかしい。", "終了角度の値がおかしい。", "始角と終角の差が小さい。", "始角と終角の差が大きい。",
        "開始角が終角より大きい。"},
       0},
  };
  RunCases(*this, cases);
  // The changed elements are one step: the case's undo above restored the originals.
}

// No value is offered until a radius is typed. After that, the two-point arc offers the circle's
// radius of 7 as LastValue.
TEST_F(ConstructionCircles, RadiusIsSharedAndOffered) {
  ResetCommand(window, 512);
  EXPECT_FALSE(window->HasLastValue);
  Typed("0,0")(*this);
  // After the centre, the command takes a typed number, a right click or an intersection.
  EXPECT_EQ(window->InputFlags, ifNumber | ifRightClick | ifIntersection);
  Typed("7")(*this);
  ResetCommand(window, 516);
  Typed("0,0")(*this);
  Typed("1,0")(*this);
  EXPECT_EQ(window->LastValue, 7) << "the two-point arc offers the circle's radius";
}

// Diameters are halved, so 10 and 5 become semi-axes 5 and 2.5, and 30° becomes π/6. At the
// limits, 0.011 is stored as 0.0055 and 99999 as 49999.5.
TEST_F(ConstructionCircles, Ellipses) {
  const Case cases[] = {
      {"diameters 10 and 5 at 30 degrees", 518, nullptr, {Typed("0,0"), Typed("10"), Typed("5"), Typed("30")},
       {E(0, 0, kPi / 6, 5, 2.5, 0, kTwoPi)}, 0, {}, 1, [](ConstructionTest& t) {
         // The restart offers the values again.
         Typed("1,1")(t);
         // Each restarted input offers the value typed for the same input of the previous ellipse:
         // 10, then 5, then 30.
         EXPECT_EQ(t.window->LastValue, 10);
         Typed("8")(t);
         EXPECT_EQ(t.window->LastValue, 5);
         Typed("2")(t);
         EXPECT_EQ(t.window->LastValue, 30);
         // Resetting the command ends the restarted ellipse so that RunCases can check the first
         // one alone.
         ResetCommand(t.window, 518);
       }},
      {"limits: 0.01 and 100000 refused, 0.011 and 99999 taken; -180 refused, 179.9 taken", 518, nullptr,
       {Typed("0,0"), Typed("0.01"), Typed("0.011"), Typed("100000"), Typed("99999"), Typed("-180"),
        Typed("179.9")},
       {E(0, 0, DegToRadian(179.9), 0.0055, 49999.5, 0, kTwoPi)}, 0,
       {"長軸径の値がおかしい。", "短軸径の値がおかしい。", "配置角度の値がおかしい。"}, 1},
      {"rotation 45 replaces 30", 519, [](TChildForm* w) { Ellipse(w, kPi / 6, 0, kTwoPi); },
       {PickAt(0, 0), PickAt(0, 0), Typed("180"), Typed("45")}, {E(0, 0, kPi / 4, 8, 4, 0, kTwoPi)}, 1,
       {"配置角度の値がおかしい。"}, 1, nullptr, 1e-12},
  };
  RunCases(*this, cases);
}

TEST_F(ConstructionCircles, EllipseExplodesIntoItsPolygon) {
  AppendEllipse(window, true, {3, 4, 0.3, 8, 4, 0, kTwoPi});
  window->ElementHeaders[0].SetLineType(ltDashed);
  window->ElementHeaders[0].SetPen(9);
  AppendEllipse(window, true, {40, 0, 0, 8, 4, 0, kPi});
  ResetCommand(window, 520);
  PickAt(3, 4)(*this);
  // 32 is offered as the line count. 9.9 is refused with 9 offered, and -10.6 then yields ten
  // lines, which brings the element count to 12.
  EXPECT_EQ(window->LastValue, 32);
  Typed("9.9")(*this);
  EXPECT_EQ(window->LastValue, 9) << "the refused count is offered";
  const std::int32_t steps = UndoSteps;
  Typed("-10.6")(*this);
  ASSERT_EQ(window->ElementCount, 12);
  EXPECT_TRUE(window->ElementStates[0] & esDeleted);
  for (std::int32_t i = 2; i < 12; ++i) {
    const ElementHeader& h = window->ElementHeaders[i];
    EXPECT_EQ(h.Kind(), ekLine);
    EXPECT_EQ(h.LineType(), ltDashed);
    EXPECT_EQ(h.Pen(), 9);
    const ElementData& prev = window->ElementRecords[i == 2 ? 11 : i - 1];
    EXPECT_NEAR(window->ElementRecords[i].Double(0), prev.Double(2), 1e-12) << "a closed polygon";
    EXPECT_NEAR(window->ElementRecords[i].Double(1), prev.Double(3), 1e-12);
  }
  // The first vertex is at parameter 0: the centre plus the major semi-axis 8 turned by 0.3.
  EXPECT_NEAR(window->ElementRecords[2].Double(0), 3 + 8 * std::cos(0.3), 1e-12);
  EXPECT_EQ(CurrentLineType, 0);
  EXPECT_EQ(CurrentPen, -1);
  // The deleted ellipse and the ten new lines form a single undo step.
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  EXPECT_FALSE(window->ElementStates[0] & esDeleted);
  for (std::int32_t i = 2; i < 12; ++i) EXPECT_TRUE(window->ElementStates[i] & esDeleted);

  // A half ellipse: ten lines from its start point to its end point.
  ResetCommand(window, 520);
  PickAt(40, 0)(*this);
  Typed("10")(*this);
  ASSERT_EQ(window->ElementCount, 22);
  // The half ellipse runs from (48,0), at parameter 0, to (32,0), at π.
  EXPECT_NEAR(window->ElementRecords[12].Double(0), 48, 1e-12);
  EXPECT_NEAR(window->ElementRecords[21].Double(2), 32, 1e-12);
  EXPECT_NEAR(window->ElementRecords[21].Double(3), 0, 1e-12);

  // Without room for every line nothing changes.
  ElementCapacity = 30;
  ResetCommand(window, 520);
  PickAt(3, 4)(*this);
  Typed("10")(*this);
  EXPECT_EQ(Boxes().back(), "データ量が設定値を超えました");
  EXPECT_EQ(window->ElementCount, 22);
  EXPECT_FALSE(window->ElementStates[0] & esDeleted);
}

}  // namespace
}  // namespace korvo

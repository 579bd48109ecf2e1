// The point commands through a real drawing window.

#include "ConstructionFixture.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"

#include <cmath>

namespace korvo {
namespace {

using test::Case;
using test::ConstructionTest;
using test::Figure;
using test::Event;
using test::Key;
using test::PickAt;
using test::RightAt;
using test::SnapAt;
using test::Typed;

// An expected point figure at (x, y).
Figure P(double x, double y) { return {ekPoint, {x, y}}; }
// The point at deg degrees on the circle of radius r about (cx, cy); AtDeg(0, 0, 10, 90) is (0,
// 10) up to rounding, hence the tolerances in the cases that use it.
Figure AtDeg(double cx, double cy, double r, double deg) {
  return P(cx + r * std::cos(DegToRadian(deg)), cy + r * std::sin(DegToRadian(deg)));
}

// A closer view, so that picks on small figures find one element.
void Zoom(TChildForm* w) { w->ViewScale = 10.0; }

void Line(TChildForm* w, double x1, double y1, double x2, double y2) { AppendLine(w, true, x1, y1, x2, y2); }

// A curve of n points along y = 0 (x = 0, 5, 10 ...) and its chain of records.
void CurveAlongX(TChildForm* w, int n) {
  // Odd points sit at y = 1 and even ones at y = 0, so the curve zigzags: x = 0, 5, 10 ... with y
  // = 0, 1, 0 ...; the twelve expected points below follow this.
  std::vector<float> x, y;
  for (int i = 0; i < n; ++i) {
    x.push_back(float(5 * i));
    y.push_back(i % 2 ? 1.0f : 0.0f);
  }
  AppendCurve(w, true, x.data(), y.data(), n);
}

using ConstructionPoints = ConstructionTest;

TEST_F(ConstructionPoints, PlacesPoints) {
  // cos and sin of 20 degrees, so (5 + 5 c20, 5 s20) lies on the circle of radius 5 about (5, 0),
  // nearer its crossing at (10, 0) than the one at (0, 0).
  const double c20 = std::cos(DegToRadian(20)), s20 = std::sin(DegToRadian(20));
  // Relative points are measured from the picked line end: (5, 5) from (10, 0) gives (15, 5), even
  // with a local origin set, and an offset of (0.00004, 0) is too small and beeps.
  const Case cases[] = {
      {"typed point", 0, nullptr, {Typed("10,20")}, {P(10, 20)}, 0, {}, 1},
      {"right click", 0, nullptr, {RightAt(-4, 7)}, {P(-4, 7)}, 0, {}, 1},
      {"relative to a line's end", 1, [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {PickAt(9, 0), Typed("5,5"), PickAt(1, 0), Typed("0,-2")}, {P(15, 5), P(0, -2)}, 0, {}, 2},
      {"relative: each offset from a new base; an offset of nothing beeps", 1,
       [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {PickAt(9, 0), Typed("5,5"), RightAt(20, 20), Typed("0.00004,0"), Typed("1,1")}, {P(15, 5), P(21, 21)}, 1,
       {}, 2},
      {"relative with a local origin: the offset as typed", 1,
       [](TChildForm* w) {
         Line(w, 0, 0, 10, 0);
         w->LocalOriginSet = true;
         w->LocalOriginX = 100;
         w->LocalOriginY = 100;
       },
       {PickAt(9, 0), Typed("5,5")}, {P(15, 5)}, 0, {}, 1},
      {"relative: a typed value at the base step beeps; an offset of nothing beeps", 1,
       [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {Event(ceValue, 3, 3), PickAt(9, 0), Typed("0.00004,-0.00002"), Typed("0.0001,0")}, {P(10.0001, 0)}, 2, {}, 1},
      {"crossing of a line and a circle: the one nearer the second pick", 2,
       [](TChildForm* w) {
         // The line y = 0 meets the circle about (5, 0) at (0, 0) and (10, 0); the second pick, at
         // 20 degrees on the circle, is nearer (10, 0).
         Zoom(w);
         Line(w, 0, 0, 10, 0);
         AppendCircle(w, true, 5, 0, 5);
       },
       {PickAt(3, 0), PickAt(5 + 5 * c20, 5 * s20)}, {P(10, 0)}, 0, {}, 1},
      {"crossing, circle first, then the other side", 2,
       [](TChildForm* w) {
         // Circle picked first; the line pick at (2, 0) is 2 from (0, 0) and 8 from (10, 0), so
         // (0, 0) is chosen.
         Zoom(w);
         Line(w, 0, 0, 10, 0);
         AppendCircle(w, true, 5, 0, 5);
       },
       {PickAt(5 - 5 * c20, -5 * s20), PickAt(2, 0)}, {P(0, 0)}, 0, {}, 1},
      {"crossing of two lines; a tangent line gives its touching point", 2,
       [](TChildForm* w) {
         // The lines y = 0 and x = 4 cross at (4, 0); the circle of radius 3 about (-10, 3)
         // touches y = 0 at (-10, 0), the single answer for a tangent.
         Zoom(w);
         Line(w, 0, 0, 10, 0);
         Line(w, 4, -5, 4, 5);
         AppendCircle(w, true, -10, 3, 3);
       },
       {PickAt(8, 0), PickAt(4, 3), PickAt(2, 0), PickAt(-10, 6)}, {P(4, 0), P(-10, 0)}, 0, {}, 2,
       nullptr, 1e-6},
      {"crossing of two circles, and of an arc's full circle", 2,
       [](TChildForm* w) {
         // The circles of radius 5 with centres 6 apart cross at (3, 4) and (3, -4); the pick at
         // 135 degrees on the arc is nearer (3, 4).
         Zoom(w);
         AppendCircle(w, true, 0, 0, 5);
         AppendArc(w, true, 6, 0, 5, DegToRadian(100), DegToRadian(170));
       },
       {PickAt(-5, 0), PickAt(6 + 5 * std::cos(DegToRadian(135)), 5 * std::sin(DegToRadian(135)))},
       {P(3, 4)}, 0, {}, 1, nullptr, 1e-9},
      {"no crossing: parallel lines, one line twice, a missed circle, nested, concentric and the same circles", 2,
       [](TChildForm* w) {
         // Pick pairs in order: the parallel lines, one line twice, y = 5 against the circle at
         // (20, 0), the radius-6 circle with the nested one (centres 2 apart, 2 + 1.5 < 6), with
         // the concentric one, and one circle twice; each pair gives one of the six messages.
         w->ViewScale = 5.0;
         Line(w, 0, 0, 10, 0);
         Line(w, 0, 5, 10, 5);
         AppendCircle(w, true, 20, 0, 2);
         AppendCircle(w, true, 0, -15, 6);
         AppendCircle(w, true, 2, -15, 1.5);
         AppendCircle(w, true, 0, -15, 4.5);
       },
       {PickAt(5, 0), PickAt(5, 5), PickAt(5, 0), PickAt(3, 0), PickAt(8, 5), PickAt(22, 0), PickAt(-6, -15),
        PickAt(3.5, -15), PickAt(-6, -15), PickAt(0, -10.5), PickAt(22, 0), PickAt(18, 0)},
       {}, 0,
       {"２つの直線は 同じ か 平行です。", "２つの直線は 同じ か 平行です。", "直線と円 の 交点 接点 は 存在しません。",
        "円と円 の 交点 接点 は 存在しません。", "円と円 の 交点 接点 は 存在しません。",
        "円と円 の 交点 接点 は 存在しません。"},
       0},
      {"crossing: a typed value or a right click beeps", 2, [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {Event(ceValue), Event(cePoint)}, {}, 2, {}, 0},
  };
  RunCases(*this, cases);
}
TEST_F(ConstructionPoints, DefinitionAndDivisionPoints) {
  // 1/√2, so (10 s, 10 s) is the 45-degree point of a radius-10 arc about the origin.
  const double s = 1.0 / std::sqrt(2.0);
  // Division leaves out the start: a circle into 4 gives 90, 180 and 270 degrees, then (10, 0); an
  // arc ends on its end point, while a line into 4 gives only its inner points 2.5, 5 and 7.5.
  const Case cases[] = {
      {"line: first end, then second", 3, [](TChildForm* w) { Line(w, 1, 2, 11, 2); }, {PickAt(6, 2)},
       {P(1, 2), P(11, 2)}, 0, {}, 1},
      {"circle: its centre", 3, [](TChildForm* w) { AppendCircle(w, true, 3, 4, 10); }, {PickAt(13, 4)},
       {P(3, 4)}, 0, {}, 1},
      {"arc: centre, start, end", 3, [](TChildForm* w) { AppendArc(w, true, 0, 0, 10, 0, kPi / 2); },
       {PickAt(10 * s, 10 * s)}, {P(0, 0), P(10, 0), P(0, 10)}, 0, {}, 1, nullptr, 1e-9},
      {"curve of twelve points in two records: twelve points", 3, [](TChildForm* w) { CurveAlongX(w, 12); },
       {PickAt(25, 1)},
       {P(0, 0), P(5, 1), P(10, 0), P(15, 1), P(20, 0), P(25, 1), P(30, 0), P(35, 1), P(40, 0), P(45, 1),
        P(50, 0), P(55, 1)},
       0, {}, 1},
      {"line into 4", 4, [](TChildForm* w) { Line(w, 0, 0, 10, 0); }, {PickAt(5, 0), Typed("4")},
       {P(2.5, 0), P(5, 0), P(7.5, 0)}, 0, {}, 1, nullptr, 1e-12},
      {"circle into 4 ends at 0 degrees", 4, [](TChildForm* w) { AppendCircle(w, true, 0, 0, 10); },
       {PickAt(10, 0), Typed("4")}, {AtDeg(0, 0, 10, 90), AtDeg(0, 0, 10, 180), AtDeg(0, 0, 10, 270), P(10, 0)},
       0, {}, 1, nullptr, 1e-9},
      {"arc 0 to 90 into 3", 4, [](TChildForm* w) { AppendArc(w, true, 0, 0, 10, 0, kPi / 2); },
       {PickAt(10 * s, 10 * s), Typed("3")}, {AtDeg(0, 0, 10, 30), AtDeg(0, 0, 10, 60), P(0, 10)}, 0, {}, 1,
       nullptr, 1e-9},
      {"curve into 4 at equal lengths along it", 4,
       [](TChildForm* w) {
         // Three points on y = 0 make a curve 20 long, so four equal parts end at x = 5, 10 and
         // 15.
         const float x[] = {0, 10, 20}, y[] = {0, 0, 0};
         AppendCurve(w, true, x, y, 3);
       },
       {PickAt(10, 0), Typed("4")}, {P(5, 0), P(10, 0), P(15, 0)}, 0, {}, 1, nullptr, 1e-4},
      {"counts: 1.5 and 100.5 refused, 2.9 taken as 2, -5 as 5", 4,
       [](TChildForm* w) {
         // 1.5 and 100.5 are refused with a message each; 2.9 is cut to 2, giving the midpoint (5,
         // 0), and -5 is taken as 5, giving x = 2, 4, 6 and 8.
         Line(w, 0, 0, 10, 0);
       },
       {PickAt(5, 0), Typed("1.5"), Typed("100.5"), Typed("2.9"), PickAt(5, 0), Typed("-5")},
       {P(5, 0), P(2, 0), P(4, 0), P(6, 0), P(8, 0)}, 0, {"分割個数の値が範囲外です。", "分割個数の値が範囲外です。"}, 2,
       [](ConstructionTest& t) {
         // After a further pick on the line the last count, 5, is offered; the command is then
         // restarted so the case ends at its first step.
         PickAt(5, 0)(t);
         EXPECT_EQ(t.window->LastValue, 5) << "the count is offered again";
         ResetCommand(t.window, 4);
       },
       1e-12},
      {"division: a pick at the count step beeps", 4, [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {PickAt(5, 0), PickAt(5, 0)}, {}, 1, {}, 0},
  };
  RunCases(*this, cases);
}

TEST_F(ConstructionPoints, DeletesAndHighlightsThePagePoints) {
  // Two points on the first page, then on page 3 three points, one already deleted, and a line.
  AppendPoint(window, true, 1, 1);
  AppendPoint(window, true, 2, 2);
  window->CurrentPage = 3;
  InitPage(window, 3);
  const std::int32_t kept = AppendPoint(window, true, 5, 5);
  window->ElementStates[kept] |= esDeleted;  // deleted before: stays out of the step
  AppendPoint(window, true, 3, 3);
  AppendPoint(window, true, 4, 4);
  Line(window, 0, 0, 10, 0);
  const std::int32_t count = window->ElementCount;
  // Counts the elements not marked deleted among the six appended here.
  auto live = [&] {
    int n = 0;
    for (std::int32_t i = 0; i < count; ++i) n += (window->ElementStates[i] & esDeleted) ? 0 : 1;
    return n;
  };

  // n removes nothing and asks again; y removes only the two live points of page 3 in one undo
  // step, and undoing it leaves the earlier-deleted point deleted, so undo restores only what this
  // step removed.
  ResetCommand(window, 5);
  EXPECT_EQ(StatusPanelText(spPrompt), "点をすべて削除しますか ｙ/ｎ");
  EXPECT_EQ(window->InputFlags, ifYesNo);
  const std::int32_t steps = UndoSteps;
  Key(Qt::Key_N)(*this);
  EXPECT_EQ(live(), 5) << "n deletes nothing";
  EXPECT_EQ(CommandStep, 1) << "and asks again";
  Key(Qt::Key_Y)(*this);
  EXPECT_EQ(live(), 3) << "the two points of page 3 go; page 0 and the line stay";
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  EXPECT_EQ(live(), 5);
  EXPECT_TRUE(window->ElementStates[kept] & esDeleted);

  // Highlighting draws the marks in the trap colour and stores nothing.
  Palette[pcTrap] = 0x0000FF00;
  // The drawing is painted first so the back buffer holds the page before the marks are added.
  RepaintDrawing(window, false);
  ResetCommand(window, 6);
  EXPECT_EQ(StatusPanelText(spPrompt), "点強調表示しますか ｙ/ｎ");
  // The screen pixel of the point at (3, 3) on page 3, where its mark must appear in the trap
  // colour.
  const QPoint p = Pixel(3, 3);
  Key(Qt::Key_Y)(*this);
  EXPECT_EQ(QColor(window->BackBuffer.pixel(p)), QColor(Qt::green));
  EXPECT_EQ(UndoSteps, steps);
  EXPECT_EQ(window->ElementCount, count);
  Event(ceValue)(*this);
  EXPECT_EQ(dialog_seam::BeepCount(), 1) << "only y and n answer";
}

}  // namespace
}  // namespace korvo

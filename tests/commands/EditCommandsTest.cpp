// The Edit page's trim, break, corner, chamfer, fillet and delete commands
// through a real drawing window at a fixed view.

#include "ConstructionFixture.h"
#include "commands/CornerCommands.h"
#include "commands/EditCommands.h"
#include "core/geometry/Geometry.h"
#include "core/input/WindowScan.h"
#include "core/view/ViewMapping.h"

#include <cmath>
#include <iterator>
#include <vector>

namespace korvo {
namespace {

using test::Case;
using test::ConstructionTest;
using test::Event;
using test::Figure;
using test::FreeClickAt;
using test::Key;
using test::PickAt;
using test::RightAt;
using test::Typed;

Figure L(double x1, double y1, double x2, double y2) { return {ekLine, {x1, y1, x2, y2}}; }
Figure A(double x, double y, double r, double s, double e) { return {ekArc, {x, y, r, s, e}}; }

void Line(TChildForm* w, double x1, double y1, double x2, double y2) { AppendLine(w, true, x1, y1, x2, y2); }
void Circle(TChildForm* w, double x, double y, double r) { AppendCircle(w, true, x, y, r); }
// The corner lines of the chamfer and fillet cases.
void Corner(TChildForm* w) {
  Line(w, 0, 0, 20, 0);
  Line(w, 0, 0, 0, 20);
}

class EditCommands : public ConstructionTest {
 public:
  void SetUp() override {
    ConstructionTest::SetUp();
    RegisterEditCommands();
    RegisterCornerCommands();
    LastChamferSize = 10.0;
    LastFilletRadius = 10.0;
  }
  // The window's client area in drawing units.
  void Visible(double& left, double& top, double& right, double& bottom) const {
    ScreenToWorld(window, std::int32_t(window->ViewWindow.Left), std::int32_t(window->ViewWindow.Top), left, top);
    ScreenToWorld(window, std::int32_t(window->ViewWindow.Right), std::int32_t(window->ViewWindow.Bottom), right,
                  bottom);
  }
};

const double kAngle43 = std::atan2(4.0, 3.0);

// Cases at view scale 4, where a pick takes what lies within 1.1 mm, so that
// elements a few millimetres apart are picked apart.
void RunZoomed(ConstructionTest& t, std::vector<Case> cases) {
  for (Case& c : cases)
    c.setup = [s = c.setup](TChildForm* w) {
      w->ViewScale = 4.0;
      if (s) s(w);
    };
  RunCases(t, cases);
}

TEST_F(EditCommands, TrimAndExtend) {
  const Case cases[] = {
      {"picked near the first end: that end moves to the boundary", 1536,
       [](TChildForm* w) { Line(w, 0, 0, 10, 0), Line(w, 4, -5, 4, 5); }, {PickAt(1, 0), PickAt(4, 3)},
       {L(4, 0, 10, 0)}, 0, {}, 1},
      {"picked near the second end", 1536, [](TChildForm* w) { Line(w, 0, 0, 10, 0), Line(w, 4, -5, 4, 5); },
       {PickAt(9, 0), PickAt(4, 3)}, {L(0, 0, 4, 0)}, 0, {}, 1},
      {"a boundary beyond the end lengthens", 1536,
       [](TChildForm* w) { Line(w, 0, 0, 10, 0), Line(w, 15, -5, 15, 5); }, {PickAt(9, 0), PickAt(15, 3)},
       {L(0, 0, 15, 0)}, 0, {}, 1},
      {"a right click: the foot of its perpendicular", 1536, [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {PickAt(9, 0), RightAt(6, 3)}, {L(0, 0, 6, 0)}, 0, {}, 1},
      {"a point element", 1536, [](TChildForm* w) { Line(w, 0, 0, 10, 0), AppendPoint(w, true, 7, 2); },
       {PickAt(9, 0), PickAt(7, 2)}, {L(0, 0, 7, 0)}, 0, {}, 1},
      {"Shift + circle: its centre", 1536, [](TChildForm* w) { Line(w, 0, 0, 10, 0), Circle(w, 5, 8, 2); },
       {PickAt(9, 0), PickAt(5, 6, true)}, {L(0, 0, 5, 0)}, 0, {}, 1},
      {"a circle: the crossing nearer the boundary's pick, picked above: to angle 0", 1536,
       [](TChildForm* w) { Circle(w, 0, 0, 5), Line(w, -10, 4, 10, 4); }, {PickAt(-4.33, 2.5), PickAt(8, 4)},
       {A(0, 0, 5, kAngle43, kTwoPi)}, 0, {}, 1},
      {"picked below: from angle 0", 1536, [](TChildForm* w) { Circle(w, 0, 0, 5), Line(w, -10, 4, 10, 4); },
       {PickAt(0, -5), PickAt(8, 4)}, {A(0, 0, 5, 0, kAngle43)}, 0, {}, 1},
      {"an arc boundary counts as its circle", 1536,
       [](TChildForm* w) { Line(w, 0, 0, 10, 0), AppendArc(w, true, 20, 0, 5, kPi / 2, 0.9 * kPi); },
       {PickAt(9, 0), PickAt(20 - 5 / std::sqrt(2.0), 5 / std::sqrt(2.0))}, {L(0, 0, 15, 0)}, 0, {}, 1},
      {"parallel; a line left too short; a wrong event: refused, the step stays", 1536,
       [](TChildForm* w) { Line(w, 0, 0, 10, 0), Line(w, 0, 3, 10, 3); },
       {PickAt(9, 0), PickAt(5, 3), RightAt(0, 3), Event(ceValue)}, {}, 1,
       {"この 直線 は 平行 で す。", "調整不可能です。"}, 0, [](ConstructionTest&) { EXPECT_EQ(CommandStep, 2); }},
      {"nested circles do not cross", 1536, [](TChildForm* w) { Circle(w, 0, 0, 2), Circle(w, 1, 0, 10); },
       {PickAt(0, 2), PickAt(1, 10)}, {}, 0, {"調整不可能です。"}, 0},
      {"many targets against one boundary; a right click does nothing; the boundary itself is refused", 1537,
       [](TChildForm* w) { Line(w, 5, -10, 5, 10), Line(w, 0, 0, 10, 0), Line(w, 0, 3, 10, 3); },
       {PickAt(5, -8), PickAt(9, 0), RightAt(2, 2), PickAt(5, 8), PickAt(1, 3)}, {L(0, 0, 5, 0), L(5, 3, 10, 3)}, 0,
       {"この 直線 は 平行 で す。"}, 2},
  };
  RunZoomed(*this, {std::begin(cases), std::end(cases)});
}

TEST_F(EditCommands, TheVisiblePartDecidesTheEnd) {
  double l = 0, t = 0, r = 0, b = 0;
  Visible(l, t, r, b);
  // A line running far out of the window ends, for the pick, at the window's edge.
  EXPECT_TRUE(NearerVisibleLineEnd(window, l + 1, 0, 1e6, 0, r - 1, 0));
  EXPECT_FALSE(NearerVisibleLineEnd(window, l + 1, 0, 1e6, 0, l + 2, 0));
  EXPECT_FALSE(NearerVisibleLineEnd(window, 1e6, 0, l + 1, 0, r - 1, 0));
  EXPECT_FALSE(NearerVisibleLineEnd(window, r + 1, 0, r + 10, 0, r + 9, 0));
  // An arc across +x that leaves the window below it: the visible piece runs
  // from the crossing with the bottom edge (a negative angle) to the end.
  const double cx = 0, cy = b + 2, R = 10;
  auto on = [&](double a) { return std::pair{cx + R * std::cos(a), cy + R * std::sin(a)}; };
  const auto [x1, y1] = on(0.35);
  const auto [x2, y2] = on(0.8);
  EXPECT_FALSE(NearerVisibleArcEnd(window, cx, cy, R, -1, 1, x1, y1));
  EXPECT_TRUE(NearerVisibleArcEnd(window, cx, cy, R, -1, 1, x2, y2));
}

TEST_F(EditCommands, BreakAndCorner) {
  const double a45 = kPi / 4;
  const Case cases[] = {
      {"a line at x = 4", 1538, [](TChildForm* w) { Line(w, 0, 0, 10, 0), Line(w, 4, -5, 4, 5); },
       {PickAt(9, 0), PickAt(4, 3)}, {L(0, 0, 4, 0), L(4, 0, 10, 0)}, 0, {}, 1},
      {"a circle by a line through its centre: the crossing nearer the pick", 1538,
       [](TChildForm* w) { Circle(w, 0, 0, 5), Line(w, -10, -10, 10, 10); }, {PickAt(0, -5), PickAt(8, 8)},
       {A(0, 0, 5, 0, a45), A(0, 0, 5, a45, kTwoPi)}, 0, {}, 1},
      {"refused: 0.00004 from an end, only the extension, parallel, a full store, a wrong event", 1538,
       [](TChildForm* w) {
         Line(w, 0, 0, 20, 0), Line(w, 0.00004, -10, 0.00004, 10), Line(w, 30, -10, 30, 10);
         Line(w, 5, 8, 15, 8), Line(w, 12, -10, 12, 10);
         ElementCapacity = w->ElementCount;
       },
       {PickAt(18, 0), PickAt(0, -8), PickAt(30, 8), PickAt(10, 8), PickAt(12, -8), Event(ceValue)}, {}, 1,
       {"切断不可能です。", "切断不可能です。", "この直線とは平行です。", "要素量超過"}, 0,
       [](ConstructionTest&) { EXPECT_EQ(CommandStep, 2); }},
      {"crossing lines keep the picked sides", 1539,
       [](TChildForm* w) { Line(w, -10, 0, 10, 0), Line(w, 0, -10, 0, 10); }, {PickAt(5, 0), PickAt(0, -5)},
       {L(0, 0, 10, 0), L(0, -10, 0, 0)}, 0, {}, 1},
      {"lines that do not reach each other lengthen", 1539,
       [](TChildForm* w) { Line(w, 2, 0, 10, 0), Line(w, 0, 2, 0, 10); }, {PickAt(8, 0), PickAt(0, 8)},
       {L(0, 0, 10, 0), L(0, 0, 0, 10)}, 0, {}, 1},
      {"a line and a circle: the crossing nearer the first pick", 1539,
       [](TChildForm* w) { Line(w, -10, 3, 10, 3), Circle(w, 0, 0, 5); }, {PickAt(8, 3), PickAt(0, -5)},
       {L(4, 3, 10, 3), A(0, 0, 5, std::atan2(3.0, 4.0), kTwoPi)}, 0, {}, 1},
      {"parallel lines and nested circles have no corner", 1539,
       [](TChildForm* w) { Line(w, 0, 0, 10, 0), Line(w, 0, 3, 10, 3), Circle(w, -20, 0, 2), Circle(w, -19, 0, 10); },
       {PickAt(5, 0), PickAt(5, 3), PickAt(-20, 2), PickAt(-9, 0)}, {}, 0, {"交点が存在しません。", "交点が存在しません。"},
       0},
  };
  RunZoomed(*this, {std::begin(cases), std::end(cases)});
}

TEST_F(EditCommands, ChamferAndFillet) {
  const double s15 = std::sqrt(15.0);
  // The fillet of radius 3 between y = 0 and the circle r 5 at (0, 10) it does
  // not meet: centre (sqrt 15, 3), touching the circle on the line of centres.
  const double tx = 5 * s15 / 8, ty = 10 - 5 * 7.0 / 8;
  const Case cases[] = {
      {"chamfer 5 with a click inside the corner", 1540, Corner, {PickAt(10, 0), PickAt(0, 10), Typed("5"),
       FreeClickAt(2, 2)}, {L(5, 0, 20, 0), L(0, 5, 0, 20), L(5, 0, 0, 5)}, 0, {}, 1},
      {"fillet 5 with a click at (3, 3)", 1541, Corner, {PickAt(10, 0), PickAt(0, 10), Typed("5"), FreeClickAt(3, 3)},
       {L(5, 0, 20, 0), L(0, 5, 0, 20), A(5, 5, 5, kPi, 1.5 * kPi)}, 0, {}, 1},
      {"fillet of a line and a circle that do not meet faces the foot of the perpendicular", 1541,
       [](TChildForm* w) { Line(w, -20, 0, 20, 0), Circle(w, 0, 10, 5); },
       {PickAt(10, 0), PickAt(0, 5), Typed("3"), FreeClickAt(4, 4)},
       {L(s15, 0, 20, 0), A(0, 10, 5, std::atan2(ty - 10, tx) + kTwoPi, kTwoPi),
        A(s15, 3, 3, std::atan2(ty - 3, tx - s15), 1.5 * kPi)},
       0, {}, 1, nullptr, 1e-6},
      {"sizes 0.00004 and 1000.1 out of range, 1000 taken; a wrong event at the click beeps and hides", 1540, Corner,
       {PickAt(10, 0), PickAt(0, 10), Typed("0.00004"), Typed("1000.1"), Typed("1000"), Event(ceValue),
        FreeClickAt(2, 2)},
       {L(0, 0, 1000, 0), L(0, 0, 0, 1000), L(1000, 0, 0, 1000)}, 1, {"面取り値が範囲外です。", "面取り値が範囲外です。"}, 1},
      {"a chamfer the store would refuse, a full store, parallel lines: nothing changes", 1540,
       [](TChildForm* w) { Corner(w), Line(w, 0, 15, 20, 15); },
       {PickAt(10, 0), PickAt(0, 10), Typed("0.00005"), FreeClickAt(0.00001, 0.00001), PickAt(10, 0), PickAt(10, 15),
        Typed("5")},
       {}, 0, {"面取りは不可能です。", "面取りは不可能です。"}, 0},
      {"a fillet with the store full", 1541, [](TChildForm* w) { Corner(w), ElementCapacity = w->ElementCount; },
       {PickAt(10, 0), PickAt(0, 10), Typed("5"), FreeClickAt(3, 3)}, {}, 0, {"データ量が設定値を超えました"}, 0},
      {"a fillet of nested circles", 1541, [](TChildForm* w) { Circle(w, 0, 0, 2), Circle(w, 1, 0, 10); },
       {PickAt(0, 2), PickAt(11, 0), Typed("20")}, {}, 0, {"Ｒ取りは不可能です。"}, 0},
  };
  RunZoomed(*this, {std::begin(cases), std::end(cases)});
}

// A note record whose text position (its first two float slots) is (x, y).
std::int32_t NoteAt(TChildForm* w, float x, float y) {
  ElementData d{};
  d.SetFloat(0, x);
  d.SetFloat(1, y);
  return AppendNote(w, true, ekNote, d);
}

TEST_F(EditCommands, DeleteOneElement) {
  const Case cases[] = {
      {"a curve of three slots goes whole and comes back whole", 1543,
       [](TChildForm* w) {
         float x[17], y[17];
         for (int i = 0; i < 17; ++i) x[i] = float(i), y[i] = float(i % 2);
         AppendCurve(w, true, x, y, 17);
       },
       {PickAt(4, 0)}, {}, 0, {}, 1,
       [](ConstructionTest& t) {
         for (std::int32_t i = 0; i < 3; ++i) EXPECT_TRUE(t.window->ElementStates[i] & esDeleted) << i;
       }},
      {"a line; a free click beeps", 1543, [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {Event(ceFreeClick), PickAt(5, 0)}, {}, 1, {}, 1,
       [](ConstructionTest& t) { EXPECT_TRUE(t.window->ElementStates[0] & esDeleted); }},
  };
  RunCases(*this, cases);
  // The undo in RunCases brought the curve's slots back with their first.
}

TEST_F(EditCommands, DeleteByWindow) {
  // What the window (0, 0)-(10, 10) takes, and what it must leave.
  auto setup = [](TChildForm* w) {
    Circle(w, 15, 5, 8);     // 0: its outline passes through
    Circle(w, 5, 5, 50);     // 1: around the window, never touching it
    Line(w, -5, 5, 20, 6);   // 2: across, no end inside
    NoteAt(w, 5, 5);         // 3: its text position inside
    NoteAt(w, 20, 20);       // 4: outside
    AppendPoint(w, true, 10, 10);  // 5: on the border
    const std::int32_t hidden = AppendPoint(w, true, 5, 5);
    w->ElementStates[hidden] &= ~esDisplayed;  // 6
    const std::int32_t gone = AppendPoint(w, true, 5, 5);
    w->ElementStates[gone] |= esDeleted;  // 7
    w->CurrentPage = 1;
    AppendPoint(w, true, 5, 5);  // 8: another page
    w->CurrentPage = 0;
  };
  auto deleted = [](ConstructionTest& t) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < t.window->ElementCount; ++i)
      if ((t.window->ElementStates[i] & esDeleted) && i != 7) out.push_back(i);
    return out;
  };
  const Case cases[] = {
      {"y deletes what reaches into the window, one step", 1544, setup, {Typed("0,0"), Typed("10,10"), Key(Qt::Key_Y)},
       {}, 0, {}, 1,
       [deleted](ConstructionTest& t) { EXPECT_EQ(deleted(t), (std::vector<std::int32_t>{0, 2, 3, 5})); }},
      {"n leaves everything; a wrong event at the question beeps", 1544, setup,
       {Typed("0,0"), Typed("10,10"), Event(ceFreeClick), Key(Qt::Key_N)}, {}, 1, {}, 0,
       [deleted](ConstructionTest& t) {
         EXPECT_TRUE(deleted(t).empty());
         for (std::int32_t i = 0; i < t.window->ElementCount; ++i)
           EXPECT_FALSE(t.window->ElementStates[i] & esMarked) << i;
       }},
      {"corners too close beep and wait; an empty window beeps and starts over", 1544, setup,
       {Typed("30,30"), Typed("30.00005,30"), Typed("40,40"), Typed("0,0"), Typed("10,10"), Key(Qt::Key_Y)}, {}, 2,
       {}, 1, [deleted](ConstructionTest& t) { EXPECT_EQ(deleted(t).size(), 4u); }},
  };
  RunCases(*this, cases);
}

TEST_F(EditCommands, WindowScanOfChains) {
  float x[9], y[9];
  for (int i = 0; i < 9; ++i) x[i] = float(20 + i), y[i] = 0;
  x[8] = 5, y[8] = 5;  // only the ninth point, in the second slot, lies inside
  const std::int32_t curve = AppendCurve(window, true, x, y, 9);
  EXPECT_EQ(ElementsInWindow(window, {0, 0, 10, 10}), (std::vector<std::int32_t>{curve}));
  EXPECT_TRUE(ElementsInWindow(window, {30, 30, 40, 40}).empty());
}

}  // namespace
}  // namespace korvo

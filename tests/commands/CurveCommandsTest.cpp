// The curve commands through a real drawing window.

#include "ConstructionFixture.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"

#include <cmath>

namespace korvo {
namespace {

using test::ConstructionTest;
using test::Event;
using test::Key;
using test::PickAt;
using test::Typed;

using ConstructionCurves = ConstructionTest;

// Feeds n distinct points (i, i % 3) as typed values.
void Points(ConstructionTest& t, int n, int from = 0) {
  // Each event is built and dispatched at once; since x rises by one each time, no two points
  // repeat.
  for (int i = from; i < from + n; ++i) Event(ceValue, i, i % 3)(t);
}

// The chain that starts at first: Count and Continued of each slot.
std::vector<std::pair<int, int>> Slots(const TChildForm* w, std::int32_t first) {
  std::vector<std::pair<int, int>> out;
  // ChainEnd is inclusive, so a single-slot curve still gives one pair.
  for (std::int32_t i = first; i <= ChainEnd(w, first); ++i)
    out.push_back({w->ElementHeaders[i].Count(), w->ElementHeaders[i].Continuation()});
  return out;
}

TEST_F(ConstructionCurves, StoresPointsInSlotsOfEight) {
  const struct {
    int points;
    std::vector<std::pair<int, int>> chain;
  } cases[] = {
      {3, {{3, 0}}},
      {9, {{8, 1}, {1, 0}}},
      {17, {{8, 1}, {8, 1}, {1, 0}}},
      {200, std::vector<std::pair<int, int>>(25, {8, 1})},
  };
  for (const auto& c : cases) {
    NewWindow();
    CurrentPen = 5;
    CurrentLineWidth = 1;
    ResetCommand(window, 267);
    EXPECT_EQ(StatusPanelText(spPrompt), "曲線座標[1]を入力して下さい。");
    EXPECT_EQ(window->InputFlags, 6158);
    EXPECT_EQ(window->PickFilter, 63);
    const std::int32_t steps = UndoSteps;
    Points(*this, c.points);
    EXPECT_EQ(CurvePointCount, c.points);
    // The prompt always names the next point, so after n points it asks for point n + 1.
    EXPECT_EQ(StatusPanelText(spPrompt), "曲線座標[" + std::to_string(c.points + 1) + "]を入力して下さい。");
    Key(Qt::Key_End)(*this);
    auto chain = c.chain;
    // The vector constructor marks every slot as continued, but 200 points fill exactly 25 slots
    // and the last one ends the chain.
    if (c.points == 200) chain.back() = {8, 0};
    ASSERT_EQ(Slots(window, 0), chain) << c.points;
    EXPECT_EQ(window->ElementCount, std::int32_t(chain.size()));
    int k = 0;
    for (std::int32_t i = 0; i < window->ElementCount; ++i) {
      const ElementHeader& h = window->ElementHeaders[i];
      EXPECT_EQ(h.Kind(), ekCurve);
      EXPECT_EQ(h.Pen(), 5);
      EXPECT_TRUE(h.Thick());
      EXPECT_TRUE(window->ElementStates[i] & esDisplayed);
      // k counts across slots, so the eighth stored point is point 8 of the whole curve, stored as
      // the float (8, 2).
      for (int p = 0; p < h.Count(); ++p, ++k) {
        EXPECT_EQ(window->ElementRecords[i].CurveX(p), float(k));
        EXPECT_EQ(window->ElementRecords[i].CurveY(p), float(k % 3));
      }
    }
    EXPECT_EQ(UndoSteps, steps + 1);
    EXPECT_EQ(CurvePointCount, 0) << "the restart clears the points";
    UndoStep(window);
    // One undo step deletes every slot of the chain.
    for (std::int32_t i = 0; i < window->ElementCount; ++i) EXPECT_TRUE(window->ElementStates[i] & esDeleted);
  }
  // The pen and width are global, so they are reset to keep later tests unaffected.
  CurrentPen = -1;
  CurrentLineWidth = 0;
}

TEST_F(ConstructionCurves, RefusesAndTakesBack) {
  ResetCommand(window, 267);
  Key(Qt::Key_Backspace)(*this);
  EXPECT_EQ(dialog_seam::BeepCount(), 1) << "nothing to take back";
  Typed("5,5")(*this);
  Typed("5,5")(*this);
  EXPECT_EQ(CurvePointCount, 2) << "the second point may repeat the first";
  Typed("5,5")(*this);
  // The third 5,5 repeats the point before it, so it beeps and is not added.
  EXPECT_EQ(CurvePointCount, 2) << "from the third on a repeat beeps";
  EXPECT_EQ(dialog_seam::BeepCount(), 2);
  Key(Qt::Key_End)(*this);
  // End with only two points shows the box and keeps the command running, so a third point can
  // still be typed.
  EXPECT_EQ(Boxes(), std::vector<std::string>{"曲線の生成には３点以上必要です。"});
  Typed("9,1")(*this);
  EXPECT_EQ(StatusPanelText(spPrompt), "曲線座標[4]を入力して下さい。");

  // Backspace takes the mark "3" off the screen and asks for point 3 again.
  const QPoint label = Pixel(9, 1) + QPoint(3, -16);
  auto inked = [&] {
    int n = 0;
    const QRgb screen = window->BackBuffer.pixel(Pixel(-100, -100));
    for (int dx = -2; dx < 12; ++dx)
      for (int dy = -4; dy < 14; ++dy) n += window->BackBuffer.pixel(label + QPoint(dx, dy)) != screen;
    return n;
  };
  EXPECT_GT(inked(), 0) << "the number is drawn";
  Key(Qt::Key_Backspace)(*this);
  EXPECT_EQ(inked(), 0) << "and erased";
  EXPECT_EQ(CurvePointCount, 2);
  EXPECT_EQ(StatusPanelText(spPrompt), "曲線座標[3]を入力して下さい。");

  // The 201st point is refused with its message.
  dialog_seam::Clear();
  ResetCommand(window, 267);
  Points(*this, 200);
  // The first 200 points fill the curve, so the point at (500, 2) is refused.
  Points(*this, 1, 500);
  EXPECT_EQ(CurvePointCount, 200);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"曲線構成点は最大２００個です。"});
}

TEST_F(ConstructionCurves, ConstructionLineTypeBecomesDotted) {
  CurrentLineType = ltConstruction;
  ResetCommand(window, 267);
  Points(*this, 3);
  Key(Qt::Key_End)(*this);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"線種が作図線になっているので点線に変更します。"});
  EXPECT_EQ(dialog_seam::Shown().back().caption, MessageCaption);
  // Both the stored curve and the current line type change from construction to dotted.
  EXPECT_EQ(window->ElementHeaders[0].LineType(), ltDotted);
  EXPECT_EQ(CurrentLineType, ltDotted);
}

TEST_F(ConstructionCurves, FullStoreKeepsThePoints) {
  // Nine points need two slots, so storing them fails.
  ElementCapacity = 1;  // room for one record only
  ResetCommand(window, 267);
  Points(*this, 9);
  const std::int32_t steps = UndoSteps;
  Key(Qt::Key_End)(*this);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"データ量が設定値を超えました"});
  EXPECT_EQ(window->ElementCount, 0);
  EXPECT_EQ(UndoSteps, steps) << "no step for a curve not stored";
  // The failed store returns the command to step 1 and keeps all nine points. Backspace then
  // leaves eight, which fit the single slot.
  EXPECT_EQ(CommandStep, 1);
  EXPECT_EQ(CurvePointCount, 9);
  Key(Qt::Key_Backspace)(*this);
  Key(Qt::Key_End)(*this);
  EXPECT_EQ(Slots(window, 0), (std::vector<std::pair<int, int>>{{8, 0}})) << "eight points fit one slot";
  EXPECT_EQ(UndoSteps, steps + 1);
}

TEST_F(ConstructionCurves, BreaksIntoTheLinesOfItsSpline) {
  const float x[] = {0, 10, 20}, y[] = {0, 10, 0};
  AppendCurve(window, true, x, y, 3);
  CurrentPen = 6;
  ResetCommand(window, 268);
  EXPECT_EQ(window->PickFilter, pfCurve | pfCurrentPage);
  PickAt(10, 10)(*this);
  EXPECT_EQ(StatusPanelText(spPrompt), "分解能を入力して下さい(3～20)");
  // The default offered for the resolution is 10.
  EXPECT_EQ(window->LastValue, 10);
  const std::int32_t steps = UndoSteps;
  Typed("2.5")(*this);
  Typed("20.5")(*this);
  // Both 2.5 and 20.5 are out of the 3–20 range, so nothing is added yet.
  EXPECT_EQ(window->ElementCount, 1);
  Typed("3.9")(*this);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"分解能の値が範囲外です。", "分解能の値が範囲外です。"}));

  // Six lines from the first point to the last, their ends on the spline.
  ASSERT_EQ(window->ElementCount, 7);
  EXPECT_TRUE(window->ElementStates[0] & esDeleted);
  float tx[3], ty[3], ox[kMaxCurveOutput], oy[kMaxCurveOutput];
  CurveSplinePoints(x, y, 3, ox, oy, tx, ty);
  auto spline = [&](int span, float s, double& px, double& py) {
    // These are the cubic's coefficients for each span from its end points and tangents, evaluated
    // in Horner form below.
    const float c3x = 2.0f * (x[span] - x[span + 1]) + tx[span] + tx[span + 1];
    const float c2x = 3.0f * (x[span + 1] - x[span]) - 2.0f * tx[span] - tx[span + 1];
    const float c3y = 2.0f * (y[span] - y[span + 1]) + ty[span] + ty[span + 1];
    const float c2y = 3.0f * (y[span + 1] - y[span]) - 2.0f * ty[span] - ty[span + 1];
    px = ((c3x * s + c2x) * s + tx[span]) * s + x[span];
    py = ((c3y * s + c2y) * s + ty[span]) * s + y[span];
  };
  for (int k = 0; k < 6; ++k) {
    const ElementData& d = window->ElementRecords[1 + k];
    EXPECT_EQ(window->ElementHeaders[1 + k].Pen(), 6);
    for (int end = 0; end < 2; ++end) {
      const int j = k + end;
      double px = x[2], py = y[2];
      // End j at span j / 3 sits at parameter (j % 3) / 3. For example, j = 4 is span 1 at s =
      // 1/3, and j = 6 is the last point itself.
      if (j < 6) spline(j / 3, float(j % 3) * float(1.0 / 3), px, py);
      EXPECT_NEAR(d.Double(2 * end), px, 1e-5) << "line " << k;
      EXPECT_NEAR(d.Double(2 * end + 1), py, 1e-5) << "line " << k;
    }
  }
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  // One undo step both restores the curve and deletes all six lines.
  EXPECT_FALSE(window->ElementStates[0] & esDeleted) << "one undo brings the curve back";
  for (std::int32_t i = 1; i < 7; ++i) EXPECT_TRUE(window->ElementStates[i] & esDeleted);

  // Without room for every line nothing changes.
  ElementCapacity = 10;
  ResetCommand(window, 268);
  PickAt(10, 10)(*this);
  Typed("4")(*this);
  EXPECT_EQ(Boxes().back(), "データ量が設定値を超えました");
  EXPECT_EQ(window->ElementCount, 7);
  EXPECT_FALSE(window->ElementStates[0] & esDeleted);
  EXPECT_EQ(UndoSteps, steps);
  CurrentPen = -1;
}

}  // namespace
}  // namespace korvo

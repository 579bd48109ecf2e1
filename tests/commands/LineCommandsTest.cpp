// The line commands driven through a real drawing window in an MDI area with
// real mouse and key events; the input line is answered through the dialog
// layer's queue. Each case starts its command by code, feeds the inputs and
// compares the lines the store gained, the beeps and the messages.

#include "commands/LineCommands.h"
#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/input/InputLine.h"
#include "core/view/Pens.h"
#include "core/input/Picking.h"
#include "core/input/RubberBand.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "core/view/ViewMapping.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvo {
namespace {

struct Seg {
  double x1, y1, x2, y2;
};

class LineCommandsTest : public test::DrawingWindowFixture {
 public:
  void SetUp() override {
    DrawingWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    Grid = 1.0;
    AutoSave = 3200;
    RegisterLineCommands();
    ShowArea();
  }

  // The lines of the store from index `from` on that are not deleted.
  std::vector<Seg> LinesFrom(std::int32_t from) const {
    std::vector<Seg> out;
    for (std::int32_t i = from; i < window->ElementCount; ++i) {
      if (window->ElementHeaders[i].Kind() != ekLine || (window->ElementStates[i] & esDeleted)) continue;
      const ElementData& d = window->ElementRecords[i];
      out.push_back({d.Double(0), d.Double(1), d.Double(2), d.Double(3)});
    }
    return out;
  }
};

using Act = std::function<void(LineCommandsTest&)>;

using test::PickAt;
using test::RightAt;
using test::SnapAt;
using test::SpaceKey;
using test::Typed;

struct Case {
  const char* name;
  std::int32_t code;
  std::function<void(TChildForm*)> setup;  // elements to pick
  std::vector<Act> inputs;
  std::vector<Seg> lines;  // the lines the inputs store, in store order
  int beeps;               // plain beeps (a warning box beeps as well)
  std::vector<const char*> boxes;
  int undoSteps;
  std::function<void(LineCommandsTest&)> check = nullptr;
};

void Line(TChildForm* w, double x1, double y1, double x2, double y2) { AppendLine(w, true, x1, y1, x2, y2); }

// The exact drawing point of the pixel that shows (x, y): where a left click there lands.
void ClickPointOf(const TChildForm* w, double x, double y, double& cx, double& cy) {
  double sx = 0, sy = 0;
  WorldToScreen(w, x, y, sx, sy);
  ScreenToWorld(w, int(sx), int(sy), cx, cy);
}

const double r3 = std::sqrt(3.0);

TEST_F(LineCommandsTest, Constructions) {
  const Case cases[] = {
      // ---- points to lines ----
      {"two points", 256, nullptr, {Typed("0,0"), Typed("10,5")}, {{0, 0, 10, 5}}, 0, {}, 1},
      {"two points by right clicks", 256, nullptr, {RightAt(-3, 4), RightAt(20, -7)}, {{-3, 4, 20, -7}}, 0, {}, 1},
      {"an end 0.00009 away beeps, 0.0001 is stored", 256, nullptr,
       {Typed("0,0"), Typed("0.00009,0"), Typed("0.0001,0")}, {{0, 0, 0.0001, 0}}, 1, {}, 1},
      {"two points from a picked end (nearer end, midpoint with Shift)", 256,
       [](TChildForm* w) { Line(w, 0, 30, 20, 30); },
       {PickAt(18, 30), PickAt(4, 30, true)}, {{20, 30, 10, 30}}, 0, {}, 1},
      {"two points from an intersection snap", 256,
       [](TChildForm* w) {
         Line(w, -10, 5, 10, 5);
         Line(w, 3, -10, 3, 10);
       },
       {SnapAt(3.4, 5.3), Typed("20,30")}, {{3, 5, 20, 30}}, 0, {}, 1},
      {"ortho: typed end kept horizontal", 257, nullptr, {Typed("0,0"), Typed("10,3")}, {{0, 0, 10, 0}}, 0, {}, 1},
      {"ortho: a tie is vertical", 257, nullptr, {Typed("0,0"), Typed("3,3")}, {{0, 0, 0, 3}}, 0, {}, 1},
      {"ortho: picked circle, the meeting nearer the click", 257,
       [](TChildForm* w) { AppendCircle(w, true, 20, 1, 5); },
       {Typed("0,0"), PickAt(15.2, 1.5)}, {{0, 0, 20 - std::sqrt(24.0), 0}}, 0, {}, 1},
      {"ortho: picked circle that the horizontal misses ends below its centre", 257,
       [](TChildForm* w) { AppendCircle(w, true, 30, 20, 3); },
       {Typed("0,0"), PickAt(27.5, 20)}, {{0, 0, 30, 0}}, 0, {}, 1},
      {"ortho: picked point projected on the axis its offset favours", 257,
       [](TChildForm* w) { AppendPoint(w, true, 7, 30); },
       {Typed("0,0"), PickAt(7, 30)}, {{0, 0, 0, 30}}, 0, {}, 1},
      {"ortho: picked line met on the horizontal", 257,
       [](TChildForm* w) { Line(w, 8, -20, 8, 20); },
       {Typed("0,0"), PickAt(8, 2)}, {{0, 0, 8, 0}}, 0, {}, 1},
      {"ortho: picked line parallel to the chosen axis beeps", 257,
       [](TChildForm* w) { Line(w, 5, 10, 25, 10); },
       {Typed("0,0"), PickAt(15, 10), Typed("0,-4")}, {{0, 0, 0, -4}}, 1, {}, 1},
      {"ortho: a pick at the start point itself beeps", 257,
       [](TChildForm* w) {
         // A line whose end lies exactly where a click at (10, 20) lands:
         // the start snaps to that end, and a second click there asks for
         // the horizontal or vertical through the start from the start itself.
         double cx = 0, cy = 0;
         ClickPointOf(w, 10, 20, cx, cy);
         Line(w, cx, cy, cx + 20, cy + 10);
       },
       {PickAt(10, 20), PickAt(10, 20)}, {}, 1, {}, 0,
       [](LineCommandsTest&) { EXPECT_EQ(CommandStep, 2); }},
      {"rectangle: bottom, right, top, left", 258, nullptr, {Typed("0,0"), Typed("10,5")},
       {{0, 0, 10, 0}, {10, 0, 10, 5}, {10, 5, 0, 5}, {0, 5, 0, 0}}, 0, {}, 1},
      {"rectangle: a flat one stores two lines", 258, nullptr, {Typed("0,0"), Typed("10,0")},
       {{0, 0, 10, 0}, {10, 0, 0, 0}}, 0, {}, 1},
      {"rectangle: a diagonal too short beeps", 258, nullptr, {Typed("1,1"), Typed("1,1.00005"), Typed("-1,-1")},
       {{1, 1, -1, 1}, {-1, 1, -1, -1}, {-1, -1, 1, -1}, {1, -1, 1, 1}}, 1, {}, 1},
      {"full store: the line is refused with the message and the command restarts", 256,
       [](TChildForm* w) { ElementCapacity = w->ElementCount; },
       {Typed("0,0"), Typed("10,0")}, {}, 0, {"データ量が設定値を超えました"}, 0,
       [](LineCommandsTest&) {
         EXPECT_EQ(CommandStep, 1);
         EXPECT_EQ(StatusPanelText(spPrompt), "始点を入力して下さい。");
       }},

      // ---- centre lines ----
      {"centre line: length range, then a cross per point", 259, nullptr,
       {Typed("0.5"), Typed("10001"), Typed("-20"), Typed("5,5"), RightAt(30, 30)},
       {{-5, 5, 15, 5}, {5, 15, 5, -5}, {20, 30, 40, 30}, {30, 40, 30, 20}}, 0,
       {"長さの値が範囲外です。", "長さの値が範囲外です。"}, 2,
       [](LineCommandsTest&) {
         EXPECT_EQ(CommandStep, 2);
         EXPECT_EQ(StatusPanelText(spPrompt), "中心座標を入力して下さい。");
       }},
      {"centre line: the length is offered again", 259, nullptr, {SpaceKey(), Typed("0,0")},
       {{-10, 0, 10, 0}, {0, 10, 0, -10}}, 0, {}, 1},
      {"circle centre lines: factor range, chain lines of F diameters", 260,
       [](TChildForm* w) {
         AppendCircle(w, true, 0, 0, 10);
         AppendArc(w, true, 50, 0, 4, 0, 1);
       },
       {Typed("11"), Typed("0.9"), Typed("1.5"), PickAt(10, 0), PickAt(54, 0)},
       {{-15, 0, 15, 0}, {0, 15, 0, -15}, {44, 0, 56, 0}, {50, 6, 50, -6}}, 0,
       {"係数値が範囲外です。", "係数値が範囲外です。"}, 2,
       [](LineCommandsTest& t) {
         for (std::int32_t i = 2; i < t.window->ElementCount; ++i)
           EXPECT_EQ(t.window->ElementHeaders[i].LineType(), ltChain);
         EXPECT_EQ(CurrentLineType, 0);
       }},

      // ---- construction lines ----
      {"angle: the foot of a typed end on the 30 degree line", 261, nullptr,
       {Typed("30"), Typed("0,0"), Typed("10,10")}, {{0, 0, (15 + 5 * r3) / 2, (5 * r3 + 5) / 2}},
       0, {}, 1},
      {"angle: the direction of a picked line, first to second end", 261,
       [](TChildForm* w) { Line(w, 40, 40, 30, 30); },
       {PickAt(35, 35), Typed("0,0"), Typed("10,0")}, {{0, 0, 5, 5}}, 0, {}, 1,
       [](LineCommandsTest& t) {
         EXPECT_NEAR(t.window->RubberBandAngle, DegToRadian(225), 1e-12);
         EXPECT_NEAR(t.window->LastValue, 225, 1e-9) << "offered again at the restart";
       }},
      {"angle: start at a line's midpoint with Shift", 261,
       [](TChildForm* w) { Line(w, 0, 10, 20, 10); },
       {Typed("0"), PickAt(3, 10, true), Typed("30,0")}, {{10, 10, 30, 10}}, 0, {}, 1},
      {"relative angle: 90 accepted, -90.5 refused", 262,
       [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {PickAt(5, 0), Typed("-90.5"), Typed("90"), Typed("5,5"), Typed("20,30")}, {{5, 5, 5, 30}}, 0,
       {"角度が範囲外です。"}, 1},
      {"relative angle: signed, added to the line's direction", 262,
       [](TChildForm* w) { Line(w, 0, 0, 0, 10); },
       {PickAt(0, 5), Typed("-90"), Typed("0,20"), Typed("10,25")}, {{0, 20, 10, 20}}, 0, {}, 1,
       [](LineCommandsTest& t) { EXPECT_NEAR(t.window->RubberBandAngle, 0.0, 1e-12); }},
      {"parallel: typed start and end", 263, [](TChildForm* w) { Line(w, 0, 0, 10, 0); },
       {PickAt(5, 0), Typed("0,5"), Typed("7,9")}, {{0, 5, 7, 5}}, 0, {}, 1},
      {"parallel: a parallel end line beeps", 263,
       [](TChildForm* w) {
         Line(w, 0, 0, 10, 0);
         Line(w, 0, 20, 10, 20);
       },
       {PickAt(5, 0), Typed("0,5"), PickAt(5, 20), Typed("3,0")}, {{0, 5, 3, 5}}, 1, {}, 1},
      {"parallel: start where the line touches a picked circle", 263,
       [](TChildForm* w) {
         Line(w, 0, -30, 10, -30);
         AppendCircle(w, true, 0, 0, 5);
       },
       {PickAt(5, -30), PickAt(0.3, 5), Typed("10,7")}, {{0, 5, 10, 5}}, 0, {}, 1},
      {"perpendicular: the circle meeting nearer the click", 264,
       [](TChildForm* w) {
         Line(w, 0, 0, 10, 0);
         AppendCircle(w, true, 5, -10, 2);
       },
       {PickAt(2, 0), Typed("5,5"), PickAt(5, -12)}, {{5, 5, 5, -12}}, 0, {}, 1},
      {"perpendicular: the other meeting", 264,
       [](TChildForm* w) {
         Line(w, 0, 0, 10, 0);
         AppendCircle(w, true, 5, -10, 2);
       },
       {PickAt(2, 0), Typed("5,5"), PickAt(5, -8)}, {{5, 5, 5, -8}}, 0, {}, 1},
      {"perpendicular: a missed circle beeps; a picked point gives its foot", 264,
       [](TChildForm* w) {
         Line(w, 0, 0, 10, 0);
         AppendCircle(w, true, 30, -10, 2);
         AppendPoint(w, true, -20, 40);
       },
       {PickAt(2, 0), Typed("5,5"), PickAt(30, -8), PickAt(-20, 40)}, {{5, 5, 5, 40}}, 1, {}, 1},
      {"bisector: picks on +x then +y give 45 degrees", 266,
       [](TChildForm* w) {
         Line(w, -10, 0, 10, 0);
         Line(w, 0, -10, 0, 10);
       },
       {PickAt(8, 0), PickAt(0, 8), Typed("10,0")}, {{0, 0, 5, 5}}, 0, {}, 1,
       [](LineCommandsTest& t) { EXPECT_NEAR(t.window->RubberBandAngle, DegToRadian(45), 1e-9); }},
      {"bisector: picks on +y then +x give 225 degrees, the same line", 266,
       [](TChildForm* w) {
         Line(w, -10, 0, 10, 0);
         Line(w, 0, -10, 0, 10);
       },
       {PickAt(0, 8), PickAt(8, 0), Typed("10,0")}, {{0, 0, 5, 5}}, 0, {}, 1,
       [](LineCommandsTest& t) { EXPECT_NEAR(t.window->RubberBandAngle, DegToRadian(225) - kTwoPi, 1e-9); }},
      {"bisector: picks on +x then -y give 135 degrees", 266,
       [](TChildForm* w) {
         Line(w, -10, 0, 10, 0);
         Line(w, 0, -10, 0, 10);
       },
       {PickAt(8, 0), PickAt(0, -8), Typed("10,0")}, {{0, 0, 5, -5}}, 0, {}, 1,
       [](LineCommandsTest& t) { EXPECT_NEAR(t.window->RubberBandAngle, DegToRadian(135), 1e-9); }},
      {"bisector: the same line twice, then parallel lines", 266,
       [](TChildForm* w) {
         Line(w, -10, 0, 10, 0);
         Line(w, -10, 20, 10, 20);
         Line(w, 30, -10, 30, 10);
       },
       {PickAt(8, 0), PickAt(-6, 0), PickAt(0, 20), PickAt(30, 5), Typed("40,0")}, {{30, 0, 35, -5}}, 0,
       {"違う要素を選択して下さい。", "直線１と直線２は同じか平行です。"}, 1},
  };
  for (const Case& c : cases) {
    ElementCapacity = 1000;
    NewWindow();
    if (c.setup) c.setup(window);
    const std::int32_t from = window->ElementCount;
    const std::size_t setupLines = LinesFrom(0).size();
    const std::int32_t undoBefore = UndoSteps;
    ResetCommand(window, c.code);
    const int beeps = dialog_seam::BeepCount();
    for (const Act& act : c.inputs) act(*this);

    const std::vector<Seg> got = LinesFrom(from);
    ASSERT_EQ(got.size(), c.lines.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x1, c.lines[i].x1, 1e-9) << c.name << " line " << i;
      EXPECT_NEAR(got[i].y1, c.lines[i].y1, 1e-9) << c.name << " line " << i;
      EXPECT_NEAR(got[i].x2, c.lines[i].x2, 1e-9) << c.name << " line " << i;
      EXPECT_NEAR(got[i].y2, c.lines[i].y2, 1e-9) << c.name << " line " << i;
    }
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.beeps + int(c.boxes.size())) << c.name;
    std::vector<QString> boxes, shown;
    for (const char* b : c.boxes) boxes.push_back(QString::fromUtf8(b));
    for (const ShownBox& b : dialog_seam::Shown())
      if (b.kind == "message") shown.push_back(b.text);
    EXPECT_EQ(shown, boxes) << c.name;
    EXPECT_EQ(dialog_seam::Pending(), 0u) << c.name;
    EXPECT_EQ(UndoSteps - undoBefore, c.undoSteps) << c.name;
    if (c.check) c.check(*this);

    // Undo takes back every step the case made, and nothing else.
    for (int i = 0; i < c.undoSteps; ++i) UndoStep(window);
    EXPECT_TRUE(LinesFrom(from).empty()) << c.name;
    EXPECT_EQ(LinesFrom(0).size(), setupLines) << c.name;
  }
}

}  // namespace
}  // namespace korvo

namespace korvo {
namespace {

// What each step declares: its prompt, what a click may pick, what the input
// line takes, the last value Space repeats, and the rubber band. Moving the
// mouse over the band and choosing another command leaves the screen as it was.
TEST_F(LineCommandsTest, StepsPromptAndDeclareWhatTheyAccept) {
  constexpr std::int32_t point = 63, pointFlags = 14;
  const std::optional<double> none;
  struct Step {
    Act act;  // nullptr: the command's start
    const char* prompt;
    std::int32_t filter, flags;
    std::optional<double> lastValue;
    std::int32_t band;
  };
  struct Command {
    std::int32_t code;
    std::vector<Step> steps;
  };
  const Act pickFirst = PickAt(5, 0), pickSecond = PickAt(20, 5);
  const double kept = 99;  // a value an earlier command left shown
  const Command commands[] = {
      {256, {{nullptr, "始点を入力して下さい。", point, pointFlags, kept, rbNone},
             {Typed("1,1"), "終点を入力して下さい。", point, pointFlags, kept, rbLine}}},
      {257, {{nullptr, "始点を入力して下さい。", point, pointFlags, kept, rbNone},
             {Typed("1,1"), "終点を入力して下さい。", point, pointFlags, kept, rbOrthoLine}}},
      {258, {{nullptr, "対角１を入力して下さい。", point, pointFlags, kept, rbNone},
             {Typed("1,1"), "対角２を入力して下さい。", point, pointFlags, kept, rbRectangle}}},
      {259, {{nullptr, "中心線の長さを入力して下さい。", 0, 1, 20.0, rbNone},
             {Typed("30"), "中心座標を入力して下さい。", point, pointFlags, none, rbNone}}},
      {260, {{nullptr, "中心線の長さ係数（直径×）を入力して下さい。", 0, 1, 1.5, rbNone},
             {Typed("2"), "円または円弧を選択して下さい。", 12, 0, none, rbNone}}},
      {261, {{nullptr, "角度を入力して下さい。", 2, 1, 0.0, rbNone},
             {Typed("30"), "始点を入力して下さい。", point, pointFlags, none, rbNone},
             {Typed("1,1"), "終点を入力して下さい。", point, pointFlags, none, rbAngleLine}}},
      {262, {{nullptr, "角度基準直線を選択して下さい。", 2, 0, none, rbNone},
             {pickFirst, "相対角度を入力して下さい。", 0, 1, 10.0, rbNone},
             {Typed("10"), "始点座標を入力して下さい。", point, pointFlags, none, rbNone},
             {Typed("1,1"), "終点座標を入力して下さい。", point, pointFlags, none, rbAngleLine}}},
      {263, {{nullptr, "平行基準直線を選択して下さい。", 2, 0, kept, rbNone},
             {pickFirst, "始点座標を入力して下さい。", point, pointFlags, kept, rbNone},
             {Typed("1,1"), "終点座標を入力して下さい。", point, pointFlags, kept, rbAngleLine}}},
      {264, {{nullptr, "直角基準直線を選択して下さい。", 2, 0, kept, rbNone},
             {pickFirst, "始点座標を入力して下さい。", point, pointFlags, kept, rbNone},
             {Typed("1,1"), "終点座標を入力して下さい。", point, pointFlags, kept, rbAngleLine}}},
      {266, {{nullptr, "中線対象直線１を選択して下さい。", 2, 0, none, rbNone},
             {pickFirst, "中線対象直線２を選択して下さい。", 2, 0, none, rbNone},
             {pickSecond, "終点座標を入力して下さい。", point, pointFlags, none, rbAngleLine}}},
      {269, {{nullptr, "端点を移動する直線を選択して下さい。", 0x1002, 0, none, rbNone},
             {pickFirst, "移動先の座標を入力して下さい。", point, pointFlags, none, rbLine}}},
  };
  // The values the commands keep for the run, set as this test expects them.
  Line(window, 0, 0, 10, 0);
  ResetCommand(window, 259);
  Typed("20")(*this);
  ResetCommand(window, 260);
  Typed("1.5")(*this);
  ResetCommand(window, 262);
  pickFirst(*this);
  Typed("10")(*this);
  for (const Command& c : commands) {
    NewWindow();
    Line(window, 0, 0, 10, 0);
    Line(window, 20, -10, 20, 10);
    window->RubberBandAngle = 0;
    ShowLastValue(window, true, kept);
    const QImage before = window->BackBuffer.copy();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.act)
        s.act(*this);
      else
        ResetCommand(window, c.code);
      const std::string at = std::to_string(c.code) + " step " + std::to_string(i);
      EXPECT_EQ(CommandStep, int(i) + 1) << at;
      EXPECT_EQ(StatusPanelText(spPrompt), s.prompt) << at;
      EXPECT_EQ(window->PickFilter, s.filter) << at;
      EXPECT_EQ(window->InputFlags, s.flags) << at;
      EXPECT_EQ(window->HasLastValue, s.lastValue.has_value()) << at;
      if (s.lastValue && window->HasLastValue) {
        EXPECT_EQ(window->LastValue, *s.lastValue) << at;
      }
      EXPECT_EQ(window->RubberBandMode, s.band) << at;
    }
    EXPECT_EQ(dialog_seam::Pending(), 0u) << c.code;
    for (QPoint p : {Pixel(30, 40), Pixel(-50, 12), Pixel(7, -33)}) MoveTo(p);
    ResetCommand(window, 256);
    EXPECT_EQ(window->RubberBandMode, rbNone) << c.code;
    EXPECT_TRUE(window->BackBuffer == before) << c.code << ": the screen is restored";
  }
}

class MoveLineEndTest : public LineCommandsTest {
 public:
  void SetUp() override {
    LineCommandsTest::SetUp();
    savedScreen = Palette[pcScreen];
    savedPen = Palette[3];
    Palette[pcScreen] = 0x00FFFFFF;
    Palette[3] = 0x000000FF;
    CurrentPen = 3;
    NewWindow();  // cleared in the screen colour set above
  }
  void TearDown() override {
    Palette[pcScreen] = savedScreen;
    Palette[3] = savedPen;
    CurrentPen = -1;
    LineCommandsTest::TearDown();
  }
  // Whether the back buffer shows the line at (x, y) in its own pen, not the background.
  bool Shown(double x, double y) const {
    const QPoint p = Pixel(x, y);
    const QPoint empty = Pixel(100, -80);
    return window->BackBuffer.pixel(p) != window->BackBuffer.pixel(empty);
  }
  Seg Record(std::int32_t i) const {
    const ElementData& d = window->ElementRecords[i];
    return {d.Double(0), d.Double(1), d.Double(2), d.Double(3)};
  }

  TColor savedScreen = 0, savedPen = 0;
};

void ExpectSeg(const Seg& got, const Seg& want, const char* what) {
  EXPECT_NEAR(got.x1, want.x1, 1e-12) << what;
  EXPECT_NEAR(got.y1, want.y1, 1e-12) << what;
  EXPECT_NEAR(got.x2, want.x2, 1e-12) << what;
  EXPECT_NEAR(got.y2, want.y2, 1e-12) << what;
}

TEST_F(MoveLineEndTest, MovesTheNearerEndAndUndoes) {
  const std::int32_t line = AppendLine(window, true, 0, 0, 10, 0);
  ASSERT_TRUE(Shown(3, 0));
  ResetCommand(window, 269);
  EXPECT_EQ(StatusPanelText(spPrompt), "端点を移動する直線を選択して下さい。");
  PickAt(7, 0)(*this);
  EXPECT_EQ(CommandStep, 2);
  EXPECT_EQ(window->ExcludedElement, line);
  EXPECT_FALSE(Shown(3, 0)) << "the line is taken off the screen while its end moves";
  EXPECT_EQ(StatusPanelText(spPrompt), "移動先の座標を入力して下さい。");

  // Onto the fixed end: a beep, the step stays.
  int beeps = dialog_seam::BeepCount();
  Typed("0.00004,0")(*this);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_EQ(CommandStep, 2);

  const std::int32_t steps = UndoSteps;
  Typed("10,5")(*this);
  ExpectSeg(Record(line), {0, 0, 10, 5}, "second end moved");
  EXPECT_EQ(UndoSteps, steps + 1);
  EXPECT_EQ(window->ExcludedElement, -1);
  EXPECT_EQ(CommandStep, 1) << "restarted";
  EXPECT_TRUE(Shown(5, 2.5));
  EXPECT_EQ(window->ElementCount, line + 1) << "moved, not added";

  UndoStep(window);
  ExpectSeg(Record(line), {0, 0, 10, 0}, "undone");
  EXPECT_TRUE(Shown(3, 0));

  // Picked nearer the first end: that end moves.
  ResetCommand(window, 269);
  PickAt(2, 0)(*this);
  RightAt(-4, 6)(*this);
  ExpectSeg(Record(line), {-4, 6, 10, 0}, "first end moved");
}

TEST_F(MoveLineEndTest, ATieMovesTheSecondEnd) {
  double cx = 0, cy = 0;
  ClickPointOf(window, 5, 0, cx, cy);
  // Ends at exactly the same distance from where the click lands.
  double half = 0;
  for (double h : {5.0, 4.0, 8.0, 6.0, 3.0, 2.0}) {
    if (PointDistance(cx - h, cy, cx, cy) == PointDistance(cx + h, cy, cx, cy)) {
      half = h;
      break;
    }
  }
  ASSERT_NE(half, 0.0);
  const std::int32_t line = AppendLine(window, true, cx - half, cy, cx + half, cy);
  ResetCommand(window, 269);
  PickAt(5, 0)(*this);
  Typed("20,20")(*this);
  ExpectSeg(Record(line), {cx - half, cy, 20, 20}, "tie");
}

// A refused end picked on another element, then another command: the line
// being moved comes back on the screen, unchanged.
TEST_F(MoveLineEndTest, AnotherCommandAfterARefusedPickShowsTheLineAgain) {
  const std::int32_t line = AppendLine(window, true, 0, 0, 10, 0);
  AppendPoint(window, true, 0, 0);
  ResetCommand(window, 269);
  PickAt(8, 0)(*this);
  ASSERT_FALSE(Shown(3, 0));
  const int beeps = dialog_seam::BeepCount();
  PickAt(0, 0)(*this);  // the point on the fixed end
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_EQ(CommandStep, 2);
  ResetCommand(window, 256);
  EXPECT_EQ(window->ExcludedElement, -1);
  EXPECT_TRUE(Shown(3, 0));
  ExpectSeg(Record(line), {0, 0, 10, 0}, "unchanged");
}

}  // namespace
}  // namespace korvo

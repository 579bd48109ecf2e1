// Hatching: the scan of the boundary (geometry alone) and the command that
// traces the boundary, asks for islands, angle and pitch, and stores one
// chained hatching element.

#include "commands/DraftingFixture.h"
#include "common/Watchdog.h"
#include "commands/edit/Hatch.h"
#include "core/Settings.h"
#include "core/geometry/HatchLines.h"

#include <chrono>
#include <cmath>

namespace korvo {
namespace {

using test::DraftingTest;

HatchBoundary LineB(double x1, double y1, double x2, double y2) { return {1, {x1, y1, x2, y2, 0}}; }
HatchBoundary CircleB(double cx, double cy, double r) { return {2, {cx, cy, r, 0, kTwoPi}}; }
std::vector<HatchBoundary> SquareB(double x, double y, double s) {
  return {LineB(x, y, x + s, y), LineB(x + s, y, x + s, y + s), LineB(x + s, y + s, x, y + s), LineB(x, y + s, x, y)};
}

TEST(HatchLinesTest, SquaresIslandsAndVertices) {
  std::vector<HatchSegment> out;
  ASSERT_EQ(GenerateHatchLines(SquareB(0, 0, 100), 45, 10, out), hsOk);
  ASSERT_EQ(out.size(), 14u);
  EXPECT_NEAR(out[0].x1, 100, 1e-3);
  EXPECT_NEAR(out[0].y1, 14.142, 1e-3);
  EXPECT_NEAR(out[0].x2, 85.858, 1e-3);
  EXPECT_NEAR(out[0].y2, 0, 1e-3);
  // Ten apart, in the direction of the pitch.
  EXPECT_NEAR(out[1].x1 - out[0].x1, 0, 1e-3);
  EXPECT_NEAR(out[1].y1 - out[0].y1, 14.142, 1e-3);

  // An island splits every scan line that crosses it.
  std::vector<HatchBoundary> withIsland = SquareB(0, 0, 100);
  withIsland.push_back(CircleB(50, 50, 15));
  ASSERT_EQ(GenerateHatchLines(withIsland, 0, 10, out), hsOk);
  int split = 0;
  for (const HatchSegment& s : out) {
    const double mx = (s.x1 + s.x2) / 2, my = (s.y1 + s.y2) / 2;
    EXPECT_GT(std::hypot(mx - 50, my - 50), 15 - 1e-3) << "a segment runs through the island";
    if (std::fabs(s.y1 - 50) < 15) ++split;
  }
  EXPECT_EQ(split, 6);  // y = 40, 50, 60 each in two pieces

  // A diamond: the scan line through the side vertices moves on by a hundredth of the pitch.
  const std::vector<HatchBoundary> diamond = {LineB(50, 0, 100, 50), LineB(100, 50, 50, 100), LineB(50, 100, 0, 50),
                                              LineB(0, 50, 50, 0)};
  ASSERT_EQ(GenerateHatchLines(diamond, 0, 10, out), hsOk);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_NEAR(out[3].y1, 40, 1e-4);
  EXPECT_NEAR(out[4].y1, 50.1, 1e-4);
  EXPECT_NEAR(out[5].y1, 60.1, 1e-4);

  // A circle the first scan line misses gives nothing; too many segments nothing either.
  EXPECT_EQ(GenerateHatchLines({CircleB(0, 0, 3)}, 45, 10, out), hsOk);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(GenerateHatchLines(SquareB(0, 0, 100), 0, 0.1, out), hsTooManySegments);
  EXPECT_TRUE(out.empty());
  std::vector<HatchBoundary> comb;
  for (int k = 0; k < 16; ++k) {
    comb.push_back(LineB(k * 2, 0, k * 2, 10));
    comb.push_back(LineB(k * 2 + 1, 0, k * 2 + 1, 10));
  }
  EXPECT_EQ(GenerateHatchLines(comb, 0, 1, out), hsTooManyCrossings);
}

// Far from zero a step of an arc's sampling may move nothing: its steps are
// counted before they run, and the hatching ends.
TEST(HatchLinesTest, ArcStepsThatMoveNothingEnd) {
  Watchdog dog("a hatching of an arc far from zero", std::chrono::seconds(60));
  std::vector<HatchSegment> out;
  const HatchBoundary farTurn{3, {0, 0, 10, 1e20, 1e20 + 1e5}};
  EXPECT_EQ(GenerateHatchLines({farTurn}, 0, 10, out), hsOk);
}

class HatchTest : public DraftingTest {
 public:
  void SetUp() override {
    DraftingTest::SetUp();
    LastHatchAngle = 45;
    LastHatchPitch = 10;
    AutoPenLine = 6;
  }
  // Hatches the boundary picked at (x, y) with no island.
  void Hatch(std::int32_t pick, double x, double y, double angle, double pitch) {
    Start(1545);
    Pick(pick, x, y);
    Answer(false);
    Value(angle);
    Value(pitch);
  }
};

TEST_F(HatchTest, SquareBecomesOneChainUndoneAtOnce) {
  const std::int32_t bottom = Square(0, 0, 100);
  ShowAll();
  const std::int32_t steps = UndoSteps;
  Hatch(bottom, 50, 1, 45, 10);
  ASSERT_EQ(window->ElementCount, 8);
  const int counts[] = {4, 4, 4, 2};
  for (int r = 0; r < 4; ++r) {
    const ElementHeader& h = window->ElementHeaders[4 + r];
    EXPECT_EQ(h.Kind(), ekHatch);
    EXPECT_EQ(h.Count(), counts[r]);
    EXPECT_EQ(h.Continuation(), r < 3 ? 1 : 0);
    EXPECT_EQ(h.Pen(), 6) << "the automatic pen is the line pen";
  }
  EXPECT_NEAR(window->ElementRecords[4].HatchX1(0), 100, 1e-3);
  EXPECT_NEAR(window->ElementRecords[4].HatchY1(0), 14.142, 1e-3);
  EXPECT_EQ(UndoSteps, steps + 1);
  EXPECT_EQ(LastHatchAngle, 45);
  UndoStep(window);
  for (int r = 0; r < 4; ++r) EXPECT_TRUE(window->ElementStates[4 + r] & esDeleted);
}

TEST_F(HatchTest, IslandsCirclesAndLimits) {
  const std::int32_t bottom = Square(0, 0, 100);
  const std::int32_t island = AppendCircle(window, true, 50, 50, 15);
  ShowAll();
  Start(1545);
  Pick(bottom, 50, 1);
  Answer(true);
  Pick(island, 65, 50);
  Answer(false);
  Value(0);
  Value(10);
  std::int32_t segments = 0;
  for (std::int32_t i = 5; i < window->ElementCount; ++i) segments += window->ElementHeaders[i].Count();
  EXPECT_EQ(segments, 10 + 3);  // y = 10 ... 100, three of them split

  // A circle of radius 3 at pitch 10: nothing is stored, no undo step.
  const std::int32_t small = AppendCircle(window, true, -50, -50, 3);
  const std::int32_t count = window->ElementCount, steps = UndoSteps;
  Hatch(small, -50, -50, 45, 10);
  EXPECT_EQ(window->ElementCount, count);
  EXPECT_EQ(UndoSteps, steps);
  EXPECT_EQ(CommandStep, 1);

  // Angles and pitches at and beyond their limits.
  dialog_seam::Clear();
  Start(1545);
  Pick(small, -50, -50);
  Answer(false);
  Value(90.5);
  Value(-90);
  EXPECT_EQ(LastHatchAngle, -90);
  Value(0.09);
  Value(100.5);
  EXPECT_EQ(Messages(), (std::vector<QString>{QString::fromUtf8("角度が範囲外です。"),
                                              QString::fromUtf8("ピッチが範囲外です(0.1～100.0)"),
                                              QString::fromUtf8("ピッチが範囲外です(0.1～100.0)")}));
  Value(-0.1);
  EXPECT_EQ(LastHatchPitch, 0.1);
}

TEST_F(HatchTest, ConstructionLinesTurnDotted) {
  const std::int32_t bottom = Square(0, 0, 100);
  ShowAll();
  CurrentLineType = ltConstruction;
  CurrentPen = 3;
  Hatch(bottom, 50, 1, 45, 10);
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("線種が作図線になっているので点線に変更します。")});
  EXPECT_EQ(CurrentLineType, ltDotted);
  EXPECT_EQ(window->ElementHeaders[4].LineType(), ltDotted);
  EXPECT_EQ(window->ElementHeaders[4].Pen(), 3);
}

TEST_F(HatchTest, AnOpenBoundaryIsRefused) {
  const std::int32_t first = Line(0, 0, 10, 0);
  Line(10, 0, 10, 10);
  Start(1545);
  Pick(first, 5, 1);
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("輪郭が切れています。")});
  EXPECT_EQ(CommandStep, 1);
  EXPECT_EQ(StatusPanelText(spPrompt), "ハッチング要素を選択して下さい。");
}

}  // namespace
}  // namespace korvo

// Automatic dimensions through a real drawing window: the columns and rows
// of each quadrant with their texts, leaders and push-outs, the padding, the
// window's corners, and a quadrant far beyond a hundred points.

#include "AnnotationFixture.h"

#include "annotation/DimAuto.h"
#include "core/model/ElementRecords.h"
#include "core/input/RubberBand.h"

namespace korvo::test {
namespace {

constexpr std::int32_t kAuto = 1035;

struct AutoWant {
  int direction;
  double px, py;  // s0-s1
  double x, y;    // s2-s3, the point
  double jx, jy;  // s4-s5
  double value;
  const char* text;
};

struct AutoCase {
  const char* name;
  std::vector<std::pair<double, double>> points;
  double scale;  // the page's DimScale
  std::vector<Act> inputs;
  std::vector<AutoWant> dims;
};

TEST_F(AnnotationCommandsTest, AutomaticDimensionsOfEveryQuadrant) {
  const AutoCase cases[] = {
      {"two columns up to the top, one row to the right",
       {{10, 10}, {30, 10}},
       1,
       {Typed("0,0"), Typed("0,0"), Typed("50,40")},
       {{adUp, 10, 50, 10, 10, 10, 40, 10, "10.00"},
        {adUp, 30, 50, 30, 10, 30, 40, 30, "30.00"},
        {adRight, 60, 10, 10, 10, 50, 10, 10, "10.00"}}},
      {"columns 1 apart: the second text pushed out by E",
       {{10, 10}, {11, 12}},
       1,
       {Typed("0,0"), Typed("0,0"), Typed("50,40")},
       {{adUp, 10, 50, 10, 10, 10, 40, 10, "10.00"},
        {adUp, 15, 50, 11, 12, 11, 40, 11, "11.00"},
        {adRight, 60, 10, 10, 10, 50, 10, 10, "10.00"},
        {adRight, 60, 15, 11, 12, 50, 12, 12, "12.00"}}},
      {"E follows the page's dimension scale",
       {{10, 10}, {11, 10}},
       2,
       {Typed("0,0"), Typed("0,0"), Typed("50,40")},
       {{adUp, 10, 50, 10, 10, 10, 40, 10, "10.00"},
        {adUp, 20, 50, 11, 10, 11, 40, 11, "11.00"},
        {adRight, 60, 10, 10, 10, 50, 10, 10, "10.00"}}},
      {"the negative x axis is quadrant II, the negative y axis III; corners in any order",
       {{-10, 0}, {0, -10}},
       1,
       {Typed("0,0"), Typed("20,20"), Typed("-20,-20")},
       {{adUp, -10, 30, -10, 0, -10, 20, -10, "-10.00"},
        {adLeft, -30, 0, -10, 0, -20, 0, 0, "  0.00"},
        {adDown, 0, -30, 0, -10, 0, -20, 0, "  0.00"},
        {adLeft, -30, -10, 0, -10, -20, -10, -10, "-10.00"}}},
      {"quadrant IV starts its columns at 5 and its rows at -5",
       {{2, -1}, {3, -1}},
       1,
       {Typed("0,0"), Typed("-10,-10"), Typed("10,10")},
       {{adDown, 5, -20, 2, -1, 2, -10, 2, " 2.00"},
        {adDown, 10, -20, 3, -1, 3, -10, 3, " 3.00"},
        {adRight, 20, -5, 2, -1, 10, -1, -1, "-1.00"}}},
      {"an origin picked on a point",
       {{-50, 50}},
       1,
       {PickAt(-50, 50), Typed("-60,60"), Typed("-40,40")},
       {{adUp, -50, 70, -50, 50, -50, 60, 0, "0.00"}, {adRight, -30, 50, -50, 50, -40, 50, 0, "0.00"}}},
      {"padded to the widest text of the window",
       {{5, 5}, {-120.5, 5}},
       1,
       {Typed("0,0"), Typed("-130,-10"), Typed("10,10")},
       {{adUp, 5, 20, 5, 5, 5, 10, 5, "   5.00"},
        {adRight, 20, 5, 5, 5, 10, 5, 5, "   5.00"},
        {adUp, -120.5, 20, -120.5, 5, -120.5, 10, -120.5, "-120.50"},
        {adLeft, -140, 5, -120.5, 5, -130, 5, 5, "   5.00"}}},
  };
  for (const AutoCase& c : cases) {
    NewWindow();
    window->Pages[0].DimScale = c.scale;
    for (const auto& [x, y] : c.points) AppendPoint(window, true, x, y);
    AppendLine(window, true, 1, 1, 2, 2);  // lines are not dimensioned
    const std::int32_t from = window->ElementCount;
    const std::int32_t steps = UndoSteps;
    ResetCommand(window, kAuto);
    for (const Act& act : c.inputs) act(*this);
    ASSERT_EQ(window->ElementCount - from, std::int32_t(c.dims.size())) << c.name;
    EXPECT_EQ(UndoSteps - steps, 1) << c.name;
    EXPECT_EQ(CommandStep, 1) << c.name;
    EXPECT_EQ(window->RubberBandMode, rbNone) << c.name;
    for (std::size_t k = 0; k < c.dims.size(); ++k) {
      const AutoWant& d = c.dims[k];
      const std::int32_t i = from + std::int32_t(k);
      const ElementHeader& h = window->ElementHeaders[i];
      const ElementData& r = window->ElementRecords[i];
      const std::string at = std::string(c.name) + " #" + std::to_string(k);
      EXPECT_EQ(h.Kind(), ekDimAuto) << at;
      EXPECT_EQ(h.LineType(), d.direction) << at;
      EXPECT_EQ(h.Pen(), 3) << at;
      const double want[] = {d.px, d.py, d.x, d.y, d.jx, d.jy};
      for (int s = 0; s < 6; ++s) EXPECT_NEAR(r.Float(s), want[s], 1e-4) << at << " slot " << s;
      EXPECT_NEAR(r.DoubleAt(28), d.value, 1e-6) << at;
      EXPECT_EQ(GetPoolText(window, r.Int(9)), d.text) << at;
      EXPECT_FLOAT_EQ(r.Float(6), float(std::string(d.text).size() * 3.2)) << at;
      EXPECT_EQ(r.Int(10), -1) << at;
      EXPECT_EQ(r.Int(11), -1) << at;
    }
    UndoStep(window);
    for (std::int32_t i = from; i < window->ElementCount; ++i)
      EXPECT_TRUE(window->ElementStates[i] & esDeleted) << c.name << ": one undo step";
  }
}

TEST_F(AnnotationCommandsTest, AutomaticDimensionStepsAndCorners) {
  ResetCommand(window, kAuto);
  EXPECT_EQ(StatusPanelText(spPrompt), "自動寸法原点を入力して下さい。");
  EXPECT_EQ(window->PickFilter, pfPoint | pfCircle | pfArc | pfSymbol | pfEllipse);
  EXPECT_EQ(window->InputFlags, ifCoordinate | ifRightClick | ifIntersection);
  Typed("0,0")(*this);
  EXPECT_EQ(StatusPanelText(spPrompt), "自動寸法範囲１を入力して下さい。");
  EXPECT_EQ(window->PickFilter, pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse);
  RightAt(10, 10)(*this);
  EXPECT_EQ(StatusPanelText(spPrompt), "自動寸法範囲２を入力して下さい。");
  EXPECT_EQ(window->RubberBandMode, rbRectangle);
  const int beeps = dialog_seam::BeepCount();
  RightAt(10, 10)(*this);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_EQ(CommandStep, 3) << "coincident corners";
  RightAt(20, 20)(*this);
  EXPECT_EQ(CommandStep, 1);
  EXPECT_EQ(window->ElementCount, 0) << "an empty window adds nothing";
}

// Far beyond a hundred points in one quadrant: every one dimensioned.
TEST_F(AnnotationCommandsTest, AutomaticDimensionsOfManyPoints) {
  ElementCapacity = 1000;
  TextPoolCapacity = 1000;
  NewWindow();
  for (int k = 1; k <= 150; ++k) AppendPoint(window, true, 0.25 * k, 0.5 * k);
  ResetCommand(window, kAuto);
  Typed("0,0")(*this);
  Typed("0,0")(*this);
  Typed("100,100")(*this);
  ASSERT_EQ(window->ElementCount, 150 + 300);
  // The last column's text is pushed out by E for each one before.
  EXPECT_NEAR(window->ElementRecords[150 + 149].Float(0), 0.25 + 149 * 5, 1e-3);
  EXPECT_NEAR(window->ElementRecords[150 + 299].DoubleAt(28), 75, 1e-5);
}

}  // namespace
}  // namespace korvo::test

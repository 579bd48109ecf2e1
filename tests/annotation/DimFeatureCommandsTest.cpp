// The single-feature dimension commands driven through a real drawing window:
// chamfer, radius, diameter, angle, arc length, coordinate and datum, each
// case with the record it adds and what the user was told, then the two
// commands that change radius dimensions.

#include "AnnotationFixture.h"

#include "core/model/ElementRecords.h"
#include "core/geometry/Geometry.h"

#include <cmath>

namespace korvo::test {
namespace {

// Drives each single-feature dimension command through a fresh drawing window with picks and typed
// points, then checks what the run added and what the user was told. For every case the table test
// compares the records and undo steps added, the beeps, the message boxes, and the step and prompt
// left behind. For each added record it also checks the kind, pen, inside flag, float slots,
// value, pool texts and displayed state. The three helpers pass the same leading true to every
// append, so the cases read as bare coordinates.
void Line(TChildForm* w, double x1, double y1, double x2, double y2) { AppendLine(w, true, x1, y1, x2, y2); }
void Circle(TChildForm* w, double cx, double cy, double r) { AppendCircle(w, true, cx, cy, r); }
void Point(TChildForm* w, double x, double y) { AppendPoint(w, true, x, y); }

// Command codes handed to ResetCommand; kInside and kShorten change an existing radius dimension
// and are used only in RadiusDimensionChanges, while the others create one dimension per run.
constexpr std::int32_t kChamfer = 1027, kRadius = 1028, kInside = 1029, kShorten = 1030, kDiameter = 1031,
                       kAngle = 1032, kCoordinate = 1033, kDatum = 1034, kArcLength = 1039;
// Expected whenever the inside or shorten command picks a dimension that is not a radius;
// RadiusDimensionChanges picks the diameter once under each command, so it appears twice.
const char* const kRadiusOnly = "対象は半径寸法のみです。";

// What a case expects of the element it adds: its kind, float slots from s0
// on, the value where the kind has one, and its texts in slot order.
struct Added {
  std::uint8_t kind;
  // Checked from slot 0 within 2e-3, so unrounded expectations such as r2 and d45 pass; slots past
  // the vector's end go unchecked.
  std::vector<double> floats;
  // Compared within 1e-9 at DimValueOffset(kind).
  double value;  // NaN: no value slot
  // Every text slot of the kind beyond this list must hold -1 and read as an empty pool text.
  std::vector<const char*> texts;
};

struct FeatureCase {
  const char* name;
  std::int32_t code;
  std::function<void(TChildForm*)> setup;
  std::vector<Act> inputs;
  std::vector<Added> added;
  int beeps;  // plain beeps (a message box beeps as well)
  std::vector<const char*> boxes;
  // The CommandStep left once the inputs are spent; a promptAfter of nullptr skips the prompt
  // check.
  std::int32_t stepAfter;
  const char* promptAfter;
};

// NaN never compares equal, so the loop tests it with std::isnan.
const double kNone = std::nan("");

TEST_F(AnnotationCommandsTest, FeatureDimensionsOfEveryCase) {
  // r2 is the x and y part of a unit vector at 45 degrees, which the chamfer record is expected to
  // hold in slots 6 and 7. The chamfer line from (0,0) to (3,3) is 4.24 long, and 4.24 times r2
  // gives the 3 of C3. d45, about 14.14, is the distance from the origin to the placement (10,10),
  // expected as both angle legs.
  const double r2 = std::sqrt(0.5), d45 = std::hypot(10, 10);
  const FeatureCase cases[] = {
      {"chamfer: a 45-degree line of 4.24 gives C3", kChamfer, [](TChildForm* w) { Line(w, 0, 0, 3, 3); },
       {PickAt(1.5, 1.5), Typed("8,0")}, {{ekDimChamfer, {8, 0, 0, 0, 3, 3, r2, r2}, 3, {"C3"}}}, 0, {}, 1,
       "面取り寸法要素を選択してください。"},
      {"chamfer: a left click at the placement beeps", kChamfer, [](TChildForm* w) { Line(w, 0, 0, 3, 3); },
       {PickAt(1.5, 1.5), PickAt(1.5, 1.5), Typed("8,0")},
       {{ekDimChamfer, {8, 0, 0, 0, 3, 3, r2, r2}, 3, {"C3"}}}, 1, {}, 1, nullptr},
      {"radius placed on its centre: one unit to the right", kRadius, [](TChildForm* w) { Circle(w, 0, 0, 10); },
       {PickAt(10, 0), Typed("0,0")}, {{ekDimRadius, {1, 0, 0, 0, 10, 0}, 10, {"R10"}}}, 0, {}, 1,
       "半径寸法要素を 選択してください。"},
      {"radius of an arc", kRadius,
       [](TChildForm* w) { AppendArc(w, true, 5, 5, 7.5, 0, kPi); },
       {PickAt(5, 12.5), Typed("20,20")}, {{ekDimRadius, {20, 20, 5, 5, 7.5, 0}, 7.5, {"R7.5"}}}, 0, {}, 1, nullptr},
      {"diameter", kDiameter, [](TChildForm* w) { Circle(w, 0, 0, 5); },
       {PickAt(0, 5), Typed("12,12")}, {{ekDimDiameter, {12, 12, 0, 0, 5, 0}, 10, {"φ10"}}}, 0, {}, 1,
       "直径寸法要素を選択して下さい。"},
      {"angle: +x ray, then +y ray gives 90", kAngle,
       [](TChildForm* w) {
         // With +x picked first the angle runs from 0 to pi/2 and reads 90; picking +y first gives
         // -3pi/2 to 0 and 270. Placed at (30,30), the legs are expected as the line lengths 20
         // and 15, not the placement distance.
         Line(w, 0, 0, 20, 0);
         Line(w, 0, 0, 0, 20);
       },
       {PickAt(10, 0), PickAt(0, 10), Typed("10,10")},
       {{ekDimAngle, {10, 10, 0, 0, 0, kPi / 2, d45, d45}, 90, {"90ﾟ"}}}, 0, {}, 1,
       "角度寸法直線１を選択して下さい。"},
      {"angle: the other order gives 270", kAngle,
       [](TChildForm* w) {
         Line(w, 0, 0, 20, 0);
         Line(w, 0, 0, 0, 20);
       },
       {PickAt(0, 10), PickAt(10, 0), Typed("10,10")},
       {{ekDimAngle, {10, 10, 0, 0, -3 * kPi / 2, 0, d45, d45}, 270, {"270ﾟ"}}}, 0, {}, 1, nullptr},
      {"angle: placed beyond both lines, the legs reach their ends", kAngle,
       [](TChildForm* w) {
         Line(w, 0, 0, 20, 0);
         Line(w, 0, 0, 0, 15);
       },
       {PickAt(10, 0), PickAt(0, 10), Typed("30,30")},
       {{ekDimAngle, {30, 30, 0, 0, 0, kPi / 2, 20, 15}, 90, {"90ﾟ"}}}, 0, {}, 1, nullptr},
      {"angle: parallel lines are told and the second pick stays", kAngle,
       [](TChildForm* w) {
         // Parallel lines: the box is the only beep, nothing is added, and the command stays at
         // step 2 with the second-line prompt.
         Line(w, 0, 0, 20, 0);
         Line(w, 0, 10, 20, 10);
       },
       {PickAt(10, 0), PickAt(10, 10)}, {}, 0, {"直線１と直線２は同じか平行です。"}, 2,
       "角度寸法直線２を選択して下さい。"},
      {"angle: the same line twice", kAngle, [](TChildForm* w) { Line(w, 0, 0, 20, 0); },
       {PickAt(10, 0), PickAt(15, 0)}, {}, 0, {"違う要素を選択して下さい。"}, 2, nullptr},
      {"arc length of a quarter of radius 10", kArcLength,
       [](TChildForm* w) { AppendArc(w, true, 0, 0, 10, 0, kPi / 2); },
       {PickAt(r2 * 10, r2 * 10), Typed("15,15")},
       {{ekDimAngle, {15, 15, 0, 0, 0, kPi / 2, 10, 10}, 5 * kPi, {"弧15.71"}}}, 0, {}, 1,
       "円弧を選択して下さい。"},
      {"coordinate: both numbers as long, the shorter right-aligned", kCoordinate,
       [](TChildForm* w) { Point(w, 25, -3.5); },
       {Typed("-100,0"), PickAt(25, -3.5), Typed("40,10")},
       {{ekDimCoordinate, {40, 10, 25, -3.5}, kNone, {"X125.00", "Y -3.50"}}}, 0, {}, 2,
       "座標寸法要素を選択して下さい。"},
      {"coordinate: placed on the point, 0.01 to its right; the origin stays", kCoordinate,
       [](TChildForm* w) {
         // The origin is typed once; the second point reuses it and reads X20.00. Placing exactly
         // on the first point stores (10.01, 5). In the case above, origin (-100,0) gives X 25 +
         // 100 = 125.00, and Y -3.50 is padded with one space to the same seven characters.
         Point(w, 10, 5);
         Point(w, 20, 5);
       },
       {Typed("0,0"), PickAt(10, 5), Typed("10,5"), PickAt(20, 5), Typed("30,10")},
       {{ekDimCoordinate, {10.01, 5, 10, 5}, kNone, {"X10.00", "Y 5.00"}},
        {ekDimCoordinate, {30, 10, 20, 5}, kNone, {"X20.00", "Y 5.00"}}},
       0, {}, 2, nullptr},
      {"coordinate: no room for both texts", kCoordinate,
       [](TChildForm* w) {
         Point(w, 10, 5);
         // Even with two pool entries free, the command refuses with the capacity message, adds
         // nothing and stays at step 2.
         TextPoolCapacity = w->PoolTextCount + 2;
       },
       {Typed("0,0"), PickAt(10, 5), Typed("20,9")}, {}, 0, {"データ量が設定値を超えました"}, 2, nullptr},
      {"datum from a vertical base line: kind 23, the text above the point", kDatum,
       [](TChildForm* w) {
         // The point lies 35 - 10 = 25 from the vertical base; the placement (60,50) keeps the
         // point's x and takes its own y, giving (35,50).
         Line(w, 10, -20, 10, 20);
         Point(w, 35, 7);
       },
       {PickAt(10, 0), PickAt(35, 7), Typed("60,50")}, {{ekDimDatumX, {35, 50, 35, 7, 0, 0, 25}, 25, {"25"}}}, 0,
       {}, 2, "累進寸法要素を選択して下さい。"},
      {"datum from a horizontal base line: kind 24, the text beside the point", kDatum,
       [](TChildForm* w) {
         // Horizontal base at y = 10 and point at y = 7 give 3; the placement (80,60) keeps its x
         // and takes the point's y, giving (80,7).
         Line(w, -20, 10, 20, 10);
         Point(w, 35, 7);
       },
       {PickAt(0, 10), PickAt(35, 7), Typed("80,60")}, {{ekDimDatumY, {80, 7, 35, 7, 0, 0, 3}, 3, {"3"}}}, 0, {},
       2, nullptr},
      {"datum: a slanted base line is refused, another is taken", kDatum,
       [](TChildForm* w) {
         // The slanted line is refused with a box and the base is picked again on x = 30, so the
         // value is 35 - 30 = 5.
         Line(w, 0, 0, 20, 20);
         Line(w, 30, 0, 30, 20);
         Point(w, 35, 7);
       },
       {PickAt(10, 10), PickAt(30, 10), PickAt(35, 7), Typed("60,50")},
       {{ekDimDatumX, {35, 50, 35, 7, 0, 0, 5}, 5, {"5"}}}, 0, {"基準直線が水平か垂直でない。"}, 2, nullptr},
  };
  for (const FeatureCase& c : cases) {
    // Reset per case because the coordinate capacity case lowers it.
    TextPoolCapacity = 100;
    NewWindow();
    if (c.setup) c.setup(window);
    // Elements appended by the setup lie below this index and are not counted as added.
    const std::int32_t from = window->ElementCount;
    const std::int32_t undoBefore = UndoSteps;
    ResetCommand(window, c.code);
    // Baseline taken after ResetCommand, so only the inputs' beeps are counted.
    const int beeps = dialog_seam::BeepCount();
    for (const Act& act : c.inputs) act(*this);

    ASSERT_EQ(window->ElementCount - from, std::int32_t(c.added.size())) << c.name;
    EXPECT_EQ(UndoSteps - undoBefore, std::int32_t(c.added.size())) << c.name;
    // A message box beeps too, so the total is the plain beeps plus one per box.
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.beeps + int(c.boxes.size())) << c.name;
    EXPECT_EQ(ShownMessages(), Utf8List(c.boxes)) << c.name;
    EXPECT_EQ(CommandStep, c.stepAfter) << c.name;
    if (c.promptAfter) {
      EXPECT_EQ(StatusPanelText(spPrompt), c.promptAfter) << c.name;
    }
    for (std::size_t k = 0; k < c.added.size(); ++k) {
      const Added& a = c.added[k];
      const std::int32_t i = from + std::int32_t(k);
      const ElementData& r = window->ElementRecords[i];
      EXPECT_EQ(window->ElementHeaders[i].Kind(), a.kind) << c.name;
      EXPECT_EQ(window->ElementHeaders[i].Pen(), 3) << c.name;
      EXPECT_FALSE(window->ElementHeaders[i].Inside()) << c.name;
      for (std::size_t s = 0; s < a.floats.size(); ++s)
        EXPECT_NEAR(r.Float(int(s)), a.floats[s], 2e-3) << c.name << " slot " << s;
      if (!std::isnan(a.value)) {
        EXPECT_NEAR(r.DoubleAt(DimValueOffset(a.kind)), a.value, 1e-9) << c.name;
      }
      const std::span<const int> textSlots = TextSlots(a.kind);
      for (std::size_t t = 0; t < textSlots.size(); ++t) {
        const std::string want = t < a.texts.size() ? U8ToSjis(a.texts[t]) : std::string();
        EXPECT_EQ(GetPoolText(window, r.Int(textSlots[t])), want) << c.name << " text " << t;
        if (t >= a.texts.size()) {
          EXPECT_EQ(r.Int(textSlots[t]), -1) << c.name;
        }
      }
      EXPECT_TRUE(window->ElementStates[i] & esDisplayed) << c.name;
    }
  }
}

// The false scale doubles lengths, never angles.
TEST_F(AnnotationCommandsTest, FalseScaleLeavesAnglesAlone) {
  Line(window, 0, 0, 20, 0);
  Line(window, 0, 0, 0, 20);
  // Elements 0 to 2; the angle dimension becomes index 3 and the arc-length dimension index 4.
  AppendArc(window, true, 0, 0, 10, kPi, 1.5 * kPi);
  DimOutScale = 2;
  ResetCommand(window, kAngle);
  PickAt(10, 0)(*this);
  PickAt(0, 10)(*this);
  Typed("10,10")(*this);
  ResetCommand(window, kArcLength);
  PickAt(-10 * std::sqrt(0.5), -10 * std::sqrt(0.5))(*this);
  Typed("-15,-15")(*this);
  ASSERT_EQ(window->ElementCount, 5);
  // Under a scale of 2 the angle text and value stay 90. The quarter arc of radius 10, 5pi or
  // 15.71 long, reads 31.42 yet keeps 5pi as its value.
  EXPECT_EQ(GetPoolText(window, window->ElementRecords[3].Int(10)), U8ToSjis("90ﾟ"));
  EXPECT_EQ(window->ElementRecords[3].DoubleAt(32), 90);
  EXPECT_EQ(GetPoolText(window, window->ElementRecords[4].Int(10)), U8ToSjis("弧31.42"));
  EXPECT_NEAR(window->ElementRecords[4].DoubleAt(32), 5 * kPi, 1e-12);
}

// Inside toggles in place, one undo step each, and twice gives the element
// back byte for byte; shortening takes a point inside the radius only; both
// refuse other dimensions.
TEST_F(AnnotationCommandsTest, RadiusDimensionChanges) {
  Circle(window, 0, 0, 10);
  ResetCommand(window, kRadius);
  PickAt(10, 0)(*this);
  Typed("20,0")(*this);
  ResetCommand(window, kDiameter);
  PickAt(-10, 0)(*this);
  Typed("-20,0")(*this);
  // Circle at 0, radius dimension at 1 placed at (20,0), diameter dimension at 2 placed at
  // (-20,0); the picks below hit those placements.
  ASSERT_EQ(window->ElementCount, 3);
  const ElementHeader header = window->ElementHeaders[1];
  const ElementData record = window->ElementRecords[1];
  // Clears shown messages so the final check lists only those of the two change commands.
  dialog_seam::Clear();
  const std::int32_t steps = UndoSteps;

  ResetCommand(window, kInside);
  EXPECT_EQ(StatusPanelText(spPrompt), "拡張する半径寸法を選択して下さい。");
  EXPECT_EQ(window->PickFilter, pfDimension);
  PickAt(20, 0)(*this);
  EXPECT_TRUE(window->ElementHeaders[1].Inside());
  // The toggle changes only the header's inside flag; the record stays equal to the copy.
  EXPECT_EQ(window->ElementRecords[1], record);
  PickAt(20, 0)(*this);
  EXPECT_EQ(window->ElementHeaders[1], header);
  EXPECT_EQ(window->ElementRecords[1], record);
  EXPECT_EQ(UndoSteps, steps + 2);
  // Undo takes back only the second toggle; redo restores the original header before the diameter
  // is picked and refused.
  UndoStep(window);
  EXPECT_TRUE(window->ElementHeaders[1].Inside()) << "the second toggle undone";
  RedoStep(window);
  PickAt(-20, 0)(*this);
  EXPECT_EQ(CommandStep, 1);

  ResetCommand(window, kShorten);
  EXPECT_EQ(StatusPanelText(spPrompt), "補助線短縮半径寸法を選択して下さい。");
  PickAt(-20, 0)(*this);
  EXPECT_EQ(CommandStep, 1);
  PickAt(20, 0)(*this);
  EXPECT_EQ(CommandStep, 2);
  EXPECT_EQ(StatusPanelText(spPrompt), "短縮位置を入力して下さい。");
  // (0,10) lies exactly on the radius of 10 and is refused. (0,-4) lies 4 from the centre, is
  // written to float slot 5, and restarts the command.
  Typed("0,10")(*this);
  EXPECT_EQ(CommandStep, 2) << "at the radius: refused";
  EXPECT_EQ(window->ElementRecords[1], record);
  Typed("0,-4")(*this);
  EXPECT_EQ(window->ElementRecords[1].Float(5), 4.0f);
  EXPECT_EQ(CommandStep, 1);
  EXPECT_EQ(UndoSteps, steps + 3);
  // One diameter refusal per command, then the refused shortening point.
  EXPECT_EQ(ShownMessages(), Utf8List({kRadiusOnly, kRadiusOnly, "位置が適切でありません。"}));
}

}  // namespace
}  // namespace korvo::test

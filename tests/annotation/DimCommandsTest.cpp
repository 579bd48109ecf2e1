// The linear dimension commands driven through a real drawing window: every
// pair case of the three commands with the points, direction, value and text
// of the dimension they add, the messages, the refusals that keep a step, and
// what the steps declare.

#include "AnnotationFixture.h"

#include "core/model/ElementRecords.h"
#include "core/input/RubberBand.h"

#include <cmath>

namespace korvo::test {
namespace {

// Expected result of one case, in the order the check loop reads it. The first eight members are
// compared with Float slots 0 to 7, value with DoubleAt(32), and text with the pool text that Int
// slot 10 refers to.
struct DimWant {
  double px, py;  // s0-s1: the placement
  // Slots 2-5: the two measured points A and B in the order the command stores them. This is not
  // always the pick order: in the upright-line cases the point comes first.
  double ax, ay, bx, by;
  // Slots 6-7: a unit vector at right angles to the measured direction. It is (0, 1) for x
  // distances and (1, 0) for y distances. Its sign can differ: circle-then-line gives (-1, 0), and
  // the two points (0,0), (30,40) give (-0.8, 0.6), which is A→B (0.6, 0.8) turned a quarter turn.
  double ux, uy;
  double value;
  const char* text;
};

// One run of a command: the elements put in the window, the inputs fed in order, and everything
// the run must leave behind.
struct DimCase {
  const char* name;
  // Handed to ResetCommand to start the command.
  std::int32_t code;
  std::function<void(TChildForm*)> setup;  // elements to pick
  // Each Act is applied to the fixture in turn: a pick, a snap, a right click or a typed
  // coordinate.
  std::vector<Act> inputs;
  std::optional<DimWant> dim;  // the dimension added, if any
  int beeps;                   // plain beeps (a message box beeps as well)
  // Message texts expected in the order shown; each one also counts as one beep in the beep check.
  std::vector<const char*> boxes;
};

// Shorthands that add one element to the window, passing true for every element.
void Line(TChildForm* w, double x1, double y1, double x2, double y2) { AppendLine(w, true, x1, y1, x2, y2); }
void Circle(TChildForm* w, double cx, double cy, double r) { AppendCircle(w, true, cx, cy, r); }
void Point(TChildForm* w, double x, double y) { AppendPoint(w, true, x, y); }

// Command codes for the x distance, y distance and true distance commands.
constexpr std::int32_t kH = 1024, kV = 1025, kD = 1026;
// Messages shared by several cases, compared after conversion with Utf8List.
const char* const kNoDistance = "二つの要素に距離はありません。";
const char* const kOtherElement = "違う要素を選択して下さい。";

TEST_F(AnnotationCommandsTest, LinearDimensionsOfEveryPairCase) {
  // In the first case a lone level line supplies both of its ends, so one pick and a typed
  // placement suffice; its length 0→40 gives value 40 and text "40".
  const DimCase cases[] = {
      // ---- x distance ----
      {"H: a level line by itself, end to end", kH, [](TChildForm* w) { Line(w, 0, 0, 40, 0); },
       {PickAt(20, 0), Typed("20,-10")}, DimWant{20, -10, 0, 0, 40, 0, 0, 1, 40, "40"}, 0, {}},
      {"H: the circle's extreme on the picked side, then a point", kH,
       [](TChildForm* w) {
         Circle(w, 0, 0, 5);
         Point(w, 20, 3);
       },
       {PickAt(5, 0), PickAt(20, 3), Typed("10,20")}, DimWant{10, 20, 5, 0, 20, 3, 0, 1, 15, "15"}, 0, {}},
      {"H: with Shift the circle stands for its centre", kH,
       [](TChildForm* w) {
         // The third PickAt argument holds Shift, so the circle gives its centre x = 0 instead of
         // the extreme x = 5; the value becomes 20 rather than 15.
         Circle(w, 0, 0, 5);
         Point(w, 20, 3);
       },
       {PickAt(5, 0, true), PickAt(20, 3), Typed("10,20")}, DimWant{10, 20, 0, 0, 20, 3, 0, 1, 20, "20"}, 0, {}},
      {"H: both sides of one circle give the diameter", kH, [](TChildForm* w) { Circle(w, 0, 0, 5); },
       {PickAt(-5, 0), PickAt(5, 0), Typed("0,10")}, DimWant{0, 10, -5, 0, 5, 0, 0, 1, 10, "10"}, 0, {}},
      {"H: an upright line and a point: the end height nearer the placement, the point first", kH,
       [](TChildForm* w) {
         // The placement y = 70 lies above the line's span 0..50, so B takes the top end (10, 50).
         // In the next case y = 30 lies inside the span, so B takes (10, 30).
         Line(w, 10, 0, 10, 50);
         Point(w, 30, 20);
       },
       {PickAt(10, 25), PickAt(30, 20), Typed("20,70")}, DimWant{20, 70, 30, 20, 10, 50, 0, 1, 20, "20"}, 0, {}},
      {"H: an upright line beside the placement: the placement's height", kH,
       [](TChildForm* w) {
         Line(w, 10, 0, 10, 50);
         Point(w, 30, 20);
       },
       {PickAt(10, 25), PickAt(30, 20), Typed("20,30")}, DimWant{20, 30, 30, 20, 10, 30, 0, 1, 20, "20"}, 0, {}},
      {"H: a slanted line is measured at its end nearer the pick", kH,
       [](TChildForm* w) {
         // The pick (8, 8) lies nearer the (10, 10) end, so A = (10, 10) and the x distance to the
         // point at 30 is 20.
         Line(w, 0, 0, 10, 10);
         Point(w, 30, 0);
       },
       {PickAt(8, 8), PickAt(30, 0), Typed("15,-10")}, DimWant{15, -10, 10, 10, 30, 0, 0, 1, 20, "20"}, 0, {}},
      {"H: a snapped intersection", kH,
       [](TChildForm* w) {
         // The lines cross at (3, 5). The snap near it lands exactly there, giving 20 − 3 = 17.
         Line(w, -10, 5, 10, 5);
         Line(w, 3, -10, 3, 10);
         Point(w, 20, 0);
       },
       {SnapAt(3.4, 5.3), PickAt(20, 0), Typed("10,-5")}, DimWant{10, -5, 3, 5, 20, 0, 0, 1, 17, "17"}, 0, {}},
      {"H: points one above the other have no x distance", kH,
       [](TChildForm* w) {
         // Both points have x = 5, so the distance is 0. The command shows kNoDistance, adds
         // nothing and still returns to step 1.
         Point(w, 5, 0);
         Point(w, 5, 10);
       },
       {PickAt(5, 0), PickAt(5, 10), Typed("10,5")}, std::nullopt, 0, {kNoDistance}},
      {"H: a left click at the placement beeps and keeps the step", kH,
       [](TChildForm* w) {
         // The third pick comes at the placement step. It beeps once (beeps = 1) and leaves the
         // step waiting, so the typed placement that follows still completes the dimension.
         Point(w, 0, 0);
         Point(w, 10, 0);
       },
       {PickAt(0, 0), PickAt(10, 0), PickAt(0, 0), Typed("5,5")}, DimWant{5, 5, 0, 0, 10, 0, 0, 1, 10, "10"}, 1, {}},

      // ---- y distance ----
      {"V: an upright line by itself", kV, [](TChildForm* w) { Line(w, 10, 0, 10, 50); },
       {PickAt(10, 25), Typed("30,25")}, DimWant{30, 25, 10, 0, 10, 50, 1, 0, 50, "50"}, 0, {}},
      {"V: the circle's top and a point", kV,
       [](TChildForm* w) {
         // The pick at the circle's top gives y = 5; the point at y = 20 gives 15.
         Circle(w, 0, 0, 5);
         Point(w, 3, 20);
       },
       {PickAt(0, 5), PickAt(3, 20), Typed("20,10")}, DimWant{20, 10, 0, 5, 3, 20, 1, 0, 15, "15"}, 0, {}},
      {"V: a level line beside a point: the end nearer the placement, the point first", kV,
       [](TChildForm* w) {
         // The y-distance mirror of the upright-line case: placement x = 70 is right of the span
         // 0..50, so B is the end (50, 10) and A is the point.
         Line(w, 0, 10, 50, 10);
         Point(w, 20, 30);
       },
       {PickAt(25, 10), PickAt(20, 30), Typed("70,20")}, DimWant{70, 20, 20, 30, 50, 10, 1, 0, 20, "20"}, 0, {}},
      {"V: points side by side have no y distance", kV,
       [](TChildForm* w) {
         // Both points have y = 5, so the y distance is 0.
         Point(w, 0, 5);
         Point(w, 10, 5);
       },
       {PickAt(0, 5), PickAt(10, 5), Typed("5,10")}, std::nullopt, 0, {kNoDistance}},

      // ---- true distance ----
      {"D: parallel lines 12 apart: the points slide to the placement", kD,
       [](TChildForm* w) {
         // The placement x = 25 falls inside both lines' spans, so A and B both slide to x = 25
         // and the value is the gap, 12.
         Line(w, 0, 0, 40, 0);
         Line(w, 0, 12, 40, 12);
       },
       {PickAt(10, 0), PickAt(10, 12), Typed("25,30")}, DimWant{25, 30, 25, 0, 25, 12, 1, 0, 12, "12"}, 0, {}},
      {"D: placement beside the lines: their ends nearer to it", kD,
       [](TChildForm* w) {
         // The placement x = 50 is beyond both lines' ends at x = 40, so the ends (40, 0) and (40,
         // 12) are used.
         Line(w, 0, 0, 40, 0);
         Line(w, 0, 12, 40, 12);
       },
       {PickAt(10, 0), PickAt(10, 12), Typed("50,6")}, DimWant{50, 6, 40, 0, 40, 12, 1, 0, 12, "12"}, 0, {}},
      {"D: lines not parallel", kD,
       [](TChildForm* w) {
         // The slopes differ, 0 and 8/40, so the command refuses with its own message.
         Line(w, 0, 0, 40, 0);
         Line(w, 0, 12, 40, 20);
       },
       {PickAt(10, 0), PickAt(10, 14), Typed("25,30")}, std::nullopt, 0, {"この直線は平行ではありません。"}},
      {"D: lines on one line have no distance", kD,
       [](TChildForm* w) {
         // Both lines lie on y = 0, so their distance is 0.
         Line(w, 0, 0, 10, 0);
         Line(w, 20, 0, 30, 0);
       },
       {PickAt(5, 0), PickAt(25, 0), Typed("15,10")}, std::nullopt, 0, {kNoDistance}},
      {"D: circle, then line: A on the line slides, B on the circle stays", kD,
       [](TChildForm* w) {
         // The circle (centre (20,20), radius 5) is picked first at its bottom (20, 15). The
         // line's point is stored as A and slides to the placement x = 10; B stays on the circle.
         // The value is 15.
         Line(w, 0, 0, 40, 0);
         Circle(w, 20, 20, 5);
       },
       {PickAt(20, 15), PickAt(30, 0), Typed("10,8")}, DimWant{10, 8, 10, 0, 20, 15, -1, 0, 15, "15"}, 0, {}},
      {"D: line and point: the foot slides along the line", kD,
       [](TChildForm* w) {
         // The point (10, 7) is stored as A. Its foot on the line moves from (10, 0) to the
         // placement's x, giving B = (30, 0) and value 7.
         Line(w, 0, 0, 40, 0);
         Point(w, 10, 7);
       },
       {PickAt(35, 0), PickAt(10, 7), Typed("30,3")}, DimWant{30, 3, 10, 7, 30, 0, 1, 0, 7, "7"}, 0, {}},
      {"D: two circles: the cuts nearer the picks", kD,
       [](TChildForm* w) {
         // The cuts lie on the line joining the centres: 5 on the first circle, 30 − 3 = 27 on the
         // second; the gap is 22.
         Circle(w, 0, 0, 5);
         Circle(w, 30, 0, 3);
       },
       {PickAt(5, 0), PickAt(27, 0), Typed("15,10")}, DimWant{15, 10, 5, 0, 27, 0, 0, 1, 22, "22"}, 0, {}},
      {"D: concentric circles: along the placement's direction", kD,
       [](TChildForm* w) {
         // The centres coincide, so there is no centre line. The direction towards the placement
         // (0, 20), straight up, gives the cuts (0, 5) and (0, 15) and value 10.
         Circle(w, 0, 0, 5);
         Circle(w, 0, 0, 15);
       },
       {PickAt(-5, 0), PickAt(15, 0), Typed("0,20")}, DimWant{0, 20, 0, 5, 0, 15, 1, 0, 10, "10"}, 0, {}},
      {"D: circle and point: the cut nearer the pick", kD,
       [](TChildForm* w) {
         // On the line from the centre to (20, 0), the cut nearer the pick (4, 3) is (5, 0). The
         // point becomes A and the value is 15.
         Circle(w, 0, 0, 5);
         Point(w, 20, 0);
       },
       {PickAt(4, 3), PickAt(20, 0), Typed("10,10")}, DimWant{10, 10, 20, 0, 5, 0, 0, 1, 15, "15"}, 0, {}},
      {"D: a point at the centre: towards the placement", kD,
       [](TChildForm* w) {
         // With the point at the centre, the cut lies towards the placement (−10, 0), at (−5, 0);
         // the value equals the radius, 5.
         Circle(w, 0, 0, 5);
         Point(w, 0, 0);
       },
       {PickAt(0, -5), PickAt(0, 0), Typed("-10,0")}, DimWant{-10, 0, 0, 0, -5, 0, 0, 1, 5, "5"}, 0, {}},
      {"D: a point on the circle has no distance", kD,
       [](TChildForm* w) {
         // 4² + 3² = 25, so the snap lands where the line y = 3 meets the circle. That point lies
         // on the circle picked next, giving distance 0.
         Circle(w, 0, 0, 5);
         Line(w, -10, 3, 10, 3);
       },
       {SnapAt(4.2, 3.1), PickAt(0, -5), Typed("10,10")}, std::nullopt, 0, {kNoDistance}},
      {"D: two points", kD,
       [](TChildForm* w) {
         // A 3-4-5 triangle scaled by 10: value 50.
         Point(w, 0, 0);
         Point(w, 30, 40);
       },
       {PickAt(0, 0), PickAt(30, 40), Typed("0,40")}, DimWant{0, 40, 0, 0, 30, 40, -0.8, 0.6, 50, "50"}, 0, {}},
      {"D: the first element again is refused at the second pick, which stays", kD,
       [](TChildForm* w) {
         // The pick at (−5, 0) hits the first circle again and is refused with kOtherElement,
         // keeping the second-pick step. The point picked next then gives the same result as the
         // plain circle-and-point case.
         Circle(w, 0, 0, 5);
         Point(w, 20, 0);
       },
       {PickAt(5, 0), PickAt(-5, 0), PickAt(20, 0), Typed("10,10")}, DimWant{10, 10, 20, 0, 5, 0, 0, 1, 15, "15"},
       0, {kOtherElement}},
      {"D: two circles alike are the same circle", kD,
       [](TChildForm* w) {
         // Two circles with the same centre and radius count as one element. The test expects no
         // dimension and a single kOtherElement message from this input sequence.
         Circle(w, 0, 0, 5);
         Circle(w, 0, 0, 5);
       },
       // Each pick offers the first circle; a right click offers the second.
       {PickAt(5, 0), PickAt(5, 0), PickAt(-5, 0), RightAt(-5, 0), PickAt(-5, 0), Typed("0,20")}, std::nullopt, 0,
       {kOtherElement}},
      {"D: a full text pool refuses the dimension", kD,
       [](TChildForm* w) {
         Point(w, 0, 0);
         Point(w, 10, 0);
         // The capacity is set one above the texts already pooled; the command still refuses with
         // the message box and adds nothing.
         TextPoolCapacity = w->PoolTextCount + 1;
       },
       {PickAt(0, 0), PickAt(10, 0), Typed("5,5")}, std::nullopt, 0, {"データ量が設定値を超えました"}},
  };
  for (const DimCase& c : cases) {
    // Restored for every case, because the last case lowers it.
    TextPoolCapacity = 100;
    NewWindow();
    if (c.setup) c.setup(window);
    // The three counts taken before the command let each check measure only what this run added.
    const std::int32_t from = window->ElementCount;
    const std::int32_t texts = window->PoolTextCount;
    const std::int32_t undoBefore = UndoSteps;
    ResetCommand(window, c.code);
    // Read after ResetCommand, so only beeps caused by the inputs are counted.
    const int beeps = dialog_seam::BeepCount();
    for (const Act& act : c.inputs) act(*this);

    // ASSERT stops the case here if the count is wrong, so the record reads below never index an
    // element that was not added.
    ASSERT_EQ(window->ElementCount - from, c.dim ? 1 : 0) << c.name;
    EXPECT_EQ(window->PoolTextCount - texts, c.dim ? 1 : 0) << c.name;
    EXPECT_EQ(UndoSteps - undoBefore, c.dim ? 1 : 0) << c.name;
    // A message box beeps as well, so the expected total is the plain beeps plus one per box.
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.beeps + int(c.boxes.size())) << c.name;
    EXPECT_EQ(ShownMessages(), Utf8List(c.boxes)) << c.name;
    // Every queued dialog answer must have been used.
    EXPECT_EQ(dialog_seam::Pending(), 0u) << c.name;
    // Every case, whether it adds a dimension or is refused, must end back at step 1.
    EXPECT_EQ(CommandStep, 1) << c.name << ": restarted";
    if (!c.dim) continue;
    const DimWant& d = *c.dim;
    // The new dimension is the first element after the count taken before the run.
    const ElementData& r = window->ElementRecords[from];
    EXPECT_EQ(window->ElementHeaders[from].Kind(), ekDimLinear) << c.name;
    const double want[] = {d.px, d.py, d.ax, d.ay, d.bx, d.by, d.ux, d.uy};
    // The slots are floats, so a tolerance of 2e-3 is allowed.
    for (int s = 0; s < 8; ++s) EXPECT_NEAR(r.Float(s), want[s], 2e-3) << c.name << " slot " << s;
    EXPECT_NEAR(r.DoubleAt(32), d.value, 2e-3) << c.name;
    EXPECT_EQ(GetPoolText(window, r.Int(10)), d.text) << c.name;
    // Slots 11 and 12 hold −1, meaning no upper or lower tolerance text.
    EXPECT_EQ(r.Int(11), -1) << c.name;
    EXPECT_EQ(r.Int(12), -1) << c.name;
    EXPECT_TRUE(window->ElementStates[from] & esDisplayed) << c.name;
    // Undo marks the element deleted instead of removing it, so index from stays readable.
    UndoStep(window);
    EXPECT_TRUE(window->ElementStates[from] & esDeleted) << c.name << ": undone";
  }
}

// The value is the measured length; the text follows the decimals and the
// false scale; the pen, slant bit and centring come from the settings.
TEST_F(AnnotationCommandsTest, DimensionTextPenSlantAndCentring) {
  // The x distance between these points is 12.25.
  AppendPoint(window, true, 0, 0);
  AppendPoint(window, true, 12.25, 0);
  // One decimal and false scale 2 turn 12.25 into the text "24.5", while the stored value stays
  // 12.25.
  DimDecimals = 1;
  DimOutScale = 2;
  TextSlantState = 1;
  DimSetCenterDown = true;
  ResetCommand(window, kH);
  PickAt(0, 0)(*this);
  PickAt(12.25, 0)(*this);
  Typed("3,-20")(*this);
  // The two points plus the dimension.
  ASSERT_EQ(window->ElementCount, 3);
  const ElementHeader& h = window->ElementHeaders[2];
  const ElementData& r = window->ElementRecords[2];
  EXPECT_EQ(h.Pen(), 3);
  EXPECT_TRUE(h.Slant());
  EXPECT_EQ(r.DoubleAt(32), 12.25) << "the value before the false scale";
  EXPECT_EQ(GetPoolText(window, r.Int(10)), "24.5");
  // Centred: the text of 4 characters at pitch 3.2 starts half its length
  // left of the middle, on the dimension line through the placement.
  EXPECT_NEAR(r.Float(0), 6.125 - 4 * 3.2 / 2, 1e-5);
  // The text sits on the dimension line, at the placement's y.
  EXPECT_NEAR(r.Float(1), -20, 1e-5);

  // A second run with another pen and slant off, using the true distance command on the same two
  // points.
  CurrentPen = 7;
  TextSlantState = 0;
  ResetCommand(window, kD);
  PickAt(0, 0)(*this);
  PickAt(12.25, 0)(*this);
  Typed("3,-20")(*this);
  // The earlier dimension plus this one.
  ASSERT_EQ(window->ElementCount, 4);
  EXPECT_EQ(window->ElementHeaders[3].Pen(), 7);
  EXPECT_FALSE(window->ElementHeaders[3].Slant());
}

// What each step declares: prompt, pick filter and input flags; a horizontal
// line for the x distance skips the second pick.
TEST_F(AnnotationCommandsTest, DimensionStepsPromptAndDeclareWhatTheyAccept) {
  // A level line, and an upright line at x = 20 crossing y = 0.
  AppendLine(window, true, 0, 0, 10, 0);
  AppendLine(window, true, 20, -10, 20, 10);
  // One stage of a command: an Act, or nullptr to start the command, followed by the state
  // expected after it.
  struct Step {
    Act act;
    const char* prompt;
    std::int32_t step, filter, flags;
  };
  const char* const first = "寸法要素１を選択して下さい。";
  const char* const second = "寸法要素２を選択して下さい。";
  const char* const place = "寸法配置位置を指示して下さい。";
  struct Command {
    std::int32_t code;
    std::vector<Step> steps;
  };
  // For kH, picking the upright line asks for a second element, while picking the level line goes
  // straight to placement (step 3). kV does the reverse. kD asks for the second element after
  // either line.
  const Command commands[] = {
      {kH, {{nullptr, first, 1, 63, 8}, {PickAt(20, 0), second, 2, 63, 8}, {PickAt(5, 0), place, 3, 0, 6}}},
      {kH, {{nullptr, first, 1, 63, 8}, {PickAt(5, 0), place, 3, 0, 6}}},
      {kV, {{nullptr, first, 1, 63, 8}, {PickAt(20, 0), place, 3, 0, 6}}},
      {kV, {{nullptr, first, 1, 63, 8}, {PickAt(5, 0), second, 2, 63, 8}, {PickAt(20, 5), place, 3, 0, 6}}},
      {kD, {{nullptr, first, 1, 63, 8}, {PickAt(5, 0), second, 2, 63, 8}, {PickAt(20, 5), place, 3, 0, 6}}},
  };
  for (const Command& c : commands) {
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.act)
        s.act(*this);
      else
        ResetCommand(window, c.code);
      const std::string at = std::to_string(c.code) + " step " + std::to_string(i);
      EXPECT_EQ(CommandStep, s.step) << at;
      EXPECT_EQ(StatusPanelText(spPrompt), s.prompt) << at;
      EXPECT_EQ(window->PickFilter, s.filter) << at;
      EXPECT_EQ(window->InputFlags, s.flags) << at;
      // None of these steps sets a rubber band.
      EXPECT_EQ(window->RubberBandMode, rbNone) << at;
    }
  }
  // None of these inputs is refused with a beep.
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
}

}  // namespace
}  // namespace korvo::test

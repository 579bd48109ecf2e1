// The Edit page's pen, line type and slant changes.

#include "commands/MoveFixture.h"

namespace korvo {
namespace {

using test::MoveTest;

TEST_F(MoveTest, PenCommandsRefuseTheAutomaticPen) {
  const std::int32_t line = Line(0, 0, 10, 0);
  const std::int32_t records = UndoRecords;
  for (std::int32_t code : {1542, 1548, 1549}) {
    dialog_seam::Clear();
    Start(code);
    Pick(line, 5, 0);
    EXPECT_TRUE(Said("ペン番号を設定してください。")) << code;
    EXPECT_EQ(CommandStep, 1);
  }
  EXPECT_EQ(UndoRecords, records);
}

// Each element on the current page that has pen 3 (the line, the note and both curve records) is
// given pen 5, while the line moved to page 1 keeps pen 3. A second run changes nothing and adds
// no undo step. One undo then brings the curve's last record back to pen 3.
TEST_F(MoveTest, ReplacePenChangesTheCurrentPageOnce) {
  CurrentPen = 3;
  const std::int32_t a = Line(0, 0, 10, 0), note = Note(5, 5, "N"), other = Line(0, 9, 10, 9);
  // Moving this line to page 1 is the only thing that keeps it out of the change, since it also
  // has pen 3.
  window->ElementHeaders[other].SetPage(1);
  const std::int32_t curve = Chain(ekCurve, 2);
  // Both records of the curve are given pen 3, so each one must be changed when the line is
  // picked.
  window->ElementHeaders[curve].SetPen(3);
  window->ElementHeaders[curve + 1].SetPen(3);
  CurrentPen = 5;
  Start(1542);
  Pick(a, 5, 0);
  for (std::int32_t i : {a, note, curve, curve + 1}) EXPECT_EQ(window->ElementHeaders[i].Pen(), 5) << i;
  EXPECT_EQ(window->ElementHeaders[other].Pen(), 3);
  // The second run applies pen 5 again to elements that already carry it, so UndoSteps must not
  // grow.
  const std::int32_t steps = UndoSteps;
  CurrentPen = 5;
  Start(1542);
  Pick(a, 5, 0);
  EXPECT_EQ(UndoSteps, steps) << "nothing left to change";
  UndoStep(window);
  EXPECT_EQ(window->ElementHeaders[curve + 1].Pen(), 3);
}

// Command 1549 gives the picked line pen 7, but the note keeps its own pen 1, so only the figure
// changes.
TEST_F(MoveTest, PenByLineTypeChangesFiguresOnly) {
  const std::int32_t line = Line(0, 0, 10, 0), note = Note(5, 5, "N");
  window->ElementHeaders[note].SetPen(1);
  CurrentPen = 7;
  Start(1549);
  Pick(line, 5, 0);
  EXPECT_EQ(window->ElementHeaders[line].Pen(), 7);
  EXPECT_EQ(window->ElementHeaders[note].Pen(), 1);
}

// Picking the curve's second record works on every record of the curve. With the construction line
// type the change is refused with a message and the first record stays solid. With dashed and
// width 1, both records become dashed and thick.
TEST_F(MoveTest, LineTypeOfACurveChangesEveryRecord) {
  const std::int32_t curve = Chain(ekCurve, 2);
  CurrentLineType = ltConstruction;
  Start(1547);
  Pick(curve + 1, 9, 9);
  EXPECT_TRUE(Said("曲線とハッチングは作図線への変更は出来ません。"));
  EXPECT_EQ(window->ElementHeaders[curve].LineType(), ltSolid);
  CurrentLineType = ltDashed;
  CurrentLineWidth = 1;
  Pick(curve + 1, 9, 9);
  for (std::int32_t i : {curve, curve + 1}) {
    EXPECT_EQ(window->ElementHeaders[i].LineType(), ltDashed);
    EXPECT_TRUE(window->ElementHeaders[i].Thick());
  }
}

// Two picks on the same note turn slant on and then off again, and each toggle is its own undo
// step. Picking the arrow is refused with a message and leaves the command at step 1.
TEST_F(MoveTest, SlantTogglesAndRefusesArrows) {
  const std::int32_t note = Note(0, 0, "S");
  ElementData arrow{};
  const std::int32_t a = AppendNote(window, true, ekArrow, arrow);
  const std::int32_t steps = UndoSteps;
  Start(1546);
  Pick(note, 0, 0);
  EXPECT_TRUE(window->ElementHeaders[note].Slant());
  Pick(note, 0, 0);
  EXPECT_FALSE(window->ElementHeaders[note].Slant());
  EXPECT_EQ(UndoSteps, steps + 2);
  Pick(a, 0, 0);
  EXPECT_TRUE(Said("矢印にはスラントする文字がありません。"));
  EXPECT_EQ(CommandStep, 1);
}

}  // namespace
}  // namespace korvo

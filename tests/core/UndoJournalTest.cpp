// The undo and redo journal in WORK/UNDO.DAT and WORK/REDO.DAT: the 80-byte
// record, additions, deletions, changes, groups and chains, the step
// numbering, the redo history dropped by a new step, and a journal that
// cannot be written.

#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <cstring>
#include <memory>
#include <vector>

namespace korvo {
namespace {

// Drives the undo journal through a TChildForm: each test appends elements, journals them with
// JournalElement, closes steps with CommitUndoStep, then walks UndoStep and RedoStep and checks
// deleted flags, restored records and the UndoSteps and RedoSteps counters. The fixture opens the
// journals before the window exists and closes them only after the window is gone. Refused undos
// and redos are counted as beeps through the dialog seam, cleared in SetUp so each test starts at
// zero. The stored record is checked byte by byte as 80 bytes: step, action and index as
// little-endian 32-bit integers, then the 4-byte header and the 64-byte data.
class UndoJournalTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 100;
    TextPoolCapacity = 30;
    Scale = 1.0;
    CurrentPen = -1;
    // A journal that cannot be opened ends the test here rather than letting every later check
    // fail on its own.
    ASSERT_TRUE(OpenUndoJournals());
    w = std::make_unique<TChildForm>();
    dialog_seam::Clear();
  }
  void TearDown() override {
    w.reset();
    CloseUndoJournals();
    ProgramFolderTest::TearDown();
  }

  // One command step: append a line, journal it, close the step.
  std::int32_t DrawLine(double x) {
    std::int32_t i = AppendLine(w.get(), false, x, 0, x + 10, 0);
    EXPECT_TRUE(JournalElement(w.get(), uaAdded, i));
    // Each call makes exactly one step, so the steps a test draws can be counted against
    // UndoSteps.
    CommitUndoStep(w.get());
    return i;
  }
  bool Deleted(std::int32_t i) const { return (w->ElementStates[i] & esDeleted) != 0; }

  std::unique_ptr<TChildForm> w;
};

TEST_F(UndoJournalTest, RecordIs80BytesAsStored) {
  std::int32_t i = AppendArc(w.get(), false, 1.0, 2.0, 3.0, 0.0, 1.0);
  w->ElementHeaders[i].SetPen(9);
  ASSERT_TRUE(JournalElement(w.get(), uaGroupChanged, i));
  CommitUndoStep(w.get());  // the step's records reach the file when it closes
  std::string file = ReadFile("WORK/UNDO.DAT");
  ASSERT_EQ(file.size(), kUndoRecordSize);
  const auto* b = reinterpret_cast<const std::uint8_t*>(file.data());
  // Step 0, then 12 as the stored action of uaGroupChanged, then index 0.
  EXPECT_EQ(std::vector<std::uint8_t>(b, b + 12), (std::vector<std::uint8_t>{0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::memcmp(b + 12, w->ElementHeaders[i].bytes, 4), 0);
  EXPECT_EQ(std::memcmp(b + 16, w->ElementRecords[i].bytes, 64), 0);

  UndoRecord r{0x01020304, uaDeleted, -2, ElementHeader{{1, 2, 3, 4}}, ElementData{}};
  r.Data.SetDouble(7, 1.0);
  std::uint8_t out[kUndoRecordSize];
  EncodeUndoRecord(r, out);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 16),
            (std::vector<std::uint8_t>{4, 3, 2, 1, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}));
  // Double slot 7 fills record bytes 72 to 79, and 1.0 stored little-endian has 0x3F in its last
  // byte.
  EXPECT_EQ(out[79], 0x3F);
  UndoRecord back = DecodeUndoRecord(out);
  EXPECT_EQ(back.Step, r.Step);
  EXPECT_EQ(back.Index, -2);
  EXPECT_EQ(back.Header, r.Header);
  EXPECT_EQ(back.Data, r.Data);
  // A negative index is refused and journals nothing.
  EXPECT_FALSE(JournalElement(w.get(), uaAdded, -1));
}

TEST_F(UndoJournalTest, AdditionIsUndoneAndRedoneAtTheSameIndex) {
  std::int32_t line = DrawLine(0);
  EXPECT_TRUE(w->Modified);
  w->Modified = false;
  UndoStep(w.get());
  EXPECT_TRUE(Deleted(line));
  EXPECT_EQ(w->ElementCount, 1);
  EXPECT_TRUE(w->Modified);
  // Undo moves the step from the undo count to the redo count, and redo moves it back.
  EXPECT_EQ(UndoSteps, 0);
  EXPECT_EQ(RedoSteps, 1);
  RedoStep(w.get());
  EXPECT_FALSE(Deleted(line));
  EXPECT_EQ(UndoSteps, 1);
  EXPECT_EQ(RedoSteps, 0);
  UndoStep(w.get());  // and once more: the redo wrote a fresh undo step
  EXPECT_TRUE(Deleted(line));
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
}

TEST_F(UndoJournalTest, GroupDeletionAndChangeComeBackTogether) {
  std::int32_t a = DrawLine(0), b = DrawLine(20), c = DrawLine(40);
  // Clears the history, so the next undo can reach only the group step below and not the three
  // drawn lines.
  ResetUndo(w.get());
  for (std::int32_t i : {a, b, c}) {
    ASSERT_TRUE(JournalElement(w.get(), uaGroupDeleted, i));
    w->ElementStates[i] |= esDeleted;
  }
  CommitUndoStep(w.get());
  UndoStep(w.get());
  for (std::int32_t i : {a, b, c}) EXPECT_FALSE(Deleted(i));
  RedoStep(w.get());
  for (std::int32_t i : {a, b, c}) EXPECT_TRUE(Deleted(i));
  UndoStep(w.get());
  for (std::int32_t i : {a, b, c}) EXPECT_FALSE(Deleted(i));

  // A single change: the header and record go back, and forward again.
  ElementHeader oldHeader = w->ElementHeaders[b];
  ElementData oldData = w->ElementRecords[b];
  ASSERT_TRUE(JournalElement(w.get(), uaChanged, b));
  w->ElementRecords[b].SetDouble(0, 99.0);
  w->ElementHeaders[b].SetPen(7);
  CommitUndoStep(w.get());
  // Taken after the step closes, as the state the redo must bring back.
  ElementData newData = w->ElementRecords[b];
  UndoStep(w.get());
  EXPECT_EQ(w->ElementRecords[b], oldData);
  EXPECT_EQ(w->ElementHeaders[b], oldHeader);
  RedoStep(w.get());
  EXPECT_EQ(w->ElementRecords[b], newData);
  EXPECT_EQ(w->ElementHeaders[b].Pen(), 7);
}

TEST_F(UndoJournalTest, DiscardedRecordsNeverJoinALaterStep) {
  const std::int32_t kept = DrawLine(0);
  // Work given up: an addition journalled at a slot that was never filled.
  ASSERT_TRUE(JournalElement(w.get(), uaGroupAdded, kept));
  // The uncommitted group addition is dropped; committing it with the next step would make that
  // step's undo delete kept as well.
  DiscardUncommittedRecords(w.get());
  const std::int32_t next = DrawLine(20);
  UndoStep(w.get());
  EXPECT_TRUE(Deleted(next));
  EXPECT_FALSE(Deleted(kept)) << "the discarded record was replayed with the later step";
  UndoStep(w.get());
  EXPECT_TRUE(Deleted(kept));
}

TEST_F(UndoJournalTest, ElementRecordedTwiceInOneStepReturnsToItsOldestState) {
  std::int32_t a = DrawLine(0);
  ElementData original = w->ElementRecords[a];
  ASSERT_TRUE(JournalElement(w.get(), uaGroupChanged, a));
  w->ElementRecords[a].SetDouble(0, 1.0);
  // The same element journalled twice in one step: undo must restore the first record taken (the
  // original), not the 1.0 in between.
  ASSERT_TRUE(JournalElement(w.get(), uaGroupChanged, a));
  w->ElementRecords[a].SetDouble(0, 2.0);
  CommitUndoStep(w.get());
  UndoStep(w.get());
  EXPECT_EQ(w->ElementRecords[a], original);
  RedoStep(w.get());
  EXPECT_EQ(w->ElementRecords[a].Double(0), 2.0);
}

TEST_F(UndoJournalTest, CurveAdditionUndoesItsWholeChain) {
  std::int32_t before = DrawLine(0);
  // A 19-point curve stored as three chained records of 8, 8 and 3 points; the continuation flag
  // on the first two links each to the next.
  const int counts[] = {8, 8, 3};  // a 19-point curve
  std::int32_t first = w->ElementCount;
  for (int r = 0; r < 3; ++r) {
    std::int32_t i = w->ElementCount++;
    ElementHeader h{{ekCurve, 0, 0, 0}};
    h.SetCount(counts[r]);
    h.SetContinuation(r < 2 ? 1 : 0);
    w->ElementHeaders[i] = h;
    w->ElementStates[i] = esDisplayed;
  }
  std::int32_t after = DrawLine(100);
  // Only the chain's first record is journalled, yet undo must delete all three and leave the
  // lines on either side alone.
  ASSERT_TRUE(JournalElement(w.get(), uaAdded, first));
  CommitUndoStep(w.get());
  UndoStep(w.get());
  for (int r = 0; r < 3; ++r) EXPECT_TRUE(Deleted(first + r)) << r;
  EXPECT_FALSE(Deleted(before));
  EXPECT_FALSE(Deleted(after));
  RedoStep(w.get());
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(Deleted(first + r)) << r;
}

TEST_F(UndoJournalTest, StepsAreUndoneNewestFirstUntilTheHistoryIsEmpty) {
  std::vector<std::int32_t> lines;
  for (int s = 0; s < 5; ++s) lines.push_back(DrawLine(s * 20));
  ASSERT_EQ(UndoSteps, 5);
  UndoStep(w.get());
  EXPECT_TRUE(Deleted(lines[4]));
  for (int s = 0; s < 4; ++s) EXPECT_FALSE(Deleted(lines[std::size_t(s)])) << s;
  for (int n = 0; n < 4; ++n) UndoStep(w.get());
  for (std::int32_t i : lines) EXPECT_TRUE(Deleted(i));
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
  // With all five steps undone there is nothing left, so this undo only beeps.
  UndoStep(w.get());
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  // Redo walks forward through all five.
  for (int n = 0; n < 5; ++n) RedoStep(w.get());
  for (std::int32_t i : lines) EXPECT_FALSE(Deleted(i));
  RedoStep(w.get());
  EXPECT_EQ(dialog_seam::BeepCount(), 2);
}

TEST_F(UndoJournalTest, NewStepDropsTheRedoHistory) {
  std::int32_t a = DrawLine(0);
  UndoStep(w.get());
  std::int32_t b = DrawLine(20);
  dialog_seam::Clear();
  RedoStep(w.get());  // replaying A over the newer edit is refused
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  EXPECT_TRUE(Deleted(a));
  EXPECT_FALSE(Deleted(b));
  // Only b's step is left to undo; a stays deleted because its redo was dropped.
  UndoStep(w.get());
  EXPECT_TRUE(Deleted(b));
  EXPECT_TRUE(Deleted(a));
}

TEST_F(UndoJournalTest, ResetHistoryOnlyBeeps) {
  std::int32_t a = DrawLine(0);
  // After the reset neither undo nor redo has a step, so each beeps once and the line stays drawn.
  ResetUndo(w.get());
  UndoStep(w.get());
  RedoStep(w.get());
  EXPECT_EQ(dialog_seam::BeepCount(), 2);
  EXPECT_FALSE(Deleted(a));
}

TEST_F(UndoJournalTest, JournalThatCannotBeCreatedIsReportedOnceAndUndoRefuses) {
  w.reset();
  CloseUndoJournals();
  // A file named WORK keeps the folder, and so the journals, from being made.
  ASSERT_TRUE(QDir(QString::fromStdString(Path("WORK"))).removeRecursively());
  WriteFile("WORK", "not a folder");
  dialog_seam::Clear();
  EXPECT_FALSE(OpenUndoJournals());
  EXPECT_FALSE(UndoJournalUsable());
  // The failed open shows one dialog naming the undo file.
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_TRUE(dialog_seam::Shown()[0].text.contains("UNDO.DAT"));

  w = std::make_unique<TChildForm>();
  dialog_seam::Clear();
  // Edits still close their steps and mark the drawing modified.
  std::int32_t a = DrawLine(0);
  EXPECT_TRUE(w->Modified);
  // Steps are still counted while the journal is unusable, but undo and redo below both refuse
  // with a beep and leave the line drawn.
  EXPECT_EQ(UndoSteps, 1);
  UndoStep(w.get());
  RedoStep(w.get());
  EXPECT_FALSE(Deleted(a));
  EXPECT_EQ(dialog_seam::BeepCount(), 2);
  EXPECT_TRUE(dialog_seam::Shown().empty());  // reported once, at the start
}

}  // namespace
}  // namespace korvo

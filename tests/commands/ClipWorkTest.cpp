// Cut, copy and paste through the work file, with real files.

#include "commands/MoveFixture.h"
#include "commands/move/ClipWork.h"
#include "core/Helpers.h"

#include <QDir>
#include <QFile>

namespace korvo {
namespace {

// Helpers for driving the cut, copy and paste sub-functions, and for reading or replacing the work
// file they all share.
class ClipWorkTest : public test::MoveTest {
 public:
  // Runs a sub-function to its end at the point (x, y).
  void Run(std::int32_t code, double x, double y) {
    StartSubFunction(window, code);
    At(x, y);
    // The sub-function takes a single point, so SubFunction dropping back to 0 after At shows it
    // ran to its end.
    EXPECT_EQ(SubFunction, 0);
  }
  std::string Work() const { return ReadFile("WORK/WORP.KV4"); }
  void SetWork(const std::string& bytes) const { WriteFile("WORK/WORP.KV4", bytes); }
  // One entry as cut at base (0, 0): header then body.
  static std::string Entry(std::uint8_t kind, int count, int continuation, const ElementData& d, int body) {
    ElementHeader h{};
    h.SetKind(kind);
    h.SetCount(count);
    h.SetContinuation(continuation);
    // The header always takes four bytes, and body sets how many record bytes follow it: the cases
    // here use 32 for a line, 20 for a note and 64 for a curve slot.
    return std::string(reinterpret_cast<const char*>(h.bytes), 4) + std::string(reinterpret_cast<const char*>(d.bytes), std::size_t(body));
  }
};

TEST_F(ClipWorkTest, CutWritesEveryRecordAndUndoesAsOne) {
  Line(0, 0, 10, 0);
  Line(0, 5, 10, 5);
  Chain(ekCurve, 2);
  const std::int32_t untouched = Line(50, 50, 60, 60);
  // Only indexes 0 to 2 are trapped; index 3 is the second slot of the curve chain, and the cut
  // still takes it, as the four deleted states below show.
  for (std::int32_t i = 0; i < 3; ++i) window->ElementStates[i] |= esTrapped;
  Run(sfCut, 10, 10);
  const std::string bytes = Work();
  // Each line is 4 + 32 = 36 bytes and each curve slot is 4 + 64 = 68 bytes, so 72 + 136 = 208.
  ASSERT_EQ(bytes.size(), 208u);
  ElementData first{};
  std::memcpy(first.bytes, bytes.data() + 4, 32);
  // Coordinates are stored relative to the cut point: the first line starts at (0, 0), and (0, 0)
  // less (10, 10) gives −10.
  EXPECT_DOUBLE_EQ(first.Double(0), -10);
  EXPECT_DOUBLE_EQ(first.Double(1), -10);
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_TRUE(window->ElementStates[i] & esDeleted) << i;
  EXPECT_FALSE(window->ElementStates[untouched] & esDeleted);
  // One undo step brings back every element the cut deleted, including the untrapped chain slot.
  UndoStep(window);
  for (std::int32_t i = 0; i < 4; ++i) EXPECT_FALSE(window->ElementStates[i] & esDeleted) << i;
}

TEST_F(ClipWorkTest, NoteTextEndsItsEntry) {
  Note(1, 1, "ABC");
  // Nothing is trapped, so the copy asks whether to take every element, and the queued yes answers
  // that question.
  dialog_seam::Push(int(mrYes));
  Run(sfCopy, 0, 0);
  EXPECT_TRUE(Said("トラップ要素が見つかりません\n すべてコピーしますか"));
  const std::string bytes = Work();
  ASSERT_EQ(bytes.size(), 4u + 20 + 5);
  // After the 20-byte note body comes a count byte of 4, then "ABC" and its closing zero, which
  // are the four bytes that count covers.
  EXPECT_EQ(bytes.substr(24), std::string("\x04" "ABC\0", 5));
}

TEST_F(ClipWorkTest, CutInOneWindowPastesIntoAnother) {
  Line(10, 10, 20, 10);
  Note(12, 12, "T");
  TrapAll();
  Run(sfCut, 10, 10);
  NewWindow();
  window->CurrentPage = 0;
  // The line was stored as (0, 0)–(10, 0) relative to (10, 10), so pasting at (30, 10) puts its
  // ends at x 30 and 40, and the note from 12 lands at 32.
  Run(sfPaste, 30, 10);
  ASSERT_EQ(window->ElementCount, 2);
  EXPECT_DOUBLE_EQ(Rec(0).Double(0), 30);
  EXPECT_DOUBLE_EQ(Rec(0).Double(2), 40);
  EXPECT_FLOAT_EQ(Rec(1).Float(0), 32);
  // The note's text is entered into the new window's own pool, and the record's Int(4) refers to
  // it there.
  EXPECT_EQ(GetPoolText(window, Rec(1).Int(4)), "T");
  EXPECT_FALSE(Trapped(0));
  Run(sfPaste, 0, 0);
  // A paste leaves the work file in place, so a second paste adds the same two elements again.
  EXPECT_EQ(window->ElementCount, 4) << "the same file pastes again";
}

TEST_F(ClipWorkTest, MissingEmptyAndUnwritableFiles) {
  Run(sfPaste, 0, 0);
  EXPECT_TRUE(Said("保管要素が有りません"));
  dialog_seam::Clear();
  SetWork("");
  Run(sfPaste, 0, 0);
  // An empty file is not treated as a missing one: it shows no message and adds nothing.
  EXPECT_TRUE(dialog_seam::Shown().empty());
  EXPECT_EQ(window->ElementCount, 0);

  // A folder where the file should be: nothing can be written there.
  QFile::remove(QString::fromStdString(Path("WORK/WORP.KV4")));
  // A folder at the file's path makes the write fail.
  QDir().mkpath(QString::fromStdString(Path("WORK/WORP.KV4")));
  Line(0, 0, 1, 1);
  TrapAll();
  Run(sfCut, 0, 0);
  EXPECT_TRUE(Said("切り取りに失敗しました"));
  // When the cut cannot write the file, it deletes nothing and leaves the trap as it was.
  EXPECT_FALSE(window->ElementStates[0] & esDeleted);
  EXPECT_TRUE(Trapped(0));
}

TEST_F(ClipWorkTest, DamagedFilesKeepWhatCameBefore) {
  ElementData line{};
  line.SetDouble(2, 1);
  ElementData note{};
  note.SetInt(4, 0);
  // Each case starts with this valid line, so the paste must keep it, and in the last case also
  // the curve read before the line.
  const std::string good = Entry(ekLine, 0, 0, line, 32);
  struct Case {
    const char* name;
    std::string tail;
    int added;
  } cases[] = {
      {"unknown kind", Entry(9, 0, 0, line, 32), 1},
      {"curve count 0", Entry(ekCurve, 0, 0, line, 64), 1},
      {"curve count 9", Entry(ekCurve, 9, 0, line, 64), 1},
      {"hatch count 5", Entry(ekHatch, 5, 0, line, 64), 1},
      {"body cut short", Entry(ekLine, 0, 0, line, 32).substr(0, 20), 1},
      {"text cut short", Entry(ekNote, 0, 0, note, 20) + "\x05" "AB", 1},
      {"chain into a line", Entry(ekCurve, 2, 1, line, 64) + good, 2},
  };
  for (const Case& c : cases) {
    NewWindow();
    SetWork(good + c.tail);
    const std::int32_t steps = UndoSteps;
    Run(sfPaste, 0, 0);
    EXPECT_TRUE(Said("保管ファイルが壊れています")) << c.name;
    EXPECT_EQ(window->ElementCount, c.added) << c.name;
    EXPECT_FALSE(window->ElementHeaders[window->ElementCount - 1].Continues()) << c.name;
    EXPECT_EQ(UndoSteps, steps + 1) << c.name;
  }
}

TEST_F(ClipWorkTest, PasteStopsAtTheLastFreeSlot) {
  Line(0, 0, 1, 0);
  Line(0, 1, 1, 1);
  TrapAll();
  Run(sfCopy, 0, 0);
  // The two copied lines need two slots but only one is free, so the paste stores one line and
  // stops.
  ElementCapacity = window->ElementCount + 1;
  const std::int32_t records = UndoRecords;
  Run(sfPaste, 5, 5);
  EXPECT_TRUE(Said("図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります"));
  EXPECT_EQ(window->ElementCount, 3);
  // The paste that stopped early still records exactly one undo record.
  EXPECT_EQ(UndoRecords, records + 1);
}

}  // namespace
}  // namespace korvo

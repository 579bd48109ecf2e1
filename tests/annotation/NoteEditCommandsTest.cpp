// The Text page's editing commands driven through a real drawing window: the
// arrow tip move with the pointer put on the tip, text changes with their
// limits, undo, a missing text and a full pool, size and angle changes, the
// relocation of an anchor, and the size change of a whole page.

#include "AnnotationFixture.h"

#include "annotation/NoteEditCommands.h"
#include "core/model/ElementRecords.h"
#include "core/geometry/Geometry.h"
#include "files/DrawingFile.h"
#include "platform/Pointer.h"

#include <QDir>

namespace korvo::test {
namespace {

class NoteEditCommandsTest : public AnnotationCommandsTest {
 public:
  void SetUp() override {
    AnnotationCommandsTest::SetUp();
    if (HasFatalFailure()) return;
    NoteChangeAngle = 0.0;
  }
  std::int32_t Note(std::int32_t kind, std::vector<float> values, const char* text = nullptr, int page = 0) {
    ElementData r{};
    for (std::size_t i = 0; i < values.size(); ++i) r.SetFloat(int(i), values[i]);
    const int slot = kind == ekBalloon ? 5 : 4;
    if (kind == ekNote || kind == ekLeaderNote || kind == ekBalloon)
      r.SetInt(slot, text ? AddPoolText(window, U8ToSjis(text)) : -1);
    const int current = window->CurrentPage;
    window->CurrentPage = page;
    window->PageUsed[page] = window->PageShown[page] = 1;
    const std::int32_t i = AppendNote(window, true, kind, r);
    window->CurrentPage = current;
    return i;
  }
  std::string TextOf(std::int32_t i) const {
    const int slot = window->ElementHeaders[i].Kind() == ekBalloon ? 5 : 4;
    return SjisToU8(GetPoolText(window, window->ElementRecords[i].Int(slot)));
  }
};

// Answers the input line that a text change opens at once: checks the text
// it offers, then enters another.
Act Retyped(std::string offered, std::string entry) {
  return [offered, entry](AnnotationCommandsTest&) {
    dialog_seam::Push(DialogHandler([offered, entry](QDialog& d) {
      auto& dlg = dynamic_cast<TInputDlg&>(d);
      EXPECT_EQ(dlg.ComboBox->currentText().toStdString(), offered);
      dlg.ComboBox->setEditText(QString::fromStdString(entry));
      QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Return);
      return dlg.result() == 0 ? int(mrCancel) : dlg.result();
    }));
  };
}
Act Then(Act first, Act second) {
  return [first, second](AnnotationCommandsTest& t) {
    first(t);
    second(t);
  };
}

std::string Repeat(const char* piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

TEST_F(NoteEditCommandsTest, TextChangesWithTheirLimits) {
  struct Case {
    const char* name;
    std::int32_t kind;
    const char* text;           // the element's text (nullptr: none)
    std::vector<std::string> entries;  // one input line each, after a pick
    const char* want;
    std::vector<const char*> boxes;
  };
  const std::string n254 = Repeat("あ", 127), n255 = std::string(255, 'x');
  const Case cases[] = {
      {"note 255 bytes refused, 254 taken", ekNote, "OLD", {n255, n254}, n254.c_str(),
       {"注記文字数は２５４文字までです。"}},
      {"leader note, an empty text refused", ekLeaderNote, "OLD", {"", "NEW"}, "NEW", {"無効な文字列です。"}},
      {"balloon 11 bytes refused, 10 taken", ekBalloon, "1", {"0123456789A", "0123456789"}, "0123456789",
       {"バルーン文字数は１０文字までです。"}},
      {"a note without text gets an entry", ekNote, nullptr, {"NEW"}, "NEW", {}},
  };
  for (const Case& c : cases) {
    NewWindow();
    const std::int32_t i = c.kind == ekBalloon ? Note(c.kind, {20, 20, 40, 0, 5}, c.text)
                                               : Note(c.kind, {20, 20, 40, 0, 3.5f}, c.text);
    const std::int32_t steps = UndoSteps;
    ResetCommand(window, 1289);
    std::string offered = c.text ? c.text : "";
    for (const std::string& entry : c.entries) {
      Then(Retyped(offered, entry), PickAt(20, 20))(*this);
      offered = TextOf(i);
    }
    EXPECT_EQ(TextOf(i), c.want) << c.name;
    EXPECT_EQ(ShownMessages(), Utf8List(c.boxes)) << c.name;
    EXPECT_EQ(UndoSteps, steps + 1) << c.name;
    EXPECT_EQ(CommandStep, 1) << c.name;
    EXPECT_EQ(dialog_seam::Pending(), 0u) << c.name;
  }
}

TEST_F(NoteEditCommandsTest, TextChangeUndoesRedoesAndIsSaved) {
  const std::int32_t i = Note(ekNote, {20, 20, 0, 3.5f}, "OLD");
  const std::int32_t oldSlot = window->ElementRecords[i].Int(4);
  ResetCommand(window, 1289);
  Then(Retyped("OLD", "NEW"), PickAt(20, 20))(*this);
  EXPECT_EQ(TextOf(i), "NEW");
  EXPECT_EQ(GetPoolText(window, oldSlot), "OLD") << "the old entry is kept";
  UndoStep(window);
  EXPECT_EQ(TextOf(i), "OLD");
  RedoStep(window);
  EXPECT_EQ(TextOf(i), "NEW");
  QDir().mkpath(QString::fromStdString(Path("DRAW")));
  const std::string path = Path("DRAW/TEXT.DG4");
  ASSERT_TRUE(SaveDrawing(window, path));
  NewWindow();
  ASSERT_TRUE(LoadDrawing(window, path, false));
  EXPECT_EQ(TextOf(i), "NEW");
}

TEST_F(NoteEditCommandsTest, TextChangeRefusals) {
  Note(ekArrow, {60, 60, 80, 60});
  const std::int32_t i = Note(ekNote, {20, 20, 0, 3.5f}, "OLD");
  TextPoolCapacity = window->PoolTextCount + 1;
  const std::int32_t steps = UndoSteps;
  ResetCommand(window, 1289);
  PickAt(60, 60)(*this);
  Then(Retyped("OLD", "NEW"), PickAt(20, 20))(*this);
  EXPECT_EQ(ShownMessages(), Utf8List({"対象外の注記です。", "データ量が設定値を超えました"}));
  EXPECT_EQ(TextOf(i), "OLD");
  EXPECT_EQ(UndoSteps, steps);
  // The input line closed without OK: nothing, and a new pick starts over.
  dialog_seam::Push(int(mrCancel));
  PickAt(20, 20)(*this);
  EXPECT_EQ(CommandStep, 1);
  EXPECT_EQ(TextOf(i), "OLD");
}

TEST_F(NoteEditCommandsTest, ArrowTipMovesButNotOntoItsNeighbour) {
  struct Case {
    const char* name;
    std::int32_t kind;
    std::vector<float> values;
    double pickX, pickY;   // the anchor, where annotations are picked
    const char* refused;   // the neighbour of the tip, typed
    double wantTip[2];
  };
  const Case cases[] = {
      {"leader onto its text position", ekLeaderNote, {10, 10, 30, 30}, 10, 10, "10,10", {25, 5}},
      {"bent arrow onto its first bend", ekArrow2, {0, 0, 30, 30, 30, 10}, 0, 0, "30,10", {25, 5}},
      {"balloon onto its centre", ekBalloon, {10, 10, 40, 40, 5}, 10, 10, "10,10", {25, 5}},
  };
  for (const Case& c : cases) {
    NewWindow();
    const std::int32_t i = Note(c.kind, c.values, c.kind == ekBalloon ? "1" : c.kind == ekLeaderNote ? "L" : nullptr);
    const ElementData before = window->ElementRecords[i];
    const std::int32_t steps = UndoSteps;
    ResetCommand(window, 1288);
    PickAt(c.pickX, c.pickY)(*this);
    ASSERT_EQ(CommandStep, 2) << c.name;
    EXPECT_EQ(window->ExcludedElement, i) << c.name;
    const int beeps = dialog_seam::BeepCount();
    Typed(c.refused)(*this);
    EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1) << c.name;
    EXPECT_EQ(CommandStep, 2) << c.name;
    Typed("25,5")(*this);
    const ElementData& d = window->ElementRecords[i];
    EXPECT_EQ(d.Float(2), 25.0f) << c.name;
    EXPECT_EQ(d.Float(3), 5.0f) << c.name;
    EXPECT_EQ(d.Float(0), before.Float(0)) << c.name;
    EXPECT_EQ(window->ExcludedElement, -1) << c.name;
    EXPECT_EQ(UndoSteps, steps + 1) << c.name;
    UndoStep(window);
    EXPECT_TRUE(window->ElementRecords[i] == before) << c.name;
  }
  Note(ekNote, {60, 60, 0, 3.5f}, "N");
  ResetCommand(window, 1288);
  PickAt(60, 60)(*this);
  EXPECT_EQ(ShownMessages().back(), QString::fromUtf8("矢印ではありません。"));
}

// The pointer goes to the tip's pixel, or to the nearest edge of the window
// when the tip lies outside it.
TEST_F(NoteEditCommandsTest, PointerGoesToTheTipWithinTheWindow) {
  const QPoint origin = window->mapToGlobal(QPoint(0, 0));
  const int w = window->width(), h = window->height();
  struct Case {
    double x, y;
    QPoint want;
  };
  const Case cases[] = {
      {30, 30, origin + Pixel(30, 30)},
      {10000, 30, QPoint(origin.x() + w, origin.y() + Pixel(30, 30).y())},
      {-10000, -10000, QPoint(origin.x(), origin.y() + h)},
      {30, 10000, QPoint(origin.x() + Pixel(30, 30).x(), origin.y())},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointerPositionOf(window, c.x, c.y), c.want) << c.x << "," << c.y;
  }
  Note(ekArrow, {10, 10, 30, 30});
  ResetCommand(window, 1288);
  PickAt(10, 10)(*this);
  ASSERT_TRUE(LastPointerPlacement());
  EXPECT_EQ(*LastPointerPlacement(), origin + Pixel(30, 30));
}

TEST_F(NoteEditCommandsTest, SizeAngleAndAnchorChanges) {
  CurrentTextSize = 5;
  const std::int32_t note = Note(ekNote, {20, 20, 0, 3.5f}, "N");
  const std::int32_t leader = Note(ekLeaderNote, {50, 20, 60, 40}, "L");
  const std::int32_t arrow = Note(ekArrow2, {80, 20, 90, 40, 95, 30});

  ResetCommand(window, 1290);
  PickAt(50, 20)(*this);
  PickAt(20, 20)(*this);
  EXPECT_EQ(window->ElementRecords[note].Float(3), 5.0f);
  EXPECT_EQ(CommandStep, 1) << "stays for the next note";

  ResetCommand(window, 1291);
  Typed("360")(*this);
  EXPECT_EQ(CommandStep, 1);
  EXPECT_EQ(NoteChangeAngle, 360.0);
  EXPECT_EQ(window->LastValue, 360.0) << "the refused value offered";
  Typed("359.9")(*this);
  PickAt(20, 20)(*this);
  EXPECT_FLOAT_EQ(window->ElementRecords[note].Float(2), float(DegToRadian(359.9)));
  EXPECT_EQ(ShownMessages(), Utf8List({"文字サイズ変更できるのは注記のみです。", "設定角度が範囲外です。"}));

  // Only the anchor moves: the tip and the bends stay.
  for (std::int32_t i : {leader, arrow}) {
    const ElementData before = window->ElementRecords[i];
    ResetCommand(window, 1292);
    PickAt(i == leader ? 50 : 80, 20)(*this);
    EXPECT_EQ(window->ExcludedElement, i);
    Typed("0,-30")(*this);
    const ElementData& d = window->ElementRecords[i];
    EXPECT_EQ(d.Float(0), 0.0f);
    EXPECT_EQ(d.Float(1), -30.0f);
    for (int s = 2; s < 8; ++s) EXPECT_EQ(d.Float(s), before.Float(s)) << s;
    EXPECT_EQ(window->ExcludedElement, -1);
  }
}

TEST_F(NoteEditCommandsTest, SizeAllChangesTheCurrentPagesNotesInOneStep) {
  CurrentTextSize = 7;
  ResetCommand(window, 1293);
  const std::int32_t steps = UndoSteps;
  QTest::keyClicks(window, "y");
  EXPECT_EQ(UndoSteps, steps) << "an empty page writes no step";

  const std::int32_t a = Note(ekNote, {20, 20, 0, 3.5f}, "A");
  const std::int32_t b = Note(ekNote, {40, 20, 0, 2.5f}, "B");
  const std::int32_t leader = Note(ekLeaderNote, {60, 20, 70, 30}, "L");
  const std::int32_t other = Note(ekNote, {20, 40, 0, 3.5f}, "O", 1);
  ResetCommand(window, 1293);
  QTest::keyClicks(window, "n");
  EXPECT_EQ(window->ElementRecords[a].Float(3), 3.5f);
  ResetCommand(window, 1293);
  QTest::keyClicks(window, "y");
  EXPECT_EQ(window->ElementRecords[a].Float(3), 7.0f);
  EXPECT_EQ(window->ElementRecords[b].Float(3), 7.0f);
  EXPECT_EQ(window->ElementRecords[leader].Float(2), 70.0f);
  EXPECT_EQ(window->ElementRecords[other].Float(3), 3.5f) << "another page";
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  EXPECT_EQ(window->ElementRecords[a].Float(3), 3.5f);
  EXPECT_EQ(window->ElementRecords[b].Float(3), 2.5f);
}

}  // namespace
}  // namespace korvo::test

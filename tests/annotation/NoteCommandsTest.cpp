// The Text page's creation commands driven through a real drawing window:
// the records they add, the text limits and quoting, quick texts, the angle
// and balloon diameter limits, tips on picked elements, full store and pool,
// pens and slant bits, the balloon diameter change with its undo, and what
// each step declares.

#include "AnnotationFixture.h"

#include "core/model/ElementRecords.h"
#include "core/geometry/Geometry.h"

#include <cmath>

namespace korvo::test {
namespace {

// Drives the text-page creation commands, codes 1280 to 1287, through a fresh drawing window with
// typed points and texts, picks, right clicks, quick texts and Space, and checks what they add.
// The table test compares each added record's kind, leading floats and pool text with NoteWant. It
// also counts pool texts, undo steps, beeps and boxes, and leaves the rest to per-case checks.
// Note plants existing annotations to quote or change. Separate tests cover a tip at a circle
// centre, pens and slant bits, the balloon diameter change with undo, and what each step declares.
struct NoteWant {
  std::uint8_t kind;
  std::vector<double> values;  // the leading float values
  const char* text;           // UTF-8; nullptr for the kinds without text
};

struct NoteCase {
  const char* name;
  std::int32_t code;
  std::function<void(TChildForm*)> setup;
  std::vector<Act> inputs;
  std::vector<NoteWant> notes;  // the annotations added, in store order
  int beeps;                    // plain beeps (a message box beeps as well)
  std::vector<const char*> boxes;
  // Runs after the shared checks with the index of the first added element.
  std::function<void(AnnotationCommandsTest&, std::int32_t from)> check = nullptr;
};

// Balloons keep their pool text index in int slot 5, other text kinds in slot 4; Note writes
// through this and the table loop reads through it.
int TextSlot(std::uint8_t kind) { return kind == ekBalloon ? 5 : 4; }

// Writes the floats from slot 0 and adds the text to the pool when given. It returns what
// AppendNote returns, which the balloon change test uses as the element index.
std::int32_t Note(TChildForm* w, std::int32_t kind, std::vector<float> values, const char* text = nullptr) {
  ElementData r{};
  for (std::size_t i = 0; i < values.size(); ++i) r.SetFloat(int(i), values[i]);
  if (text) r.SetInt(TextSlot(std::uint8_t(kind)), AddPoolText(w, U8ToSjis(text)));
  return AppendNote(w, true, kind, r);
}

// Repeat("あ", 127) is 381 bytes in UTF-8 but 254 in Shift-JIS, two bytes per kana, so after
// U8ToSjis it is exactly the longest text accepted.
std::string Repeat(const char* piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

const char* const kPointPrompt = "注記配置座標を入力して下さい。";
const char* const kCapacity = "データ量が設定値を超えました";
// 0.049 and 300.01 draw this box and 0.05 and 300 are accepted; the change command draws it for
// 301.
const char* const kBadDiameter = "バルーン直径が範囲外\n（３００以内）";

TEST_F(AnnotationCommandsTest, AnnotationsOfEveryCommand) {
  const NoteCase cases[] = {
      {"note: level, at the current text size", 1280, nullptr, {Typed("10,20"), Typed("ABC")},
       {{ekNote, {10, 20, 0, 3.5}, "ABC"}}, 0, {}},
      {"note: an empty text and 255 bytes are refused, 254 bytes accepted", 1280, nullptr,
       {Typed("0,0"), Typed(""), Typed(std::string(255, 'a')), Typed(Repeat("あ", 127))},
       {{ekNote, {0, 0, 0, 3.5}, nullptr}}, 0, {"無効な文字列です。", "注記文字数は２５４文字までです。"},
       [](AnnotationCommandsTest& t, std::int32_t from) {
         // The stored text is the 127 kana as 254 Shift-JIS bytes, taken after the empty and
         // 255-byte texts were refused.
         const std::string& text = GetPoolText(t.window, t.window->ElementRecords[from].Int(4));
         EXPECT_EQ(text.size(), 254u);
         EXPECT_EQ(text, U8ToSjis(Repeat("あ", 127)));
       }},
      {"note: a quick text from the drop-down", 1280,
       [](TChildForm*) { QuickTextList = {"QT1", "QT2"}; }, {Typed("1,1"), QuickText(1)},
       {{ekNote, {1, 1, 0, 3.5}, "QT2"}}, 0, {}},
      {"note: quoting a leader note copies its text into a pool entry of its own", 1280,
       [](TChildForm* w) { Note(w, ekLeaderNote, {30, 30, 20, 20}, "引用"); }, {Typed("0,0"), PickAt(30, 30)},
       {{ekNote, {0, 0, 0, 3.5}, "引用"}}, 0, {},
       [](AnnotationCommandsTest& t, std::int32_t from) {
         // The new note points at its own pool entry, not at the quoted leader note's.
         EXPECT_NE(t.window->ElementRecords[from].Int(4), t.window->ElementRecords[0].Int(4));
       }},
      {"note: quoting an arrow is refused, a click on nothing beeps", 1280,
       [](TChildForm* w) { Note(w, ekArrow, {30, 30, 20, 20}); },
       {Typed("0,0"), PickAt(30, 30), PickAt(-60, -60), Typed("OK")}, {{ekNote, {0, 0, 0, 3.5}, "OK"}}, 1,
       {"引用出来るのは注記のみです。"}},
      {"angled note: beyond 360 degrees refused, -360 accepted, then a series at that angle", 1281, nullptr,
       {Typed("360.5"), Typed("-360"), Typed("5,5"), Typed("X"), Typed("7,7"), Typed("Y")},
       {{ekNote, {5, 5, -kTwoPi, 3.5}, "X"}, {ekNote, {7, 7, -kTwoPi, 3.5}, "Y"}}, 0,
       {"角度設定範囲は ±360.0度です。"},
       [](AnnotationCommandsTest&, std::int32_t) {
         // After each text the command returns to step 2 and keeps the angle: -360 degrees is
         // stored as -2pi, and 360.5 was refused with a box.
         EXPECT_EQ(CommandStep, 2);
         EXPECT_EQ(StatusPanelText(spPrompt), kPointPrompt);
         EXPECT_DOUBLE_EQ(NoteAngle, -kTwoPi);
       }},
      {"leader note: a tip on a line beyond its end lands on its extension", 1282,
       [](TChildForm* w) { AppendLine(w, true, 0, 0, 10, 0); }, {PickAt(12, 1), Typed("30,10"), Typed("LN")},
       {{ekLeaderNote, {30, 10}, "LN"}}, 0, {},
       [](AnnotationCommandsTest& t, std::int32_t from) {
         // The tip at (12,1) lands on the extension of the line from (0,0) to (10,0): its x
         // matches ClickPoint's result for the same pick, and its y is the line's 0.
         double cx = 0, cy = 0;
         t.ClickPoint(12, 1, cx, cy);
         EXPECT_NEAR(t.window->ElementRecords[from].Float(2), cx, 1e-5);
         EXPECT_EQ(t.window->ElementRecords[from].Float(3), 0.0f);
       }},
      {"arrow: free end and tip typed", 1283, nullptr, {Typed("1,2"), Typed("3,4")},
       {{ekArrow, {3, 4, 1, 2, 0, 0, 0, 0}, nullptr}}, 0, {}},
      {"arrow with a bend, by right clicks", 1284, nullptr, {RightAt(1, 2), RightAt(5, 6), RightAt(3, 4)},
       {{ekArrow2, {3, 4, 1, 2, 5, 6, 0, 0}, nullptr}}, 0, {}},
      {"arrow with two bends, the first at a picked point", 1285, [](TChildForm* w) { AppendPoint(w, true, 10, 10); },
       {Typed("0,0"), PickAt(10, 10), Typed("20,0"), Typed("30,5")},
       {{ekArrow3, {30, 5, 0, 0, 10, 10, 20, 0}, nullptr}}, 0, {}},
      {"balloon: diameter limits, no quoting, its own text limit", 1286, nullptr,
       {Typed("0,0"), Typed("10,10"), Typed("0.049"), Typed("300.01"), Typed("0.05"), PickAt(5, 5),
        Typed(std::string(255, 'b')), Typed("12")},
       {{ekBalloon, {10, 10, 0, 0, 0.025}, "12"}}, 1,
       {kBadDiameter, kBadDiameter, "バルーン文字数は２５４文字までです。"},
       [](AnnotationCommandsTest& t, std::int32_t from) {
         // Slot 4 holds 0.025, half the accepted 0.05; in the next case Space and 300 give 5 and
         // 150. PickAt(5,5) is this case's one plain beep.
         EXPECT_EQ(t.window->ElementRecords[from].Int(6), -1);
         EXPECT_EQ(BalloonDiameter, 0.05);
       }},
      {"balloon: Space repeats the diameter of the start, 300 is accepted", 1286, nullptr,
       {Typed("0,0"), Typed("10,10"), SpaceKey(), Typed("A"), Typed("0,0"), Typed("1,1"), Typed("300"), Typed("B")},
       {{ekBalloon, {10, 10, 0, 0, 5}, "A"}, {ekBalloon, {1, 1, 0, 0, 150}, "B"}}, 0, {}},
      {"full store: no element and no text", 1280, [](TChildForm* w) { ElementCapacity = w->ElementCount; },
       {Typed("0,0"), Typed("T")}, {}, 0, {kCapacity},
       [](AnnotationCommandsTest&, std::int32_t) { EXPECT_EQ(CommandStep, 1) << "restarted"; }},
      {"full pool: a balloon is refused", 1286,
       [](TChildForm* w) { TextPoolCapacity = w->PoolTextCount + 1; },
       {Typed("0,0"), Typed("1,1"), Typed("5"), Typed("T")}, {}, 0, {kCapacity}},
      {"full pool: an arrow, which has no text, is added", 1283,
       [](TChildForm* w) { TextPoolCapacity = w->PoolTextCount + 1; }, {Typed("0,0"), Typed("1,1")},
       {{ekArrow, {1, 1, 0, 0}, nullptr}}, 0, {}},
  };
  for (const NoteCase& c : cases) {
    // Globals the cases change are reset before each case, and each case gets a fresh window.
    ElementCapacity = 1000;
    TextPoolCapacity = 100;
    BalloonDiameter = 10.0;
    NoteAngle = 0.0;
    QuickTextList.clear();
    NewWindow();
    if (c.setup) c.setup(window);
    const std::int32_t from = window->ElementCount;
    const std::int32_t texts = window->PoolTextCount;
    const std::int32_t undoBefore = UndoSteps;
    ResetCommand(window, c.code);
    const int beeps = dialog_seam::BeepCount();
    for (const Act& act : c.inputs) act(*this);

    ASSERT_EQ(window->ElementCount - from, std::int32_t(c.notes.size())) << c.name;
    int withText = 0;
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
      const NoteWant& want = c.notes[i];
      const std::int32_t index = from + std::int32_t(i);
      const ElementData& r = window->ElementRecords[index];
      EXPECT_EQ(window->ElementHeaders[index].Kind(), want.kind) << c.name;
      for (std::size_t s = 0; s < want.values.size(); ++s)
        EXPECT_NEAR(r.Float(int(s)), want.values[s], 1e-5) << c.name << " note " << i << " slot " << s;
      // Each note, leader note or balloon adds one pool text and other kinds none, which the pool
      // count check below relies on.
      if (want.kind == ekNote || want.kind == ekLeaderNote || want.kind == ekBalloon) {
        ++withText;
        if (want.text) {
          EXPECT_EQ(GetPoolText(window, r.Int(TextSlot(want.kind))), U8ToSjis(want.text)) << c.name;
        }
      }
      EXPECT_TRUE(window->ElementStates[index] & esDisplayed) << c.name;
    }
    EXPECT_EQ(window->PoolTextCount - texts, withText) << c.name;
    EXPECT_EQ(UndoSteps - undoBefore, std::int32_t(c.notes.size())) << c.name;
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.beeps + int(c.boxes.size())) << c.name;
    EXPECT_EQ(ShownMessages(), Utf8List(c.boxes)) << c.name;
    // No dialog may remain queued after the inputs.
    EXPECT_EQ(dialog_seam::Pending(), 0u) << c.name;
    if (c.check) c.check(*this, from);
  }
}

// A tip picked on a circle with the cursor exactly at the centre lands
// straight above the centre.
TEST_F(AnnotationCommandsTest, TipAtACircleCentreLandsAboveIt) {
  // The circle is centred at the point ClickPoint reports for (50,50), the place PickAt(50,50)
  // picks below.
  double cx = 0, cy = 0;
  ClickPoint(50, 50, cx, cy);
  AppendCircle(window, true, cx, cy, 2);
  ResetCommand(window, 1286);
  PickAt(50, 50)(*this);
  Typed("60,60")(*this);
  Typed("20")(*this);
  Typed("7")(*this);
  ASSERT_EQ(window->ElementCount, 2);
  const ElementData& r = window->ElementRecords[1];
  EXPECT_NEAR(r.Float(2), cx, 1e-5);
  // The tip goes to (cx, cy + 2), straight above the centre at the radius, and the typed diameter
  // 20 is stored as 10 in slot 4.
  EXPECT_NEAR(r.Float(3), cy + 2, 1e-5);
  EXPECT_EQ(r.Float(4), 10.0f);
}

// New annotations take the current pen, or the automatic text pen, and the
// slant switch, arrows included.
TEST_F(AnnotationCommandsTest, AnnotationPensAndSlantBits) {
  struct PenCase {
    std::int32_t code;
    std::vector<Act> inputs;
    std::int32_t currentPen;
    std::int32_t slant;
    int pen;
  };
  // Here a current pen of -1 gives pen 4 for arrows as well as texts, other pens are taken as set,
  // and the slant bit follows a nonzero TextSlantState.
  const PenCase cases[] = {
      {1283, {Typed("0,0"), Typed("1,1")}, -1, 1, 4},
      {1283, {Typed("0,0"), Typed("1,1")}, 9, 0, 9},
      {1280, {Typed("0,0"), Typed("T")}, -1, 1, 4},
      {1286, {Typed("0,0"), Typed("1,1"), Typed("5"), Typed("T")}, 12, 1, 12},
  };
  for (const PenCase& c : cases) {
    CurrentPen = c.currentPen;
    TextSlantState = c.slant;
    // The window is shared by all cases, so each new element's index is the count before its run.
    const std::int32_t index = window->ElementCount;
    ResetCommand(window, c.code);
    for (const Act& act : c.inputs) act(*this);
    ASSERT_EQ(window->ElementCount, index + 1) << c.code;
    const ElementHeader& h = window->ElementHeaders[index];
    EXPECT_EQ(h.Pen(), c.pen) << c.code;
    EXPECT_EQ(h.Slant(), c.slant != 0) << c.code;
    EXPECT_EQ(h.LineType(), 0) << c.code;
    EXPECT_EQ(h.bytes[3], 0) << c.code;
    EXPECT_EQ(h.Page(), 0) << c.code;
  }
}

TEST_F(AnnotationCommandsTest, BalloonDiameterChangesInPlaceAndUndoes) {
  CurrentPen = 5;
  Note(window, ekNote, {0, 0, 0, 3.5}, "N");
  // Slot 4 is 4 here, so the last value 10 offered at step 2 is not taken from this balloon.
  const std::int32_t b = Note(window, ekBalloon, {40, 40, 60, 20, 4}, "9");
  window->ElementRecords[b].SetInt(6, -1);
  const ElementData before = window->ElementRecords[b];
  const ElementHeader header = window->ElementHeaders[b];
  ResetCommand(window, 1287);
  EXPECT_EQ(StatusPanelText(spPrompt), "直径変更バルーンを選択してください。");
  EXPECT_EQ(window->PickFilter, pfAnnotation | pfCurrentPage);
  EXPECT_EQ(window->InputFlags, 0);
  // Picking the plain note at (0,0) is refused and the command stays at step 1.
  PickAt(0, 0)(*this);
  EXPECT_EQ(ShownMessages(), Utf8List({"バルーンのみ対象です。"}));
  EXPECT_EQ(CommandStep, 1);
  PickAt(40, 40)(*this);
  EXPECT_EQ(CommandStep, 2);
  EXPECT_EQ(StatusPanelText(spPrompt), "バルーン直径を入力して下さい。");
  EXPECT_EQ(window->InputFlags, ifNumber);
  EXPECT_TRUE(window->HasLastValue);
  EXPECT_EQ(window->LastValue, 10.0);
  // 301 is refused at step 2. 20 is then stored as 10 in slot 4 with the rest of the record and
  // header kept, BalloonDiameter becomes 20, and one undo step is added.
  Typed("301")(*this);
  EXPECT_EQ(CommandStep, 2);
  const std::int32_t steps = UndoSteps;
  Typed("20")(*this);
  EXPECT_EQ(ShownMessages(), Utf8List({"バルーンのみ対象です。", kBadDiameter}));
  EXPECT_EQ(CommandStep, 1) << "restarted";
  EXPECT_EQ(window->ElementCount, b + 1) << "changed, not added";
  EXPECT_EQ(UndoSteps, steps + 1);
  ElementData want = before;
  want.SetFloat(4, 10);
  EXPECT_TRUE(window->ElementRecords[b] == want) << "centre, tip and text kept";
  EXPECT_TRUE(window->ElementHeaders[b] == header) << "pen and slant kept";
  EXPECT_TRUE(window->ElementStates[b] & esDisplayed);
  EXPECT_EQ(BalloonDiameter, 20.0);
  UndoStep(window);
  EXPECT_TRUE(window->ElementRecords[b] == before);
}

// What each step declares: prompt, pick filter, input flags and the last value.
TEST_F(AnnotationCommandsTest, NoteStepsPromptAndDeclareWhatTheyAccept) {
  // Expected filter and flag values, compared as plain numbers.
  constexpr std::int32_t point = 63, pointFlags = 14, text = 0x10010;
  const char* const tip = "引き出し位置を入力して下さい。";
  const char* const end = "終了位置を入力して下さい。";
  const char* const noteText = "注記文字を入力してください。";
  struct Step {
    Act act;  // nullptr: the command's start
    const char* prompt;
    std::int32_t filter, flags;
    // Unset skips the check; an empty inner value requires no shown value, and a number requires
    // that value.
    std::optional<std::optional<double>> last;  // checked when set: shown value or none
  };
  struct Command {
    std::int32_t code;
    std::vector<Step> steps;
  };
  const std::optional<double> none;
  const Command commands[] = {
      {1280, {{nullptr, kPointPrompt, point, pointFlags, {}}, {Typed("1,1"), noteText, 0x200, text, none}}},
      {1281,
       {{nullptr, "注記配置角度を入力して下さい。", 0, 1, std::optional<double>(0.0)},
        {Typed("30"), kPointPrompt, point, pointFlags, none},
        {Typed("1,1"), noteText, 0x200, text, none}}},
      {1282,
       {{nullptr, tip, point, pointFlags, {}},
        {Typed("1,1"), kPointPrompt, point, pointFlags, {}},
        {Typed("2,2"), noteText, 0x200, text, none}}},
      {1283, {{nullptr, tip, point, pointFlags, {}}, {Typed("1,1"), end, point, pointFlags, {}}}},
      {1284,
       {{nullptr, tip, point, pointFlags, {}},
        {Typed("1,1"), "折れ位置を入力して下さい。", point, pointFlags, {}},
        {Typed("2,2"), end, point, pointFlags, {}}}},
      {1285,
       {{nullptr, tip, point, pointFlags, {}},
        {Typed("1,1"), "折れ位置１を入力して下さい。", point, pointFlags, {}},
        {Typed("2,2"), "折れ位置２を入力して下さい。", point, pointFlags, {}},
        {Typed("3,3"), end, point, pointFlags, {}}}},
      {1286,
       {{nullptr, tip, point, pointFlags, {}},
        {Typed("1,1"), end, point, pointFlags, {}},
        {Typed("2,2"), "バルーン直径を入力して下さい。", 0, 1, std::optional<double>(10.0)},
        {Typed("10"), "バルーン文字を入力してください。", 0, text, none}}},
      {1287, {{nullptr, "直径変更バルーンを選択してください。", 0x1200, 0, none}}},
  };
  for (const Command& c : commands) {
    // Each step after the first performs its input, after which CommandStep must equal its
    // position plus one.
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
      if (s.last) {
        EXPECT_EQ(window->HasLastValue, s.last->has_value()) << at;
        if (s.last->has_value() && window->HasLastValue) {
          EXPECT_EQ(window->LastValue, **s.last) << at;
        }
      }
    }
  }
  EXPECT_EQ(dialog_seam::Pending(), 0u);
  // No command gets its final input, so nothing is added.
  EXPECT_EQ(window->ElementCount, 0);
}

}  // namespace
}  // namespace korvo::test

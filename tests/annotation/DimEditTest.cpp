// Moving, aligning and editing dimensions through a real drawing window, and
// the dimension text dialog with its markup buttons, degrees-minutes-seconds
// and fit buttons; edits undone, redone, saved and read back.

#include "AnnotationFixture.h"

#include "annotation/DimEdit.h"
#include "annotation/FitToleranceTable.h"
#include "core/model/ElementRecords.h"
#include "core/geometry/Geometry.h"
#include "files/DrawingFile.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace korvo::test {
namespace {

// Codes for the move, align and edit commands.
constexpr std::int32_t kMove = 1036, kAlign = 1037, kEdit = 1038;

// A dimension of the kind with its points, value and text, added as a command would.
std::int32_t AddDim(TChildForm* w, std::int32_t kind, std::vector<float> floats, double value, const char* text) {
  // Float slots are filled in list order. The value is written only for kinds with a non-negative
  // DimValueOffset.
  DimensionRecord r{};
  for (std::size_t s = 0; s < floats.size(); ++s) r.SetFloat(int(s), floats[s]);
  if (DimValueOffset(kind) >= 0) r.SetDoubleAt(DimValueOffset(kind), value);
  // The text is converted to Shift JIS before it enters the pool.
  return AddDimension(w, kind, r, U8ToSjis(text));
}
// A horizontal dimension between (x, 0) and (x + 10, 0) with its text at (px, py).
std::int32_t AddLinear(TChildForm* w, double x, double px, double py, double value = 10, const char* text = "10") {
  // Same layout as the command test: placement, A, B, then the direction (0, 1).
  return AddDim(w, ekDimLinear, {float(px), float(py), float(x), 0, float(x + 10), 0, 0, 1}, value, text);
}

// Reads the pool text that Int slot `slot` of element i refers to.
std::string Text(const TChildForm* w, std::int32_t i, int slot) { return GetPoolText(w, w->ElementRecords[i].Int(slot)); }

// Answers the next dialog: fills it, then presses OK (or Cancel).
void Answer(std::function<void(TDimEditDlg&)> fill, bool ok = true) {
  // Queues a handler for the next dialog opened by the code under test, so it must be pushed
  // before the pick that opens it.
  dialog_seam::Push(DialogHandler([fill, ok](QDialog& d) {
    auto& dlg = dynamic_cast<TDimEditDlg&>(d);
    if (fill) fill(dlg);
    (ok ? dlg.OkBtn : dlg.CancelBtn)->click();
    // Read after the click: an OK that leaves the dialog open reports mrCancel.
    return dlg.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  }));
}

TEST_F(AnnotationCommandsTest, MoveChangesThePositionByKind) {
  // Moving this datum dimension changes only Float slot 1; the typed x is ignored.
  const std::int32_t datum = AddDim(window, ekDimDatumX, {35, 50, 35, 7, 0, 0, 25}, 25, "25");
  const std::int32_t linear = AddLinear(window, 0, 3, -20);
  const ElementData before = window->ElementRecords[datum];
  const std::int32_t steps = UndoSteps;

  ResetCommand(window, kMove);
  EXPECT_EQ(StatusPanelText(spPrompt), "移動する寸法線を選択して下さい。");
  EXPECT_EQ(window->PickFilter, pfDimension | pfCurrentPage);
  PickAt(35, 50)(*this);
  EXPECT_EQ(StatusPanelText(spPrompt), "異動先の座標を入力して下さい。");
  // The picked dimension is excluded while it follows the pointer, and reset to −1 once placed.
  EXPECT_EQ(window->ExcludedElement, datum);
  Typed("90,80")(*this);
  ElementData want = before;
  want.SetFloat(1, 80);
  EXPECT_EQ(window->ElementRecords[datum], want) << "only the height";
  EXPECT_EQ(window->ExcludedElement, -1);
  EXPECT_EQ(UndoSteps, steps + 1);

  // A linear dimension with the centring button down: the line through the
  // new point, the text centred on it.
  DimSetCenterDown = true;
  PickAt(3, -20)(*this);
  Typed("40,-30")(*this);
  // The line moves to y = −30. The 2-character text "10" at pitch 3.2 is centred on the middle x =
  // 5, so it starts at 1.8.
  EXPECT_NEAR(window->ElementRecords[linear].Float(0), 5 - 2 * 3.2 / 2, 1e-5);
  EXPECT_NEAR(window->ElementRecords[linear].Float(1), -30, 1e-5);
  // Undo brings back the old y.
  UndoStep(window);
  EXPECT_NEAR(window->ElementRecords[linear].Float(1), -20, 1e-5);
}

TEST_F(AnnotationCommandsTest, AnotherCommandDuringAMoveLeavesTheDimension) {
  const std::int32_t i = AddLinear(window, 0, 3, -20);
  AppendLine(window, true, 30, -30, 30, 30);
  const ElementHeader header = window->ElementHeaders[i];
  const ElementData record = window->ElementRecords[i];
  ResetCommand(window, kMove);
  PickAt(3, -20)(*this);
  // Moves the pointer so the dimension is dragged before the switch.
  MoveTo(Pixel(20, 20));
  // Switching to the x distance command mid-move must leave the dimension exactly as it was.
  ResetCommand(window, 1024);
  EXPECT_EQ(window->ElementHeaders[i], header);
  EXPECT_EQ(window->ElementRecords[i], record);
  EXPECT_EQ(window->ExcludedElement, -1);
  EXPECT_TRUE(window->ElementStates[i] & esDisplayed);
  ResetCommand(window, kMove);
  PickAt(3, -20)(*this);
  // Step 2 shows the pick was accepted, so the exclusion really ended.
  EXPECT_EQ(CommandStep, 2) << "pickable again";
}

TEST_F(AnnotationCommandsTest, AlignBringsLinearDimensionsOntoTheReferenceLine) {
  const std::int32_t reference = AddLinear(window, 0, 2, 30);
  const std::int32_t other = AddLinear(window, 20, 22, 10);
  // A radius dimension, which the align command refuses.
  const std::int32_t radius = AddDim(window, ekDimRadius, {-30, 0, -40, 0, 5, 0}, 5, "R5");
  const char* const linearOnly = "整列対象は水平.垂直.距離寸法のみです。";
  const std::int32_t steps = UndoSteps;
  ResetCommand(window, kAlign);
  EXPECT_EQ(StatusPanelText(spPrompt), "整列基準になる寸法線を選択して下さい。");
  // The radius is refused as reference: the step stays 1 and the linearOnly message is shown.
  PickAt(-30, 0)(*this);
  EXPECT_EQ(CommandStep, 1);
  PickAt(2, 30)(*this);
  EXPECT_EQ(StatusPanelText(spPrompt), "整列する寸法線を選択して下さい。");
  EXPECT_EQ(window->PickFilter, pfDimension);
  // The other dimension takes the reference's y = 30 and keeps its x = 22.
  PickAt(22, 10)(*this);
  EXPECT_NEAR(window->ElementRecords[other].Float(0), 22, 1e-5);
  EXPECT_NEAR(window->ElementRecords[other].Float(1), 30, 1e-5) << "up by 20";
  // Refused again at step 2, giving the second linearOnly message.
  PickAt(-30, 0)(*this);
  EXPECT_EQ(CommandStep, 2) << "the reference stays for the next one";
  // Only the one aligned dimension records an undo step.
  EXPECT_EQ(UndoSteps, steps + 1);
  EXPECT_EQ(ShownMessages(), Utf8List({linearOnly, linearOnly}));
  (void)reference;
  (void)radius;
}

// (text, button) -> (text, beep) for the markup buttons and ClearFit.
TEST_F(AnnotationCommandsTest, MarkupButtonsWorkOnTheShiftJisText) {
  const std::int32_t i = AddLinear(window, 0, 3, -20);
  // The dialog is driven directly, without any command.
  TDimEditDlg* dlg = DimEditDlg();
  dlg->FormShow(window, i);
  using Click = void (TDimEditDlg::*)();
  struct Case {
    const char* text;
    Click button;
    const char* want;
    bool beep;
  };
  // Each row reads start text, button, text after, beep. An add whose markup is already there, or
  // a delete that finds none, beeps and leaves the text. LimitDel removes trailing fit symbols and
  // beeps in none of these rows.
  const Case cases[] = {
      {"12", &TDimEditDlg::OutAddClick, "(12)", false},
      {"(12)", &TDimEditDlg::OutAddClick, "(12)", true},
      {"(12)", &TDimEditDlg::OutDelClick, "12", false},
      {"(12", &TDimEditDlg::OutDelClick, "12", false},
      {"12)", &TDimEditDlg::OutDelClick, "12)", true},
      {"12", &TDimEditDlg::PieAddClick, "φ12", false},
      {"φ12", &TDimEditDlg::PieAddClick, "φ12", true},
      {"φ12", &TDimEditDlg::PieDelClick, "12", false},
      {"12φ", &TDimEditDlg::PieDelClick, "12φ", true},
      {"12", &TDimEditDlg::PCDAddClick, "PCD12", false},
      {"PCD12", &TDimEditDlg::PCDAddClick, "PCD12", true},
      {"PCD12", &TDimEditDlg::PcdDelClick, "12", false},
      {"PC12", &TDimEditDlg::PcdDelClick, "PC12", true},
      {"12", &TDimEditDlg::PulusMinusAddClick, "12±", false},
      {"12±0.1", &TDimEditDlg::PulusMinusAddClick, "12±0.1", true},
      {"±12±", &TDimEditDlg::PulusMinusDelClick, "12±", false},
      {"12", &TDimEditDlg::PulusMinusDelClick, "12", true},
      {"10H7h6", &TDimEditDlg::LimitDelClick, "10H7", false},
      {"10h6H7", &TDimEditDlg::LimitDelClick, "10", false},
      {"h6", &TDimEditDlg::LimitDelClick, "", false},
      {"H", &TDimEditDlg::LimitDelClick, "H", false},
      // The 'H' here is the second byte of ォ: no fit symbol.
      {"10ォ7", &TDimEditDlg::LimitDelClick, "10ォ7", false},
  };
  for (const Case& c : cases) {
    dlg->DimText->setText(QString::fromUtf8(c.text));
    // Set before every click, so the LimitDel rows can check that it is emptied.
    dlg->HiLimit->setText("+0.1");
    const int beeps = dialog_seam::BeepCount();
    (dlg->*c.button)();
    EXPECT_EQ(dlg->DimText->text(), QString::fromUtf8(c.want)) << c.text;
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.beep ? 1 : 0) << c.text;
    if (c.button == &TDimEditDlg::LimitDelClick) {
      EXPECT_TRUE(dlg->HiLimit->text().isEmpty()) << c.text;
    }
  }
}

TEST_F(AnnotationCommandsTest, DegreesMinutesSecondsForAnglesOnly) {
  // b's value 29.99999 must come out as 30°0′0″.
  const std::int32_t a = AddDim(window, ekDimAngle, {10, 10, 0, 0, 0, 1, 5, 5}, 30.5, "30.5ﾟ");
  const std::int32_t b = AddDim(window, ekDimAngle, {20, 10, 0, 0, 0, 1, 5, 5}, 29.99999, "30ﾟ");
  const std::int32_t c = AddLinear(window, 0, 3, -20);
  struct Case {
    std::int32_t index;
    const char* want;
    int beeps;
  };
  // A linear dimension is not an angle: the button beeps and the text stays "10".
  for (const Case& k : {Case{a, "30°30′0″", 0}, Case{b, "30°0′0″", 0}, Case{c, "10", 1}}) {
    TDimEditDlg* dlg = DimEditDlg();
    dlg->FormShow(window, k.index);
    const int beeps = dialog_seam::BeepCount();
    dlg->Conv60->click();
    EXPECT_EQ(dlg->DimText->text(), QString::fromUtf8(k.want));
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, k.beeps);
  }
}

// Which fields each kind offers; disabled ones are silver.
TEST_F(AnnotationCommandsTest, DialogFieldsByKind) {
  const QColor silver(192, 192, 192);
  struct Case {
    std::int32_t index;
    bool tolerances, aux;
    const char* real;
  };
  // Chamfer and radius offer no tolerances, diameter and datum Y do, and none of these enables
  // DimExt. RealData shows the stored value to five decimals.
  const Case cases[] = {
      {AddDim(window, ekDimChamfer, {5, 5, 0, 0, 3, 3, 0.7f, 0.7f}, 3, "C3"), false, false, "3.00000"},
      {AddDim(window, ekDimRadius, {20, 0, 0, 0, 10, 0}, 10, "R10"), false, false, "10.00000"},
      {AddDim(window, ekDimDiameter, {-20, 0, 0, 0, 10, 0}, 20, "φ20"), true, false, "20.00000"},
      {AddDim(window, ekDimDatumY, {80, 7, 35, 7, 0, 0, 3}, 3, "3"), true, false, "3.00000"},
  };
  for (const Case& c : cases) {
    TDimEditDlg* dlg = DimEditDlg();
    dlg->FormShow(window, c.index);
    EXPECT_EQ(dlg->HiLimit->isEnabled(), c.tolerances) << c.index;
    EXPECT_EQ(dlg->LoLimit->isEnabled(), c.tolerances) << c.index;
    EXPECT_EQ(dlg->DimExt->isEnabled(), c.aux) << c.index;
    EXPECT_EQ(dlg->HiLimit->palette().color(QPalette::Base) == silver, !c.tolerances) << c.index;
    EXPECT_EQ(dlg->DimExt->palette().color(QPalette::Base), silver) << c.index;
    EXPECT_EQ(dlg->RealData->text(), c.real) << c.index;
    EXPECT_FALSE(dlg->RealData->isEnabled());
    // The text field starts with the kind's first text slot, converted from Shift JIS.
    EXPECT_EQ(dlg->DimText->text(), FromSjis(Text(window, c.index, TextSlots(window->ElementHeaders[c.index].Kind())[0])));
  }
}

// The coordinate dimension: both texts change, its value field stays empty.
TEST_F(AnnotationCommandsTest, EditingACoordinateDimension) {
  AppendPoint(window, true, 10, 5);
  // Code 1033 is driven with a typed origin, a picked point and a typed placement, adding one
  // dimension.
  ResetCommand(window, 1033);
  Typed("0,0")(*this);
  PickAt(10, 5)(*this);
  Typed("20,20")(*this);
  ASSERT_EQ(window->ElementCount, 2);
  const ElementData before = window->ElementRecords[1];
  ResetCommand(window, kEdit);
  Answer([](TDimEditDlg& d) {
    EXPECT_EQ(d.DimText->text(), "X10.00");
    EXPECT_EQ(d.DimExt->text(), "Y 5.00");
    EXPECT_TRUE(d.DimExt->isEnabled());
    EXPECT_FALSE(d.HiLimit->isEnabled());
    EXPECT_EQ(d.HiLimit->palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_TRUE(d.RealData->text().isEmpty());
    const int beeps = dialog_seam::BeepCount();
    // Tolerances are disabled for this kind, so a fit button beeps.
    d.FitButtons[fsH7]->click();
    EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
    d.DimText->setText("X=10");
    d.DimExt->setText("Y=5");
  });
  PickAt(20, 20)(*this);
  // This kind keeps its two texts in Int slots 4 and 5.
  EXPECT_EQ(Text(window, 1, 4), "X=10");
  EXPECT_EQ(Text(window, 1, 5), "Y=5");
  // Editing texts leaves Float slots 0 to 3 unchanged.
  for (int s : {0, 1, 2, 3}) EXPECT_EQ(window->ElementRecords[1].Float(s), before.Float(s));
}

// Edit, undo, redo, save and read back: the texts each step shows.
TEST_F(AnnotationCommandsTest, TextEditsAreUndoneRedoneAndSaved) {
  const std::int32_t i = AddLinear(window, 0, 3, -20, 25, "25");
  const std::int32_t steps = UndoSteps;
  ResetCommand(window, kEdit);
  EXPECT_EQ(StatusPanelText(spPrompt), "編集する寸法線を選択して下さい。");
  Answer([](TDimEditDlg& d) {
    EXPECT_EQ(d.DimText->text(), "25");
    EXPECT_EQ(d.RealData->text(), "25.00000");
    // A stored value of 25 selects the H7 row that gives +0.021 / −0.
    d.FitButtons[fsH7]->click();
    EXPECT_EQ(d.HiLimit->text(), "+0.021");
    EXPECT_EQ(d.LoLimit->text(), "-0");
  });
  PickAt(3, -20)(*this);
  EXPECT_EQ(CommandStep, 1) << "restarted";
  EXPECT_EQ(UndoSteps, steps + 1);
  EXPECT_TRUE(window->Modified);
  struct Shown {
    const char* main;
    const char* upper;
    const char* lower;
  };
  auto expect = [&](const Shown& s, const char* at) {
    EXPECT_EQ(Text(window, i, 10), s.main) << at;
    EXPECT_EQ(Text(window, i, 11), s.upper) << at;
    EXPECT_EQ(Text(window, i, 12), s.lower) << at;
  };
  // The fit button appended "H7" to the main text and filled both tolerance fields.
  const Shown edited{"25H7", "+0.021", "-0"}, original{"25", "", ""};
  expect(edited, "edited");
  UndoStep(window);
  expect(original, "undone");
  // Undo restores −1 in slot 11, not an empty text entry.
  EXPECT_EQ(window->ElementRecords[i].Int(11), -1);
  RedoStep(window);
  expect(edited, "redone");

  // Emptying the upper tolerance gives -1; the unchanged texts keep their entries.
  const std::int32_t lower = window->ElementRecords[i].Int(12), main = window->ElementRecords[i].Int(10);
  Answer([](TDimEditDlg& d) { d.HiLimit->clear(); });
  PickAt(3, -20)(*this);
  EXPECT_EQ(window->ElementRecords[i].Int(11), -1);
  EXPECT_EQ(window->ElementRecords[i].Int(12), lower);
  EXPECT_EQ(window->ElementRecords[i].Int(10), main);
  // Undo of the clearing edit returns the "+0.021" tolerance.
  UndoStep(window);
  expect(edited, "undone again");

  const std::string path = Path("EDITED.DG4");
  // The edited texts must survive a save to a file and a load into a fresh window.
  ASSERT_TRUE(SaveDrawing(window, path));
  NewWindow();
  ASSERT_TRUE(LoadDrawing(window, path, false));
  expect(edited, "read back");
}

TEST_F(AnnotationCommandsTest, CancelUnchangedOkAndAFullPool) {
  const std::int32_t i = AddLinear(window, 0, 3, -20, 25, "25");
  const ElementData record = window->ElementRecords[i];
  const std::int32_t texts = window->PoolTextCount, steps = UndoSteps;
  ResetCommand(window, kEdit);

  // Cancel after a fit click changes neither the record nor the pool.
  Answer([](TDimEditDlg& d) { d.FitButtons[fsH7]->click(); }, false);
  PickAt(3, -20)(*this);
  EXPECT_EQ(window->ElementRecords[i], record) << "cancelled";
  EXPECT_EQ(window->PoolTextCount, texts);
  EXPECT_EQ(CommandStep, 1);

  // Cleared so the check below shows that OK without a change still marks the drawing modified,
  // while adding no undo step.
  window->Modified = false;
  Answer(nullptr);
  PickAt(3, -20)(*this);
  EXPECT_EQ(window->ElementRecords[i], record) << "OK without a change";
  EXPECT_EQ(UndoSteps, steps);
  EXPECT_TRUE(window->Modified);

  // Three new texts with room for two: told, nothing changes, the dialog stays.
  TextPoolCapacity = window->PoolTextCount + 3;
  // OK with the pool too small shows the message and leaves the dialog open (result 0), so the
  // handler cancels it itself.
  dialog_seam::Push(DialogHandler([](QDialog& d) {
    auto& dlg = dynamic_cast<TDimEditDlg&>(d);
    dlg.FitButtons[fsH7]->click();
    dlg.OkBtn->click();
    EXPECT_EQ(dlg.result(), 0) << "still open";
    EXPECT_EQ(ShownMessages(), Utf8List({"データ量が設定値を超えました"}));
    dlg.CancelBtn->click();
    return int(mrCancel);
  }));
  PickAt(3, -20)(*this);
  EXPECT_EQ(window->ElementRecords[i], record);
  EXPECT_EQ(window->PoolTextCount, texts);
  EXPECT_EQ(UndoSteps, steps);
}

// ---- fits ----

TEST(FitToleranceTable, EveryRowIsAToleranceGradeWide) {
  // ISO 286-1 standard tolerance grades IT6, IT7, IT8 by size step, micrometres.
  const int it[3][kFitSizeSteps] = {{6, 8, 9, 11, 13, 16, 19, 22, 25, 29, 32, 36, 40},
                                    {10, 12, 15, 18, 21, 25, 30, 35, 40, 46, 52, 57, 63},
                                    {14, 18, 22, 27, 33, 39, 46, 54, 63, 72, 81, 89, 97}};
  // The grade each fit index is measured against. The width Upper − Lower is compared with the
  // grade's micrometre width at every size step.
  const int grade[kFitCount] = {6, 7, 8, 6, 6, 6, 6, 7, 8, 6, 6, 6};
  for (int f = 0; f < kFitCount; ++f)
    for (int s = 0; s < kFitSizeSteps; ++s) {
      const FitDeviation d = FitToleranceTable[f][s];
      EXPECT_EQ(d.Upper - d.Lower, it[grade[f] - 6][s]) << FitSymbolText(f) << " step " << s;
    }
}

TEST(FitToleranceTable, TellingRowsAndSizeSteps) {
  struct Row {
    int fit;
    double size;
    const char* upper;
    const char* lower;
  };
  // Several rows have the same fit at a size step's bounds: 3 stays in the first step while 3.0001
  // moves up; 600 falls in the last step, and 0 and −5 in the first.
  const Row rows[] = {
      {fsH7, 3, "+0.01", "-0"},         {fsH7, 40, "+0.025", "-0"},        {fsH7, 450, "+0.063", "-0"},
      {fsh6, 1, "+0", "-0.006"},        {fsh6, 40, "+0", "-0.016"},        {fsh6, 450, "+0", "-0.040"},
      {fsM6, 2, "-0.002", "-0.008"},    {fsM6, 40, "-0.004", "-0.020"},    {fsM6, 450, "-0.010", "-0.050"},
      {fsP6, 2, "-0.006", "-0.012"},    {fsP6, 40, "-0.021", "-0.037"},    {fsP6, 450, "-0.055", "-0.095"},
      {fsm6, 2, "+0.008", "+0.002"},    {fsm6, 40, "+0.025", "+0.009"},    {fsm6, 450, "+0.063", "+0.023"},
      {fsf6, 2, "-0.006", "-0.012"},    {fsf6, 40, "-0.025", "-0.041"},    {fsf6, 450, "-0.068", "-0.108"},
      {fsH7, 25, "+0.021", "-0"},       {fsh6, 25, "+0", "-0.013"},        {fsM6, 280, "-0.009", "-0.041"},
      {fsM6, 5, "-0.001", "-0.009"},    {fsh7, 1, "+0", "-0.01"},          {fsH8, 100, "+0.054", "-0"},
      {fsF6, 200, "+0.079", "+0.050"},  {fsp6, 350, "+0.098", "+0.062"},   {fsH6, 12, "+0.011", "-0"},
      {fsh8, 60, "+0", "-0.046"},       {fsF6, 1, "+0.012", "+0.006"},     {fsP6, 130, "-0.036", "-0.061"},
      // Size steps: a bound belongs to its own step; anything above 400 to the last.
      {fsH7, 3.0001, "+0.012", "-0"},   {fsH7, 50, "+0.025", "-0"},        {fsH7, 600, "+0.063", "-0"},
      {fsH7, 0, "+0.01", "-0"},         {fsH7, -5, "+0.01", "-0"},
  };
  for (const Row& r : rows) {
    const int step = FitSizeStep(r.size);
    EXPECT_EQ(FitUpperText(r.fit, step), r.upper) << FitSymbolText(r.fit) << " " << r.size;
    EXPECT_EQ(FitLowerText(r.fit, step), r.lower) << FitSymbolText(r.fit) << " " << r.size;
  }
}

// The fit buttons on the dialog: symbol and tolerances by the stored value,
// the check boxes, and the kinds that take none.
TEST_F(AnnotationCommandsTest, FitButtons) {
  // With false scale 2 the text "50" shows twice the stored value 25. H7 gives +0.021, the row for
  // 25, not +0.025, the row for 50, so fits use the stored value.
  DimOutScale = 2;  // the printed value is not the size
  const std::int32_t linear = AddLinear(window, 0, 3, -20, 25, "50");
  const std::int32_t big = AddLinear(window, 0, 3, 20, 280, "280");
  const std::int32_t chamfer = AddDim(window, ekDimChamfer, {5, 5, 0, 0, 3, 3, 0.7f, 0.7f}, 3, "C3");
  TDimEditDlg* dlg = DimEditDlg();
  dlg->FormShow(window, linear);
  dlg->FitButtons[fsH7]->click();
  EXPECT_EQ(dlg->DimText->text(), "50H7");
  EXPECT_EQ(dlg->HiLimit->text(), "+0.021");
  dlg->FitButtons[fsh6]->click();
  // h6 for 25 gives +0 / −0.013.
  EXPECT_EQ(dlg->DimText->text(), "50h6") << "a fit replaces the last";
  EXPECT_EQ(dlg->HiLimit->text(), "+0");
  EXPECT_EQ(dlg->LoLimit->text(), "-0.013");
  // With DimTextAdd off, the f6 click puts no symbol in the text and the earlier h6 is removed.
  // The tolerances still follow f6, with −0.033 as the lower one.
  dlg->DimTextAdd->setChecked(false);
  dlg->FitButtons[fsf6]->click();
  EXPECT_EQ(dlg->DimText->text(), "50");
  EXPECT_EQ(dlg->LoLimit->text(), "-0.033");
  // With KousaAdd off as well, the fit click empties both tolerance fields.
  dlg->KousaAdd->setChecked(false);
  dlg->FitButtons[fsf6]->click();
  EXPECT_TRUE(dlg->HiLimit->text().isEmpty());
  EXPECT_TRUE(dlg->LoLimit->text().isEmpty());
  // Both boxes are restored before the dialog is reused.
  dlg->DimTextAdd->setChecked(true);
  dlg->KousaAdd->setChecked(true);

  dlg->FormShow(window, big);
  // 280 falls in the step whose M6 row is −0.009 / −0.041.
  dlg->FitButtons[fsM6]->click();
  EXPECT_EQ(dlg->HiLimit->text(), "-0.009");
  EXPECT_EQ(dlg->LoLimit->text(), "-0.041");

  dlg->FormShow(window, chamfer);
  const int beeps = dialog_seam::BeepCount();
  // A chamfer takes no fit: every fit button beeps and the text stays "C3".
  for (QPushButton* b : dlg->FitButtons) b->click();
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + kFitCount);
  EXPECT_EQ(dlg->DimText->text(), "C3");
}

// KousaAdd off empties the fields, so OK clears the tolerances the dimension had.
TEST_F(AnnotationCommandsTest, FitWithoutTolerancesClearsThem) {
  const std::int32_t i = AddLinear(window, 0, 3, -20, 25, "25");
  ResetCommand(window, kEdit);
  // The first edit gives the dimension H7 tolerances in slots 11 and 12.
  Answer([](TDimEditDlg& d) { d.FitButtons[fsH7]->click(); });
  PickAt(3, -20)(*this);
  ASSERT_EQ(Text(window, i, 11), "+0.021");
  Answer([](TDimEditDlg& d) {
    // The h7 click with KousaAdd off empties the fields. Turning it back on does not refill them,
    // so OK writes −1 to both tolerance slots while "25h7" replaces "25H7".
    d.KousaAdd->setChecked(false);
    d.FitButtons[fsh7]->click();
    d.KousaAdd->setChecked(true);
  });
  PickAt(3, -20)(*this);
  EXPECT_EQ(Text(window, i, 10), "25h7");
  EXPECT_EQ(window->ElementRecords[i].Int(11), -1);
  EXPECT_EQ(window->ElementRecords[i].Int(12), -1);
}

}  // namespace
}  // namespace korvo::test

// Dimensions and annotations of every kind, made by the Dim and Text page
// commands where they exist and appended as their commands lay them out
// otherwise, saved to a drawing file, reopened in another window and compared
// slot by slot: headers (pen, slant, inside and direction bits), geometry,
// values at their odd offsets, and every text by its bytes.

#include "annotation/AnnotationCommands.h"
#include "annotation/NoteCommands.h"
#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "files/DrawingFile.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <memory>
#include <string>

namespace korvo {
namespace {

class AnnotationRoundTripTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 200;
    TextPoolCapacity = 100;
    Scale = 1.0;
    Grid = 1.0;
    PaperSize = 3;
    test::SetDefaultAttributes();
    test::SetAnnotationDefaults();
    CommandRestart = nullptr;
    SubFunction = 0;
    ASSERT_TRUE(OpenUndoJournals());
    RegisterAnnotationCommands();
    dialog_seam::Clear();
  }
  void TearDown() override {
    CloseUndoJournals();
    CurrentPen = -1;
    TextSlantState = 0;
    ProgramFolderTest::TearDown();
  }

  std::unique_ptr<TChildForm> NewWindow() { return test::NewPagedWindow(800, 600); }

  // The inputs of a command step, as the drawing window routes them.
  void At(double x, double y) {
    CursorX = x;
    CursorY = y;
    DispatchCommand(w.get(), cePoint);
  }
  void Pick(std::int32_t index, double x, double y) {
    w->PickedElement = index;
    CursorX = x;
    CursorY = y;
    DispatchCommand(w.get(), ceElement);
  }
  void Text(const std::string& sjis) {
    InputText = sjis;
    DispatchCommand(w.get(), ceValue);
  }
  void Value(double v) {
    InputValue = v;
    DispatchCommand(w.get(), ceValue);
  }

  std::unique_ptr<TChildForm> w;
};

ElementData Floats(std::initializer_list<float> values) {
  ElementData d{};
  int s = 0;
  for (float v : values) d.SetFloat(s++, v);
  return d;
}

TEST_F(AnnotationRoundTripTest, DimensionsAndNotesOfEveryKindSavedReopenedAndCompared) {
  w = NewWindow();
  const std::int32_t p0 = AppendPoint(w.get(), true, 0, 0);
  const std::int32_t p1 = AppendPoint(w.get(), true, 12.25, 7);
  const std::int32_t l1 = AppendLine(w.get(), true, 0, 20, 40, 20);
  const std::int32_t l2 = AppendLine(w.get(), true, 0, 32, 40, 32);

  // ---- linear dimensions by the three commands ----
  ResetCommand(w.get(), 1024);
  Pick(p0, 0, 0);
  Pick(p1, 12.25, 7);
  At(5, -10);
  TextSlantState = 1;
  ResetCommand(w.get(), 1025);
  Pick(p0, 0, 0);
  Pick(p1, 12.25, 7);
  At(30, 3);
  TextSlantState = 0;
  CurrentPen = 7;
  ResetCommand(w.get(), 1026);
  Pick(l1, 10, 20);
  Pick(l2, 10, 32);
  At(25, 50);
  CurrentPen = -1;
  // Tolerances as the dimension text dialog leaves them.
  const std::int32_t linear = w->ElementCount - 1;
  w->ElementRecords[linear].SetInt(11, AddPoolText(w.get(), "+0.1"));
  w->ElementRecords[linear].SetInt(12, AddPoolText(w.get(), "-0.05"));

  // ---- the other dimension kinds as their commands lay them out ----
  auto dim = [&](std::int32_t kind, const ElementData& record, double value) {
    ElementData r = record;
    if (DimValueOffset(kind) >= 0) r.SetDoubleAt(DimValueOffset(kind), value);
    return AddDimension(w.get(), kind, r, DimValueText(kind, value, false));
  };
  dim(ekDimChamfer, Floats({50, 50, 40, 40, 45, 45, 0.7071f, 0.7071f}), 5);
  const std::int32_t radius = dim(ekDimRadius, Floats({60, 10, 50, 0, 8, 2}), 8);
  w->ElementHeaders[radius].SetInside(true);
  dim(ekDimDiameter, Floats({80, 10, 70, 0, 6, 0}), 12);
  dim(ekDimAngle, Floats({100, 20, 90, 0, -0.5f, 1.2f, 30, 25}), 97.40282517);
  ElementData coordinate = Floats({120, 30, 110, 20});
  coordinate.SetInt(4, AddPoolText(w.get(), "X110.00"));
  coordinate.SetInt(5, AddPoolText(w.get(), "Y20.00"));
  AppendDimension(w.get(), true, ekDimCoordinate, coordinate);
  const std::int32_t automatic = dim(ekDimAuto, Floats({130, 40, 120, 30, 125, 40, 12.8f}), 123.456);
  w->ElementHeaders[automatic].SetLineType(adUp);
  dim(ekDimDatumX, Floats({140, 5, 140, 0, 0, 0, 140}), 140);
  dim(ekDimDatumY, Floats({5, 150, 0, 150, 0, 0, 150}), 150);

  // ---- annotations by the Text page commands ----
  ResetCommand(w.get(), 1280);
  At(10, 60);
  Text(U8ToSjis(std::string("注記") + std::string(250, 'x')));  // 254 bytes
  ResetCommand(w.get(), 1281);
  Value(30);
  At(10, 70);
  Text(U8ToSjis("角度"));
  TextSlantState = 1;
  ResetCommand(w.get(), 1282);
  At(0, 80);
  At(20, 90);
  Text("LEADER");
  ResetCommand(w.get(), 1283);
  At(0, 100);
  At(10, 110);
  ResetCommand(w.get(), 1284);
  At(0, 120);
  At(5, 125);
  At(10, 120);
  ResetCommand(w.get(), 1285);
  At(0, 130);
  At(5, 135);
  At(10, 130);
  At(15, 135);
  TextSlantState = 0;
  ResetCommand(w.get(), 1286);
  At(30, 140);
  At(40, 150);
  Value(12);
  Text("15");
  // A balloon without a text still keeps its circle and arrow.
  ElementData empty = Floats({60, 150, 50, 140, 4});
  empty.SetInt(5, -1);
  empty.SetInt(6, -1);
  AppendNote(w.get(), true, ekBalloon, empty);

  EXPECT_TRUE(dialog_seam::Shown().empty());
  // Every kind is there, each once or more.
  for (std::uint8_t kind : {16, 17, 18, 19, 20, 21, 22, 23, 24, 32, 33, 34, 35, 36, 37}) {
    bool found = false;
    for (std::int32_t i = 0; i < w->ElementCount; ++i) found = found || w->ElementHeaders[i].Kind() == kind;
    EXPECT_TRUE(found) << int(kind);
  }

  const std::string path = Path("ANNOT.DG4");
  ASSERT_TRUE(SaveDrawing(w.get(), path));
  auto r = NewWindow();
  ASSERT_TRUE(LoadDrawing(r.get(), path, false));
  EXPECT_TRUE(dialog_seam::Shown().empty());
  ASSERT_EQ(r->ElementCount, w->ElementCount);
  for (std::int32_t n = 0; n < w->ElementCount; ++n) {
    const int kind = w->ElementHeaders[n].Kind();
    EXPECT_EQ(r->ElementHeaders[n], w->ElementHeaders[n]) << "header of kind " << kind;
    const ElementData& a = w->ElementRecords[n];
    const ElementData& b = r->ElementRecords[n];
    const auto textSlots = TextSlots(kind);
    for (int s = 0; s < DrawingBodySize(kind) / 4; ++s) {
      if (std::find(textSlots.begin(), textSlots.end(), s) != textSlots.end()) {
        EXPECT_EQ(b.Int(s) == -1, a.Int(s) == -1) << kind << " slot " << s;
        EXPECT_EQ(GetPoolText(r.get(), b.Int(s)), GetPoolText(w.get(), a.Int(s))) << kind << " slot " << s;
      } else {
        EXPECT_EQ(le::Get32(b.bytes + 4 * s), le::Get32(a.bytes + 4 * s)) << kind << " slot " << s;
      }
    }
    if (DimValueOffset(kind) >= 0) {
      EXPECT_EQ(b.DoubleAt(DimValueOffset(kind)), a.DoubleAt(DimValueOffset(kind))) << kind;
    }
  }
  // The long note's text came back whole.
  bool longNote = false;
  for (std::int32_t n = 0; n < r->ElementCount; ++n)
    if (r->ElementHeaders[n].Kind() == ekNote && GetPoolText(r.get(), r->ElementRecords[n].Int(4)).size() == 254)
      longNote = true;
  EXPECT_TRUE(longNote);
}

}  // namespace
}  // namespace korvo

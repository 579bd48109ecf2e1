// The DXF import of the interchange menu: layers to pages with Yes, No and
// Cancel, the extents corner, colours and the black conversion, solids and
// texts, the captions of imported drawings, damaged, missing and empty files,
// the refusal during a sub-function and a full store.

#include "common/HostileFiles.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/ImportName.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"
#include "shell/ShellFixture.h"

#include <QAction>
#include <algorithm>
#include <string>
#include <vector>

namespace korvo::test {
namespace {

// Builds a HEADER section holding only $EXTMIN, with group 10 as x and 20 as y; the values are
// strings so a test can pass an exponent such as "1e13".
std::string Header(const std::string& x, const std::string& y) {
  return Lines({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", x, "20", y, "0", "ENDSEC"});
}

// Three layers in table order: "0" with colour 7, "A" with colour 1 and "B" with colour 7. The Yes
// import gives pages in this order, so "0", "A" and "B" become pages 0, 1 and 2 whatever order the
// entities come in.
std::string LayerTable() {
  return Lines({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "0", "62", "7", "0",
                "LAYER", "2", "A", "62", "1", "0", "LAYER", "2", "B", "62", "7", "0", "ENDTAB", "0", "ENDSEC"});
}

// Without a colour no group 62 is written, so the line takes its layer's colour. With one, group
// 62 goes before the start point (10, 20) and the end point (11, 21).
std::string Line(const std::string& layer, double x1, double y1, double x2, double y2, const char* colour = nullptr) {
  std::string s = Lines({"0", "LINE", "8", layer});
  if (colour) s += Lines({"62", colour});
  return s + Lines({"10", std::to_string(x1), "20", std::to_string(y1), "11", std::to_string(x2), "21",
                    std::to_string(y2)});
}

// Wraps the entity text in an ENTITIES section and ends the file with EOF. A file cut short
// therefore loses its EOF first.
std::string Entities(const std::string& body) {
  return Lines({"0", "SECTION", "2", "ENTITIES"}) + body + Lines({"0", "ENDSEC", "0", "EOF"});
}

class DxfImportTest : public ShellTest {
 protected:
  // Sets the globals the expectations rest on, so no test inherits another's settings. The pages
  // are expected on paper 2, colour 0 without black conversion gives pen 0, and 1000 elements fit.
  TKorvoForm* Start() {
    TKorvoForm* f = Open();
    PaperSize = 2;
    BlackConvert = false;
    WhiteConvert = false;
    AutoPenLine = 1;
    ElementCapacity = 1000;
    return f;
  }
  // Imports the file with the answer to the layer question; the new window or null.
  TChildForm* Import(TKorvoForm* f, const std::string& relative, int answer) {
    // The window count decides the result, so a refused, failed or cancelled import reads as null
    // even if it changed the active window.
    const int before = f->DrawingCount();
    dialog_seam::Clear();
    // The seam answers boxes in the order they are pushed: first the file dialog with the path,
    // then the layer question. Files that fail before the question leave the second answer unused.
    dialog_seam::Push(QString::fromStdString(Path(relative)));
    dialog_seam::Push(answer);
    f->DxfIn->trigger();
    Flush();
    return f->DrawingCount() > before ? f->ActiveDrawing() : nullptr;
  }
  static std::string PageName(TChildForm* w, int n) {
    // A NameIndex of -1 marks a page without a name, shown as "-".
    return w->Pages[n].NameIndex == -1 ? "-" : GetPoolText(w, w->Pages[n].NameIndex);
  }
};

TEST_F(DxfImportTest, LayersToPagesYesNoCancel) {
  TKorvoForm* f = Start();
  WriteFile("DXF/L.DXF", LayerTable() + Entities(Line("B", 0, 0, 10, 0) + Line("A", 0, 0, 0, 10) +
                                                 Line("0", 1, 1, 2, 2) + Line("NEW", 5, 5, 6, 6)));
  TChildForm* w = Import(f, "DXF/L.DXF", mrYes);
  ASSERT_NE(w, nullptr);
  // Two boxes: the file dialog and the layer question.
  ASSERT_EQ(dialog_seam::Shown().size(), 2u);
  EXPECT_EQ(dialog_seam::Shown()[1].text, QString::fromUtf8("レイヤを展開しますか？"));
  EXPECT_EQ(PageName(w, 0), "0");
  EXPECT_EQ(PageName(w, 1), "A");
  EXPECT_EQ(PageName(w, 2), "B");
  EXPECT_EQ(PageName(w, 3), "NEW");  // a layer met for the first time takes the next page
  for (int n = 0; n < 4; ++n) {
    EXPECT_TRUE(w->PageUsed[n]) << n;
    EXPECT_EQ(w->Pages[n].Paper, 2) << n;
    EXPECT_EQ(w->Pages[n].Orientation, orLandscape) << n;
  }
  ASSERT_EQ(w->ElementCount, 4);
  // Elements keep the file's order. The first line is on B, so it goes to page 2; then A to 1, "0"
  // to 0 and NEW to 3.
  EXPECT_EQ(w->ElementHeaders[0].Page(), 2);
  EXPECT_EQ(w->ElementHeaders[1].Page(), 1);
  EXPECT_EQ(w->ElementHeaders[2].Page(), 0);
  EXPECT_EQ(w->ElementHeaders[3].Page(), 3);
  EXPECT_EQ(w->CurrentPage, 0);
  // The three table layers and NEW.
  EXPECT_EQ(ImportLayerCount, 4);

  // With No every element lands on page 0 and the other pages stay unused.
  w = Import(f, "DXF/L.DXF", mrNo);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(PageName(w, 0), "0");
  EXPECT_FALSE(w->PageUsed[1]);
  for (int i = 0; i < w->ElementCount; ++i) EXPECT_EQ(w->ElementHeaders[i].Page(), 0);

  EXPECT_EQ(Import(f, "DXF/L.DXF", mrCancel), nullptr);
}

TEST_F(DxfImportTest, LayersPastTheLastPageStayOnThePageBefore) {
  Start();
  TCADPanel panel;
  std::vector<std::string> layers;
  // There are 257 distinct layers, two more than the 255 pages, followed by repeats of known
  // layers, of the last two and of an empty name.
  for (int n = 0; n < 257; ++n) layers.push_back("L" + std::to_string(n));
  for (const char* again : {"L3", "L256", "L254", "L255", "", "L3"}) layers.push_back(again);
  for (std::size_t i = 0; i < layers.size(); ++i) panel.AddLine(0, 0, 1, double(i + 1), 0, 1, 2, layers[i]);
  TDrawing d;
  ASSERT_TRUE(d.AllocateStore());
  d.ClearDocument();
  // Converts the viewer's records straight into a bare drawing, with no menu and no dialogs.
  ASSERT_TRUE(ConvertPanelRecords(&d, panel, true));
  ASSERT_EQ(d.ElementCount, int(layers.size()));
  std::vector<int> expected;
  for (int n = 0; n < 255; ++n) expected.push_back(n);  // the first 255 layers have pages
  // A layer without a page takes the page of the element before it. L255 follows L254 (page 254),
  // so it gets 254, and so does L256. L3 goes back to 3, and the next L256 follows it to 3. L254
  // has its own page 254, and both L255 and "" follow it. The last L3 returns to 3.
  for (int page : {254, 254, 3, 3, 254, 254, 254, 3}) expected.push_back(page);
  for (int i = 0; i < d.ElementCount; ++i) EXPECT_EQ(d.ElementHeaders[i].Page(), expected[std::size_t(i)]) << layers[std::size_t(i)];
}

TEST_F(DxfImportTest, ExtentsColoursSolidsAndTexts) {
  TKorvoForm* f = Start();
  WriteFile("DXF/E.DXF", Header("100", "50") + LayerTable() +
                             Entities(Line("0", 110, 60, 120, 60) + Line("0", 0, 0, 1, 0, "7") + Line("A", 0, 0, 1, 0) +
                                      Line("0", 0, 0, 1, 1, "0") +
                                      Lines({"0", "SOLID", "8", "0", "10", "100", "20", "50", "11", "110", "21", "50",
                                             "12", "100", "22", "60", "13", "110", "23", "60"}) +
                                      Lines({"0", "TEXT", "8", "0", "10", "100", "20", "50", "40", "5", "50", "90",
                                             "1", std::string(300, 'x')})));
  TChildForm* w = Import(f, "DXF/E.DXF", mrNo);
  ASSERT_NE(w, nullptr);
  // Four lines, the solid's four outline edges and the text give nine elements.
  ASSERT_EQ(w->ElementCount, 9);
  const ElementData& d = w->ElementRecords[0];
  // The extents corner (100, 50) is subtracted: 110,60 to 120,60 becomes 10,10 to 20,10.
  EXPECT_DOUBLE_EQ(d.Double(0), 10);
  EXPECT_DOUBLE_EQ(d.Double(1), 10);
  EXPECT_DOUBLE_EQ(d.Double(2), 20);
  EXPECT_DOUBLE_EQ(d.Double(3), 10);
  EXPECT_EQ(w->ElementHeaders[0].Pen(), 7);  // layer 0's colour 7: index 8, pen 7
  EXPECT_EQ(w->ElementHeaders[2].Pen(), 1);  // layer A red: index 2, pen 1
  EXPECT_EQ(w->ElementHeaders[3].Pen(), 0);  // colour 0: index 1, pen 0
  // The solid: four lines round its outline, no note.
  for (int i = 4; i < 8; ++i) EXPECT_EQ(w->ElementHeaders[i].Kind(), ekLine) << i;
  // The solid's second corner (110, 50) becomes x 10, and its edge ends at y 10.
  EXPECT_DOUBLE_EQ(w->ElementRecords[5].Double(0), 10);
  EXPECT_DOUBLE_EQ(w->ElementRecords[5].Double(3), 10);
  const ElementHeader& note = w->ElementHeaders[8];
  ASSERT_EQ(note.Kind(), ekNote);
  const ElementData& n = w->ElementRecords[8];
  // The text's insertion point at the corner becomes 0. Its rotation of 90 degrees is stored in
  // radians, and its height 5 is kept.
  EXPECT_FLOAT_EQ(n.Float(0), 0);
  EXPECT_FLOAT_EQ(n.Float(2), float(kPi / 2));
  EXPECT_FLOAT_EQ(n.Float(3), 5);
  EXPECT_EQ(GetPoolText(w, n.Int(4)).size(), 254u);  // cut to what a drawing file carries
  EXPECT_FALSE(w->ElementHeaders[0].Thick());
  EXPECT_EQ(CurrentPen, -1);  // the attributes come back

  // Black conversion and an extents corner beyond 1e12 left alone.
  BlackConvert = true;
  // With black conversion, colour 0 takes AutoPenLine's pen (5 here) instead of pen 0 as above.
  AutoPenLine = 5;
  // An $EXTMIN x of 1e13 is past 1e12, so no shift is made and 110 stays 110.
  WriteFile("DXF/K.DXF", Header("1e13", "0") + Entities(Line("0", 110, 60, 120, 60, "0")));
  w = Import(f, "DXF/K.DXF", mrNo);
  ASSERT_NE(w, nullptr);
  EXPECT_DOUBLE_EQ(w->ElementRecords[0].Double(0), 110);
  EXPECT_EQ(w->ElementHeaders[0].Pen(), 5);
}

TEST_F(DxfImportTest, CaptionsNeverNameAnotherDrawing) {
  TKorvoForm* f = Start();
  const std::string body = Entities(Line("0", 0, 0, 10, 0));
  WriteFile("DXF/a.b.dxf", body);
  WriteFile("DXF/A.DXF", body);
  TChildForm* w = Import(f, "DXF/a.b.dxf", mrNo);
  ASSERT_NE(w, nullptr);
  // The caption is the file name up to its first dot, upper-cased, in DRAW with .DG4, so "a.b.dxf"
  // gives A.DG4.
  EXPECT_EQ(w->windowTitle().toStdString(), Path("DRAW/A.DG4"));
  w = Import(f, "DXF/A.DXF", mrNo);
  ASSERT_NE(w, nullptr);
  // A.DG4 already names the open drawing, so "_2" is added.
  EXPECT_EQ(w->windowTitle().toStdString(), Path("DRAW/A_2.DG4"));
  // A file of the name on disk is skipped as well.
  WriteFile("DRAW/B.DG4", "x");
  EXPECT_EQ(ImportDrawingName(Path("X/b.dxf"), {}), Path("DRAW/B_2.DG4"));
  // Without an extension the whole name is used; non-ASCII names are kept as they are.
  EXPECT_EQ(ImportDrawingName(Path("X/noext"), {}), Path("DRAW/NOEXT.DG4"));
  EXPECT_EQ(ImportDrawingName(Path("X/図面.dxf"), {}), Path("DRAW/図面.DG4"));
  // The dialogs follow the file's folder.
  EXPECT_EQ(f->DxfOpenFolder.toStdString() + "/", Path("DXF/"));
}

TEST_F(DxfImportTest, DamagedMissingAndEmptyFiles) {
  TKorvoForm* f = Start();
  std::string cut = Entities(Line("0", 0, 0, 10, 0) + Line("0", 0, 0, 0, 10));
  // Dropping the last 20 characters removes EOF, ENDSEC and part of the second line. The first
  // line stays, and the error is reported with one beep.
  cut = cut.substr(0, cut.size() - 20);
  WriteFile("DXF/CUT.DXF", cut);
  TChildForm* w = Import(f, "DXF/CUT.DXF", mrNo);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ElementCount, 1);
  ASSERT_FALSE(dialog_seam::Shown().empty());
  EXPECT_TRUE(dialog_seam::Shown().back().text.startsWith(QStringLiteral("DXF Syntax Error Line is : ")));
  EXPECT_EQ(dialog_seam::BeepCount(), 1);

  // Neither the empty nor the missing file may open a window.
  const int windows = f->DrawingCount();
  WriteFile("DXF/EMPTY.DXF", "");
  EXPECT_EQ(Import(f, "DXF/EMPTY.DXF", mrNo), nullptr);
  EXPECT_EQ(dialog_seam::Shown().back().text, QString::fromStdString(Path("DXF/EMPTY.DXF")) +
                                                  QString::fromUtf8("\nファイルが空です。"));
  EXPECT_EQ(Import(f, "DXF/NONE.DXF", mrNo), nullptr);
  EXPECT_EQ(dialog_seam::Shown().back().text, QString::fromStdString(Path("DXF/NONE.DXF") + "Is Not Found..."));
  EXPECT_EQ(f->DrawingCount(), windows);
}

TEST_F(DxfImportTest, RefusedDuringASubFunctionAndStoppedByAFullStore) {
  TKorvoForm* f = Start();
  std::string many;
  for (int i = 0; i < 30; ++i) many += Line("0", 0, i, 10, i);
  WriteFile("DXF/M.DXF", Entities(many));

  // A drawing must be open for the sub-function state to matter.
  f->FileNewItem->trigger();
  SubFunction = 1;
  dialog_seam::Clear();
  f->DxfInClick();
  // The refusal is a beep only: not even the file dialog opens.
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  EXPECT_TRUE(dialog_seam::Shown().empty());
  SubFunction = 0;

  // Thirty lines against a capacity of 20.
  ElementCapacity = 20;
  TChildForm* w = Import(f, "DXF/M.DXF", mrNo);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ElementCount, 20);
  // The viewer stops one record past what the drawing takes: 20 elements, 21 records.
  EXPECT_EQ(f->CADPanel->RecordLength(), 21) << "the viewer reads no further than the drawing takes";
  EXPECT_EQ(dialog_seam::Shown().back().text, QString::fromUtf8("データ量が設定値を超えました"));

  // A file whose nested inserts make more than the viewer takes reads as far
  // as it holds and is told as a full drawing, once, not as a damaged file.
  WriteFile("DXF/NEST.DXF", NestedInsertsDxf(DxfPolyline(400), 3, 100));
  // The capacity is back at 1000, so it is the nested inserts that overflow.
  ElementCapacity = 1000;
  w = Import(f, "DXF/NEST.DXF", mrNo);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ElementCount, 1000);
  const auto& shown = dialog_seam::Shown();
  // No box mentions DXF, so the overflow is not reported as a syntax error.
  EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& box) { return box.text.contains("DXF"); }), 0);
  EXPECT_EQ(shown.back().text, QString::fromUtf8("データ量が設定値を超えました"));
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
}

}  // namespace
}  // namespace korvo::test

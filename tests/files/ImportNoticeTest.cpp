// What the DXF, DWG and JWW imports keep of a file in a form of their own or
// leave out, and how their notice tells it: a DXF line type keeps its DXF
// reading, the records that make no element do not fill the drawing, texts
// cut to what a drawing holds, paper-space and invisible figures and R1.x
// arrays are told, so are fills that come in as outlines, characters
// outside the code page and multi-line texts' lines, and a DWG text shows
// "・" for a character the code page lacks, as a DXF text does.

#include "common/DrawingWindowFixture.h"
#include "common/HostileFiles.h"
#include "common/TestSupport.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/DxfReader.h"
#include "platform/Sjis.h"

#include <memory>
#include <tuple>
#include <string>
#include <vector>

namespace korvo {
namespace {

using test::Lines;

class ImportNoticeTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(20000);
    cadkit::DwgHelperSettings() = cadkit::DwgHelper{};
  }

  struct Outcome {
    std::string import;
    std::unique_ptr<TDrawing> d;
    ImportLeftOut leftOut;
    std::vector<std::string> Notes() const {
      std::vector<std::string> out;
      for (int i : test::ElementsOfKind(*d, ekNote)) out.push_back(GetPoolText(d.get(), d->ElementRecords[i].Int(4)));
      return out;
    }
  };

  // The file through DXF読込み as its command reads it (the viewer read no
  // further than the drawing takes, told as told) and through the rescue read.
  std::vector<Outcome> BothDxf(const std::string& dxf, const std::string& told = "") {
    WriteFile("in.dxf", dxf);
    std::vector<Outcome> out;
    Outcome viewer{"DXF読込み", test::EmptyDrawing(), {}};
    TCADPanel panel;
    std::string error;
    panel.ReadDXF(Path("in.dxf"), error, PanelRecordsForImport());
    EXPECT_EQ(error, told);
    viewer.leftOut = panel.LeftOut;
    ConvertPanelRecords(viewer.d.get(), panel, false, &viewer.leftOut);
    out.push_back(std::move(viewer));
    Outcome rescue{"DXF救済読込み", test::EmptyDrawing(), {}};
    const CadImportResult r = ImportCadInto(rescue.d.get(), Path("in.dxf"), false);
    EXPECT_TRUE(r.read) << r.reason;
    rescue.leftOut = r.leftOut;
    out.push_back(std::move(rescue));
    return out;
  }

  Outcome Dwg(const std::string& json) {
    Outcome o{"DWG (JSON)", test::EmptyDrawing(), {}};
    const cadkit::CadLoad load = cadkit::ParseDwgJson(json);
    EXPECT_TRUE(load.ok) << load.reason;
    o.leftOut = ImportCadDocument(o.d.get(), load.doc, false).leftOut;
    return o;
  }
};

// A line type named CONSTRUCTION is a DXF line type like any other: its
// lines print and export. Only a Jw_cad drawing's line type 9 makes
// construction lines (JwwImportTest).
TEST_F(ImportNoticeTest, ADxfLineTypeNamedConstructionKeepsTheDxfReading) {
  const std::string layers = Lines({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER", "0", "LAYER", "2", "C",
                                    "70", "0", "62", "7", "6", "CONSTRUCTION", "0", "ENDTAB", "0", "ENDSEC"});
  const auto line = [](const char* layer, const char* type, int y) {
    return Lines({"0", "LINE", "8", layer, "6", type, "10", "0", "20", std::to_string(y), "11", "10", "21",
                  std::to_string(y)});
  };
  const std::string dxf = layers + Lines({"0", "SECTION", "2", "ENTITIES"}) + line("0", "CONSTRUCTION", 0) +
                          line("C", "BYLAYER", 1) + line("0", "construction", 2) + line("0", "DASHED", 3) +
                          Lines({"0", "ENDSEC", "0", "EOF"});
  for (const Outcome& o : BothDxf(dxf)) {
    const std::vector<int> lines = test::ElementsOfKind(*o.d, ekLine);
    ASSERT_EQ(lines.size(), 4u) << o.import;
    const int types[] = {ltSolid, ltSolid, ltSolid, ltDashed};
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(o.d->ElementHeaders[lines[i]].LineType(), types[i]) << o.import << " line " << i;
  }
}

// DXF読込み's viewer reads as many records as land in the drawing, one more to
// tell it full: lines shorter and circles smaller than the store keeps (the
// viewer keeps them down to half that size) do not count, so the figures
// after them still come in, and a store that fills is still told as full.
TEST_F(ImportNoticeTest, DxfReadingCountsOnlyTheRecordsThatLand) {
  ElementCapacity = 1000;
  const struct {
    int tiny, real, elements;
    bool complete;
  } cases[] = {{1000, 10, 10, true}, {600, 1005, 1000, false}};
  for (const auto& c : cases) {
    std::string entities;
    for (int i = 0; i < c.tiny; ++i)
      entities += i % 2 ? test::DxfLine(i, 0, i + 0.00007, 0)
                        : Lines({"0", "CIRCLE", "8", "0", "10", std::to_string(i), "20", "0", "40", "0.00007"});
    for (int i = 0; i < c.real; ++i) entities += test::DxfLine(0, i, 10, i);
    WriteFile("tiny.dxf", test::DxfFile("", entities));
    TCADPanel panel;
    std::string error;
    panel.ReadDXF(Path("tiny.dxf"), error, PanelRecordsForImport());
    std::unique_ptr<TDrawing> d = test::EmptyDrawing();
    EXPECT_EQ(ConvertPanelRecords(d.get(), panel, false), c.complete) << c.tiny << " + " << c.real;
    EXPECT_EQ(d->ElementCount, c.elements) << c.tiny << " + " << c.real;
    EXPECT_EQ(error, c.complete ? std::string() : std::string(kDxfTooMuch)) << c.tiny << " + " << c.real;
  }
}

// A drawing keeps 254 bytes of a text (127 full-width characters): a longer
// one is cut there, by the drawing's file format, and the notice tells how
// many were.
TEST_F(ImportNoticeTest, TextsCutToWhatADrawingHoldsAreTold) {
  std::string japanese;
  for (int i = 0; i < 200; ++i) japanese += "あ";
  const auto text = [](const std::string& value, int y) {
    return Lines({"0", "TEXT", "8", "0", "10", "0", "20", std::to_string(y), "40", "2.5", "1", value});
  };
  const std::string dxf = Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1021", "0", "ENDSEC"}) +
                          Lines({"0", "SECTION", "2", "ENTITIES"}) + text(std::string(2000, 'a'), 0) +
                          Lines({"0", "MTEXT", "8", "0", "10", "0", "20", "10", "40", "2.5", "1", japanese}) +
                          text(std::string(254, 'b'), 20) + Lines({"0", "ENDSEC", "0", "EOF"});
  std::string kept;
  for (int i = 0; i < 127; ++i) kept += "あ";
  for (const Outcome& o : BothDxf(dxf)) {
    EXPECT_EQ(o.Notes(), (std::vector<std::string>{std::string(254, 'a'), U8ToSjis(kept), std::string(254, 'b')}))
        << o.import;
    EXPECT_EQ(o.leftOut, (ImportLeftOut{{kCutTextKind, 2}})) << o.import;
    EXPECT_EQ(LeftOutText(o.leftOut),
              QString::fromUtf8("254 バイト (全角 127 文字) を超える文字列 2 個は、そこまでを読み込みました。"))
        << o.import;
  }
}

// Figures of paper space and invisible ones are left out and told, in each
// import alike, as left out on purpose, not as unreadable; a view is no
// figure.
TEST_F(ImportNoticeTest, PaperSpaceAndInvisibleFiguresAreTold) {
  const auto figure = [](const char* type, const char* mark, const char* value) {
    return Lines({"0", type, "8", "0", mark, value, "10", "0", "20", "0", "11", "9", "21", "9", "40", "1"});
  };
  const std::string dxf = test::DxfFile(
      test::DxfBlock("B", figure("LINE", "60", "1")),
      figure("LINE", "67", "0") + figure("LINE", "67", "1") + figure("CIRCLE", "67", "1") + figure("RAY", "67", "1") +
          figure("VIEWPORT", "67", "1") + figure("CIRCLE", "60", "1") + test::DxfInsert("B") + test::DxfInsert("B"));
  const std::string json = R"({"layers":[{"name":"0","colorIndex":7}],
    "blocks":[{"name":"B","basePoint":{"x":0,"y":0,"z":0},"entities":[
        {"type":"LINE","layer":"0","isVisible":false,"startPoint":{"x":0,"y":0},"endPoint":{"x":9,"y":9}}]}],
    "entities":[
      {"type":"LINE","layer":"0","startPoint":{"x":0,"y":0},"endPoint":{"x":9,"y":9}},
      {"type":"LINE","layer":"0","isInPaperSpace":true,"startPoint":{"x":0,"y":0},"endPoint":{"x":9,"y":9}},
      {"type":"CIRCLE","layer":"0","isInPaperSpace":true,"center":{"x":0,"y":0},"radius":1},
      {"type":"RAY","layer":"0","isInPaperSpace":true},
      {"type":"VIEWPORT","layer":"0","isInPaperSpace":true},
      {"type":"CIRCLE","layer":"0","isVisible":false,"center":{"x":0,"y":0},"radius":1},
      {"type":"INSERT","name":"B","layer":"0","insertionPoint":{"x":0,"y":0}},
      {"type":"INSERT","name":"B","layer":"0","insertionPoint":{"x":0,"y":0}}]})";
  std::vector<Outcome> outcomes = BothDxf(dxf);
  outcomes.push_back(Dwg(json));
  for (const Outcome& o : outcomes) {
    EXPECT_EQ(o.d->ElementCount, 1) << o.import;
    EXPECT_EQ(o.leftOut, (ImportLeftOut{{cadkit::kPaperSpaceKind, 3}, {cadkit::kInvisibleKind, 3}})) << o.import;
    EXPECT_EQ(LeftOutText(o.leftOut), QString::fromUtf8("読み込まなかった要素 6 個:\n"
                                                        "ペーパー空間の図形 3 個\n非表示の図形 3 個"))
        << o.import;
  }
}

// What comes in otherwise than the file has it is counted, in each import
// alike: a solid hatch and a SOLID come in as outlines, characters outside
// the code page as "・" (one the text has is no loss), a multi-line text's
// underline, overline and strike-through go; a kind whose name holds a NUL
// is told whole, its control characters in caret notation.
TEST_F(ImportNoticeTest, WhatComesInOtherwiseIsCounted) {
  static constexpr char kNulKind[] = "0\nFOO\0BAR\n8\n0\n";
  const std::string dxf =
      Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1021", "0", "ENDSEC", "0", "SECTION", "2",
             "ENTITIES", "0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "210", "0", "220", "0", "230", "1",
             "2", "SOLID", "70", "1", "71", "0", "91", "1", "92", "3", "72", "0", "73", "1", "93", "3", "10", "0",
             "20", "0", "10", "50", "20", "0", "10", "50", "20", "30", "97", "0", "75", "1", "76", "1", "98", "0",
             "0", "SOLID", "8", "0", "10", "60", "20", "0", "11", "80", "21", "0", "12", "60", "22", "20", "13", "80",
             "23", "20", "0", "TEXT", "8", "0", "10", "0", "20", "40", "40", "5", "1", "caf\u00e9 \u00e4\u30fb",
             "0", "MTEXT", "8", "0", "10", "0", "20", "60", "40", "5", "1",
             "\\Lunder\\l \\Oover\\o \\Kstrike\\k \\L\\Pplain"}) +
      std::string(kNulKind, sizeof kNulKind - 1) + Lines({"0", "ENDSEC", "0", "EOF"});
  const std::string nul("FOO\0BAR", 7);
  for (const Outcome& o : BothDxf(dxf)) {
    EXPECT_EQ(o.leftOut, (ImportLeftOut{{nul, 1}, {kOutlineFillKind, 2}, {kDotCharacterKind, 2}, {kTextStrokeKind, 4}}))
        << o.import;
    EXPECT_EQ(LeftOutText(o.leftOut),
              QString::fromUtf8("読み込めない要素 1 個は読み込んでいません。\nFOO^@BAR 1 個\n"
                                "塗りつぶし 2 個は、図面に塗りつぶしがないため輪郭で読み込みました。\n"
                                "Shift-JIS にない文字 2 個は「・」で読み込みました。\n"
                                "文字の下線、上線、取り消し線 4 本は読み込んでいません。"))
        << o.import;
  }
  const Outcome dwg = Dwg(R"({"layers":[{"name":"0","colorIndex":7}],"blocks":[],"entities":[
      {"type":"SOLID","layer":"0","corner1":{"x":0,"y":0},"corner2":{"x":9,"y":0},"corner3":{"x":0,"y":9},"corner4":{"x":9,"y":9}},
      {"type":"TEXT","layer":"0","text":"caf\u00e9","startPoint":{"x":0,"y":0},"textHeight":1},
      {"type":"MTEXT","layer":"0","text":"\\Lunder\\l","insertionPoint":{"x":0,"y":0},"textHeight":1}]})");
  EXPECT_EQ(dwg.leftOut, (ImportLeftOut{{kOutlineFillKind, 1}, {kDotCharacterKind, 1}, {kTextStrokeKind, 1}}));
}

// A DWG text, layer or block name shows "・" for a character the code page
// lacks, as a DXF one does, where a '?' would pass for one the text has; the
// notice counts those of the texts that land, once for each copy.
TEST_F(ImportNoticeTest, DwgTextsShowAMiddleDotForACharacterOutsideTheCodePage) {
  const Outcome o = Dwg(R"({"layers":[{"name":"层","colorIndex":7}],
    "blocks":[{"name":"块","basePoint":{"x":0,"y":0,"z":0},"entities":[
        {"type":"TEXT","layer":"0","text":"?这","startPoint":{"x":0,"y":0},"textHeight":1}]}],
    "entities":[
      {"type":"TEXT","layer":"层","text":"a这b","startPoint":{"x":0,"y":0},"textHeight":1},
      {"type":"MTEXT","layer":"0","text":"这\\P図","insertionPoint":{"x":0,"y":0},"textHeight":1},
      {"type":"INSERT","name":"块","layer":"0","insertionPoint":{"x":0,"y":0}}]})");
  EXPECT_EQ(o.Notes(), (std::vector<std::string>{U8ToSjis("a・b"), U8ToSjis("・"), U8ToSjis("図"), U8ToSjis("?・")}));
  EXPECT_EQ(o.leftOut, (ImportLeftOut{{kDotCharacterKind, 3}}));
}

// Characters outside the code page are counted as their texts land, once
// for each copy, in each import alike: of a text of two in the drawing, one
// of one in a block placed twice, a multi-line text of two in it too and
// one of nine in a block nothing places, 2 + 2 x (1 + 2) land. In a store
// of 4 elements only the drawing's text and the first copy's land: 2 + 3.
TEST_F(ImportNoticeTest, CharactersOutsideTheCodePageAreCountedForEachCopyThatLands) {
  const std::string header = Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1021", "0", "ENDSEC"});
  const auto text = [](const std::string& value) {
    return Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", value});
  };
  const std::string mtext = Lines({"0", "MTEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", "\u00e9\\P\u00e9"});
  const std::string dxf =
      header + test::DxfFile(test::DxfBlock("UNPLACED", text(std::string(9, 'x') + "\u00e9\u00e9\u00e9\u00e9\u00e9"
                                                                                  "\u00e9\u00e9\u00e9\u00e9")) +
                                 test::DxfBlock("TWICE", text("x\u00e9") + mtext),
                             text("caf\u00e9 \u00e4") + test::DxfInsert("TWICE") + test::DxfInsert("TWICE"));
  const std::string json = R"({"layers":[{"name":"0","colorIndex":7}],"blocks":[
      {"name":"UNPLACED","basePoint":{"x":0,"y":0,"z":0},"entities":[
        {"type":"TEXT","layer":"0","text":"ééééééééé","startPoint":{"x":0,"y":0},"textHeight":1}]},
      {"name":"TWICE","basePoint":{"x":0,"y":0,"z":0},"entities":[
        {"type":"TEXT","layer":"0","text":"xé","startPoint":{"x":0,"y":0},"textHeight":1},
        {"type":"MTEXT","layer":"0","text":"é\\Pé","insertionPoint":{"x":0,"y":0},"textHeight":1}]}],
    "entities":[
      {"type":"TEXT","layer":"0","text":"café ä","startPoint":{"x":0,"y":0},"textHeight":1},
      {"type":"INSERT","name":"TWICE","layer":"0","insertionPoint":{"x":0,"y":0}},
      {"type":"INSERT","name":"TWICE","layer":"0","insertionPoint":{"x":9,"y":0}}]})";
  for (const auto& [capacity, notes, dots] : {std::tuple{20000, 7, 8}, std::tuple{4, 4, 5}}) {
    test::SetImportDefaults(capacity);
    std::vector<Outcome> outcomes = BothDxf(dxf, notes < 7 ? kDxfTooMuch : "");
    outcomes.push_back(Dwg(json));
    for (const Outcome& o : outcomes) {
      EXPECT_EQ(o.Notes().size(), std::size_t(notes)) << o.import << " in " << capacity;
      EXPECT_EQ(o.leftOut.count(kDotCharacterKind) ? o.leftOut.at(kDotCharacterKind) : 0, dots)
          << o.import << " in " << capacity;
    }
  }
}

// The R1.x files of the corpus place a point in an array (REPEAT): it comes
// in once, and the notice says so.
TEST_F(ImportNoticeTest, AnR1ArrayIsToldAsComingInOnce) {
  KORVO_NEEDS_DWG();
  for (const char* file : {"r1.4_entities.dwg", "r2.10_entities.dwg"}) {
    std::unique_ptr<TDrawing> d = test::EmptyDrawing();
    const CadImportResult r = ImportCadInto(d.get(), test::DwgCorpus() + "/" + file, false);
    ASSERT_TRUE(r.read) << file << ": " << r.reason;
    EXPECT_EQ(r.leftOut.count(cadkit::kRepeatKind) ? r.leftOut.at(cadkit::kRepeatKind) : 0, 1) << file;
    EXPECT_TRUE(LeftOutText(r.leftOut).contains(QString::fromUtf8("\nREPEAT の配列 (1 つ目だけ読込み) 1 個"))) << file;
  }
}

}  // namespace
}  // namespace korvo

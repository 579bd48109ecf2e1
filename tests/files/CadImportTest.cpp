// The CAD-import layer and the import through it: the pen table, DXF through
// its decoder (fixtures written by ezdxf, tests/data/make_cad_fixtures.py), the
// DWG helper's JSON by hand, real DWG files read in place, and bad input.

#include "common/DrawingWindowFixture.h"
#include "common/HostileFiles.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/Drawing.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/DxfPairs.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/import/CadWalk.h"
#include "files/viewer/PanelSink.h"
#include "files/viewer/CADPanel.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

namespace korvo {
namespace {

const std::string& DwgFolder() { return test::DwgCorpus(); }

class CadImportTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(20000);
    cadkit::DwgHelperSettings() = cadkit::DwgHelper{};
    d_ = test::EmptyDrawing();
  }
  void TearDown() override {
    cadkit::DwgHelperSettings() = cadkit::DwgHelper{};
    ProgramFolderTest::TearDown();
  }

  struct Counts {
    int lines = 0, circles = 0, arcs = 0, ellipses = 0, notes = 0;
  };
  Counts Count() const {
    Counts c;
    for (int i = 0; i < d_->ElementCount; ++i) {
      switch (d_->ElementHeaders[i].Kind()) {
        case ekLine: ++c.lines; break;
        case ekCircle: ++c.circles; break;
        case ekArc: ++c.arcs; break;
        case ekEllipse: ++c.ellipses; break;
        case ekNote: ++c.notes; break;
        default: break;
      }
    }
    return c;
  }
  std::vector<int> OfKind(int kind) const { return test::ElementsOfKind(*d_, kind); }
  const ElementData& Rec(int i) const { return d_->ElementRecords[i]; }

  static bool DwgReady() { return test::DwgUnready().empty(); }

  // The entities a walk of the document visits, in order, as the sinks get them.
  static std::vector<cadkit::CadEntity> Visited(const cadkit::CadDocument& doc) {
    std::vector<cadkit::CadEntity> out;
    WorkMeter walkMeter(WorkMeter::kUnbounded, doc.bytes);
    cadkit::Iterate(doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
      out.push_back(*v.entity);
      return true;
    }, walkMeter);
    return out;
  }

  std::unique_ptr<TDrawing> d_;
};

TEST_F(CadImportTest, PenTableMapsColoursAndFallsBackToTheAutomaticPen) {
  AutoPenLine = 9;
  const std::pair<std::uint32_t, int> cases[] = {
      {0x000000, 0}, {0x808080, 0}, {0x0000FF, 1}, {0x0000CC, 1}, {0xFF0000, 3}, {0xFFFFFF, 7},
      {0xDEC4B0, 12}, {0x333333, 15}, {0x123456, 9}, {0xFF0000FF, 1},  // the high byte is not looked at
  };
  for (const auto& [color, pen] : cases) EXPECT_EQ(RgbToPen(color), pen) << std::hex << color;
  EXPECT_EQ(RgbToPen(cadkit::AciColor(1)), 1);
  EXPECT_EQ(RgbToPen(cadkit::AciColor(8)), 0);
  EXPECT_EQ(RgbToPen(cadkit::AciColor(9)), 14);
}

TEST_F(CadImportTest, DxfColoursPickPensAndOnlyAThickLineIsThick) {
  AutoPenLine = 11;
  const CadImportResult r = ImportCadInto(d_.get(), test::DataPath("cadkit/colors.dxf"), false);
  ASSERT_TRUE(r.read) << r.reason;
  EXPECT_FALSE(r.partial);
  const std::vector<int> lines = OfKind(ekLine);
  ASSERT_EQ(lines.size(), 6u);
  const int pens[] = {1, 1, 0, 0, 11, 7};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(d_->ElementHeaders[lines[k]].Pen(), pens[k]) << "line " << k;
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(d_->ElementHeaders[lines[k]].Thick()) << "line " << k;
  EXPECT_TRUE(d_->ElementHeaders[lines[5]].Thick());
  const std::vector<int> circles = OfKind(ekCircle);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_FALSE(d_->ElementHeaders[circles[0]].Thick()) << "no width leaks into the next entity";
  // The current attributes are the user's again; page 0 is a landscape A3.
  EXPECT_EQ(CurrentPen, -1);
  EXPECT_EQ(CurrentLineWidth, 0);
  EXPECT_EQ(d_->Pages[0].Paper, paA3);
  EXPECT_EQ(d_->Pages[0].Orientation, orLandscape);
}

// A layer's colour as the file gives it, through the DXF decoder and through the DWG
// helper's JSON: negative for a layer turned off, and numbers out of any
// colour's range (the least int has no magnitude) naming the default white.
TEST_F(CadImportTest, LayerColoursOutOfRangeGiveTheDefault) {
  const struct {
    const char* colour;
    std::uint32_t rgb;
  } cases[] = {
      {"5", 0xFF0000}, {"-5", 0xFF0000}, {"-255", cadkit::AciColor(255)}, {"-2147483648", 0xFFFFFF},
      {"2147483647", 0xFFFFFF}, {"-256", 0xFFFFFF}, {"300", 0xFFFFFF},
  };
  for (const auto& c : cases) {
    const std::string dxf = std::string("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nL\n70\n0\n62\n") +
                            c.colour + "\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                            "0\nLINE\n8\nL\n62\n256\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
    WriteFile("layer.dxf", dxf);
    const std::string json = std::string(R"({"layers":[{"name":"L","colorIndex":)") + c.colour +
                             R"(}],"entities":[{"type":"LINE","layer":"L","colorIndex":256,)"
                             R"("startPoint":{"x":0,"y":0,"z":0},"endPoint":{"x":1,"y":1,"z":0}}]})";
    const cadkit::CadLoad loads[] = {cadkit::LoadDxf(Path("layer.dxf")), cadkit::ParseDwgJson(json)};
    for (const cadkit::CadLoad& load : loads) {
      ASSERT_TRUE(load.ok) << c.colour << ": " << load.reason;
      std::vector<std::uint32_t> colours;
      WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
      cadkit::Iterate(load.doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
        colours.push_back(v.color);
        return true;
      }, walkMeter);
      ASSERT_EQ(colours.size(), 1u) << c.colour;
      EXPECT_EQ(colours[0], c.rgb) << c.colour << (&load == &loads[0] ? " (DXF)" : " (JSON)");
    }
  }
}

// A line's weight after BYLAYER and BYBLOCK, and whether its layer is off,
// as the DXF layer table and the DWG helper's layers (weights as the
// drawing's width indexes: 11 is 0.50 mm, 29 BYLAYER, 30 BYBLOCK, 31 the
// default) give them: a line by layer on a thick layer that is off, one of
// its own weight, one by block in a reference of 0.70 mm, one of the default;
// and the block's line of layer "0" placed by a reference on a frozen layer,
// hidden on that layer and by its reference.
TEST_F(CadImportTest, WeightsComeByLayerAndByBlockAndOffLayersAreKnown) {
  WriteFile("weights.dxf",
            "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
            "0\nLAYER\n2\nT\n70\n0\n62\n-1\n6\nCONTINUOUS\n370\n50\n0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
            "0\nLAYER\n2\nF\n70\n1\n62\n7\n6\nCONTINUOUS\n"
            "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
            "0\nLINE\n8\n0\n370\n-2\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
            "0\nSECTION\n2\nENTITIES\n"
            "0\nLINE\n8\nT\n10\n0\n20\n0\n11\n1\n21\n0\n"
            "0\nLINE\n8\n0\n370\n13\n10\n0\n20\n0\n11\n1\n21\n0\n"
            "0\nINSERT\n8\n0\n370\n70\n2\nB\n10\n0\n20\n0\n"
            "0\nLINE\n8\nT\n370\n-3\n10\n0\n20\n0\n11\n1\n21\n0\n"
            "0\nINSERT\n8\nF\n2\nB\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n");
  const std::string line = R"("startPoint":{"x":0,"y":0,"z":0},"endPoint":{"x":1,"y":0,"z":0}})";
  const std::string json =
      R"({"layers":[{"name":"T","colorIndex":1,"lineweight":11,"off":true},{"name":"0","colorIndex":7,"lineweight":31},)"
      R"({"name":"F","colorIndex":7,"lineweight":31,"frozen":true}],)"
      R"("blocks":[{"name":"B","basePoint":{"x":0,"y":0,"z":0},"entities":[)"
      R"({"type":"LINE","layer":"0","lineweight":30,)" + line + R"(]}],"entities":[)"
      R"({"type":"LINE","layer":"T","lineweight":29,)" + line + R"(,{"type":"LINE","layer":"0","lineweight":3,)" +
      line + R"(,{"type":"INSERT","name":"B","layer":"0","lineweight":14,"insertionPoint":{"x":0,"y":0,"z":0}},)"
      R"({"type":"LINE","layer":"T","lineweight":31,)" + line +
      R"(,{"type":"INSERT","name":"B","layer":"F","insertionPoint":{"x":0,"y":0,"z":0}}]})";
  const cadkit::CadLoad loads[] = {cadkit::LoadDxf(Path("weights.dxf")), cadkit::ParseDwgJson(json)};
  const struct {
    int weight;
    bool off, thick, placedFrozen = false;
  } expected[] = {{50, true, true},
                  {13, false, false},
                  {70, false, true},
                  {cadkit::kDefaultLineWeight, true, false},
                  {cadkit::kDefaultLineWeight, true, false, true}};
  for (const cadkit::CadLoad& load : loads) {
    SCOPED_TRACE(&load == &loads[0] ? "DXF" : "DWG");
    ASSERT_TRUE(load.ok) << load.reason;
    std::vector<cadkit::CadVisit> seen;
    WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
    cadkit::Iterate(load.doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
      seen.push_back(v);
      return true;
    }, walkMeter);
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t k = 0; k < seen.size(); ++k) {
      EXPECT_EQ(seen[k].lineWeight, expected[k].weight) << k;
      EXPECT_EQ(seen[k].layerOff, expected[k].off) << k;
      EXPECT_EQ(seen[k].ThickWeight(), expected[k].thick) << k;
      EXPECT_EQ(seen[k].placedFrozen, expected[k].placedFrozen) << k;
    }
  }
}

TEST_F(CadImportTest, DxfBlocksMirroredAndScaledTurnArcsAndScaleSizes) {
  const CadImportResult r = ImportCadInto(d_.get(), test::DataPath("cadkit/blocks.dxf"), false);
  ASSERT_TRUE(r.read) << r.reason;
  const std::vector<int> arcs = OfKind(ekArc);
  ASSERT_GE(arcs.size(), 2u);
  // Mirrored in x at (100, 0): 0-90 degrees becomes 90-180, BYBLOCK takes the reference's red.
  const ElementData& m = Rec(arcs[0]);
  EXPECT_NEAR(m.Double(0), 100, 1e-9);
  EXPECT_NEAR(m.Double(2), 10, 1e-9);
  EXPECT_NEAR(m.Double(3), M_PI / 2, 1e-9);
  EXPECT_NEAR(m.Double(4), M_PI, 1e-9);
  EXPECT_EQ(d_->ElementHeaders[arcs[0]].Pen(), 1);
  // Scaled by two at (200, 0): radius 20, angles kept; the layer-0 circle is
  // on the reference's layer WALLS (green, dashed).
  const ElementData& s = Rec(arcs[1]);
  EXPECT_NEAR(s.Double(0), 200, 1e-9);
  EXPECT_NEAR(s.Double(2), 20, 1e-9);
  EXPECT_NEAR(s.Double(3), 0, 1e-9);
  EXPECT_NEAR(s.Double(4), M_PI / 2, 1e-9);
  const std::vector<int> circles = OfKind(ekCircle);
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_NEAR(Rec(circles[1]).Double(2), 10, 1e-9);
  EXPECT_EQ(d_->ElementHeaders[circles[1]].Pen(), 2);
  EXPECT_EQ(d_->ElementHeaders[circles[1]].LineType(), ltDashed);
  // Texts: block text scaled, the Japanese text with its diameter sign and rotation.
  const std::vector<int> notes = OfKind(ekNote);
  ASSERT_GE(notes.size(), 3u);
  EXPECT_NEAR(Rec(notes[1]).Float(3), 5.0f, 1e-5);
  bool found = false;
  for (int n : notes) {
    if (GetPoolText(d_.get(), Rec(n).Int(4)) == U8ToSjis("寸法φ10")) {
      found = true;
      EXPECT_NEAR(Rec(n).Float(2), float(DegToRadian(30)), 1e-5);
      EXPECT_NEAR(Rec(n).Float(3), 3.5f, 1e-5);
    }
  }
  EXPECT_TRUE(found);
  EXPECT_EQ(Count().ellipses, 1);
  // Triangle solid: three lines; bulged closed polyline: more than three; the
  // dimension block's lines, arrows and text arrive too.
  EXPECT_GE(Count().lines, 3 + 4 + 2);
}

// Layers to pages: each layer met gets the next page, named after it; parts
// on layer 0 of a block go to the reference's layer.
TEST_F(CadImportTest, LongDxfListsKeepEveryEntityInOrderAsTheyGrow) {
  // Model space outgrows what the file size promised (records shorter than
  // any real one) and a block grows past its first large allocation.
  constexpr int kModel = 40000, kBlock = 20000;
  auto line = [](int x) { return "0\nLINE\n10\n" + std::to_string(x) + "\n"; };
  std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n";
  for (int i = 0; i < kBlock; ++i) dxf += line(i);
  dxf += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < kModel; ++i) dxf += line(i);
  dxf += "0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nENDSEC\n0\nEOF\n";
  WriteFile("long.dxf", dxf);
  const cadkit::CadLoad load = cadkit::LoadDxf(Path("long.dxf"));
  ASSERT_TRUE(load.ok) << load.reason;
  std::vector<double> xs;
  WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
  cadkit::Iterate(load.doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
    xs.push_back(v.entity->points[0].x);
    return true;
  }, walkMeter);
  ASSERT_EQ(xs.size(), std::size_t(kModel + kBlock));
  for (int i = 0; i < kModel; ++i) ASSERT_EQ(xs[i], i) << "model space entity " << i;
  for (int i = 0; i < kBlock; ++i) ASSERT_EQ(xs[kModel + i], i) << "block entity " << i;
}

TEST_F(CadImportTest, ALongLineIsReadWholeAndTheRestStillRead) {
  const std::string text(2000, 'A');
  const std::pair<const char*, const char*> cases[] = {{"lf.dxf", "\n"}, {"crlf.dxf", "\r\n"}};
  for (const auto& [name, eol] : cases) {
    std::string dxf;
    for (const char* l : {"0", "SECTION", "2", "ENTITIES", "0", "TEXT", "8", "0", "10", "1", "20", "2", "40",
                          "3", "1", text.c_str(), "0", "LINE", "8", "0", "10", "0", "20", "0", "11", "5", "21", "5",
                          "0", "ENDSEC", "0", "EOF"})
      (dxf += l) += eol;
    WriteFile(name, dxf);
    const cadkit::CadLoad load = cadkit::LoadDxf(Path(name));
    ASSERT_TRUE(load.ok) << name;
    ASSERT_EQ(load.doc.entities.size(), 2u) << name;
    EXPECT_EQ(load.doc.entities[0].text, text) << name;
    EXPECT_EQ(load.doc.entities[1].kind, cadkit::CadClass::Line) << name;
    EXPECT_EQ(load.doc.entities[1].points[1].x, 5) << name;
  }
}

// Records of later versions come in as their files mean them: an arc
// dimension is drawn by its block like any dimension, and an attribute takes
// the horizontal justification of its record's first code 72 (R2018 writes a
// second one for the attribute's multi-line part).
TEST_F(CadImportTest, ArcDimensionsAndLaterAttributesComeInAsTheirFilesMeanThem) {
  const std::string blocks =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\n*D1\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n"
      "0\nENDBLK\n0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n";
  const struct {
    const char* entities;
    cadkit::CadClass kind;  // of the last entity of model space
    int horizontal;
    int lines;  // the walk visits
  } cases[] = {
      {"0\nARC_DIMENSION\n8\n0\n100\nAcDbDimension\n2\n*D1\n10\n5\n20\n0\n70\n37\n100\nAcDbArcDimension\n"
       "13\n0\n23\n0\n14\n5\n24\n0\n15\n2\n25\n2\n",
       cadkit::CadClass::Dimension, 0, 1},
      {"0\nINSERT\n66\n1\n2\nB\n10\n0\n20\n0\n0\nATTRIB\n100\nAcDbText\n10\n0\n20\n0\n40\n2\n1\nAB\n72\n1\n"
       "11\n10\n21\n0\n100\nAcDbAttribute\n280\n0\n2\nTAG\n70\n0\n71\n1\n72\n0\n11\n10\n21\n0\n0\nSEQEND\n",
       cadkit::CadClass::Text, 1, 0},
  };
  for (const auto& c : cases) {
    WriteFile("later.dxf", blocks + "0\nSECTION\n2\nENTITIES\n" + c.entities + "0\nENDSEC\n0\nEOF\n");
    const cadkit::CadLoad load = cadkit::LoadDxf(Path("later.dxf"));
    ASSERT_TRUE(load.ok) << load.reason;
    ASSERT_FALSE(load.doc.entities.empty()) << c.entities;
    const cadkit::CadEntity& e = load.doc.entities.back();
    EXPECT_EQ(e.kind, c.kind) << c.entities;
    EXPECT_EQ(e.Detail().horizontal, c.horizontal) << c.entities;
    int lines = 0;
    WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
    cadkit::Iterate(load.doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
      lines += v.entity->kind == cadkit::CadClass::Line;
      return true;
    }, walkMeter);
    EXPECT_EQ(lines, c.lines) << c.entities;
  }
}

// A code a record repeats means what the part it stands in says, as ezdxf
// reads records subclass by subclass: an R2018 attribute is placed by its
// AcDbText part, not by the codes its attribute part and embedded multi-line
// text repeat; a multi-line text with columns by its own part, not by its
// columns' object; a multi-leader's text and leader by its context data, not
// by the codes outside it (records as ezdxf 2018 files hold them).
TEST_F(CadImportTest, RepeatedCodesMeanWhatTheirPartSays) {
  const struct {
    const char* what;
    const char* entities;
    cadkit::CadPoint at, second;
    double height, rotation;
    int horizontal, attachment;
  } cases[] = {
      {"attribute",
       "0\nINSERT\n100\nAcDbEntity\n8\n0\n100\nAcDbBlockReference\n66\n1\n2\nB\n10\n0\n20\n0\n30\n0\n"
       "0\nATTRIB\n100\nAcDbEntity\n8\n0\n100\nAcDbText\n10\n0\n20\n0\n30\n0\n40\n2\n1\nAB\n72\n1\n11\n10\n21\n0\n31\n0\n"
       "100\nAcDbAttribute\n280\n0\n2\nTAG\n70\n0\n74\n0\n71\n2\n72\n0\n11\n1\n21\n2\n31\n0\n"
       "101\nEmbedded Object\n10\n1\n20\n2\n30\n0\n40\n9\n41\n0\n46\n0\n71\n1\n72\n5\n1\nAB\n0\nSEQEND\n",
       {0, 0, 0}, {10, 0, 0}, 2, 0, 1, 0},
      {"multi-line text with columns",
       "0\nMTEXT\n100\nAcDbEntity\n8\n0\n100\nAcDbMText\n10\n5\n20\n6\n30\n0\n40\n2.5\n41\n10\n46\n20\n71\n5\n"
       "1\nfirst\\Nsecond\n101\nEmbedded Object\n70\n1\n10\n1\n20\n0\n30\n0\n11\n5\n21\n6\n31\n0\n40\n10\n41\n20\n"
       "42\n21\n43\n20\n71\n1\n72\n2\n44\n10\n45\n1\n73\n0\n74\n0\n",
       {5, 6, 0}, {0, 0, 0}, 2.5, 0, 0, 5},
      {"multi-leader",
       "0\nMULTILEADER\n100\nAcDbEntity\n8\n0\n100\nAcDbMLeader\n270\n2\n300\nCONTEXT_DATA{\n40\n1\n10\n8\n20\n3.25\n"
       "30\n0\n41\n3.5\n140\n4\n145\n2\n290\n1\n304\nHI\n11\n0\n21\n0\n31\n1\n12\n10\n22\n5\n32\n0\n13\n1\n23\n0\n33\n0\n"
       "42\n0\n45\n1\n170\n1\n171\n1\n296\n0\n302\nLEADER{\n290\n1\n10\n0\n20\n3.25\n30\n0\n11\n1\n21\n0\n31\n0\n40\n8\n"
       "304\nLEADER_LINE{\n10\n0\n20\n0\n30\n0\n10\n5\n20\n5\n30\n0\n305\n}\n303\n}\n301\n}\n340\n2C\n170\n1\n"
       "41\n8\n42\n7\n172\n2\n10\n1\n20\n1\n30\n1\n43\n0\n45\n1\n",
       {10, 5, 0}, {0, 0, 0}, 3.5, 0, 0, 1},
  };
  for (const auto& c : cases) {
    WriteFile("parts.dxf", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1032\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n"
                           "2\nB\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                               std::string(c.entities) + "0\nENDSEC\n0\nEOF\n");
    const cadkit::CadLoad load = cadkit::LoadDxf(Path("parts.dxf"), true);
    ASSERT_TRUE(load.ok) << c.what << ": " << load.reason;
    EXPECT_EQ(load.doc.damagedAtLine, 0) << c.what;
    const std::vector<cadkit::CadEntity> model = Visited(load.doc);
    const auto text = std::find_if(model.begin(), model.end(), [](const cadkit::CadEntity& e) {
      return e.kind == cadkit::CadClass::Text;
    });
    ASSERT_NE(text, model.end()) << c.what;
    const cadkit::CadEntity* e = &*text;
    EXPECT_EQ(e->points[0].x, c.at.x) << c.what;
    EXPECT_EQ(e->points[0].y, c.at.y) << c.what;
    EXPECT_EQ(e->height, c.height) << c.what;
    EXPECT_NEAR(e->rotation, c.rotation, 1e-9) << c.what;
    EXPECT_EQ(int(e->attachment), c.attachment) << c.what;
    if (c.horizontal != 0) {
      EXPECT_EQ(e->Detail().horizontal, c.horizontal) << c.what;
      EXPECT_EQ(e->points[1].x, c.second.x) << c.what;
      EXPECT_EQ(e->points[1].y, c.second.y) << c.what;
    }
  }
  // The multi-leader's line: its own vertices, its last point and landing from
  // the leader, its arrowhead from the context (140), not from outside it (42).
  const std::vector<cadkit::CadEntity> visited = Visited(cadkit::LoadDxf(Path("parts.dxf"), true).doc);
  ASSERT_FALSE(visited.empty());
  const cadkit::CadEntity& leader = visited.front();
  ASSERT_EQ(leader.kind, cadkit::CadClass::Leader);
  EXPECT_EQ(leader.radius, 4);
  const std::vector<cadkit::CadPoint>& path = leader.Detail().vertices;
  ASSERT_EQ(path.size(), 4u);
  EXPECT_EQ(path[1].x, 5);
  EXPECT_EQ(path[3].x, 8);
  EXPECT_EQ(path[3].y, 3.25);
}

// A decoder keeps a hatch, a multi-line and a multi-leader as its file gives
// them; the walk clips and strokes them, once a document however often it is
// walked (the converter walks twice), alike for every format.
TEST_F(CadImportTest, TheWalkMakesTheFiguresOfEveryFormatOnce) {
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n"
      "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nUSER\n70\n0\n71\n0\n91\n1\n92\n3\n72\n0\n73\n1\n93\n4\n"
      "10\n0\n20\n0\n10\n1000\n20\n0\n10\n1000\n20\n1000\n10\n0\n20\n1000\n97\n0\n75\n0\n76\n1\n52\n0\n41\n1\n"
      "77\n0\n78\n1\n53\n0\n43\n0\n44\n0\n45\n0\n46\n100\n79\n0\n98\n0\n"
      "0\nMLINE\n8\n0\n71\n1\n"
      "11\n0\n21\n0\n31\n0\n13\n0\n23\n1\n33\n0\n74\n1\n41\n0\n74\n1\n41\n1\n"
      "11\n10\n21\n0\n31\n0\n13\n0\n23\n1\n33\n0\n74\n1\n41\n0\n74\n1\n41\n1\n"
      "0\nMULTILEADER\n8\n0\n100\nAcDbMLeader\n300\nCONTEXT_DATA{\n40\n1\n10\n7\n20\n5\n30\n0\n41\n1\n140\n1\n290\n1\n"
      "304\nHI\n11\n0\n21\n0\n31\n1\n12\n7\n22\n5\n32\n0\n13\n1\n23\n0\n33\n0\n"
      "302\nLEADER{\n290\n1\n10\n5\n20\n5\n30\n0\n11\n1\n21\n0\n31\n0\n40\n1\n"
      "304\nLEADER_LINE{\n10\n0\n20\n0\n30\n0\n305\n}\n303\n}\n301\n}\n"
      "0\nENDSEC\n0\nEOF\n";
  const std::string json = R"({"layers":[{"name":"0","colorIndex":7}],"blocks":[],"entities":[
    {"type":"HATCH","layer":"0","patternName":"USER","isSolidFill":false,
     "boundaryPaths":[{"boundaryPathTypeFlag":3,"vertices":[{"x":0,"y":0},{"x":1000,"y":0},{"x":1000,"y":1000},
       {"x":0,"y":1000}]}],
     "definitionLines":[{"angle":0,"base":{"x":0,"y":0},"offset":{"x":0,"y":100},"dashLengths":[]}]},
    {"type":"MLINE","layer":"0","colorIndex":256,"flags":1,"vertices":[
      {"vertex":{"x":0,"y":0,"z":0},"miterDirection":{"x":0,"y":1,"z":0},
       "lines":[{"segmentParams":[0]},{"segmentParams":[1]}]},
      {"vertex":{"x":10,"y":0,"z":0},"miterDirection":{"x":0,"y":1,"z":0},
       "lines":[{"segmentParams":[0]},{"segmentParams":[1]}]}]},
    {"type":"MULTILEADER","layer":"0","colorIndex":256,"arrowheadSize":1,
     "leaderSections":[{"lastLeaderLinePoint":{"x":5,"y":5},"doglegVector":{"x":1,"y":0},"doglegLength":1,
       "leaderLines":[{"vertices":[{"x":0,"y":0}]}]}],
     "hasMText":true,"textAnchor":{"x":7,"y":5},"textHeight":1,"textDirection":{"x":1,"y":0},
     "textContent":"HI"}]})";
  WriteFile("figures.dxf", dxf);
  const cadkit::CadLoad loads[] = {cadkit::LoadDxf(Path("figures.dxf")), cadkit::ParseDwgJson(json)};
  using C = cadkit::CadClass;
  const std::vector<C> expected = {C::Hatch, C::Line, C::Line, C::Leader, C::Text};
  std::size_t pieces[2] = {};
  for (int k = 0; k < 2; ++k) {
    const cadkit::CadDocument& doc = loads[k].doc;
    ASSERT_TRUE(loads[k].ok) << k;
    ASSERT_EQ(doc.hatches.size(), 1u) << k;
    ASSERT_EQ(doc.composites.size(), 2u) << k;
    EXPECT_TRUE(doc.hatches[0]->pieces.empty()) << k << ": the decoder clips nothing";
    for (const auto& composite : doc.composites) EXPECT_TRUE(composite->figures.empty()) << k;
    for (int walk = 0; walk < 2; ++walk) {
      std::vector<C> kinds;
      for (const cadkit::CadEntity& e : Visited(doc)) kinds.push_back(e.kind);
      EXPECT_EQ(kinds, expected) << k << ", walk " << walk;
      if (walk == 0) pieces[k] = doc.hatches[0]->pieces.size();
      EXPECT_EQ(doc.hatches[0]->pieces.size(), pieces[k]) << k << ", walk " << walk;
    }
  }
  EXPECT_GT(pieces[0], 0u);
  EXPECT_EQ(pieces[0], pieces[1]);
  // A document moved from walks as an empty one; the one it went to, whole.
  cadkit::CadLoad load = cadkit::ParseDwgJson(json);
  const cadkit::CadDocument taken = std::move(load.doc);
  EXPECT_TRUE(Visited(load.doc).empty());
  EXPECT_EQ(Visited(taken).size(), expected.size());
}

TEST_F(CadImportTest, LayersBecomePagesInTheOrderMet) {
  ASSERT_TRUE(ImportCadInto(d_.get(), test::DataPath("cadkit/blocks.dxf"), true).read);
  auto pageOf = [&](const std::string& layer) {
    for (int p = 0; p < kPageCount; ++p)
      if (d_->PageUsed[p] && GetPoolText(d_.get(), d_->Pages[p].NameIndex) == layer) return p;
    return -1;
  };
  const int walls = pageOf("WALLS"), notes = pageOf("NOTES"), zero = pageOf("0");
  EXPECT_EQ(walls, 0);
  EXPECT_EQ(notes, 1);
  EXPECT_GT(zero, notes);
  for (int i : OfKind(ekCircle)) EXPECT_EQ(d_->ElementHeaders[i].Page(), walls);
  for (int i : OfKind(ekEllipse)) EXPECT_EQ(d_->ElementHeaders[i].Page(), zero);
  EXPECT_EQ(d_->CurrentPage, 0);

  // A second import starts its own table.
  d_ = test::EmptyDrawing();
  ASSERT_TRUE(ImportCadInto(d_.get(), test::DataPath("cadkit/colors.dxf"), true).read);
  EXPECT_EQ(GetPoolText(d_.get(), d_->Pages[0].NameIndex), "0");
}

// Each layer's name finds its suffix where the last of its stem ended, the
// file's own names among them passed over and a long name's stem cut
// shorter as the digits grow: 10,000 layers that Shift-JIS reads "・" are
// tried about once each. Names apart under simple case folding stay apart
// (the file's first spelling names a case twin).
TEST_F(CadImportTest, LayerNamesFindTheirSuffixOnceAndStayApartUnlessCaseTwins) {
  cadkit::CadDocument doc;
  cadkit::CadLayerNaming naming(doc);
  const auto name = [&](const std::string& file) {
    const QString text = QString::fromStdString(file);
    return SjisToU8(naming.Name(text, ToShownSjis(text)));
  };
  const std::vector<std::string> folded = test::CaseFoldedLayerNames();
  const std::pair<std::string, std::string> cases[] = {
      {test::HangulLayerName(0), "・"}, {"・_3", "・_3"},       {test::HangulLayerName(1), "・_2"},
      {test::HangulLayerName(2), "・_4"}, {"・", "・_5"},         {folded[0], "Stra・e"},
      {folded[1], "STRASSE"},             {folded[2], "・re"},    {folded[3], "FIRE"},
      {"fire", "FIRE"},                   {"strasse", "STRASSE"}};
  for (const auto& [file, given] : cases) EXPECT_EQ(name(file), given) << file;
  // Eleven names alike in their first 254 bytes.
  const std::string a(300, 'A');
  EXPECT_EQ(name(a + "0"), std::string(254, 'A'));
  for (int k = 1; k <= 10; ++k) {
    const std::string suffix = "_" + std::to_string(k + 1);
    EXPECT_EQ(name(a + std::to_string(k)), std::string(254 - suffix.size(), 'A') + suffix) << k;
  }
  EXPECT_EQ(doc.layerRenames.size(), 17u);

  cadkit::CadDocument many;
  cadkit::CadLayerNaming manyNaming(many);
  for (int i = 0; i < 10000; ++i) {
    const QString file = QString::fromStdString(test::HangulLayerName(i));
    manyNaming.Name(file, ToShownSjis(file));
  }
  ASSERT_EQ(many.layerRenames.size(), 10000u);
  EXPECT_EQ(SjisToU8(many.layerRenames.back().to), "・_10000");
  EXPECT_LE(manyNaming.Tried(), 20010u);
}

// The helper's JSON by hand: every class, a block mirrored and scaled,
// BYLAYER and BYBLOCK colours, a triangle solid.
TEST_F(CadImportTest, DwgJsonAdapterFeedsTheSameIterator) {
  const std::string json = R"({"partial":false,
    "layers":[{"name":"0","colorIndex":7},{"name":"A","colorIndex":5,"lineType":"CENTER"}],
    "blocks":[{"name":"*Model_Space","basePoint":{"x":0,"y":0,"z":0},"entities":[]},
      {"name":"B","basePoint":{"x":1,"y":0,"z":0},"entities":[
        {"type":"ARC","layer":"0","colorIndex":0,"center":{"x":1,"y":0,"z":0},"radius":2,
         "startAngle":0,"endAngle":1.5707963267948966},
        {"type":"CIRCLE","layer":"0","colorIndex":256,"center":{"x":1,"y":0,"z":0},"radius":1}]}],
    "entities":[
      {"type":"SOLID","layer":"A","colorIndex":256,"corner1":{"x":0,"y":0},"corner2":{"x":10,"y":0},
       "corner3":{"x":5,"y":5},"corner4":{"x":5,"y":5}},
      {"type":"LINE","layer":"0","colorIndex":3,"startPoint":{"x":0,"y":0,"z":0},"endPoint":{"x":1,"y":1,"z":0}},
      {"type":"ELLIPSE","layer":"0","colorIndex":256,"center":{"x":0,"y":0,"z":0},
       "majorAxisEndPoint":{"x":4,"y":0,"z":0},"axisRatio":0.5,"startAngle":0,"endAngle":6.283185307179586},
      {"type":"LWPOLYLINE","layer":"0","colorIndex":256,"flag":512,
       "vertices":[{"x":0,"y":0,"bulge":0},{"x":1,"y":0,"bulge":0},{"x":1,"y":1,"bulge":0}]},
      {"type":"TEXT","layer":"0","colorIndex":256,"startPoint":{"x":2,"y":3},"textHeight":2,"rotation":0,
       "text":"\u65e5\\U+672C"},
      {"type":"ATTDEF","layer":"0","colorIndex":256,"tag":"T","text":{"startPoint":{"x":0,"y":0},"textHeight":1}},
      {"type":"INSERT","name":"B","layer":"A","colorIndex":1,"insertionPoint":{"x":50,"y":0,"z":0},
       "xScale":-3,"yScale":3,"zScale":3,"rotation":0},
      {"type":"HATCH","layer":"0","colorIndex":256}]})";
  const cadkit::CadLoad load = cadkit::ParseDwgJson(json);
  ASSERT_TRUE(load.ok);
  std::vector<std::pair<cadkit::CadClass, cadkit::CadVisit>> seen;
  WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
  cadkit::Iterate(load.doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
    if (v.entity->kind != cadkit::CadClass::Other) seen.emplace_back(v.entity->kind, v);
    return true;
  }, walkMeter);
  using C = cadkit::CadClass;
  const C order[] = {C::Solid, C::Line, C::Ellipse, C::Polyline, C::Text, C::Attdef, C::Arc, C::Circle};
  ASSERT_EQ(seen.size(), std::size(order));
  for (std::size_t k = 0; k < seen.size(); ++k) EXPECT_EQ(seen[k].first, order[k]) << k;
  EXPECT_EQ(seen[0].second.color, 0xFF0000u) << "BYLAYER: layer A is blue";
  EXPECT_EQ(seen[0].second.style, 3) << "the layer's CENTER line type";
  EXPECT_EQ(seen[1].second.color, 0x00FF00u);
  EXPECT_EQ(seen[6].second.color, 0x0000FFu) << "BYBLOCK: the reference's red";
  EXPECT_EQ(seen[6].second.layer, "A") << "layer 0 inside a block takes the reference's";
  EXPECT_EQ(seen[7].second.color, 0xFF0000u) << "BYLAYER on the reference's layer";

  const CadImportResult r = [&] {
    // The same through the import, from a file of the helper's output.
    WriteFile("x.json", json);
    cadkit::CadLoad again = cadkit::ParseDwgJson(ReadFile("x.json"));
    EXPECT_TRUE(again.ok);
    bool full = false;
    WorkMeter walkMeter(WorkMeter::kUnbounded, again.doc.bytes);
    cadkit::Iterate(again.doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& v) {
      full = !ImportCadEntity(d_.get(), it, v, false);
      return !full;
    }, walkMeter);
    return CadImportResult{true, full, {}, {}};
  }();
  EXPECT_FALSE(r.partial);
  const Counts c = Count();
  EXPECT_EQ(c.lines, 3 + 1 + 3);
  EXPECT_EQ(c.ellipses, 1);
  ASSERT_EQ(c.notes, 2);
  ASSERT_EQ(c.arcs, 1);
  ASSERT_EQ(c.circles, 1);
  EXPECT_EQ(GetPoolText(d_.get(), Rec(OfKind(ekNote)[0]).Int(4)), U8ToSjis("日本"));
  // Block base (1, 0) at (50, 0), x scale -3: the centre (1, 0) lands on (50, 0),
  // radius 6, and the quarter arc turns to 90-180 degrees.
  const ElementData& arc = Rec(OfKind(ekArc)[0]);
  EXPECT_NEAR(arc.Double(0), 50, 1e-9);
  EXPECT_NEAR(arc.Double(2), 6, 1e-9);
  EXPECT_NEAR(arc.Double(3), M_PI / 2, 1e-9);
  EXPECT_NEAR(arc.Double(4), M_PI, 1e-9);
  EXPECT_NEAR(Rec(OfKind(ekCircle)[0]).Double(2), 3, 1e-9);
}

// The DWG open dialog's preview walks the document into its panel through
// the same figures as the import: a record for each element, of its kind, in
// the colour of its pen.
TEST_F(CadImportTest, DwgPreviewShowsTheFiguresTheImportMakes) {
  const std::string json = R"({"layers":[{"name":"0","colorIndex":7},{"name":"A","colorIndex":5}],
    "blocks":[{"name":"B","basePoint":{"x":0,"y":0,"z":0},"entities":[
        {"type":"ARC","layer":"0","colorIndex":0,"center":{"x":1,"y":0,"z":0},"radius":2,
         "startAngle":0,"endAngle":1.5707963267948966},
        {"type":"MTEXT","layer":"0","colorIndex":3,"insertionPoint":{"x":0,"y":0},"textHeight":1,
         "text":"A\\PB"}]}],
    "entities":[
      {"type":"LINE","layer":"A","colorIndex":256,"startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1}},
      {"type":"CIRCLE","layer":"0","colorIndex":1,"center":{"x":0,"y":0,"z":0},"radius":1},
      {"type":"ELLIPSE","layer":"0","colorIndex":256,"center":{"x":0,"y":0,"z":0},
       "majorAxisEndPoint":{"x":4,"y":0,"z":0},"axisRatio":0.5,"startAngle":0,"endAngle":6.283185307179586},
      {"type":"POINT","layer":"0","colorIndex":2,"position":{"x":3,"y":3,"z":0}},
      {"type":"INSERT","name":"B","layer":"A","colorIndex":1,"insertionPoint":{"x":50,"y":0,"z":0},
       "xScale":1,"yScale":2,"zScale":1,"rotation":0,"columnCount":2,"rowCount":1,"columnSpacing":10}]})";
  const cadkit::CadLoad load = cadkit::ParseDwgJson(json);
  ASSERT_TRUE(load.ok);
  ImportCadDocument(d_.get(), load.doc, false, false);
  TCADPanel panel;
  WalkIntoPanel(load.doc, panel, ElementCapacity);
  ASSERT_EQ(panel.RecordLength(), d_->ElementCount);
  ASSERT_EQ(d_->ElementCount, 1 + 1 + 1 + 1 + 2 * (1 + 2));
  const std::map<int, int> kinds = {{ekLine, etLine}, {ekCircle, etCircle}, {ekEllipse, etElps},
                                    {ekPoint, etPoint}, {ekNote, etText}, {ekArc, etArc}};
  for (int i = 0; i < d_->ElementCount; ++i) {
    EXPECT_EQ(panel.Entity(i).Kind, kinds.at(d_->ElementHeaders[i].Kind())) << i;
    EXPECT_EQ(panel.Entity(i).Color, d_->ElementHeaders[i].Pen() + 1) << i;
  }
}

// What the DWG import leaves out comes back by the JSON's type names, each
// placed copy counted: a view is no loss, a paper-space figure is told as one.
TEST_F(CadImportTest, DwgFiguresOfNoKindAreCountedWherePlaced) {
  const std::string json = R"({"layers":[{"name":"0","colorIndex":7}],
    "blocks":[{"name":"B","basePoint":{"x":0,"y":0,"z":0},"entities":[
        {"type":"WIPEOUT","layer":"0"},
        {"type":"LINE","layer":"0","startPoint":{"x":0,"y":0},"endPoint":{"x":1,"y":1}}]}],
    "entities":[
      {"type":"RAY","layer":"0"},
      {"type":"VIEWPORT","layer":"0"},
      {"type":"RAY","layer":"0","isInPaperSpace":true},
      {"type":"INSERT","name":"B","layer":"0","insertionPoint":{"x":5,"y":0}},
      {"type":"INSERT","name":"B","layer":"0","insertionPoint":{"x":9,"y":0}},
      {"type":"INSERT","name":"GONE","layer":"0","insertionPoint":{"x":9,"y":0},"attribs":[{"type":"ATTRIB",
       "layer":"0","text":{"text":"V","startPoint":{"x":9,"y":0},"textHeight":1}}]},
      {"type":"DIMENSION","name":"*D9","layer":"0"}]})";
  const cadkit::CadLoad load = cadkit::ParseDwgJson(json);
  ASSERT_TRUE(load.ok);
  const CadImportResult r = ImportCadDocument(d_.get(), load.doc, false);
  EXPECT_EQ(d_->ElementCount, 3);
  EXPECT_EQ(OfKind(ekNote).size(), 1u) << "the attribute of the insert whose block is missing";
  // References to blocks the file lacks are told too.
  EXPECT_EQ(r.leftOut,
            (ImportLeftOut{{"DIMENSION", 1}, {cadkit::kMissingBlockKind, 1}, {"RAY", 1}, {"WIPEOUT", 2},
                           {cadkit::kPaperSpaceKind, 1}}));
  EXPECT_TRUE(LeftOutText(r.leftOut).contains(QString::fromUtf8("\nINSERT (定義のないブロック) 1 個")));
}

// A file of R1.4 defines its block among its entities: the block's line lands
// where the insert puts it (at 6,1, half size, turned 30 degrees), and where it
// was defined only the file's own line of model space lies.
TEST_F(CadImportTest, AnR14BlockDefinedAmongTheEntitiesLandsThroughItsInsert) {
  KORVO_NEEDS_DWG();
  const CadImportResult r = ImportCadInto(d_.get(), DwgFolder() + "/r1.4_entities.dwg", false);
  ASSERT_TRUE(r.read) << r.reason;
  EXPECT_EQ(r.leftOut.count(cadkit::kMissingBlockKind), 0u);
  const double c = 0.5 * std::cos(kPi / 6), s = 0.5 * std::sin(kPi / 6);
  int placed = 0, defined = 0;
  for (int i : OfKind(ekLine)) {
    const ElementData& l = Rec(i);
    auto at = [&](double x1, double y1, double x2, double y2) {
      return std::hypot(l.Double(0) - x1, l.Double(1) - y1) < 1e-9 &&
             std::hypot(l.Double(2) - x2, l.Double(3) - y2) < 1e-9;
    };
    placed += at(6, 1, 6 + c - s, 1 + s + c);
    defined += at(6, 1, 7, 2);
  }
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(defined, 1);
}

TEST_F(CadImportTest, AFullStoreKeepsWhatFittedAndWarnsOnce) {
  ElementCapacity = 4;
  const CadImportResult r = ImportCadInto(d_.get(), test::DataPath("cadkit/colors.dxf"), false);
  EXPECT_TRUE(r.read);
  EXPECT_TRUE(r.partial);
  EXPECT_EQ(d_->ElementCount, 4);
  EXPECT_EQ(dialog_seam::Shown().size(), 1u);
}

// The block's arc and circle fill the store; its text, on a layer of its own, gets no page.
TEST_F(CadImportTest, AFullStoreMakesNoPageForTheEntityItRefuses) {
  ElementCapacity = 2;
  const CadImportResult r = ImportCadInto(d_.get(), test::DataPath("cadkit/blocks.dxf"), true);
  EXPECT_TRUE(r.partial);
  EXPECT_EQ(d_->ElementCount, 2);
  EXPECT_EQ(ImportLayerCount, 1);
  EXPECT_EQ(GetPoolText(d_.get(), d_->Pages[0].NameIndex), "WALLS");
  EXPECT_FALSE(d_->PageUsed[1]);
}

TEST_F(CadImportTest, RealDwgFilesAreRead) {
  KORVO_NEEDS_DWG();
  const struct {
    const char* file;
    int minElements;
  } cases[] = {{"sample_2000.dwg", 6}, {"sample_2018.dwg", 6}, {"r11_entities-2d.dwg", 3},
               {"r2.6_dim.dwg", 4}, {"2013_gh109_1.dwg", 60}};
  for (const auto& c : cases) {
    d_->ClearDocument();
    const CadImportResult r = ImportCadInto(d_.get(), DwgFolder() + "/" + c.file, false);
    EXPECT_TRUE(r.read) << c.file << ": " << r.reason;
    EXPECT_GE(d_->ElementCount, c.minElements) << c.file;
  }
  // The Chinese texts arrive as code-page 932 texts where the code page has their characters.
  bool kanji = false;
  for (int n : OfKind(ekNote))
    for (unsigned char ch : GetPoolText(d_.get(), Rec(n).Int(4))) kanji = kanji || ch >= 0x81;
  EXPECT_TRUE(kanji);
}

TEST_F(CadImportTest, BadInputGivesAReasonAndNoElements) {
  std::mt19937 random(24);
  std::string noise(4096, '\0');
  for (char& ch : noise) ch = char(random());
  QFile fixture(QString::fromStdString(test::DataPath("cadkit/colors.dxf")));
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  const std::string colors = fixture.readAll().toStdString();
  WriteFile("empty.dxf", "");
  WriteFile("random.dxf", noise);
  WriteFile("cut.dxf", colors.substr(0, 3000));
  WriteFile("empty.dwg", "");
  WriteFile("random.dwg", noise);
  WriteFile("renamed.dwg", colors);
  WriteFile("plain.txt", "hello");
  std::vector<std::string> files = {"missing.dxf", "empty.dxf", "random.dxf", "plain.txt", "missing.dwg"};
  if (DwgReady()) {
    QFile sample(QString::fromStdString(DwgFolder()) + "/sample_2000.dwg");
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    WriteFile("cut.dwg", sample.read(200).toStdString());
    files.insert(files.end(), {"empty.dwg", "random.dwg", "renamed.dwg", "cut.dwg"});
  }
  for (const std::string& f : files) {
    d_->ClearDocument();
    const CadImportResult r = ImportCadInto(d_.get(), Path(f), false);
    EXPECT_FALSE(r.read) << f;
    EXPECT_FALSE(r.reason.empty()) << f;
    EXPECT_EQ(d_->ElementCount, 0) << f;
  }
  // A cut DXF keeps what came before the cut, or is refused; never a crash.
  const CadImportResult cut = ImportCadInto(d_.get(), Path("cut.dxf"), false);
  EXPECT_TRUE(cut.read || !cut.reason.empty());
}

// Each record stands alone: a multi-line text of paper space lends none of
// its chunks to the next, a light polyline keeps every vertex it lists
// whatever count it gives, and an invisible figure of any kind is not drawn.
TEST_F(CadImportTest, EachDxfRecordStandsAlone) {
  const struct {
    const char* entities;
    const char* model;  // each entity: L line, P and its vertex count, T and its text
  } cases[] = {
      {"0\nMTEXT\n67\n1\n3\nchunk\n1\na\n0\nMTEXT\n1\nb\n", "Tb"},
      {"0\nLWPOLYLINE\n90\n2\n10\n1\n20\n1\n10\n2\n20\n2\n10\n3\n20\n3\n", "P3"},
      {"0\nLINE\n60\n1\n11\n1\n0\nLINE\n11\n2\n0\nTEXT\n60\n1\n1\nx\n", "L"},
  };
  for (const auto& c : cases) {
    WriteFile("alone.dxf", std::string("0\nSECTION\n2\nENTITIES\n") + c.entities + "0\nENDSEC\n0\nEOF\n");
    const cadkit::CadLoad load = cadkit::LoadDxf(Path("alone.dxf"));
    ASSERT_TRUE(load.ok) << load.reason;
    std::string model;
    for (const cadkit::CadEntity& e : load.doc.entities) {
      if (e.kind == cadkit::CadClass::Line) model += "L";
      if (e.kind == cadkit::CadClass::Polyline) model += "P" + std::to_string(e.Detail().vertices.size());
      if (e.kind == cadkit::CadClass::Text) model += "T" + e.text;
    }
    EXPECT_EQ(model, c.model) << c.entities;
  }
}

// A number value is read by its leading number, whatever follows it, none
// where that number breaks off ("1e"), and never comes back infinite.
TEST_F(CadImportTest, DxfNumbersAreReadByTheirLeadingNumber) {
  const double most = std::numeric_limits<double>::max();
  const struct {
    const char* value;
    double number;
  } cases[] = {
      {"12.5", 12.5}, {"-.5", -0.5},  {"+3", 3},        {" 2", 2},      {"1,5", 1.5},    {"1e3", 1000},
      {"1e", 0},      {"12abc", 12},  {"1e999", most},  {"-1e999", -most}, {"inf", 0},   {"nan", 0},
      {"-", 0},       {".", 0},       {"", 0},          {"0x10", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(cadkit::DxfReal(c.value), c.number) << c.value;
}

// A value line ends at its line end of any kind, wherever it falls among the
// bytes the reader takes together, or at the text's end.
TEST_F(CadImportTest, DxfValuesEndWhereTheirLinesEnd) {
  for (const std::string end : {"\n", "\r\n", "\r"})
    for (const std::size_t lastLength : {1, 15, 16, 17, 33}) {
      std::vector<std::string> values;
      std::string text;
      for (std::size_t length = 0; length <= 40; ++length) {
        values.emplace_back();
        for (std::size_t i = 0; i < length; ++i) values.back() += char('a' + (length + i) % 26);
        text += " 1" + end + values.back() + end;
      }
      values.emplace_back(lastLength, '7');
      text += "999" + end + values.back();
      cadkit::DxfPairReader reader(text);
      cadkit::DxfTextPair pair;
      std::size_t read = 0;
      for (; reader.Next(pair); ++read) {
        ASSERT_LT(read, values.size());
        EXPECT_EQ(pair.value, values[read]) << read << " " << int(end[0]) << " " << lastLength;
      }
      EXPECT_EQ(read, values.size());
      EXPECT_EQ(pair.code, 999);
      EXPECT_EQ(reader.Lines(), int(2 * values.size()));
      EXPECT_EQ(reader.DamagedAtLine(), 0);
    }
}

// DXF damage is told by the line where reading met it, and what surrounds it
// stays: a code line that is no number costs only its pair, a text that ends
// before its end mark keeps the records it holds whole.
TEST_F(CadImportTest, DxfDamageIsToldByItsLineAndWhatSurroundsItStays) {
  const std::string start = "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n-3\n20\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  const std::string line = "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n5\n21\n6\n";  // lines 17-28
  const std::string end = "0\nENDSEC\n0\nEOF\n";
  std::string garbled = line;
  garbled.replace(garbled.find("20\n2"), 2, "2O");  // line 23
  const struct {
    std::string text;
    int damagedAtLine;
    double y;  // of the line's start
  } cases[] = {
      {start + line + end, 0, 2},
      {start + line + line.substr(0, 16), 34, 2},
      {start + garbled + end, 23, 0},
  };
  for (const auto& c : cases) {
    WriteFile("damaged.dxf", c.text);
    const cadkit::CadLoad load = cadkit::LoadDxf(Path("damaged.dxf"));
    ASSERT_TRUE(load.ok) << c.text;
    EXPECT_EQ(load.doc.damagedAtLine, c.damagedAtLine) << c.text;
    EXPECT_EQ(load.doc.partial, c.damagedAtLine != 0) << c.text;
    EXPECT_EQ(load.doc.extMin.x, -3);
    EXPECT_EQ(load.doc.extMin.y, 4);
    ASSERT_EQ(load.doc.entities.size(), 1u) << c.text;
    EXPECT_EQ(load.doc.entities[0].kind, cadkit::CadClass::Line);
    EXPECT_EQ(load.doc.entities[0].points[0].y, c.y);
    EXPECT_EQ(load.doc.entities[0].points[1].x, 5);
  }
}

// A multi-line style with a number that cannot be read ends a strict read at
// its line, whether or not a multi-line of the file names it (its styles are
// read ahead only where one may).
TEST_F(CadImportTest, ADamagedMultiLineStyleEndsAStrictReadWithOrWithoutAMultiLine) {
  const std::string line = "0\nLINE\n8\n0\n10\n1\n20\n2\n11\n5\n21\n6\n";
  const std::string objects = "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nMLINESTYLE\n2\nSTANDARD\n70\n0\n49\nx\n"
                              "0\nENDSEC\n0\nEOF\n";
  const struct {
    std::string entities;
    int damagedAtLine;  // the style's 49
  } cases[] = {{line, 30}, {line + "0\nMLINE\n8\n0\n", 34}};
  for (const auto& c : cases) {
    WriteFile("style.dxf", "0\nSECTION\n2\nENTITIES\n" + c.entities + objects);
    const cadkit::CadLoad load = cadkit::LoadDxf(Path("style.dxf"), true);
    ASSERT_TRUE(load.ok);
    EXPECT_EQ(load.doc.damagedAtLine, c.damagedAtLine);
    ASSERT_FALSE(load.doc.entities.empty());
    EXPECT_EQ(load.doc.entities[0].kind, cadkit::CadClass::Line);
  }
}

TEST_F(CadImportTest, AHelperThatIsMissingFailsOrHangsGivesAReason) {
  WriteFile("a.dwg", "AC1015 not really");
  WriteFile("hang.sh", "#!/bin/sh\nsleep 30\n");
  WriteFile("die.sh", "#!/bin/sh\nkill -9 $$\n");
  WriteFile("junk.sh", "#!/bin/sh\necho '{not json'\n");
  WriteFile("noisy.sh", "#!/bin/sh\necho 'internal trace' >&2\nexit 7\n");
  // A whole drawing on its output counts for nothing when the helper then dies.
  WriteFile("late.sh", "#!/bin/sh\necho '{\"entities\":[{\"type\":\"LINE\"}]}'\nkill -9 $$\n");
  for (const char* s : {"hang.sh", "die.sh", "junk.sh", "noisy.sh", "late.sh"})
    QFile::setPermissions(QString::fromStdString(Path(s)), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const struct {
    std::string node;
    std::string script;
  } cases[] = {{Path("no-node"), ""}, {"node", Path("no-script.mjs")}, {Path("hang.sh"), ""},
               {Path("die.sh"), ""}, {Path("junk.sh"), ""}, {Path("noisy.sh"), ""}, {Path("late.sh"), ""}};
  for (const auto& c : cases) {
    cadkit::DwgHelperSettings().node = c.node;
    cadkit::DwgHelperSettings().script = c.script.empty() ? Path("a.dwg") : c.script;
    cadkit::DwgHelperSettings().timeoutMs = 500;
    const CadImportResult r = ImportCadInto(d_.get(), Path("a.dwg"), false);
    EXPECT_FALSE(r.read) << c.node;
    EXPECT_FALSE(r.reason.empty()) << c.node;
    EXPECT_EQ(r.reason.find("internal trace"), std::string::npos);
    EXPECT_EQ(d_->ElementCount, 0);
  }
}

// The process's environment as it was, restored when this goes.
class SavedEnvironment {
 public:
  SavedEnvironment() {
    for (char** entry = environ; entry && *entry; ++entry) entries_.emplace_back(*entry);
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;
  ~SavedEnvironment() {
    ::clearenv();
    for (const std::string& entry : entries_) {
      const std::size_t equals = entry.find('=');
      ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }
  // Takes the user's malloc settings and tunables out.
  void Untuned() const {
    ::unsetenv("GLIBC_TUNABLES");
    for (const std::string& entry : entries_)
      if (entry.starts_with("MALLOC_")) ::unsetenv(entry.substr(0, entry.find('=')).c_str());
  }

 private:
  std::vector<std::string> entries_;
};

// The DWG reader runs in the user's own environment, with huge pages for its
// heap only where the user set no tunable of glibc's and no MALLOC_ variable:
// a user's tunable reaches it whole, even one as long as a variable may be
// (128 KB with its name).
TEST_F(CadImportTest, TheDwgReaderGetsHugePagesOnlyWhereTheUserTunesNothing) {
  WriteFile("a.dwg", "AC1015");
  WriteFile("reader.sh", "#!/bin/sh\nprintf %s \"${GLIBC_TUNABLES-none}\" > '" + Path("seen") +
                             "'\necho '{\"layers\":[],\"blocks\":[],\"entities\":[]}'\n");
  QFile::setPermissions(QString::fromStdString(Path("reader.sh")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  cadkit::DwgHelperSettings().node = Path("reader.sh");
  cadkit::DwgHelperSettings().script = Path("a.dwg");
  const std::string longest = "glibc.rtld.x" + std::string(131072 - sizeof "GLIBC_TUNABLES=" - 14, 'y') + "=1";
  const struct {
    const char* name;
    const char* tunables;
    const char* arenas;
    std::string seen;
  } cases[] = {
      {"nothing set", nullptr, nullptr, "glibc.malloc.hugetlb=1"},
      {"a tunable", "glibc.rtld.optional_static_tls=4096", nullptr, "glibc.rtld.optional_static_tls=4096"},
      {"a malloc variable", nullptr, "2", "none"},
      {"the longest tunable", longest.c_str(), nullptr, longest},
  };
  const SavedEnvironment saved;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    saved.Untuned();
    if (c.tunables) ::setenv("GLIBC_TUNABLES", c.tunables, 1);
    if (c.arenas) ::setenv("MALLOC_ARENA_MAX", c.arenas, 1);
    const cadkit::CadLoad load = cadkit::LoadDwg(Path("a.dwg"));
    EXPECT_TRUE(load.ok) << load.reason;
    const std::string seen = ReadFile("seen");
    EXPECT_TRUE(seen == c.seen) << seen.substr(0, 80) << " (" << seen.size() << " bytes)";
    QFile::remove(QString::fromStdString(Path("seen")));
  }
}

// A reader that cannot be started is told with the system's reason; only one
// that is not there is told to be missing.
TEST_F(CadImportTest, AReaderThatCannotStartIsToldWhy) {
  WriteFile("a.dwg", "AC1015");
  WriteFile("reader.txt", "no program");
  cadkit::DwgHelperSettings().script = Path("a.dwg");
  const std::string missing = "Node.js (20 以降) が見つかりません";
  const struct {
    std::string node;
    std::string reason;
  } cases[] = {
      {Path("reader.txt"), "Node.js (" + Path("reader.txt") + ") を起動できません ("},
      {Path("no-node"), missing},
      {"no-node-on-the-path", missing},
  };
  for (const auto& c : cases) {
    cadkit::DwgHelperSettings().node = c.node;
    const cadkit::CadLoad load = cadkit::LoadDwg(Path("a.dwg"));
    EXPECT_FALSE(load.ok);
    EXPECT_EQ(load.reason.rfind(c.reason, 0), 0u) << load.reason;
  }
  cadkit::DwgHelperSettings().node = Path("reader.txt");
  EXPECT_NE(cadkit::LoadDwg(Path("a.dwg")).reason.find(std::strerror(EACCES)), std::string::npos);
}

// A file is called damaged only where the reader lost an entity it draws: a
// text whose size the file gives as beyond its end is lost; files of R2004 and
// later whose reading LibreDWG flags for values of objects that draw nothing are whole.
TEST_F(CadImportTest, DamageIsToldWhereTheReaderLostAnEntity) {
  KORVO_NEEDS_DWG();
  QFile sample(QString::fromStdString(DwgFolder() + "/sample_2000.dwg"));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  std::string bytes = sample.readAll().toStdString();
  ASSERT_GT(bytes.size(), 0x4946u);
  bytes[0x4944] = char(0xFF), bytes[0x4945] = char(0x7F);  // the size of the text's object
  WriteFile("lost.dwg", bytes);
  const struct {
    std::string path;
    bool partial;
  } cases[] = {{Path("lost.dwg"), true}, {DwgFolder() + "/sample_2000.dwg", false},
               {DwgFolder() + "/2004_Line.dwg", false}, {DwgFolder() + "/r14_Constraints.dwg", false}};
  for (const auto& c : cases) {
    const cadkit::CadLoad load = cadkit::LoadDwg(c.path);
    ASSERT_TRUE(load.ok) << c.path << ": " << load.reason;
    EXPECT_EQ(load.doc.partial, c.partial) << c.path;
  }
}

// The helper reads the structures of the LibreDWG build its package.json pins;
// beside another version it stops at once and says which it found.
TEST_F(CadImportTest, AHelperBesideAnotherLibreDwgBuildSaysSo) {
  KORVO_NEEDS_DWG();
  const QString tool = QStringLiteral(KORVO_TEST_DATA "/../../tools/dwgread/");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("tool/node_modules/@mlightcad/libredwg-web"))));
  ASSERT_TRUE(QFile::copy(tool + "dwgread.mjs", QString::fromStdString(Path("tool/dwgread.mjs"))));
  ASSERT_TRUE(QFile::copy(tool + "package.json", QString::fromStdString(Path("tool/package.json"))));
  WriteFile("tool/node_modules/@mlightcad/libredwg-web/package.json", R"({"version":"0.7.13"})");
  cadkit::DwgHelperSettings().script = Path("tool/dwgread.mjs");
  const cadkit::CadLoad load = cadkit::LoadDwg(DwgFolder() + "/sample_2000.dwg");
  EXPECT_FALSE(load.ok);
  EXPECT_EQ(load.reason.rfind("DWG 読込みプログラム (tools/dwgread) の libredwg-web が対応する版ではありません "
                              "(libredwg-web 0.7.13, expected ", 0), 0u) << load.reason;
}

// The lowering of arc angles as it was done, one turn at a time: the
// reference wherever it ends soon.
void LowerTurnByTurn(double& start, double& end) {
  while (start > 360 || end > 360) {
    start -= 360;
    end -= 360;
  }
}

TEST_F(CadImportTest, ArcAnglesComeDownAsTurnByTurnSubtractionLeavesThem) {
  // Fractions whose steps round as they cross zero and pass powers of two,
  // exact multiples of a turn, and lower angles far below (past 2^56 a step
  // of 360 rounds to another amount, past 2^62 to nothing).
  std::vector<std::pair<double, double>> cases = {
      {10, 100}, {360, 360}, {370, 400}, {720, 1080}, {360.5, 10}, {10, 360.5}, {-30, 725.25},
      {0.1, 3600.5}, {10.3, 730.7}, {-1e-300, 725}, {1e-5, 1e6 + 0.3}, {0.1, 1e8 + 0.7},
      {123456789.123, 123456879.5}, {-1e10, 400}, {-1e18, 800}, {-0x1p56 - 16, 1e6},
      {-0x1p57 - 96, 2e6}, {-0x1p62, 1000}, {-1e300, 5000}, {7.2e6, 7.2e6}, {-0.0, 1e5}};
  std::mt19937 random(33);
  std::uniform_real_distribution<double> exponent(2.6, 7), unit(0, 1);
  for (int i = 0; i < 2000; ++i) {
    const double high = std::pow(10.0, exponent(random));
    const double apart = i % 3 == 0 ? unit(random) * 360 : std::pow(10.0, 14 * unit(random) - 5);
    const double low = i % 7 == 0 ? std::round(high - apart) : high - apart;
    cases.emplace_back(i % 2 ? low : high, i % 2 ? high : low);
  }
  for (const auto& [start, end] : cases) {
    double s = start, e = end, refS = start, refE = end;
    LowerTurnByTurn(refS, refE);
    ASSERT_TRUE(LowerArcAngles(s, e));
    ASSERT_EQ(s, refS) << std::setprecision(17) << start << " " << end;
    ASSERT_EQ(e, refE) << std::setprecision(17) << start << " " << end;
  }
}

// Small hostile files through the whole import: each ends at once with what
// it holds or with the import's message. Arc angles of about 1e15 degrees
// took a million million turns of the old lowering, larger ones never ended;
// a count of list items that no file of a few bytes holds is no list's size:
// the items that follow are the list.
TEST_F(CadImportTest, HostileFilesEndPromptlyWithTheirResult) {
  const struct {
    const char* file;
    bool read;
    int arcs, lines;
  } cases[] = {
      {"arc-1e15-degrees.dxf", true, 1, 1},
      {"arc-to-1e300-degrees.dxf", true, 0, 1},
      {"arc-at-1e400.dxf", true, 0, 1},
      {"arc-turned-to-infinity.dxf", true, 0, 1},
      {"spline-knots-2147483647.dxf", true, 0, 1},
      {"spline-control-points-20000000.dxf", true, 0, 1},
      {"spline-fit-points-20000000.dxf", true, 0, 1},
      {"polyline-vertices-20000000.dxf", true, 0, 1},
      {"leader-vertices-20000000.dxf", true, 0, 1},
      {"spline-knots-past-an-int.dxf", true, 0, 1},
      {"spline-honest.dxf", true, 0, 1},
  };
  std::map<std::string, std::string> files;
  for (const test::NamedFile& file : test::UntrustedNumbersDxfs()) files[file.name] = file.bytes;
  ASSERT_EQ(files.size(), std::size(cases));
  for (const auto& c : cases) {
    WriteFile("hostile.dxf", files.at(c.file));
    d_->ClearDocument();
    const CadImportResult r = ImportCadInto(d_.get(), Path("hostile.dxf"), false);
    EXPECT_EQ(r.read, c.read) << c.file;
    EXPECT_EQ(r.reason, c.read ? "" : "DXF として読めません") << c.file;
    EXPECT_EQ(Count().arcs, c.arcs) << c.file;
    EXPECT_EQ(Count().lines, c.lines) << c.file;
  }
  // The arc of 1e15 degrees: from -80 to 10 degrees, as the turns leave it.
  d_->ClearDocument();
  WriteFile("arc.dxf", files.at("arc-1e15-degrees.dxf"));
  ASSERT_TRUE(ImportCadInto(d_.get(), Path("arc.dxf"), false).read);
  ASSERT_EQ(OfKind(ekArc).size(), 1u);
  const ElementData& a = Rec(OfKind(ekArc)[0]);
  EXPECT_NEAR(a.Double(4) - a.Double(3), M_PI / 2, 1e-9);
  EXPECT_NEAR(std::remainder(a.Double(3) - DegToRadian(-80), 2 * M_PI), 0, 1e-2);
}

// The walk charges every cell of an array and every figure it copies into
// one: what lands nothing is paid by the file's bytes (at least 2^22 units,
// 64 a byte), what lands by the store. A million cells of four lines each
// make five million units: more than a small file pays for unless the lines
// land, when a store of four million takes them whole, every unit given back
// (a cell is the making of the figure it places first), and a smaller one
// stops full; a file of a megabyte pays for them landed or not. Every row and
// column of an array is placed: two million cells of one line land whole, a
// count below one places one.
TEST_F(CadImportTest, TheWalksWorkIsPaidByTheStoreAndTheFilesBytes) {
  const struct {
    int lines, columns, rows;
    std::uint64_t room, bytes;
    bool land;
    WorkMeter::Stop stop;
    std::uint64_t visits;  // where nothing stopped the walk
  } cases[] = {
      {4, 1000, 1000, 4000000, 0, true, WorkMeter::Stop::None, 4000000},
      {4, 1000, 1000, 2000000, 0, true, WorkMeter::Stop::StoreFull, 0},
      {4, 1000, 1000, WorkMeter::kUnbounded, 0, false, WorkMeter::Stop::OverWork, 0},
      {4, 1000, 1000, WorkMeter::kUnbounded, 1000000, false, WorkMeter::Stop::None, 4000000},
      {1, 1, 2000, 4000000, 0, true, WorkMeter::Stop::None, 2000},
      {1, 2000, 1000, 4000000, 0, true, WorkMeter::Stop::None, 2000000},
      {1, -5, 0, 4000000, 0, true, WorkMeter::Stop::None, 1},
  };
  for (const auto& c : cases) {
    cadkit::CadDocument doc;
    for (int i = 0; i < c.lines; ++i) doc.blocks["B"].entities.emplace_back().kind = cadkit::CadClass::Line;
    cadkit::CadEntity& insert = doc.entities.emplace_back();
    insert.kind = cadkit::CadClass::Insert;
    insert.Detail().block = "B";
    insert.Detail().columns = c.columns, insert.Detail().rows = c.rows;
    doc.bytes = c.bytes;
    WorkMeter meter(c.room, c.bytes);
    std::uint64_t visits = 0;
    const cadkit::CadWalkEnd end = cadkit::Iterate(doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
      ++visits;
      EXPECT_EQ(&v.meter, &meter);
      return !c.land || meter.Land(1);
    }, meter);
    const std::string name = std::to_string(c.lines) + " in " + std::to_string(c.columns) + " x " +
                             std::to_string(c.rows) + ", " + std::to_string(c.room) + " " + std::to_string(c.bytes) +
                             (c.land ? " landed" : "");
    EXPECT_EQ(end.stop, c.stop) << name;
    EXPECT_EQ(end.cut(), c.stop == WorkMeter::Stop::OverWork) << name;
    if (c.stop == WorkMeter::Stop::None) {
      EXPECT_EQ(visits, c.visits) << name;
      EXPECT_EQ(meter.idle() == 0, c.land) << name << ": every unit given back where the lines land";
    }
    if (c.stop == WorkMeter::Stop::StoreFull) {
      EXPECT_EQ(meter.landed(), c.room) << name;
    }
    EXPECT_LE(meter.idle(), IdleWorkOf(c.bytes)) << name;
    EXPECT_LE(meter.givenBack(), kLandedWorkPerElement * meter.landed()) << name;
  }
}

// A multi-line text, as DXF and as the DWG helper's JSON give it: the notes
// it becomes, each paragraph a line of its own (the line pitch 5/3 of the
// height times the text's spacing factor, a line as wide as its characters
// times the height), placed by the attachment point.
TEST_F(CadImportTest, MultiLineTextsStandByTheirAttachmentPointLineUnderLine) {
  struct Note {
    std::string text;
    double x, y;
  };
  constexpr double k = 5.0 / 3.0;
  const struct {
    const char* text;  // with the file's paragraph breaks
    int attachment;
    double x, y, height, spacing, angle;  // angle in degrees
    std::vector<Note> notes;
  } cases[] = {
      {"title\\Psub t", 5, 100, 50, 2, 1, 0, {{"title", 95, 50 + 2 / 3.0}, {"sub t", 95, 50 + 2 / 3.0 - 2 * k}}},
      {"AB\\PCDE", 1, 0, 0, 3, 2, 0, {{"AB", 0, -3}, {"CDE", 0, -3 - 6 * k}}},
      {"AB\\PC", 9, 0, 0, 1, 1, 0, {{"AB", -2, k}, {"C", -1, 0}}},
      {"AB\\PC", 7, 10, 0, 1, 1, 90, {{"AB", 10 - k, 0}, {"C", 10, 0}}},
      {"\\P\\Pxx", 2, 0, 0, 1, 1, 0, {{"xx", -1, -1 - 2 * k}}},
      {"one", 6, 0, 0, 2, 1, 0, {{"one", -6, -1}}},
  };
  for (const auto& c : cases) {
    const double a = DegToRadian(c.angle);
    char number[400];
    std::snprintf(number, sizeof number, "10\n%.17g\n20\n%.17g\n40\n%.17g\n71\n%d\n44\n%.17g\n50\n%.17g\n", c.x, c.y,
                  c.height, c.attachment, c.spacing, c.angle);
    WriteFile("mtext.dxf", std::string("0\nSECTION\n2\nENTITIES\n0\nMTEXT\n8\n0\n") + number + "1\n" + c.text +
                               "\n0\nENDSEC\n0\nEOF\n");
    std::snprintf(number, sizeof number,
                  R"({"type":"MTEXT","layer":"0","colorIndex":256,"insertionPoint":{"x":%.17g,"y":%.17g,"z":0},)"
                  R"("textHeight":%.17g,"attachmentPoint":%d,"lineSpacing":%.17g,"direction":{"x":%.17g,"y":%.17g,"z":0},)",
                  c.x, c.y, c.height, c.attachment, c.spacing, std::cos(a), std::sin(a));
    std::string escaped;
    for (const char* p = c.text; *p; ++p) (escaped += *p == '\\' ? "\\" : "") += *p;
    const cadkit::CadLoad json =
        cadkit::ParseDwgJson(R"({"entities":[)" + std::string(number) + R"("text":")" + escaped + R"("}]})");
    ASSERT_TRUE(json.ok);
    for (const char* reader : {"DXF", "DWG"}) {
      d_->ClearDocument();
      if (reader[1] == 'X') {
        ASSERT_TRUE(ImportCadInto(d_.get(), Path("mtext.dxf"), false).read) << c.text;
      } else {
        WorkMeter walkMeter(WorkMeter::kUnbounded, json.doc.bytes);
        cadkit::Iterate(json.doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& v) {
          return ImportCadEntity(d_.get(), it, v, false);
        }, walkMeter);
      }
      const std::vector<int> notes = OfKind(ekNote);
      ASSERT_EQ(notes.size(), c.notes.size()) << reader << " " << c.text;
      for (std::size_t i = 0; i < notes.size(); ++i) {
        const ElementData& n = Rec(notes[i]);
        EXPECT_EQ(GetPoolText(d_.get(), n.Int(4)), c.notes[i].text) << reader << " " << c.text;
        EXPECT_NEAR(n.Float(0), c.notes[i].x, 1e-4) << reader << " " << c.text << " line " << i;
        EXPECT_NEAR(n.Float(1), c.notes[i].y, 1e-4) << reader << " " << c.text << " line " << i;
        EXPECT_NEAR(n.Float(2), a, 1e-6) << reader << " " << c.text;
        EXPECT_NEAR(n.Float(3), c.height, 1e-6) << reader << " " << c.text;
      }
    }
  }
}

// The corpus's multi-line texts arrive, each top left at its insertion point.
TEST_F(CadImportTest, CorpusMultiLineTextsArrive) {
  KORVO_NEEDS_DWG();
  for (const char* version : {"2000", "2004", "2007", "2010", "2013", "2018"}) {
    const std::string file = std::string(version) + "_Text.dwg";
    d_->ClearDocument();
    const CadImportResult r = ImportCadInto(d_.get(), DwgFolder() + "/" + file, false);
    ASSERT_TRUE(r.read) << file << ": " << r.reason;
    const std::vector<int> notes = OfKind(ekNote);
    ASSERT_EQ(notes.size(), 1u) << file;
    const ElementData& n = Rec(notes[0]);
    EXPECT_EQ(GetPoolText(d_.get(), n.Int(4)).rfind("This a multiline text", 0), 0u) << file;
    EXPECT_NEAR(n.Float(0), 7.332978, 1e-4) << file;
    EXPECT_NEAR(n.Float(1), 14.115798 - 0.2, 1e-4) << file;
    EXPECT_NEAR(n.Float(3), 0.2, 1e-6) << file;
  }
}

// Each file's multi-line of the standard style (two elements a unit apart,
// six vertices, open) lands as two lines a segment, the pair parallel and a
// unit apart at every bend.
TEST_F(CadImportTest, CorpusMultiLinesArrive) {
  KORVO_NEEDS_DWG();
  for (const char* version : {"2000", "2004", "2007", "2010", "2013", "2018"}) {
    const std::string file = std::string(version) + "_Multiline.dwg";
    d_->ClearDocument();
    const CadImportResult r = ImportCadInto(d_.get(), DwgFolder() + "/" + file, false);
    ASSERT_TRUE(r.read) << file << ": " << r.reason;
    EXPECT_EQ(r.leftOut, ImportLeftOut{}) << file;
    const std::vector<int> lines = OfKind(ekLine);
    ASSERT_EQ(lines.size(), 10u) << file;
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2) {
      const LineSlots a = LineOf(Rec(lines[k])), b = LineOf(Rec(lines[k + 1]));
      const double dx = a.X2 - a.X1, dy = a.Y2 - a.Y1, length = std::hypot(dx, dy);
      ASSERT_GT(length, 0) << file;
      const double cross = (dx * (b.Y2 - b.Y1) - dy * (b.X2 - b.X1)) / length;
      EXPECT_NEAR(cross / std::hypot(b.X2 - b.X1, b.Y2 - b.Y1), 0, 1e-6) << file << " segment " << k / 2;
      EXPECT_NEAR(std::fabs((b.X1 - a.X1) * dy - (b.Y1 - a.Y1) * dx) / length, 1, 1e-6) << file << " segment " << k / 2;
    }
  }
}

}  // namespace
}  // namespace korvo

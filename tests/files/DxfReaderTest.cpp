// The viewer's DXF reader: the colour, line-type and text maps, the layer
// defaults, the sections and every entity kind, the placed blocks (rotated,
// scaled, nested, self-inserting), bulges, the code pages, a sample of the
// real DXF files of librecad-data, and damaged files with a bounded fuzz run.

#include "common/HostileFiles.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/WorkMeter.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadWalk.h"
#include "files/import/ImportNotice.h"
#include "files/viewer/PanelSink.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/DxfReader.h"
#include "platform/Sjis.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <sys/stat.h>
#include <set>
#include <string>
#include <vector>

namespace korvo {
namespace {

using test::Lines;

// A file of the given sections' bodies.
std::string Entities(const std::string& body) {
  return Lines({"0", "SECTION", "2", "ENTITIES"}) + body + Lines({"0", "ENDSEC", "0", "EOF"});
}

std::string Layers(std::initializer_list<std::string> body) {
  return Lines({"0", "SECTION", "2", "TABLES", "0", "TABLE", "2", "LAYER"}) + Lines(body) +
         Lines({"0", "ENDTAB", "0", "ENDSEC"});
}

std::string LineEntity(const std::string& layer, double x1, double y1, double x2, double y2,
                       std::initializer_list<std::string> extra = {}) {
  std::string s = Lines({"0", "LINE", "8", layer});
  for (const std::string& e : extra) s += e + "\n";
  s += Lines({"10", std::to_string(x1), "20", std::to_string(y1), "11", std::to_string(x2), "21", std::to_string(y2)});
  return s;
}

// A solid hatch of one polyline loop from (0, 0) to (x, y), its vertex count given.
std::string HatchEntity(const std::string& x, const std::string& y, const std::string& count) {
  return Lines({"0", "HATCH", "8", "0", "70", "1", "91", "1", "92", "2", "72", "0", "73", "1", "93", count, "10", "0",
                "20", "0", "10", x, "20", y, "97", "0"});
}

class DxfReaderTest : public ::testing::Test {
 protected:
  // Reads text as a DXF file; returns the error text.
  std::string Read(const std::string& text) {
    WriteFileText(text);
    return ReadFile(Path());
  }
  std::string Path() const { return dir.filePath(QStringLiteral("t.dxf")).toStdString(); }
  void WriteFileText(const std::string& text) {
    QFile f(QString::fromStdString(Path()));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), qint64(text.size()));
  }
  std::string ReadFile(const std::string& path) {
    panel.Clear();
    std::string error;
    panel.ReadDXF(path, error);
    return error;
  }
  int Kind(int i) const { return panel.Entity(i).Kind; }
  int CountKind(int kind) const {
    int n = 0;
    for (int i = 0; i < panel.RecordLength(); ++i) n += Kind(i) == kind;
    return n;
  }
  // The walk's work is bounded by the drawing the panel's records go into.
  void SetUp() override { ElementCapacity = 1000000; }
  void TearDown() override { ElementCapacity = capacity_; }
  QTemporaryDir dir;
  TCADPanel panel;

 private:
  const std::int32_t capacity_ = ElementCapacity;
};

TEST(DxfMaps, ColoursLineTypesAndTexts) {
  const std::pair<int, int> colours[] = {{1, 2},   {9, 2},    {2, 5},   {10, 5},  {3, 3},  {4, 7},   {12, 7},
                                         {5, 4},   {134, 4},  {6, 6},   {7, 8},   {11, 12}, {112, 12}, {13, 13},
                                         {132, 13}, {14, 14}, {15, 15}, {16, 16}, {30, 11}, {40, 11},  {0, 1},
                                         {8, 1},   {255, 1}};
  for (auto [dxf, index] : colours) EXPECT_EQ(DxfColorIndex(dxf), index) << dxf;

  const std::pair<const char*, int> types[] = {
      {"ACAD_ISO02W100", 0}, {"DASHED2", 1},   {"CENTER2", 3},  {"DOT2", 2},      {"Continuous", 0},
      {"HIDDEN", 1},         {"DASHDOTX2", 3}, {"DIVIDE", 4},   {"PHANTOM2", 4},  {"BORDER", 0},
      {"DASHDOTDOT", 4},     {"dashed", 1}};
  for (auto [name, code] : types) EXPECT_EQ(DxfLinetypeCode(name), code) << name;

  const std::pair<const char*, const char*> texts[] = {
      {"%%c20", "φ20"},   {"45%%d", "45°"},    {"%%p0.1", "±0.1"}, {"100%%%", "100%"},
      {"\\U+2205" "5", "φ5"}, {"\\U+00B0", "°"}, {"\\U+00B1", "±"},    {"\\U+03A9", "Ω"},
      {"\\U+2603", "・"},  {"\\U+12", "\\U+12"}, {"plain", "plain"}};
  for (auto [in, out] : texts) EXPECT_EQ(ConvertDxfText(U8ToSjis(in)), U8ToSjis(out)) << in;
  // A trail byte that looks like '%' or '\' never starts a match.
  const std::string so = U8ToSjis("ソ");  // 0x83 0x5C
  EXPECT_EQ(ConvertDxfText(so + "U+2205"), so + "U+2205");
}

TEST_F(DxfReaderTest, LayerDefaultsAndHeader) {
  std::string text = Lines({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "100.0", "20", "50.0", "30", "0",
                            "9", "$EXTMAX", "10", "7", "20", "8", "0", "ENDSEC"}) +
                     Layers({"0", "LAYER", "2", "GREEN", "62", "3", "6", "DASHED", "0", "LAYER", "2", "RED", "62", "1"});
  text += Lines({"0", "SECTION", "2", "ENTITIES"}) + LineEntity("GREEN", 0, 0, 10, 0) + LineEntity("NONE", 0, 0, 10, 0) +
          LineEntity("RED", 0, 0, 10, 0, {"62", "5", "6", "CENTER2"}) +
          LineEntity("GREEN", 0, 0, 10, 0, {"62", "256", "6", "BYLAYER"}) + Lines({"0", "ENDSEC", "0", "EOF"});
  ASSERT_EQ(Read(text), "");
  EXPECT_EQ(panel.ExtMinX, 100.0);
  EXPECT_EQ(panel.ExtMinY, 50.0);
  ASSERT_EQ(panel.RecordLength(), 4);
  EXPECT_EQ(panel.Entity(0).Color, 3);
  EXPECT_EQ(panel.Entity(0).Style, 1);
  EXPECT_EQ(panel.Entity(1).Color, 0);
  EXPECT_EQ(panel.Entity(1).Style, 0);
  EXPECT_EQ(panel.Entity(2).Color, 4);
  EXPECT_EQ(panel.Entity(2).Style, 3);
  // "By layer" given outright takes the layer's colour and line type.
  EXPECT_EQ(panel.Entity(3).Color, 3);
  EXPECT_EQ(panel.Entity(3).Style, 1);
  // Layers in table order, then the new ones in order of use.
  const std::vector<std::string> layers = {"GREEN", "RED", "NONE"};
  EXPECT_EQ(panel.GetLayerList(), layers);
}

TEST_F(DxfReaderTest, EntityKinds) {
  std::string body = Lines({"0", "POINT", "8", "0", "6", "DASHED", "10", "1", "20", "2"});
  body += Lines({"0", "SOLID", "8", "0", "10", "0", "20", "0", "11", "10", "21", "0", "12", "0", "22", "10", "13", "10",
                 "23", "10"});
  body += Lines({"0", "CIRCLE", "8", "0", "10", "5", "20", "5", "40", "2.5"});
  body += Lines({"0", "ARC", "8", "0", "10", "0", "20", "0", "40", "3", "50", "380", "51", "400"});
  body += Lines({"0", "ARC", "8", "0", "10", "0", "20", "0", "40", "3", "50", "350", "51", "10"});
  body += Lines({"0", "TEXT", "8", "0", "10", "1", "20", "2", "40", "3.5", "50", "90", "1", "%%c20"});
  body += Lines({"0", "TEXT", "8", "0", "10", "1", "20", "2", "1", "no height"});
  body += Lines({"0", "SPLINE", "8", "0", "70", "8", "71", "2", "10", "0", "20", "0", "10", "5", "20", "5", "10", "0", "20",
                 "0"});
  body += Lines({"0", "SPLINE", "8", "0", "10", "0", "20", "0", "11", "5", "21", "5"});
  body += Lines({"0", "HATCH", "8", "0", "10", "0", "20", "0", "30", "0", "2", "SOLID", "70", "1", "71", "0", "91", "1",
                 "92", "3", "72", "0", "73", "1", "93", "3", "10", "0", "20", "0", "10", "2", "20", "1", "10", "2",
                 "20", "2", "97", "0", "75", "0", "76", "1", "98", "1", "10", "9", "20", "9"});
  body += Lines({"0", "POLYLINE", "8", "0", "66", "1", "70", "1", "0", "VERTEX", "8", "0", "10", "0", "20", "0", "0",
                 "VERTEX", "8", "0", "10", "4", "20", "0", "0", "VERTEX", "8", "0", "10", "4", "20", "3", "0", "SEQEND"});
  body += Lines({"0", "LINE", "8", "0", "67", "1", "10", "0", "20", "0", "11", "1", "21", "1"});
  body += Lines({"0", "MTEXT", "8", "0", "10", "0", "20", "0", "1", "a note"});
  ASSERT_EQ(Read(Entities(body)), "");

  ASSERT_EQ(panel.RecordLength(), 15);
  EXPECT_EQ(Kind(14), etText);
  EXPECT_EQ(Kind(0), etPoint);
  EXPECT_EQ(panel.Entity(0).Style, 0);  // no line type for points
  double v[8];
  ASSERT_TRUE(panel.ReadSolid(1, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]));
  const double solid[8] = {0, 0, 10, 0, 10, 10, 0, 10};  // round the outline
  for (int k = 0; k < 8; ++k) EXPECT_EQ(v[k], solid[k]) << k;
  double x, y, r, s, e;
  ASSERT_TRUE(panel.ReadArc(3, x, y, r, s, e));
  EXPECT_NEAR(s, 20 * kPi / 180, 1e-12);
  EXPECT_NEAR(e, 40 * kPi / 180, 1e-12);
  ASSERT_TRUE(panel.ReadArc(4, x, y, r, s, e));
  EXPECT_NEAR(s, 350 * kPi / 180 - kTwoPi, 1e-12);
  EXPECT_NEAR(e, 10 * kPi / 180, 1e-12);
  double angle, height;
  std::string text;
  ASSERT_TRUE(panel.ReadText(5, x, y, angle, height, text));
  EXPECT_EQ(text, U8ToSjis("φ20"));
  EXPECT_NEAR(angle, kPi / 2, 1e-12);
  ASSERT_TRUE(panel.ReadText(6, x, y, angle, height, text));
  EXPECT_EQ(height, 2.5);
  TArrayDPoint points;
  bool closed = false;
  ASSERT_TRUE(panel.ReadSpline(7, points, closed));
  // The quadratic through its three control points, in chords: out to its
  // middle at (2.5, 2.5) and back.
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points.front().X, 0);
  EXPECT_EQ(points.back().Y, 0);
  double farthest = 0;
  for (const TDPoint& p : points) farthest = std::max(farthest, p.X);
  EXPECT_NEAR(farthest, 2.5, 1e-6);
  // The two-point spline is not stored; the solid fill is its triangle, the
  // elevation and the seed point no corner of it.
  const double triangle[3][4] = {{0, 0, 2, 1}, {2, 1, 2, 2}, {2, 2, 0, 0}};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(Kind(8 + k), etLine);
    ASSERT_TRUE(panel.ReadLine(8 + k, v[0], v[1], v[2], v[3]));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(v[c], triangle[k][c]) << k;
  }
  // The closed polyline: three lines more; the paper-space line is not read.
  EXPECT_EQ(CountKind(etLine), 6);
}

// From R13 on, the paper-space mark stands after "100 AcDbEntity", before the
// layer: the types it does not end read their layer, colour and line type on.
TEST_F(DxfReaderTest, HugeRotationsComeWithinOneTurn) {
  // Texts and inserts turned beyond a million degrees keep their place and
  // text with a rotation a single-precision record can hold.
  struct Case {
    const char* rotation;
    double expected;  // radians; NAN where only the range is known
  };
  const Case cases[] = {{"30", 30 * kPi / 180}, {"7200000030", 30 * kPi / 180}, {"-7200000030", -30 * kPi / 180},
                        {"1e308", NAN}, {"-1e308", NAN}};
  for (const Case& c : cases) {
    const std::string body = Lines({"0", "BLOCK", "2", "B", "0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "2",
                                    "1", "X", "0", "ENDBLK"});
    const std::string text = Lines({"0", "SECTION", "2", "BLOCKS"}) + body + Lines({"0", "ENDSEC"}) +
                             Entities(Lines({"0", "TEXT", "8", "0", "10", "1", "20", "2", "40", "3", "1", "AB", "50",
                                             c.rotation, "0", "INSERT", "8", "0", "2", "B", "10", "5", "20", "5", "50",
                                             c.rotation}));
    ASSERT_EQ(Read(text), "") << c.rotation;
    ASSERT_EQ(panel.RecordLength(), 2) << c.rotation;
    for (int i = 0; i < 2; ++i) {
      double x, y, angle, height;
      std::string t;
      ASSERT_TRUE(panel.ReadText(i, x, y, angle, height, t)) << c.rotation;
      EXPECT_EQ(t, i == 0 ? "AB" : "X") << c.rotation;
      EXPECT_LE(std::fabs(angle), 2 * kTwoPi) << c.rotation << " text " << i;
      if (!std::isnan(c.expected)) {
        const double turns = std::round((angle - c.expected) / kTwoPi);
        EXPECT_NEAR(angle - turns * kTwoPi, c.expected, 1e-9) << c.rotation << " text " << i;
      }
    }
  }
}

// Paper space is left out whatever the kind, and the codes after its mark
// belong to the figure left out, not to the next one.
TEST_F(DxfReaderTest, PaperSpaceFiguresOfEveryKindAreLeftOut) {
  const std::string head = Lines({"100", "AcDbEntity", "67", "1", "8", "PAPER", "6", "DASHED", "62", "1"});
  const struct {
    const char* type;
    std::string body;
  } cases[] = {
      {"LWPOLYLINE", Lines({"100", "AcDbPolyline", "90", "2", "70", "0", "10", "0", "20", "0", "10", "5", "20", "0"})},
      {"SOLID", Lines({"10", "0", "20", "0", "11", "5", "21", "0", "12", "0", "22", "5", "13", "5", "23", "5"})},
      {"SPLINE", Lines({"70", "8", "71", "2", "10", "0", "20", "0", "10", "5", "20", "5", "10", "9", "20", "0"})},
      {"HATCH", Lines({"70", "1", "91", "1", "92", "2", "72", "0", "73", "1", "93", "2", "10", "0", "20", "0", "10", "5",
                       "20", "0", "97", "0"})},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(Read(Entities(Lines({"0", c.type}) + head + c.body + LineEntity("0", 0, 0, 1, 0))), "") << c.type;
    ASSERT_EQ(panel.RecordLength(), 1) << c.type;
    EXPECT_EQ(Kind(0), etLine) << c.type;
    EXPECT_EQ(panel.QueryLayer(panel.Entity(0).Layer), "0") << c.type;
    EXPECT_EQ(panel.Entity(0).Style, 0) << c.type;
  }
}

TEST_F(DxfReaderTest, BulgedPolylineBecomesArcs) {
  ASSERT_EQ(ReadFile(test::DataPath("dxf/lwpolyline_bulge.dxf")), "");
  ASSERT_EQ(CountKind(etLine), 3);
  ASSERT_EQ(CountKind(etArc), 1);
  for (int i = 0; i < panel.RecordLength(); ++i) {
    if (Kind(i) != etArc) continue;
    double x, y, r, s, e;
    panel.ReadArc(i, x, y, r, s, e);
    EXPECT_NEAR(x, 10, 1e-9);
    EXPECT_NEAR(y, 5, 1e-9);
    EXPECT_NEAR(r, 5, 1e-9);
    EXPECT_NEAR(s, -kPi / 2, 1e-9);  // counter-clockwise through (15, 5)
    EXPECT_NEAR(e, kPi / 2, 1e-9);
  }
}

TEST_F(DxfReaderTest, InsertAppliesRotationAndScale) {
  ASSERT_EQ(ReadFile(test::DataPath("dxf/insert_rotated.dxf")), "");
  ASSERT_EQ(CountKind(etCircle), 1);
  ASSERT_EQ(CountKind(etText), 1);
  for (int i = 0; i < panel.RecordLength(); ++i) {
    double x, y, r, angle, height;
    std::string text, layer;
    if (Kind(i) == etCircle) {
      panel.ReadCircle(i, x, y, r);
      EXPECT_NEAR(x, 100, 1e-9);
      EXPECT_NEAR(y, 70, 1e-9);
      EXPECT_NEAR(r, 10, 1e-9);
    } else if (Kind(i) == etText) {
      panel.ReadText(i, x, y, angle, height, text);
      EXPECT_NEAR(x, 100, 1e-9);
      EXPECT_NEAR(y, 50, 1e-9);
      EXPECT_NEAR(angle, kPi / 2, 1e-9);
      EXPECT_NEAR(height, 6, 1e-9);
      EXPECT_EQ(text, "AB");
    }
  }
}

TEST_F(DxfReaderTest, NestedAndSelfInsertingBlocks) {
  ASSERT_EQ(ReadFile(test::DataPath("dxf/insert_nested.dxf")), "");
  ASSERT_EQ(CountKind(etLine), 2);
  double a[4], b[4];
  panel.ReadLine(0, a[0], a[1], a[2], a[3]);
  panel.ReadLine(1, b[0], b[1], b[2], b[3]);
  const double first[4] = {105, 5, 115, 5}, second[4] = {105, 10, 105, 20};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(a[k], first[k], 1e-9) << k;
    EXPECT_NEAR(b[k], second[k], 1e-9) << k;
  }

  // SELF inserts itself; A and B insert each other: each places its own part once, no hang.
  std::string blocks = Lines({"0", "SECTION", "2", "BLOCKS"});
  blocks += Lines({"0", "BLOCK", "8", "0", "2", "SELF", "10", "0", "20", "0"}) + LineEntity("0", 0, 0, 1, 0) +
            Lines({"0", "INSERT", "8", "0", "2", "SELF", "10", "5", "20", "0", "0", "ENDBLK"});
  blocks += Lines({"0", "BLOCK", "2", "A", "10", "0", "20", "0"}) + LineEntity("0", 0, 0, 2, 0) +
            Lines({"0", "INSERT", "2", "B", "10", "0", "20", "10"});
  blocks += Lines({"0", "BLOCK", "2", "B", "10", "0", "20", "0"}) + LineEntity("0", 0, 0, 3, 0) +
            Lines({"0", "INSERT", "2", "A", "10", "0", "20", "10", "0", "ENDSEC"});
  std::string ents = Lines({"0", "INSERT", "8", "L", "2", "SELF", "10", "0", "20", "0"}) +
                     Lines({"0", "INSERT", "8", "L", "2", "A", "10", "0", "20", "0"});
  ASSERT_EQ(Read(blocks + Entities(ents)), "");
  EXPECT_EQ(panel.RecordLength(), 3);
  int kind, style, width, color;
  std::string layer;
  panel.ReadHeader(2, kind, style, width, color, layer);
  EXPECT_EQ(layer, "L");  // placed parts land on the insert's layer
}

// An array insert places a copy a cell, its spacings turned with it, where
// the CAD-import walk places them.
TEST_F(DxfReaderTest, ArrayInsertsPlaceEveryCopyAsTheCadWalkDoes) {
  const std::string blocks = Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "8", "0", "2", "B", "70", "0", "10",
                                    "1", "20", "0"}) +
                             LineEntity("0", 1, 0, 3, 0) + Lines({"0", "ENDBLK", "0", "ENDSEC"});
  const std::string ents = Lines({"0", "INSERT", "8", "0", "2", "B", "10", "100", "20", "50", "41", "2", "42", "2",
                                  "50", "90", "70", "3", "71", "2", "44", "10", "45", "20"});
  WriteFileText(blocks + Entities(ents));
  ASSERT_EQ(ReadFile(Path()), "");
  std::vector<std::array<double, 4>> viewer, walk;
  for (int i = 0; i < panel.RecordLength(); ++i) {
    ASSERT_EQ(Kind(i), etLine);
    std::array<double, 4> l;
    panel.ReadLine(i, l[0], l[1], l[2], l[3]);
    viewer.push_back(l);
  }
  const cadkit::CadLoad load = cadkit::LoadDxf(Path());
  ASSERT_TRUE(load.ok);
  WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
  cadkit::Iterate(load.doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& v) {
    const cadkit::CadPoint a = cadkit::TransformCadPoint(it, v.entity->points[0]);
    const cadkit::CadPoint b = cadkit::TransformCadPoint(it, v.entity->points[1]);
    walk.push_back({a.x, a.y, b.x, b.y});
    return true;
  }, walkMeter);
  ASSERT_EQ(viewer.size(), 6u);
  ASSERT_EQ(walk.size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    // Column c, row r: the line from the insertion point up 4, moved by (-20 r, 10 c).
    const double c = double(i % 3), r = double(i / 3);
    const std::array<double, 4> expected = {100 - 20 * r, 50 + 10 * c, 100 - 20 * r, 54 + 10 * c};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(viewer[i][std::size_t(k)], expected[std::size_t(k)], 1e-9) << i << " " << k;
      EXPECT_NEAR(walk[i][std::size_t(k)], expected[std::size_t(k)], 1e-9) << i << " " << k;
    }
  }
}

// Nested inserts multiply a few kilobytes into more than the store takes: the
// read stops, with what came before kept and the store bounded, as a full
// store where the parts land, as too much work where they land nothing
// (records of no length, only inserts) or far less than they cost (a text of
// 200 KB a copy).
TEST_F(DxfReaderTest, InsertsThatMultiplyPastTheStoreStopAsTooMuch) {
  const std::string longText = Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "1", std::string(200000, 'x')});
  const struct {
    const char* what;
    std::string text;
    const char* told;
  } cases[] = {
      {"a 400-vertex polyline, three levels of 100", test::NestedInsertsDxf(test::DxfPolyline(400), 3, 100),
       kDxfTooMuch},
      {"its segments of no length", test::NestedInsertsDxf(test::DxfPolyline(400, true), 3, 100), kWorkBound},
      {"inserts of an empty block", test::NestedInsertsDxf("", 5, 100), kWorkBound},
      {"a long text, two levels of 60", test::NestedInsertsDxf(longText, 2, 60), kWorkBound},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Read(c.text), c.told) << c.what;
    ASSERT_GE(panel.RecordLength(), 1) << c.what;
    double x1, y1, x2, y2;
    panel.ReadLine(0, x1, y1, x2, y2);
    EXPECT_EQ(x1, -5) << c.what << ": the drawing's own line before the inserts";
    EXPECT_LT(panel.RecordLength(), (256 << 20) / int(sizeof(TDrawBase))) << c.what;
  }
  // The file's work pays for some 25 copies of its text of 200 KB, whatever the store.
  EXPECT_GT(panel.RecordLength(), 20) << "the texts that fitted stay";
}

// The panel keeps no more than the read paid for: a record what the store it
// feeds takes of it, a spline's copy by what its figure lands there. A spline
// of 700 bytes arrayed 128 x 128, a thousand samples a copy or so, fills the
// store it feeds and stops as a full store, its copies sharing one list of
// samples; an array of lines that fits the store comes whole.
TEST_F(DxfReaderTest, WhatThePanelKeepsTheReadPaysFor) {
  std::vector<std::pair<double, double>> wave;
  for (int i = 0; i < 12; ++i) wave.push_back({1000.0 * i, 1000 * std::sin(i)});
  const struct {
    const char* what;
    std::string text;
    const char* error;
    int records;  // at least
  } cases[] = {
      {"a spline arrayed 128 x 128",
       test::DxfFile(test::DxfBlock("S", test::DxfSpline(wave)), test::DxfInsert("S", 128, 12000)), kDxfTooMuch,
       500},
      {"a line arrayed 100 x 100",
       test::DxfFile(test::DxfBlock("L", test::DxfLine(0, 0, 1, 1)), test::DxfInsert("L", 100, 2)), "", 10000},
  };
  constexpr std::int64_t kRoom = 20000;
  for (const auto& c : cases) {
    WriteFileText(c.text);
    panel.Clear();
    std::string error;
    panel.ReadDXF(Path(), error, kRoom);
    EXPECT_EQ(error, c.error) << c.what;
    EXPECT_GE(panel.RecordLength(), c.records) << c.what;
    EXPECT_LE(panel.RecordLength(), kRoom) << c.what;
    std::set<std::int32_t> lists;
    for (std::int32_t i = 0; i < panel.RecordLength(); ++i)
      if (Kind(i) == etSpln) lists.insert(panel.Entity(i).P[0]);
    EXPECT_LE(lists.size(), 1u) << c.what;
  }
}

// A hatch's pattern is clipped where the walk meets it: hatches of 100,000
// scan lines each in a block no insert places cost nothing, and the
// drawing's own hatch after them lands whole.
TEST_F(DxfReaderTest, HatchesOfABlockNeverPlacedCostNothing) {
  ASSERT_EQ(Read(test::HatchesInABlockNeverPlaced()), "");
  EXPECT_TRUE(panel.LeftOut.empty());
  EXPECT_NEAR(CountKind(etLine), 100001, 2) << "the pattern's lines and the line";
}

TEST_F(DxfReaderTest, DimensionBlockUnplaced) {
  std::string blocks = Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "*D1", "10", "0", "20", "0"}) +
                       LineEntity("0", 0, 0, 10, 0, {"62", "1"}) + LineEntity("0", 0, 5, 10, 5) +
                       Lines({"0", "ENDBLK", "0", "ENDSEC"});
  std::string ents = Lines({"0", "DIMENSION", "8", "DIM", "62", "3", "2", "*D1", "10", "500", "20", "500"});
  ASSERT_EQ(Read(blocks + Entities(ents)), "");
  ASSERT_EQ(panel.RecordLength(), 2);
  double x1, y1, x2, y2;
  panel.ReadLine(0, x1, y1, x2, y2);
  EXPECT_EQ(x2, 10);  // at the stored coordinates
  EXPECT_EQ(panel.Entity(0).Color, 3);  // the dimension's own colour
  EXPECT_EQ(panel.Entity(1).Color, 0);  // a part without one: the dimension layer's (none in the table)
}

// The CAD-import walk with the viewer's settings reads as the viewer's own
// reader: the same entities in order, with their kinds, line styles, colour
// indexes (a dimension's in its colour), layers, texts and places (an arc's
// angles up to whole turns), the layer table's order, the extents corner and
// the error text. Inside a block the walk gives a part on layer "0" the
// reference's layer and a BYBLOCK part the reference's colour, where the
// viewer put every part on the reference's layer and took BYBLOCK for an
// index of its own.
TEST_F(DxfReaderTest, TheWalkWithTheViewersSettingsReadsAsTheViewer) {
  const std::string header =
      Lines({"0", "SECTION", "2", "HEADER", "9", "$EXTMIN", "10", "100.0", "20", "50.0", "30", "0", "0", "ENDSEC"}) +
      Layers({"0", "LAYER", "2", "GREEN", "62", "3", "6", "DASHED", "0", "LAYER", "2", "Red", "62", "1"});
  const std::string dimension =
      Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "*D1", "10", "0", "20", "0"}) +
      LineEntity("0", 0, 0, 10, 0, {"62", "1"}) + LineEntity("0", 0, 5, 10, 5) + Lines({"0", "ENDBLK", "0", "ENDSEC"}) +
      Entities(Lines({"0", "DIMENSION", "8", "DIM", "62", "3", "2", "*D1", "10", "500", "20", "500"}));
  const std::string block = Lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "2", "B", "10", "1", "20", "0"}) +
                            LineEntity("0", 1, 0, 3, 0, {"62", "0"}) + LineEntity("GREEN", 1, 0, 1, 3) +
                            Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "2", "50", "7200000030", "1",
                                   "%%c5", "0", "ENDBLK", "0", "ENDSEC"});
  using Parts = std::vector<std::pair<int, std::string>>;  // the walk's colour and layer of each block part
  const struct {
    const char* what;
    std::string text;
    Parts blockParts = {};
  } cases[] = {
      {"layers and header",
       header + Entities(LineEntity("GREEN", 0, 0, 10, 0) + LineEntity("NONE", 0, 0, 10, 0) +
                         LineEntity("Red", 0, 0, 10, 0, {"62", "5", "6", "CENTER2"}) +
                         LineEntity("GREEN", 0, 0, 10, 0, {"62", "256", "6", "BYLAYER"}))},
      {"kinds",
       Entities(Lines({"0", "POINT", "8", "0", "10", "1", "20", "2"}) +
                Lines({"0", "SOLID", "8", "0", "62", "4", "10", "0", "20", "0", "11", "10", "21", "0", "12", "0", "22",
                       "10", "13", "10", "23", "10"}) +
                Lines({"0", "CIRCLE", "8", "0", "10", "5", "20", "5", "40", "2.5"}) +
                Lines({"0", "ARC", "8", "0", "10", "0", "20", "0", "40", "3", "50", "350", "51", "10"}) +
                Lines({"0", "TEXT", "8", "0", "10", "1", "20", "2", "40", "3.5", "50", "90", "1", "%%c20"}) +
                Lines({"0", "LWPOLYLINE", "8", "0", "90", "3", "70", "1", "10", "0", "20", "0", "42", "1", "10", "4",
                       "20", "0", "10", "4", "20", "3"}) +
                Lines({"0", "MTEXT", "8", "0", "10", "0", "20", "0", "40", "2", "71", "1", "1", "two\\Plines"}))},
      {"dimension", dimension},
      {"turned and arrayed inserts",
       header + block +
           Entities(Lines({"0", "INSERT", "8", "Red", "62", "2", "2", "B", "10", "100", "20", "50", "41", "2", "42", "2",
                           "50", "90", "70", "3", "71", "2", "44", "10", "45", "20"})),
       {{5, "Red"}, {3, "GREEN"}, {2, "Red"}}},
      {"a value that is no number", Entities(LineEntity("0", 0, 0, 10, 0) + Lines({"0", "LINE", "8", "0", "10", "abc"}))},
      {"no end mark", Lines({"0", "SECTION", "2", "ENTITIES"}) + LineEntity("0", 0, 0, 10, 0)},
  };
  auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(a)); };
  for (const auto& c : cases) {
    const std::string viewerError = Read(c.text);
    TCADPanel walk;
    EXPECT_EQ(ReadDxfThroughWalk(walk, Path()), viewerError) << c.what;
    EXPECT_EQ(walk.GetLayerList(), panel.GetLayerList()) << c.what;
    EXPECT_EQ(walk.ExtMinX, panel.ExtMinX) << c.what;
    EXPECT_EQ(walk.ExtMinY, panel.ExtMinY) << c.what;
    ASSERT_EQ(walk.RecordLength(), panel.RecordLength()) << c.what;
    for (int i = 0; i < panel.RecordLength(); ++i) {
      const TDrawBase &a = panel.Entity(i), &b = walk.Entity(i);
      const std::string at = std::string(c.what) + " #" + std::to_string(i);
      ASSERT_EQ(b.Kind, a.Kind) << at;
      EXPECT_EQ(b.Style, a.Style) << at;
      if (c.blockParts.empty()) {
        EXPECT_EQ(b.Color, a.Color) << at;
        EXPECT_EQ(walk.QueryLayer(b.Layer), panel.QueryLayer(a.Layer)) << at;
      } else {
        const auto& [color, layer] = c.blockParts[std::size_t(i) % c.blockParts.size()];
        EXPECT_EQ(b.Color, color) << at;
        EXPECT_EQ(walk.QueryLayer(b.Layer), layer) << at;
      }
      EXPECT_EQ(b.Text, a.Text) << at;
      const bool arc = a.Kind == etArc;
      for (int k = 0; k < 6; ++k) {
        if (arc && k >= 1 && k <= 2) continue;
        EXPECT_PRED2(same, b.V[k], a.V[k]) << at << " V" << k;
      }
      if (arc) {
        EXPECT_PRED2(same, b.V[2] - b.V[1], a.V[2] - a.V[1]) << at << " sweep";
        EXPECT_PRED2(same, std::remainder(b.V[1] - a.V[1], kTwoPi), 0.0) << at << " start";
      }
      if (a.Kind == etSpln || a.Kind == etHatch) continue;
      for (int k = 0; k < 4; ++k) {
        EXPECT_PRED2(same, walk.GetPoint(b.P[k]).X, panel.GetPoint(a.P[k]).X) << at << " P" << k;
        EXPECT_PRED2(same, walk.GetPoint(b.P[k]).Y, panel.GetPoint(a.P[k]).Y) << at << " P" << k;
      }
    }
  }
}

TEST_F(DxfReaderTest, CodePages) {
  ASSERT_EQ(ReadFile(test::DataPath("dxf/r2018_utf8.dxf")), "");
  std::vector<std::string> texts;
  for (int i = 0; i < panel.RecordLength(); ++i) {
    if (Kind(i) != etText) continue;
    double x, y, a, h;
    std::string t;
    panel.ReadText(i, x, y, a, h, t);
    texts.push_back(t);
  }
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], U8ToSjis("日本語テキスト"));
  EXPECT_EQ(texts[1], U8ToSjis("φ20"));
  EXPECT_EQ(texts[2], U8ToSjis("Ω Ω ・"));
  const auto& layers = panel.GetLayerList();
  EXPECT_NE(std::find(layers.begin(), layers.end(), U8ToSjis("寸法")), layers.end());

  // An R12 file without a code page keeps its bytes as CP932; a 1252 file is converted.
  const std::string sjis = U8ToSjis("図面");
  ASSERT_EQ(Read(Entities(Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", sjis}))), "");
  std::string t;
  double x, y, a, h;
  panel.ReadText(0, x, y, a, h, t);
  EXPECT_EQ(t, sjis);
  std::string latin = Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9", "$DWGCODEPAGE", "3",
                             "ANSI_1252", "0", "ENDSEC"}) +
                      Entities(Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", "\xB1" "0.1 \xE9"}));
  ASSERT_EQ(Read(latin), "");
  panel.ReadText(0, x, y, a, h, t);
  EXPECT_EQ(t, U8ToSjis("±0.1 ・"));
}

// Both DXF readers decode a file's texts by one rule of its code page: a
// Chinese and a UTF-8 page of a file before R2007 alike.
TEST_F(DxfReaderTest, BothDxfReadersDecodeEveryCodePageAlike) {
  const struct {
    const char* page;
    std::string bytes;
    const char* text;  // UTF-8
  } cases[] = {
      {"ANSI_936", "\xD6\xD0\xCE\xC4", "中文"},
      {"UTF8", "\xE6\x97\xA5\xE6\x9C\xAC", "日本"},
      {"ANSI_1252", "\xB1" "1", "±1"},
  };
  for (const auto& c : cases) {
    const std::string header = Lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1015", "9",
                                      "$DWGCODEPAGE", "3", c.page, "0", "ENDSEC"});
    ASSERT_EQ(Read(header + Entities(Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", c.bytes}))),
              "")
        << c.page;
    std::string viewer;
    double x, y, a, h;
    panel.ReadText(0, x, y, a, h, viewer);
    EXPECT_EQ(viewer, U8ToSjis(c.text)) << c.page;
    const cadkit::CadLoad load = cadkit::LoadDxf(Path());
    ASSERT_TRUE(load.ok) << c.page;
    ASSERT_EQ(load.doc.entities.size(), 1u) << c.page;
    EXPECT_EQ(load.doc.entities[0].text, U8ToSjis(c.text)) << c.page;
  }
}

TEST_F(DxfReaderTest, MissingFileAndErrors) {
  std::string error;
  panel.AddPoint(0, 0, 1, "0");
  panel.ReadDXF("/nonexistent/a.dxf", error);
  EXPECT_EQ(error, "/nonexistent/a.dxfIs Not Found...");
  EXPECT_EQ(panel.RecordLength(), 1);
  // A FIFO without a writer is refused at once, not waited on.
  const std::string fifo = dir.filePath(QStringLiteral("pipe.dxf")).toStdString();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  panel.ReadDXF(fifo, error);
  EXPECT_EQ(error, fifo + "Is Not Found...");
  EXPECT_EQ(panel.RecordLength(), 1);

  // A value that is no number names its line; what came before stays.
  std::string text = Entities(LineEntity("0", 0, 0, 10, 0) + Lines({"0", "LINE", "8", "0", "10", "abc"}));
  EXPECT_EQ(Read(text), "DXF Syntax Error Line is : 22");
  EXPECT_EQ(panel.RecordLength(), 1);
}

// A number that cannot be read stops the read where the reader uses it, and
// costs nothing in a group it does not use: extended data, a viewport's
// flags, the header's limits, an object.
TEST_F(DxfReaderTest, UnreadableNumbersStopTheReadOnlyWhereTheyAreUsed) {
  const std::string header = Lines({"0", "SECTION", "2", "HEADER", "9", "$LIMMIN", "10", "x", "20", "0", "0", "ENDSEC"});
  const std::string objects = Lines({"0", "SECTION", "2", "OBJECTS", "0", "XRECORD", "40", "?", "0", "ENDSEC"});
  const std::string unused = header +
                             Lines({"0", "SECTION", "2", "ENTITIES"}) + LineEntity("0", 0, 0, 10, 0) +
                             LineEntity("0", 0, 1, 10, 1) + Lines({"1001", "APP", "1040", "abc", "1070", "1.5"}) +
                             Lines({"0", "VIEWPORT", "8", "0", "70", "x"}) + LineEntity("0", 0, 2, 10, 2) +
                             Lines({"0", "ENDSEC"}) + objects + Lines({"0", "EOF"});
  EXPECT_EQ(Read(unused), "");
  EXPECT_EQ(CountKind(etLine), 3);
  // The same number where a figure reads it: the read stops at its line,
  // what came before kept.
  const struct {
    const char* what;
    std::string text;
    int line, kept;
  } used[] = {
      {"coordinate", Entities(LineEntity("0", 0, 0, 10, 0) + Lines({"0", "LINE", "8", "0", "10", "1", "20", "abc"})),
       24, 1},
      {"colour", Entities(LineEntity("0", 0, 0, 10, 0) + LineEntity("0", 0, 1, 10, 1, {"62", "x"})), 22, 1},
      {"vertex", Entities(Lines({"0", "POLYLINE", "8", "0", "66", "1", "0", "VERTEX", "10", "0", "20", "0", "0",
                                 "VERTEX", "10", "5", "20", "0", "0", "VERTEX", "10", "5", "20", "z", "0", "SEQEND"})),
       28, 1},
      // A hatch reads its values in one pass with their check: a coordinate
      // that is no number, and a plain decimal where a count stands.
      {"hatch coordinate", Entities(LineEntity("0", 0, 0, 10, 0) + HatchEntity("5", "abc", "2")), 40, 1},
      {"hatch count", Entities(LineEntity("0", 0, 0, 10, 0) + HatchEntity("5", "5", "2.5")), 32, 1},
  };
  for (const auto& c : used) {
    EXPECT_EQ(Read(c.text), "DXF Syntax Error Line is : " + std::to_string(c.line)) << c.what;
    EXPECT_EQ(panel.RecordLength(), c.kept) << c.what;
  }
}

// A number below the smallest double is 0, not damage; one above the
// largest stays damage at its line.
TEST_F(DxfReaderTest, NumbersBelowTheSmallestDoubleReadAsZero) {
  const auto line = [](const char* y2) {
    return Entities(Lines({"0", "LINE", "8", "0", "10", "1e-310", "20", "-1e-400", "11", "5", "21", y2}));
  };
  EXPECT_EQ(Read(line("1e-400")), "");
  ASSERT_EQ(CountKind(etLine), 1);
  double x1, y1, x2, y2;
  panel.ReadLine(0, x1, y1, x2, y2);
  EXPECT_EQ((std::array<double, 4>{x1, y1, x2, y2}), (std::array<double, 4>{1e-310, 0, 5, 0}));
  EXPECT_EQ(Read(line("1e400")), "DXF Syntax Error Line is : 16");
}

// Lines may end in LF, CR LF or CR alone: the three read alike.
TEST_F(DxfReaderTest, LineEndsOfEveryKindReadAlike) {
  const std::string text = Layers({"0", "LAYER", "2", "A", "62", "3"}) +
                           Entities(LineEntity("A", 0, 0, 10, 0) +
                                    Lines({"0", "TEXT", "8", "A", "10", "1", "20", "2", "40", "3", "1", "AB"}));
  for (const char* end : {"\n", "\r\n", "\r"}) {
    std::string lines;
    for (const char c : text) lines += c == '\n' ? std::string(end) : std::string(1, c);
    EXPECT_EQ(Read(lines), "") << int(end[0]) << int(end[1]);
    ASSERT_EQ(panel.RecordLength(), 2) << int(end[0]) << int(end[1]);
    double x1, y1, x2, y2, angle, height;
    panel.ReadLine(0, x1, y1, x2, y2);
    EXPECT_EQ(x2, 10);
    std::string shown;
    panel.ReadText(1, x1, y1, angle, height, shown);
    EXPECT_EQ(shown, "AB");
    EXPECT_EQ(height, 3);
  }
}

TEST_F(DxfReaderTest, FilesLargerThanOneReadKeepEveryValue) {
  // Megabytes of CRLF lines of changing lengths, so that reads end at every
  // kind of place: inside a number, between CR and LF, inside a text longer
  // than a read, and within a polyline whose pairs span several reads.
  struct Segment {
    std::string x1;
    int y1, x2, y2;
    std::string layer;
  };
  std::vector<Segment> expected;
  std::string body;
  const int count = 40000, vertices = 30000;
  for (int i = 0; i < count; ++i) {
    const std::string x = std::to_string(i) + "." + std::string(std::size_t(i % 11), '5');
    const std::string layer = "L" + std::to_string(i % 3);
    body += "  0\r\nLINE\r\n  8\r\n" + layer + "\r\n 10\r\n" + x + "\r\n 20\r\n" + std::to_string(-i) +
            "\r\n 11\r\n" + std::to_string(i + 1) + "\r\n 21\r\n7\r\n";
    expected.push_back({x, -i, i + 1, 7, layer});
    if (i == count / 2) {
      body += "  0\r\nTEXT\r\n 10\r\n1\r\n 20\r\n2\r\n  1\r\n" + std::string(600000, 'x') + "\r\n";
      body += "  0\r\nLWPOLYLINE\r\n  8\r\nP\r\n 90\r\n" + std::to_string(vertices) + "\r\n";
      for (int k = 0; k < vertices; ++k)
        body += " 10\r\n" + std::to_string(k) + "\r\n 20\r\n" + std::to_string(k % 5) + "\r\n";
      for (int k = 0; k + 1 < vertices; ++k) expected.push_back({std::to_string(k), k % 5, k + 1, (k + 1) % 5, "P"});
    }
  }
  const std::string good = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + body + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n";
  ASSERT_EQ(Read(good), "");
  ASSERT_EQ(panel.RecordLength(), int(expected.size()) + 1);
  int bad = 0;
  for (int e = 0, j = 0; e < panel.RecordLength(); ++e) {
    if (Kind(e) == etText) {
      double x, y, angle, height;
      std::string text;
      panel.ReadText(e, x, y, angle, height, text);
      EXPECT_EQ(text, std::string(600000, 'x'));
      continue;
    }
    const Segment& s = expected[std::size_t(j++)];
    double x1, y1, x2, y2;
    panel.ReadLine(e, x1, y1, x2, y2);
    bad += x1 != std::stod(s.x1) || y1 != s.y1 || x2 != s.x2 || y2 != s.y2 ||
           panel.QueryLayer(panel.Entity(e).Layer) != s.layer;
  }
  EXPECT_EQ(bad, 0);

  // The line of a bad value far into the file is counted across the reads.
  const std::string damaged = "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n" + body + "  0\r\nLINE\r\n 10\r\nx\r\n";
  const auto lines = std::count(damaged.begin(), damaged.end(), '\n');
  EXPECT_EQ(Read(damaged), "DXF Syntax Error Line is : " + std::to_string(lines));
  EXPECT_EQ(panel.RecordLength(), int(expected.size()) + 1);
}

TEST_F(DxfReaderTest, DamagedFilesKeepWhatWasRead) {
  const std::string good = Entities(LineEntity("0", 0, 0, 10, 0) + LineEntity("0", 0, 0, 0, 10));
  struct Case {
    const char* what;
    std::string text;
    int kept;
    bool error = true;
  };
  const Case cases[] = {
      {"cut mid-section", good.substr(0, good.find("0\nLINE", 30)) + "0\nLINE\n8\n0\n10\n1", 1},
      {"missing EOF", good.substr(0, good.size() - 6), 2},
      {"code without value", good.substr(0, good.size() - 4), 2},
      {"non-numeric code", Entities(LineEntity("0", 0, 0, 10, 0) + LineEntity("0", 1, 1, 2, 2) + "x\ny\n"), 1},
      {"number out of range", Entities(LineEntity("0", 0, 0, 10, 0) + LineEntity("0", 0, 0, 1e300, 0) +
                                       Lines({"0", "CIRCLE", "10", "1e999"})), 2},
      {"huge counts", Entities(LineEntity("0", 0, 0, 10, 0) + Lines({"0", "LWPOLYLINE", "90", "2147483647", "70",
                                                                      "99999999999", "10", "0", "20", "0"})), 1, false},
      {"empty file", "", 0},
      {"only a section start", Lines({"0", "SECTION", "2", "ENTITIES"}), 0},
  };
  for (const Case& c : cases) {
    std::string error = Read(c.text);
    EXPECT_EQ(!error.empty(), c.error) << c.what << ": " << error;
    EXPECT_EQ(panel.RecordLength(), c.kept) << c.what;
  }
}

TEST_F(DxfReaderTest, FuzzedFilesNeverCrash) {
  std::string base;
  {
    QFile f(QString::fromStdString(test::DataPath("dxf/insert_nested.dxf")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    base = f.readAll().toStdString();
  }
  std::mt19937 rng(23);
  const std::string alphabet = "0123456789-.eE \nABCXYZ%\\";
  for (int round = 0; round < 200; ++round) {
    std::string text = base;
    int edits = 1 + int(rng() % 8);
    for (int k = 0; k < edits; ++k) {
      std::size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: text.erase(at, rng() % 40); break;
        default: text.insert(at, text.substr(rng() % text.size(), rng() % 200)); break;
      }
    }
    Read(text);  // any error text will do; it must come back
  }
  SUCCEED();
}

TEST_F(DxfReaderTest, RealFilesOfLibrecadData) {
  const QString root = QStringLiteral("/usr/share/librecad");
  if (!QFile::exists(root)) KORVO_MISSING("librecad-data is not installed");
  QDirIterator it(root, {QStringLiteral("*.dxf")}, QDir::Files, QDirIterator::Subdirectories);
  int files = 0, withEntities = 0;
  while (it.hasNext() && files < 60) {
    const QString path = it.next();
    if (files++ % 3 != 0) continue;  // a sample across the folders
    std::string error = ReadFile(path.toStdString());
    EXPECT_EQ(error, "") << path.toStdString();
    withEntities += panel.RecordLength() > 0;
  }
  EXPECT_GT(withEntities, 5);
}

}  // namespace
}  // namespace korvo

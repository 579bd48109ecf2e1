// The JWW import: real Jw_cad drawings of the fixtures read in place (pages,
// scales and names), and small drawings written here byte by byte for the
// figures the fixtures lack and for damage.

#include "common/DrawingWindowFixture.h"
#include "common/HostileFiles.h"
#include "common/JwwWriter.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/Drawing.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadJww.h"
#include "files/import/CadImport.h"
#include "platform/Sjis.h"

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace korvo {
namespace {

class JwwImportTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    test::SetImportDefaults(20000);
    d_ = test::EmptyDrawing();
  }

  CadImportResult Import(const test::JwwWriter& w) {
    const cadkit::CadLoad load = cadkit::DecodeJww(w.Data());
    EXPECT_TRUE(load.ok) << load.reason;
    EXPECT_FALSE(load.doc.partial);
    return ImportCadDocument(d_.get(), load.doc, true);
  }
  std::vector<int> OfKind(int kind) const { return test::ElementsOfKind(*d_, kind); }
  const ElementData& Rec(int i) const { return d_->ElementRecords[i]; }
  std::string PageName(int page) const { return SjisToU8(GetPoolText(d_.get(), d_->Pages[page].NameIndex)); }

  std::unique_ptr<TDrawing> d_;
};

TEST_F(JwwImportTest, EachFixtureSpreadsItsLayersOverTheirGroupsPagesWithScaleNameAndPaper) {
  const std::string& root = test::JwwFixtures();
  KORVO_NEEDS_JWW();
  // A layer of group 0 that holds figures: its page, the group's scale, the
  // page's name (the number where the file names none), whether it is shown.
  struct Case {
    const char* file;
    int page;
    double scale;
    const char* name;
    bool shown;
    int paper;
  };
  const Case cases[] = {
      {"Test1.jww", 10, 100, "0 / #lv4", true, 2},
      {"Test2.jww", 8, 100, "0 / 　敷地", true, 2},
      {"Test3.jww", 1, 200, "0 /  ドーム", true, 2},
      {"Test4.jww", 3, 200, "0 / 3", true, 2},
      {"Test5.jww", 8, 200, "一般図 / 門型柱部", true, 1},
      {"サンプル.jww", 3, 100, "0 / 建具", true, 3},
      {"敷地図.jww", 0, 200, "0 / 敷地", true, 3},
      {"木造平面例.jww", 0, 100, "0 / 0", true, 4},
      {"Ａマンション25d.jww", 2, 200, "0 /  南立面", false, 3},
      {"Ａマンション立面例.jww", 1, 100, "0 / 芯・ＦＬ", false, 3},
      {"blocks/2blocks.jww", 0, 50, "0 / 0", true, 3},
      {"blocks/out1_in2.jww", 0, 50, "0 / 0", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    d_ = test::EmptyDrawing();
    const CadImportResult r = ImportCadInto(d_.get(), root + "/" + c.file, true);
    ASSERT_TRUE(r.read) << r.reason;
    EXPECT_FALSE(r.partial);
    ASSERT_TRUE(d_->PageUsed[c.page]);
    EXPECT_DOUBLE_EQ(d_->Pages[c.page].DrawScale, 1 / c.scale);
    EXPECT_EQ(PageName(c.page), c.name);
    EXPECT_EQ(bool(d_->PageShown[c.page]), c.shown);
    EXPECT_EQ(d_->Pages[c.page].Paper, c.paper);
    int onPage = 0, used = 0;
    for (int i = 0; i < d_->ElementCount; ++i) onPage += d_->ElementHeaders[i].Page() == c.page;
    EXPECT_GT(onPage, 0);
    // Only the layers that hold figures have pages.
    for (int p = 0; p < kPageCount; ++p) used += d_->PageUsed[p];
    EXPECT_LT(used, 16);
  }
}

TEST_F(JwwImportTest, FiguresLandInRealMillimetresOnTheirLayersPagesAndHiddenLayersStayHidden) {
  test::JwwWriter w(600, 100);
  w.Count(4);
  w.Begin("CDataSen");
  w.Line(0, 0, 10, 0);  // 10 paper mm at 1:100
  w.Begin("CDataSen", 3, 2);
  w.Line(0, 0, 0, 5);  // group 2 at 1:200
  w.Begin("CDataSen", 5, 0);
  w.Line(1, 1, 2, 2);  // a hidden layer
  w.Begin("CDataMoji", 0, 1, 2, 9);
  w.Text(1, 2, 3.5, 30, "日本語の文字");  // a hidden group; its base point top right
  w.Count(0);
  Import(w);
  ASSERT_EQ(d_->ElementCount, 4);
  const LineSlots a = LineOf(Rec(0)), b = LineOf(Rec(1));
  EXPECT_DOUBLE_EQ(a.X2, 1000);
  EXPECT_DOUBLE_EQ(b.Y2, 1000);
  EXPECT_EQ(d_->ElementHeaders[1].Page(), 16 * 2 + 3);
  EXPECT_EQ(PageName(35), "平面 / 壁");
  EXPECT_DOUBLE_EQ(d_->Pages[35].DrawScale, 1.0 / 200);
  // The paper's middle at the origin, as the file has it: A3 at 1:200.
  EXPECT_DOUBLE_EQ(d_->Pages[35].OriginX, -210 * 200);
  EXPECT_DOUBLE_EQ(d_->Pages[35].OriginY, -148.5 * 200);
  EXPECT_EQ(d_->ElementHeaders[2].Page(), 5);
  EXPECT_FALSE(d_->PageShown[5]);
  EXPECT_TRUE(d_->PageShown[0]);
  EXPECT_EQ(d_->ElementHeaders[3].Page(), 16);
  EXPECT_FALSE(d_->PageShown[16]);
  EXPECT_EQ(PageName(16), "1 / 0");
  // The text in its size on paper, its angle, its Japanese kept.
  const ElementData& note = Rec(3);
  EXPECT_EQ(SjisToU8(GetPoolText(d_.get(), note.Int(4))), "日本語の文字");
  EXPECT_NEAR(note.Float(0), 100, 1e-3);
  EXPECT_NEAR(note.Float(3), 350, 1e-3);
  EXPECT_NEAR(note.Float(2), DegToRadian(30), 1e-6);
  EXPECT_EQ(d_->ElementHeaders[3].LineType(), ltSolid);
  // Pages of layers that hold nothing stay unused.
  EXPECT_FALSE(d_->PageUsed[1]);
  EXPECT_EQ(d_->CurrentPage, 0);
}

TEST_F(JwwImportTest, ArcsTurnByTheirTiltAndFlattenedOnesBecomeEllipses) {
  test::JwwWriter w;
  w.Count(4);
  // A quarter from 90 degrees back by a quarter, turned by 90: 90 to 180.
  w.Begin("CDataEnko");
  w.Arc(0, 0, 2, M_PI / 2, -M_PI / 2, M_PI / 2, 1, false);
  w.Begin("CDataEnko");
  w.Arc(5, 5, 3, 0, 2 * M_PI, 0, 1, true);
  // Half an ellipse twice as long as high, its major axis up.
  w.Begin("CDataEnko");
  w.Arc(0, 0, 4, 0, M_PI, M_PI / 2, 0.5, false);
  // A flatness over 1: the major axis across the tilt.
  w.Begin("CDataEnko");
  w.Arc(0, 0, 1, 0, 2 * M_PI, 0, 3, true);
  w.Count(0);
  Import(w);
  const std::vector<int> arcs = OfKind(ekArc), circles = OfKind(ekCircle), ellipses = OfKind(ekEllipse);
  ASSERT_EQ(arcs.size(), 1u);
  ASSERT_EQ(circles.size(), 1u);
  ASSERT_EQ(ellipses.size(), 2u);
  const ArcSlots arc = ArcOf(Rec(arcs[0]));
  EXPECT_NEAR(std::cos(arc.Start), std::cos(M_PI / 2), 1e-9);
  EXPECT_NEAR(std::sin(arc.Start), 1, 1e-9);
  EXPECT_NEAR(std::cos(arc.End), -1, 1e-9);
  EXPECT_DOUBLE_EQ(CircleOf(Rec(circles[0])).R, 3);
  // Each ellipse's points: the half ellipse from (0, 4) to (0, -4) through (-2, 0).
  const auto at = [](const EllipseSlots& e, double t) {
    const double x = e.A * std::cos(t), y = e.B * std::sin(t);
    return std::pair{e.Cx + x * std::cos(e.Rotation) - y * std::sin(e.Rotation),
                     e.Cy + x * std::sin(e.Rotation) + y * std::cos(e.Rotation)};
  };
  const EllipseSlots half = EllipseOf(Rec(ellipses[0]));
  EXPECT_NEAR(half.A, 4, 1e-9);
  EXPECT_NEAR(half.B, 2, 1e-9);
  const auto [sx, sy] = at(half, half.Start);
  const auto [mx, my] = at(half, (half.Start + half.End) / 2);
  EXPECT_NEAR(sx, 0, 1e-9);
  EXPECT_NEAR(sy, 4, 1e-9);
  EXPECT_NEAR(mx, -2, 1e-9);
  EXPECT_NEAR(my, 0, 1e-9);
  const EllipseSlots tall = EllipseOf(Rec(ellipses[1]));
  EXPECT_NEAR(tall.A, 3, 1e-9);
  EXPECT_NEAR(tall.B, 1, 1e-9);
  EXPECT_NEAR(std::fabs(std::sin(tall.Rotation)), 1, 1e-9);
}

TEST_F(JwwImportTest, PensLineTypesWidthsPointsSolidsAndDimensionsComeAsThisProgramDrawsThem) {
  test::JwwWriter w;
  const int pens[] = {6, 0, 2, 4, 5, 3, 12, 1, 14};
  const int types[] = {ltSolid, ltDotted, ltDashed, ltDashed, ltChain, ltChain, ltDoubleChain, ltDoubleChain,
                       ltConstruction};
  w.Count(9 + 4 + 1);
  for (int i = 1; i <= 9; ++i) {
    w.Begin("CDataSen", 0, 0, i, i, i == 1 ? 3 : 0);
    w.Line(i, 0, i, 1);
  }
  w.Begin("CDataTen");
  w.Point(1, 1, false);
  w.Begin("CDataTen");
  w.Point(2, 2, true);
  // A quadrilateral solid, corners 1, 4, 2, 3 as stored.
  w.Begin("CDataSolid");
  w.Line(0, 0, 0, 1);
  w.Line(1, 0, 1, 1);
  // A triangle in a colour of its own, blue: pen 3, not the automatic pen 1.
  w.Begin("CDataSolid", 0, 0, 10);
  w.Line(0, 0, 1, 1);
  w.Line(1, 0, 1, 1);
  w.Dword(0xFF0000);
  // A dimension: its line, text, extension lines (one of no length) and points.
  w.Begin("CDataSunpou");
  w.Base();
  w.Line(0, 0, 10, 0);
  w.Base();
  w.Text(4, 1, 2.5, 0, "10");
  w.Word(0);
  w.Base();
  w.Line(0, -3, 0, 0);
  w.Base();
  w.Line(10, 0, 10, 0);
  for (int i = 0; i < 4; ++i) {
    w.Base();
    w.Point(i < 2 ? 10.0 * i : 99, 0, false);
  }
  w.Count(0);
  Import(w);
  const std::vector<int> lines = OfKind(ekLine), points = OfKind(ekPoint), notes = OfKind(ekNote);
  ASSERT_EQ(lines.size(), 9u + 4 + 3 + 2);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(d_->ElementHeaders[lines[std::size_t(i)]].Pen(), pens[i]);
    EXPECT_EQ(cadkit::JwwPen(i + 1), pens[i]);
    EXPECT_EQ(d_->ElementHeaders[lines[std::size_t(i)]].LineType(), types[i]);
    EXPECT_EQ(cadkit::JwwLineType(i + 1), types[i]);
    EXPECT_EQ(d_->ElementHeaders[lines[std::size_t(i)]].Thick(), i == 0);
  }
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(d_->ElementHeaders[points[0]].LineType(), ltSolid);
  EXPECT_EQ(d_->ElementHeaders[points[1]].LineType(), ltConstruction);
  // The solid's outline round 1, 2, 3, 4.
  const LineSlots s1 = LineOf(Rec(lines[9])), s2 = LineOf(Rec(lines[10])), s4 = LineOf(Rec(lines[12]));
  EXPECT_EQ(std::vector<double>({s1.X1, s1.Y1, s1.X2, s1.Y2}), std::vector<double>({0, 0, 1, 0}));
  EXPECT_EQ(std::vector<double>({s2.X2, s2.Y2}), std::vector<double>({1, 1}));
  EXPECT_EQ(std::vector<double>({s4.X1, s4.Y1, s4.X2, s4.Y2}), std::vector<double>({0, 1, 0, 0}));
  EXPECT_EQ(d_->ElementHeaders[lines[13]].Pen(), 3);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(GetPoolText(d_.get(), Rec(notes[0]).Int(4)), "10");
  EXPECT_DOUBLE_EQ(PointOf(Rec(points[3])).X, 10);
}

TEST_F(JwwImportTest, RoundSolidsComeAsTheirArcsAndTheLinesThatCloseThem) {
  struct Case {
    int style;
    double flatness, sweep, shape;
    int circles, arcs, ellipses, lines;
  };
  const Case cases[] = {
      {101, 1, 2 * M_PI, 100, 1, 0, 0, 0},   // a whole disc
      {101, 1, M_PI / 2, 0, 0, 1, 0, 2},     // a sector: its arc and two radii
      {101, 1, M_PI / 2, 5, 0, 1, 0, 1},     // a segment: its arc and its chord
      {101, 1, M_PI / 2, -1, 0, 1, 0, 2},    // outside an arc: to where its tangents meet
      {105, 1, 0, 1, 2, 0, 0, 0},            // a ring: both circles
      {111, 1, M_PI / 2, 0, 0, 1, 0, 0},     // along an arc
      {101, 0.5, 2 * M_PI, 100, 0, 0, 1, 0},  // a flattened disc
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style * 1000 + c.shape);
    d_ = test::EmptyDrawing();
    test::JwwWriter w;
    w.Count(1);
    w.Begin("CDataSolid", 0, 0, 2, c.style);
    w.Line(0, 0, 2, c.flatness);  // centre, radius and flatness
    w.Line(0, 0, c.sweep, c.shape);  // tilt and start, sweep and shape
    w.Count(0);
    Import(w);
    EXPECT_EQ(OfKind(ekCircle).size(), std::size_t(c.circles));
    EXPECT_EQ(OfKind(ekArc).size(), std::size_t(c.arcs));
    EXPECT_EQ(OfKind(ekEllipse).size(), std::size_t(c.ellipses));
    const std::vector<int> lines = OfKind(ekLine);
    ASSERT_EQ(lines.size(), std::size_t(c.lines));
    if (c.lines == 2) {
      // From the centre, or from (2, 2) where the tangents meet, to both ends.
      const LineSlots a = LineOf(Rec(lines[0])), b = LineOf(Rec(lines[1]));
      const double x = c.shape == 0 ? 0 : 2;
      EXPECT_NEAR(std::hypot(a.X1 - 2, a.Y1) * std::hypot(a.X2 - 2, a.Y2), 0, 1e-9);
      EXPECT_NEAR(std::hypot(a.X1 - x, a.Y1 - x) + std::hypot(a.X2 - x, a.Y2 - x), 2, 1e-9);
      EXPECT_NEAR(std::hypot(b.X1, b.Y1 - 2) * std::hypot(b.X2, b.Y2 - 2), 0, 1e-9);
    }
  }
}

TEST_F(JwwImportTest, BlocksExpandNestedByTheirPlacementAndOneInsideItselfOnlyOnce) {
  test::JwwWriter w(700, 10);
  w.Count(2);
  w.Begin("CDataBlock");
  w.Block(100, 0, 2, 2, M_PI / 2, 1);  // block 1 turned a quarter, twice its size
  w.Begin("CDataMoji");
  w.Text(0, 0, 3, 0, "^@BMpicture.bmp,100,100");  // a picture
  w.Count(2);
  w.Begin("CDataList");
  w.Definition(0, "inner@@SfigorgFlag@@4");
  w.Count(2);
  w.Begin("CDataSen");
  w.Line(0, 0, 1, 0);
  w.Begin("CDataBlock");
  w.Block(0, 0, 1, 1, 0, 0);  // itself
  w.Begin("CDataList");
  w.Definition(1, "outer");
  w.Count(1);
  w.Begin("CDataBlock");
  w.Block(0, 1, 1, 1, 0, 0);
  const CadImportResult r = Import(w);
  const std::vector<int> lines = OfKind(ekLine);
  ASSERT_EQ(lines.size(), 1u);
  // (0, 0)-(1, 0) moved up by 1 in block 1, doubled, turned, at (100, 0),
  // then all ten times: real millimetres.
  const LineSlots l = LineOf(Rec(lines[0]));
  EXPECT_NEAR(l.X1, -20 + 1000, 1e-9);
  EXPECT_NEAR(l.Y1, 0, 1e-9);
  EXPECT_NEAR(l.X2, -20 + 1000, 1e-9);
  EXPECT_NEAR(l.Y2, 20, 1e-9);
  EXPECT_EQ(r.leftOut.at(kSelfInsertKind), 1);
  EXPECT_EQ(r.leftOut.at(cadkit::kJwwImageKind), 1);
}

// An object archived again is copied at the walk's work it costs (a text
// one and a unit a byte), from what the file's bytes pay for (a unit for each
// two bytes, fewer past 2^16 units): references stop where that runs out, the read said to be
// partial; a line's two-byte references all come (see below).
TEST_F(JwwImportTest, FiguresReferencedAgainCostTheirSizeEveryTime) {
  for (const std::size_t textBytes : {1, 1000, 100000}) {
    const std::string bytes = test::JwwReferencedText(textBytes, 10000);
    const cadkit::CadLoad load = cadkit::DecodeJww({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    ASSERT_TRUE(load.ok) << textBytes;
    // Too much, not damage.
    EXPECT_TRUE(load.doc.overWork && !load.doc.partial) << textBytes;
    const std::size_t copies = bytes.size() / 2 / (textBytes + 1);
    EXPECT_EQ(load.doc.entities.size(), 1 + copies) << textBytes;
    EXPECT_EQ(load.doc.entities.back().text.size(), textBytes);
  }
  // A megabyte pays for 2^16 units and one for each sixteen bytes past that:
  // fewer texts than the default store's text pool holds.
  const std::string bytes = test::JwwReferencedText(1);
  const cadkit::CadLoad load = cadkit::DecodeJww({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
  ASSERT_TRUE(load.ok);
  EXPECT_TRUE(load.doc.overWork && !load.doc.partial);
  EXPECT_EQ(load.doc.entities.size(), 1 + (65536 + bytes.size() / 16) / 2);
  // Copies that land are the store's to pay for: a store of a million
  // elements takes all half a million texts, as many as the file gives.
  const cadkit::CadLoad stored =
      cadkit::DecodeJww({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, 1000000);
  EXPECT_FALSE(stored.doc.overWork);
  EXPECT_EQ(stored.doc.entities.size(), 500001u);
}

TEST_F(JwwImportTest, DamagedOrForeignBytesGiveAReasonOrWhatWasReadNeverMore) {
  EXPECT_FALSE(cadkit::DecodeJww({}).ok);
  const std::string dxf = "0\nSECTION\n";
  EXPECT_FALSE(cadkit::DecodeJww({reinterpret_cast<const std::uint8_t*>(dxf.data()), dxf.size()}).ok);
  test::JwwWriter w;
  w.Count(3);
  for (int i = 0; i < 3; ++i) {
    w.Begin("CDataSen");
    w.Line(0, i, 1, i);
  }
  w.Count(0);
  const std::vector<std::uint8_t>& whole = w.Data();
  // Every cut: the header cut gives a reason, a cut among the figures the
  // figures before it, marked as partial.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    const cadkit::CadLoad load = cadkit::DecodeJww({whole.data(), n});
    if (!load.ok) {
      EXPECT_FALSE(load.reason.empty());
      continue;
    }
    EXPECT_LE(load.doc.entities.size(), 3u) << n;
  }
  // A count far beyond the bytes left allocates nothing and stops.
  test::JwwWriter huge;
  huge.Word(0xFFFF);
  huge.Dword(0xFFFFFFF0u);
  huge.Begin("CDataSen");
  huge.Line(0, 0, 1, 1);
  const cadkit::CadLoad load = cadkit::DecodeJww(huge.Data());
  ASSERT_TRUE(load.ok);
  EXPECT_TRUE(load.doc.partial);
  EXPECT_TRUE(load.doc.entities.empty());
  // Three figures after a setting of -1, whose bytes stand where a wide
  // count's 0xFFFF would: the count is the word before the class.
  test::JwwWriter minus;
  minus.Dword(0xFFFFFFFFu);
  minus.Count(3);
  for (int i = 0; i < 3; ++i) {
    minus.Begin("CDataSen");
    minus.Line(0, i, 1, i);
  }
  minus.Count(0);
  const cadkit::CadLoad three = cadkit::DecodeJww(minus.Data());
  ASSERT_TRUE(three.ok);
  EXPECT_FALSE(three.doc.partial);
  EXPECT_EQ(three.doc.entities.size(), 3u);
  // 65,536 figures: the count in a double word after 0xFFFF, every figure
  // after the first the same object again (its index, 2, after its class's).
  test::JwwWriter many;
  many.Word(0xFFFF);
  many.Dword(0x10000);
  many.Begin("CDataSen");
  many.Line(0, 0, 1, 1);
  for (int i = 1; i < 0x10000; ++i) many.Word(2);
  many.Count(0);
  const cadkit::CadLoad copies = cadkit::DecodeJww(many.Data());
  ASSERT_TRUE(copies.ok);
  EXPECT_FALSE(copies.doc.partial);
  ASSERT_EQ(copies.doc.entities.size(), 0x10000u);
  EXPECT_EQ(copies.doc.entities.back().points[1].y, 1);
  // Bytes of the figures changed at random: a reason, or at most what the bytes can hold.
  std::mt19937 random(48);
  const std::size_t figures = 2 + 3 * (2 + 17 + 32) + 2;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> changed = whole;
    for (int k = 0; k < 4; ++k) changed[changed.size() - 1 - random() % figures] = std::uint8_t(random());
    const cadkit::CadLoad any = cadkit::DecodeJww(changed);
    if (any.ok) {
      EXPECT_LE(any.doc.entities.size(), changed.size() / 2);
    }
  }
  // An unknown class stops the reading where it stands.
  test::JwwWriter odd;
  odd.Count(2);
  odd.Begin("CDataSen");
  odd.Line(0, 0, 1, 1);
  odd.Begin("CDataKaihen");
  odd.Count(0);
  const cadkit::CadLoad partial = cadkit::DecodeJww(odd.Data());
  ASSERT_TRUE(partial.ok);
  EXPECT_TRUE(partial.doc.partial);
  EXPECT_EQ(partial.doc.entities.size(), 1u);
}

}  // namespace
}  // namespace korvo

// The DXF writer: the prologue and records byte for byte, a table of page,
// figure and note cases, the file read back strictly by ezdxf, and the
// interchange menu's export with its options dialog.

#include "common/DrawingWindowFixture.h"
#include "common/HostileFigures.h"
#include "common/TestSupport.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "files/cadkit/CadFormats.h"
#include "files/dxf/DxfOutOp.h"
#include "files/dxf/DxfWriter.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadWalk.h"
#include "files/viewer/CADPanel.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <numbers>
#include <optional>
#include <regex>

namespace korvo {
namespace {

constexpr double kPi = std::numbers::pi;

class DxfWriterTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 200;
    TextPoolCapacity = 50;
    test::SetDefaultAttributes();
    test::SetAnnotationDefaults();
    dialog_seam::Clear();
    SymbolFolder = ProgramFolder + "SYMBOL";
    w = test::NewPagedWindow(400, 300);
  }
  void TearDown() override {
    ArrowWidth = ArrowHeight = DimOutLen = DimOverLen = DimSpace = DimTextShift = 0;
    ProgramFolderTest::TearDown();
  }

  // The element just appended, moved to a page with a pen and line type.
  void Stamp(std::int32_t i, int page, int pen, int lt) { test::Stamp(*w, i, page, pen, lt); }

  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  // The records of a kind in the ENTITIES section, each as its lines.
  static std::vector<std::vector<std::string>> Records(const std::string& text, const std::string& kind) {
    const std::vector<std::string> lines = Lines(text);
    auto at = std::find(lines.begin(), lines.end(), "ENTITIES");
    std::vector<std::vector<std::string>> out;
    for (auto it = at; it != lines.end() && it + 1 != lines.end(); ++it) {
      if (*it == "  0" && *(it + 1) == kind) {
        auto end = std::find(it + 2, lines.end(), "  0");
        out.emplace_back(it, end);
      }
    }
    return out;
  }
  static std::string Value(const std::vector<std::string>& record, const std::string& code) {
    for (std::size_t i = 0; i + 1 < record.size(); i += 2)
      if (record[i] == code) return record[i + 1];
    return "<none>";
  }

  std::unique_ptr<TChildForm> w;
};

TEST_F(DxfWriterTest, PrologueAndOneSolidLineByteForByte) {
  Stamp(AppendLine(w.get(), false, 1, 2, 3.5, -4), 0, 1, 0);
  const std::string text = DxfFileText(w.get(), DxfOptions{});
  const std::string head =
      "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1009\r\n  9\r\n$DWGCODEPAGE\r\n"
      "  3\r\nANSI_932\r\n  0\r\nENDSEC\r\n  0\r\nSECTION\r\n  2\r\nTABLES\r\n  0\r\nTABLE\r\n  2\r\nLTYPE\r\n"
      " 70\r\n    9\r\n  0\r\nLTYPE\r\n  2\r\nCONTINUOUS\r\n 70\r\n   64\r\n  3\r\nSOLID\r\n 72\r\n   65\r\n"
      " 73\r\n    0\r\n 40\r\n0.0\r\n  0\r\nLTYPE\r\n  2\r\nDASHED\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  const std::string line =
      "  0\r\nLINE\r\n  8\r\n0\r\n  6\r\nCONTINUOUS\r\n 62\r\n1\r\n 10\r\n1.000000000000\r\n"
      " 20\r\n2.000000000000\r\n 11\r\n3.500000000000\r\n 21\r\n-4.000000000000\r\n";
  EXPECT_NE(text.find("  2\r\nENTITIES\r\n" + line + "  0\r\nENDSEC\r\n  0\r\nEOF\r\n"), std::string::npos);
  EXPECT_EQ(PenToAci(10), 40);
  EXPECT_EQ(PenToAci(99), 8);
  EXPECT_STREQ(LinetypeName(4), "DIVIDE");
  EXPECT_STREQ(LinetypeName(6), "CONTINUOUS");
}

// The black pen is colour 7 in the AutoCAD 2000 form, which readers draw
// black on a light background and white on a dark one, not 8 (grey); the
// R12 form keeps the colour table it was defined with.
TEST_F(DxfWriterTest, PenColourOfEachForm) {
  const struct {
    DxfForm form;
    int pen;
    const char* aci;
  } cases[] = {{DxfForm::R2000, 0, "7"}, {DxfForm::R2000, 7, "7"}, {DxfForm::R2000, 1, "1"},
               {DxfForm::R2000, 9, "8"}, {DxfForm::R12, 0, "8"},   {DxfForm::R12, 7, "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.form == DxfForm::R12 ? "R12" : "AC1015") + " pen " + std::to_string(c.pen));
    w = test::NewPagedWindow(400, 300);
    Stamp(AppendLine(w.get(), false, 0, 0, 10, 0), 0, c.pen, 0);
    DxfOptions options;
    options.Form = c.form;
    const auto lines = Records(DxfFileText(w.get(), options), "LINE");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Value(lines[0], " 62"), c.aci);
  }
}

TEST_F(DxfWriterTest, PagesLayersAndFigureCases) {
  w->PageUsed[3] = 1;
  w->Pages[3] = w->Pages[0];
  Stamp(AppendLine(w.get(), false, 0, 0, 1, 1), 0, 1, ltConstruction);
  Stamp(AppendPoint(w.get(), false, 5, 6), 0, 1, ltConstruction);
  Stamp(AppendArc(w.get(), false, 0, 0, 2, 350 * kPi / 180, 370 * kPi / 180), 3, 2, 1);
  // A three-point curve: 12 lines.
  {
    const std::int32_t i = AppendLine(w.get(), false, 0, 0, 1, 1);
    ElementHeader& h = w->ElementHeaders[i];
    h.SetKind(ekCurve);
    h.bytes[3] = 3;  // three points, no continuation
    ElementData& d = w->ElementRecords[i];
    const float xs[3] = {0, 10, 20}, ys[3] = {0, 5, 0};
    for (int k = 0; k < 3; ++k) d.SetFloat(k, xs[k]), d.SetFloat(8 + k, ys[k]);
    Stamp(i, 3, 1, 0);
  }
  // A symbol at 90 degrees holding a full-turn arc.
  QDir().mkpath(QString::fromStdString(SymbolFolder));
  SymbolPart arc{spArc, 0, 0, {0, 0, 1, 0, 2 * kPi}};
  ASSERT_TRUE(WriteFileSafely(SymbolFolder + "/RING.KVS", EncodeSymbolFile({arc})));
  Stamp(AppendSymbol(w.get(), false, "RING.KVS", 10, 10, kPi / 2, 1), 0, 1, 0);

  DxfOptions all;
  all.AllPages = true;
  const std::string text = DxfFileText(w.get(), all);
  EXPECT_NE(text.find(" 70\r\n    2\r\n  0\r\nLAYER\r\n  2\r\n0\r\n"), std::string::npos);
  EXPECT_NE(text.find("  0\r\nLAYER\r\n  2\r\n3\r\n"), std::string::npos);

  const auto arcs = Records(text, "ARC");
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(Value(arcs[0], " 50"), "-270.000000000000");  // the symbol's, page 0 first
  EXPECT_EQ(Value(arcs[0], " 51"), "90.000000000000");
  EXPECT_EQ(Value(arcs[1], "  8"), "3");
  EXPECT_EQ(Value(arcs[1], "  6"), "DASHED");
  EXPECT_EQ(Value(arcs[1], " 50"), "350.000000000000");
  EXPECT_EQ(Value(arcs[1], " 51"), "370.000000000000");
  EXPECT_EQ(Records(text, "LINE").size(), 12u) << "construction line left out, curve as 12 lines";
  EXPECT_EQ(Records(text, "POINT").size(), 1u);

  // Without the all-pages box only the current page is written.
  const std::string one = DxfFileText(w.get(), DxfOptions{});
  EXPECT_EQ(one.find("  2\r\n3\r\n"), std::string::npos);
  EXPECT_EQ(Records(one, "LINE").size(), 0u);
}

TEST_F(DxfWriterTest, NoteHeightFollowsItsOwnPage) {
  w->Pages[0].DimScale = 2.0;
  w->PageUsed[3] = 1;
  w->Pages[3] = w->Pages[0];
  w->Pages[3].DimScale = 5.0;
  ElementData note{};
  note.SetFloat(0, 10);
  note.SetFloat(1, 20);
  note.SetFloat(2, 0);
  note.SetFloat(3, 3.5f);
  note.SetInt(4, AddPoolText(w.get(), U8ToSjis("部品Ａ～")));
  Stamp(AppendNote(w.get(), false, ekNote, note), 0, 4, 0);
  Stamp(AppendNote(w.get(), false, ekNote, note), 3, 4, 0);
  DxfOptions all;
  all.AllPages = true;
  const auto texts = Records(DxfFileText(w.get(), all), "TEXT");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(Value(texts[0], " 40"), "7.000000000000");
  EXPECT_EQ(Value(texts[1], " 40"), "17.500000000000");
  EXPECT_EQ(Value(texts[0], "  1"), U8ToSjis("部品Ａ～"));
}

TEST_F(DxfWriterTest, ExportReadBackAlikeByBothOwnReadersAndByEzdxf) {
  // Arrowheads of some size, so that no reader drops a stroke of no length.
  ArrowWidth = 3, ArrowHeight = 1, DimOutLen = 5, DimOverLen = 2, DimSpace = 1, DimTextShift = 1;
  Stamp(AppendLine(w.get(), false, 0, 0, 30, 0), 0, 1, 1);
  Stamp(AppendCircle(w.get(), false, 10, 10, 4), 0, 2, 0);
  Stamp(AppendArc(w.get(), false, 0, 0, 8, 0.5, 2.5), 0, 3, 2);
  Stamp(AppendPoint(w.get(), false, 5, 6), 0, 4, 0);
  ElementData dim{};
  const float values[] = {5, 10, 0, 0, 10, 0, 0, 1};
  for (int k = 0; k < 8; ++k) dim.SetFloat(k, values[k]);
  for (int k = 8; k < 16; ++k) dim.SetInt(k, -1);
  dim.SetInt(10, AddPoolText(w.get(), "10"));
  Stamp(AppendDimension(w.get(), false, ekDimLinear, dim), 0, 5, 0);
  ElementData note{};
  note.SetFloat(0, 10);
  note.SetFloat(1, 20);
  note.SetFloat(3, 3.5f);
  note.SetInt(4, AddPoolText(w.get(), U8ToSjis("部品Ａ～")));
  Stamp(AppendNote(w.get(), false, ekNote, note), 0, 4, 0);

  const std::string path = Path("SAMPLE.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, DxfOptions{}));
  std::string text;
  ASSERT_TRUE(ReadRegularFile(path, text));
  std::size_t written = 0;
  for (const char* kind : {"POINT", "LINE", "CIRCLE", "ARC", "TEXT"}) written += Records(text, kind).size();
  ASSERT_GT(written, 6u) << "the dimension is exploded";

  TCADPanel panel;
  std::string error;
  panel.ReadDXF(path, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(std::size_t(panel.RecordLength()), written);

  const cadkit::CadLoad load = cadkit::LoadDxf(path);
  ASSERT_TRUE(load.ok) << load.reason;
  std::size_t visited = 0;
  bool japanese = false;
  WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
  cadkit::Iterate(load.doc, [&](const cadkit::CadIterate&, const cadkit::CadVisit& v) {
    ++visited;
    japanese |= v.entity->text == U8ToSjis("部品Ａ～");
    return true;
  }, walkMeter);
  EXPECT_EQ(visited, written) << "every entity, a kind of no class too (for the import to count)";
  EXPECT_TRUE(japanese);

  const std::optional<QString> read =
      test::ReadByEzdxf(path,
                  "msp = list(doc.modelspace())\n"
                  "t = [e.dxf.text for e in msp if e.dxftype() == 'TEXT']\n"
                  "sys.stdout.buffer.write((str(len(msp)) + '|' + '|'.join(t)).encode('utf-8'))\n");
  if (!read) KORVO_MISSING("python3 with ezdxf is not installed: no reading by ezdxf");
  const QStringList out = read->split('|');
  ASSERT_GE(out.size(), 2);
  EXPECT_EQ(out[0].toULongLong(), written);
  EXPECT_TRUE(out.contains(QString::fromUtf8("部品Ａ～")));
}

// Figures of damaged drawings: one holding a number that is not finite is
// left out, every other number is written in a form readers take (far ones
// with an exponent), and our own reader and ezdxf both take the whole table.
TEST_F(DxfWriterTest, HostileFiguresLeftOutOrWrittenReadably) {
  static const std::regex real(R"(-?[0-9]{1,16}\.[0-9]{12}|-?[1-9]\.[0-9]{12}E[-+][0-9]{2,3})");
  for (const test::HostileFigure& row : test::kHostileFigures) {
    SCOPED_TRACE(row.what);
    for (std::int32_t i = 0; i < w->ElementCount; ++i) w->ElementStates[i] |= esDeleted;
    ASSERT_GE(test::AppendHostileFigure(w.get(), row), 0);
    const std::string text = DxfFileText(w.get(), DxfOptions{});
    std::size_t records = 0;
    for (const char* kind : {"POINT", "LINE", "CIRCLE", "ARC", "TEXT"}) records += Records(text, kind).size();
    if (row.finite) {
      EXPECT_GT(records, 0u);
    } else {
      EXPECT_EQ(records, 0u);
    }
    const std::vector<std::string> lines = Lines(text);
    for (auto at = std::find(lines.begin(), lines.end(), "ENTITIES") + 1; at + 1 < lines.end(); at += 2) {
      const int code = std::stoi(*at);
      if (code >= 10 && code < 60) {
        EXPECT_TRUE(std::regex_match(at[1], real)) << code << ": " << at[1];
      }
    }
  }
  for (std::int32_t i = 0; i < w->ElementCount; ++i) w->ElementStates[i] &= ~esDeleted;
  const std::string path = Path("HOSTILE.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, DxfOptions{}));
  TCADPanel panel;
  std::string error;
  panel.ReadDXF(path, error);
  EXPECT_EQ(error, "");
  EXPECT_GT(panel.RecordLength(), 0);
  if (!test::ReadByEzdxf(path)) KORVO_MISSING("python3 with ezdxf is not installed: no reading by ezdxf");
}

// Page names as layer names: characters a layer name may not hold become '_'
// (the second byte of a double-byte character is no such character, even
// where it reads as '\\'), a blank name gives the page number, and a name met
// before, in any case, a suffix. ezdxf's audit passes with distinct layers.
TEST_F(DxfWriterTest, PageNamesBecomeValidDistinctLayers) {
  struct {
    const char* name;      // UTF-8
    const char* expected;  // UTF-8
  } const cases[] = {
      {"A/B:C*?<>\"|=", "A_B_C_______"}, {"表|", "表_"},       {"  ", "2"},          {"Plan", "Plan"},
      {"PLAN", "PLAN_2"},                {"2", "2_2"},         {"plan_2", "plan_2_2"}, {"", "7"},
  };
  QStringList expected;
  for (int p = 0; p < int(std::size(cases)); ++p) {
    w->PageUsed[p] = 1;
    if (p > 0) w->Pages[p] = w->Pages[0];
    w->Pages[p].NameIndex = AddPoolText(w.get(), U8ToSjis(cases[p].name));
    Stamp(AppendLine(w.get(), false, 0, p, 10, p), p, 1, 0);
    expected << QString::fromUtf8(cases[p].expected);
  }
  DxfOptions options;
  options.AllPages = options.PageNameOut = true;
  const std::string text = DxfFileText(w.get(), options);
  const auto lines = Records(text, "LINE");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t p = 0; p < lines.size(); ++p)
    EXPECT_EQ(Value(lines[p], "  8"), U8ToSjis(cases[p].expected)) << cases[p].name;

  const std::string path = Path("LAYERS.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, options));
  const std::optional<QString> read =
      test::ReadByEzdxf(path,
                  "names = [e.dxf.layer for e in doc.modelspace()]\n"
                  "if any(n not in doc.layers for n in names): sys.exit('a layer without its entry')\n"
                  "sys.stdout.buffer.write('|'.join(names).encode('utf-8'))\n");
  if (!read) KORVO_MISSING("python3 with ezdxf is not installed: no reading by ezdxf");
  EXPECT_EQ(read->split('|'), expected);
}

// A curve chain longer than the curve command makes (a file can hold one) is
// written whole: 250 points, 249 spans of six lines.
TEST_F(DxfWriterTest, LongCurveIsWrittenWhole) {
  std::vector<float> x, y;
  for (int i = 0; i < 250; ++i) x.push_back(float(i)), y.push_back(float(i % 7));
  for (std::size_t at = 0; at < x.size(); at += kCurvePointsPerRecord) {
    const int n = int(std::min<std::size_t>(kCurvePointsPerRecord, x.size() - at));
    const std::int32_t i = AppendPoint(w.get(), false, 0, 0);
    Stamp(i, 0, 1, 0);
    ElementHeader& h = w->ElementHeaders[i];
    h.SetKind(ekCurve);
    h.SetCount(n);
    h.SetContinuation(at + kCurvePointsPerRecord < x.size() ? 1 : 0);
    for (int k = 0; k < n; ++k) w->ElementRecords[i].SetCurvePoint(k, x[at + k], y[at + k]);
  }
  const std::string path = Path("CURVE.DXF");
  ASSERT_TRUE(WriteDxfFile(w.get(), path, DxfOptions{}));
  std::string text;
  ASSERT_TRUE(ReadRegularFile(path, text));
  const auto lines = Records(text, "LINE");
  ASSERT_EQ(lines.size(), 1494u);
  EXPECT_EQ(Value(lines.back(), " 11"), "249.000000000000");
  const std::optional<QString> read =
      test::ReadByEzdxf(path, "print(sum(1 for e in doc.modelspace() if e.dxftype() == 'LINE'), end='')\n");
  if (!read) KORVO_MISSING("python3 with ezdxf is not installed: no reading by ezdxf");
  EXPECT_EQ(read->toInt(), 1494);
}

TEST_F(DxfWriterTest, AngleLegThresholdAndBalloonThroughTheOutputGeometry) {
  w->Pages[0].DimScale = 2.0;  // the balloon's text ignores it
  // A right angle at the origin, arc radius 10: one leg 0.05 longer (no
  // extension line), the other 0.15 longer (one, from the leg's very end).
  ElementData angle{};
  const double c = 10 * std::cos(kPi / 4);
  angle.SetFloat(0, float(c));
  angle.SetFloat(1, float(c));
  angle.SetFloat(4, 0);
  angle.SetFloat(5, float(kPi / 2));
  angle.SetFloat(6, 10.05f);
  angle.SetFloat(7, 10.15f);
  angle.SetInt(10, -1);
  angle.SetInt(11, -1);
  angle.SetInt(12, -1);
  Stamp(AppendDimension(w.get(), false, ekDimAngle, angle), 0, 3, 0);
  const std::string dims = DxfFileText(w.get(), DxfOptions{});
  EXPECT_EQ(Records(dims, "ARC").size(), 1u);
  const auto lines = Records(dims, "LINE");
  ASSERT_EQ(lines.size(), 5u) << "four arrowhead strokes and one extension line";
  EXPECT_EQ(Value(lines[4], " 20"), "10.149999618530");
  EXPECT_EQ(Value(lines[4], " 62"), "5");
  EXPECT_TRUE(Records(dims, "TEXT").empty());

  w->ElementStates[0] |= esDeleted;
  ElementData balloon{};
  balloon.SetFloat(0, 50);
  balloon.SetFloat(1, 50);
  balloon.SetFloat(2, 70);
  balloon.SetFloat(3, 50);
  balloon.SetFloat(4, 5);
  balloon.SetInt(5, AddPoolText(w.get(), "12"));
  Stamp(AppendNote(w.get(), false, ekBalloon, balloon), 0, 4, 0);
  const std::string text = DxfFileText(w.get(), DxfOptions{});
  const auto texts = Records(text, "TEXT");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Value(texts[0], " 40"), "4.000000000000");
  EXPECT_EQ(Value(texts[0], " 10"), "46.000000000000");
  EXPECT_EQ(Value(texts[0], " 20"), "48.000000000000");
  const auto circles = Records(text, "CIRCLE");
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(Value(circles[0], " 40"), "5.000000000000");
  EXPECT_EQ(Records(text, "LINE").size(), 3u);
  EXPECT_LT(text.find("  0\r\nTEXT"), text.find("  0\r\nCIRCLE"));
}

// A linear dimension from (0, y1) to (10, 0) with its line at y = 10: a
// measured point on the line has no extension line; tolerances are written
// only when both are set.
TEST_F(DxfWriterTest, LinearDimensionExtensionLinesAndTolerances) {
  ArrowWidth = 3, ArrowHeight = 1, DimOutLen = 5, DimOverLen = 2, DimSpace = 1, DimTextShift = 1;
  auto write = [&](float y1, bool lower, bool upper) {
    w->ClearDocument();
    ElementData dim{};
    const float values[] = {5, 10, 0, y1, 10, 0, 0, 1};
    for (int k = 0; k < 8; ++k) dim.SetFloat(k, values[k]);
    for (int k = 8; k < 16; ++k) dim.SetInt(k, -1);
    dim.SetInt(10, AddPoolText(w.get(), "10"));
    if (lower) dim.SetInt(11, AddPoolText(w.get(), "-0.1"));
    if (upper) dim.SetInt(12, AddPoolText(w.get(), "+0.2"));
    Stamp(AppendDimension(w.get(), false, ekDimLinear, dim), 0, 3, 0);
    return DxfFileText(w.get(), DxfOptions{});
  };
  const std::size_t both = Records(write(0, false, false), "LINE").size();
  EXPECT_EQ(Records(write(10, false, false), "LINE").size(), both - 1);
  const struct {
    bool lower, upper;
    std::size_t texts;
  } tolerances[] = {{false, false, 1}, {true, false, 1}, {false, true, 1}, {true, true, 3}};
  for (const auto& c : tolerances)
    EXPECT_EQ(Records(write(0, c.lower, c.upper), "TEXT").size(), c.texts) << c.lower << c.upper;
}

TEST_F(DxfWriterTest, ExistingFileKeptOnNoAndWhenUnwritable) {
  Stamp(AppendLine(w.get(), false, 0, 0, 1, 1), 0, 1, 0);
  const std::string path = Path("OLD.DXF");
  ASSERT_TRUE(WriteFileSafely(path, "old"));
  dialog_seam::Push(mrNo);
  EXPECT_FALSE(WriteDxfFile(w.get(), path, DxfOptions{}));
  std::string bytes;
  ASSERT_TRUE(ReadRegularFile(path, bytes));
  EXPECT_EQ(bytes, "old");

  const std::string missing = Path("NO/SUCH/FOLDER/X.DXF");
  EXPECT_FALSE(WriteDxfFile(w.get(), missing, DxfOptions{}));
  ASSERT_FALSE(dialog_seam::Shown().empty());
  EXPECT_EQ(dialog_seam::Shown().back().text,
            QString::fromStdString(missing) +
                QString::fromUtf8(" に書き込めません。\n(%1)").arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
}

// A section larger than the writer keeps in memory goes through a temporary
// file of its own and comes out whole, in its place: 12,000 lines of model
// space (1.6 MB) behind the header and tables that count them, in the text and
// in the file alike.
TEST_F(DxfWriterTest, AutoCad2000SectionsLargerThanMemoryComeOutWhole) {
  ElementCapacity = 13000;
  w = test::NewPagedWindow(400, 300);
  constexpr int kLines = 12000;
  for (int i = 0; i < kLines; ++i) Stamp(AppendLine(w.get(), false, i * 0.25, 0, i * 0.25, 10), 0, 1, 0);
  DxfOptions options;
  options.Form = DxfForm::R2000;
  const std::string text = DxfFileText(w.get(), options);
  ASSERT_GT(text.size(), 1u << 20);
  const auto lines = Records(text, "LINE");
  ASSERT_EQ(lines.size(), std::size_t(kLines));
  EXPECT_EQ(Value(lines.front(), " 11"), "0");
  EXPECT_EQ(Value(lines.back(), " 11"), "2999.75");
  EXPECT_TRUE(text.ends_with("  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));
  const std::string path = Path("LARGE.DXF");
  ASSERT_TRUE(SaveDxfFile(w.get(), path, options));
  std::string bytes;
  ASSERT_TRUE(ReadRegularFile(path, bytes));
  EXPECT_TRUE(bytes == text) << bytes.size() << " bytes written, " << text.size() << " made";
}

// That temporary file lies beside the output, not in a system folder that may
// be full. When writing fails (here past a file size the process may not
// exceed, as where the file system fills), the message names the output and
// the system's reason, whichever write failed: the temporary file's (which
// has no name by then), the output's at its end behind it, or the output's
// where no temporary file was needed. No path leaves a file behind.
TEST_F(DxfWriterTest, AutoCad2000WriteFailuresNameTheOutputAndTheirReason) {
  ElementCapacity = 13000;
  DxfOptions options;
  options.Form = DxfForm::R2000;
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("OUT"))));
  const std::string path = Path("OUT/LARGE.DXF");
  const auto left = [&] {
    return QDir(QString::fromStdString(Path("OUT"))).entryList(QDir::NoDotAndDotDot | QDir::AllEntries);
  };
  const QString told = QString::fromStdString(path) +
                       QString::fromUtf8(" に書き込めません。\n(%1)").arg(QString::fromLocal8Bit(std::strerror(EFBIG)));
  const struct {
    const char* what;
    int lines;
    std::int64_t spare;  // the limit: bytes below the whole file, or with spare < 0 the limit itself
  } cases[] = {
      {"the temporary file fails", 12000, -300000},
      {"the output fails at its end", 12000, 100},
      {"no temporary file, the output fails", 2000, -1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w = test::NewPagedWindow(400, 300);
    for (int i = 0; i < c.lines; ++i) Stamp(AppendLine(w.get(), false, i * 0.25, 0, i * 0.25, 10), 0, 1, 0);
    const std::int64_t size = std::int64_t(DxfFileText(w.get(), options).size());
    dialog_seam::Clear();
    const bool written = test::UnderFileSizeLimit(c.spare < 0 ? -c.spare : size - c.spare,
                                                  [&] { return SaveDxfFile(w.get(), path, options); });
    EXPECT_FALSE(written);
    ASSERT_EQ(dialog_seam::Shown().size(), 1u);
    EXPECT_EQ(dialog_seam::Shown().back().text, told);
    EXPECT_EQ(left(), QStringList());
  }
  ASSERT_TRUE(SaveDxfFile(w.get(), path, options));
  EXPECT_EQ(left(), QStringList("LARGE.DXF"));
}

TEST_F(DxfWriterTest, OptionsDialogKeepsItsBoxes) {
  TDxfOutOpDlg& dialog = DxfOutOpDlg();
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("ＤＸＦ出力オプション"));
  EXPECT_TRUE(dialog.Options().Draw);
  EXPECT_FALSE(dialog.Options().AllPages);
  dialog.AllPageCheck->setChecked(true);
  EXPECT_TRUE(DxfOutOpDlg().Options().AllPages);
  dialog.AllPageCheck->setChecked(false);
  EXPECT_EQ(dialog.FormR2000Radio->text(), QString::fromUtf8("AutoCAD 2000 (要素のまま)"));
  EXPECT_EQ(dialog.Options().Form, DxfForm::R2000) << "the form other programs write is the default";
  dialog.FormR12Radio->setChecked(true);
  EXPECT_EQ(DxfOutOpDlg().Options().Form, DxfForm::R12);
  EXPECT_FALSE(dialog.FormR2000Radio->isChecked());
  dialog.FormR2000Radio->setChecked(true);
}

}  // namespace
}  // namespace korvo

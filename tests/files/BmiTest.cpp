// The BMI interchange files: the real formatters, a card byte for byte, the
// round trip writer -> reader -> writer of both forms over a page of every
// kind they carry, the reader's edge cases and a table of damaged files.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/DimensionValues.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "files/exchange/ExchangeCommon.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace korvo {
namespace {

// Fixture for every BMI case: each case starts from the program folder fixture with the same store
// sizes, default attributes, automatic pens and an empty record of shown boxes.
class BmiTest : public test::ProgramFolderTest {
 protected:
  // The base SetUp runs first, and then the globals are set. This way each case starts from the
  // same capacities and pens, whatever an earlier case changed.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // 500 elements and 200 pool texts leave room for BuildPage. FullStoreWarnsOnceAndStops lowers
    // the element capacity to 3 inside the case itself.
    ElementCapacity = 500;
    TextPoolCapacity = 200;
    test::SetDefaultAttributes();
    TextSlantState = 0;
    // These are the pens the readers give by element class. ReaderShapesFromCards expects a read
    // curve to carry AutoPenLine, so these must be set before any read.
    AutoPenLine = 1;
    AutoPenDim = 3;
    AutoPenText = 4;
    // Empties the record of shown boxes. The cases that count boxes, or expect none, start from
    // zero here.
    dialog_seam::Clear();
  }

  // Splits a written file at each CR LF. For example, "A\r\nB\r\n" gives {"A", "B"} and an empty
  // text gives no lines. Any text after the last CR LF fails the case and is dropped.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      EXPECT_NE(end, std::string::npos) << "every line ends with CR LF";
      // The failure is already recorded. Stopping here keeps substr from being called with npos as
      // an end.
      if (end == std::string::npos) break;
      lines.push_back(text.substr(start, end - start));
      // Steps past the two bytes of CR LF to the next line's first byte.
      start = end + 2;
    }
    return lines;
  }

  // Fills float slots 0, 1, 2 and so on in the order given, and leaves every other slot zero from
  // the value-initialised record. For example, Slots({10, 20}) sets only slots 0 and 1.
  static ElementData Slots(std::initializer_list<float> values) {
    ElementData d{};
    int s = 0;
    for (float v : values) d.SetFloat(s++, v);
    return d;
  }

  // Makes a dimension. The text goes through the pool as Shift-JIS, its index goes at textSlot,
  // and the two slots after it are -1. The measured value goes into the kind's value word wherever
  // DimValueOffset gives one. textSlot is 10 for linear, chamfer and angle dimensions, 8 for
  // radius and diameter, and 9 for datum and coordinate ones.
  std::int32_t Dim(TDrawing* d, std::int32_t kind, ElementData r, int textSlot, const std::string& text,
                   double value) {
    r.SetInt(textSlot, AddPoolText(d, U8ToSjis(text)));
    r.SetInt(textSlot + 1, -1);
    r.SetInt(textSlot + 2, -1);
    if (const int at = DimValueOffset(kind); at >= 0) r.SetDoubleAt(at, value);  // a coordinate dimension has none
    return AppendDimension(d, false, kind, r);
  }

  // A curve enters the drawing only through the reader. The points are written as a one-curve file
  // and read back, so the drawing holds the reader's records. The points are x = 10k and y = 5(k %
  // 3); for example, 3 points give (0,0), (10,5), (20,10). An ASSERT failing here returns from
  // this helper only, and the caller goes on.
  void Curve(TDrawing* d, int points) {
    std::vector<std::pair<double, double>> p;
    for (int k = 0; k < points; ++k) p.emplace_back(10.0 * k, 5.0 * (k % 3));
    WriteFile("CURVE.BMI", CurveFile(p));
    ASSERT_TRUE(ReadBmiInto(d, Path("CURVE.BMI")));
  }

  // The header card carries the point count in one %3d field and the count less one in another.
  // For example, 20 points write " 20" and " 19". Each point then gets a card of four blanks and
  // two 12-character reals.
  static std::string CurveFile(const std::vector<std::pair<double, double>>& points) {
    char head[100];
    const int n = int(points.size());
    std::snprintf(head, sizeof head,
                  "SPLN   0   0   0   1  10 %3d   0 .000000E+00   1 %3d .000000E+00 .100000E+01    \r\n", n,
                  n - 1);
    std::string s = head;
    for (const auto& [x, y] : points) s += "    " + FormatBmiReal(x) + FormatBmiReal(y) + "\r\n";
    return s;
  }

  // A page with every kind the single-precision form carries and reads back.
  void BuildPage(TDrawing* d) {
    AppendPoint(d, false, 1.5, -2.25);
    // AppendLine takes its line type from CurrentLineType, so it is set before each call. Each
    // line starts at x equal to its type's number, so no two cards are alike.
    for (int lt : {ltSolid, ltDashed, ltDotted, ltChain, ltDoubleChain}) {
      CurrentLineType = lt;
      AppendLine(d, false, lt, 0, 100 + lt, 50.5);
    }
    // Restored so that the circle, arc and ellipse after it are written solid.
    CurrentLineType = ltSolid;
    AppendCircle(d, false, 10, 20, 30);
    AppendArc(d, false, 5, 5, 7, DegToRadian(10), DegToRadian(250));
    AppendEllipse(d, false, {1, 2, DegToRadian(30), 40, 20, 0, kTwoPi});
    // The 20-point curve comes back as a chain of three records, as ReaderShapesFromCards checks.
    // The writer must rebuild that chain from the records alone.
    for (int n : {3, 8, 20}) Curve(d, n);
    // A note's slots are x, y, angle and height, with the pool index of its text in int slot 4.
    // One degree is written as "    10" in tenths, as WriterEdgeCases shows.
    ElementData note = Slots({10, 20, float(DegToRadian(1)), 3.5f});
    note.SetInt(4, AddPoolText(d, U8ToSjis("部品図A")));
    AppendNote(d, false, ekNote, note);
    note = Slots({30, 40, float(DegToRadian(30)), 5});
    note.SetInt(4, AddPoolText(d, "NOTE"));
    AppendNote(d, false, ekNote, note);
    // Each linear value equals the distance between slots 2–3 and 4–5: (0,0)-(40,0) gives 40,
    // (0,0)-(0,30) gives 30, and (0,0)-(30,40) gives 50. Slots 6 and 7 are unit vectors: (0,1),
    // (1,0) and (-0.8,0.6).
    Dim(d, ekDimLinear, Slots({50, 60, 0, 0, 40, 0, 0, 1}), 10, "40", 40);
    Dim(d, ekDimLinear, Slots({-10, 15, 0, 0, 0, 30, 1, 0}), 10, "30", 30);
    Dim(d, ekDimLinear, Slots({20, 20, 0, 0, 30, 40, -0.8f, 0.6f}), 10, "50", 50);
    Dim(d, ekDimChamfer, Slots({30, 30, 0, 10, 10, 0, 0.70710677f, -0.70710677f}), 10, "C10", 10);
    Dim(d, ekDimRadius, Slots({25, 25, 0, 0, 10, 0}), 8, "R10", 10);
    Dim(d, ekDimDiameter, Slots({5, 3, 0, 0, 10, 0}), 8, "φ20", 20);
    // The legs at 30 and 110 degrees are 80 degrees apart, matching the value 80. The text ends in
    // the half-width degree mark, which a card carries as "!" (see ReaderShapesFromCards).
    Dim(d, ekDimAngle, Slots({24, 24, 12, 11, float(DegToRadian(30)), float(DegToRadian(110)), 20, 20}), 10,
        "80ﾟ", 80);
    Dim(d, ekDimDatumX, Slots({12, 40, 12, 5, 0, 0, 12}), 9, "12", 12);
    Dim(d, ekDimDatumY, Slots({60, 7, 3, 7, 0, 0, 7}), 9, "7", 7);
  }
};

TEST_F(BmiTest, RealFormatters) {
  const std::pair<double, const char*> single[] = {
      {25.4, " .254000E+02"},   {0.0, " .000000E+00"},   {0.000012, " .120000E-04"},
      {-0.5, "-.500000E-00"},   {1.0, " .100000E+01"},   {999999.5, " .100000E+07"},
      {1e100, " .999999E+99"},  {-1e200, "-.999999E+99"}, {1e-120, " .000000E+00"},
      {123.4567, " .123457E+03"}, {HUGE_VAL, " .999999E+99"}, {-HUGE_VAL, "-.999999E+99"},
  };
  for (const auto& [v, text] : single) EXPECT_EQ(FormatBmiReal(v), text) << v;
  // The double form always writes a sign, then one digit, fifteen decimals and a three-digit
  // signed exponent. For example, -0.001 becomes "-1.000000000000000E-003".
  const std::pair<double, const char*> dbl[] = {
      {25.4, "+2.540000000000000E+001"},   {0.0, "+0.000000000000000E+000"},
      {-0.001, "-1.000000000000000E-003"}, {1e100, "+1.000000000000000E+100"},
      {-123456.789, "-1.234567890000000E+005"},
  };
  for (const auto& [v, text] : dbl) EXPECT_EQ(FormatBmiDoubleReal(v), text) << v;
}

// A line's card is padded with blanks to 80 columns. The file is 5 header lines, the one card and
// 7 closing lines, 13 in all. The dashed line type is the digit 3 in the card's first field.
TEST_F(BmiTest, LineCardIsEightyColumnsWithCrLf) {
  auto d = test::EmptyDrawing();
  CurrentLineType = ltDashed;
  AppendLine(d.get(), false, 0, 0, 100, 50);
  const std::vector<std::string> lines = Lines(EncodeBmi(d.get()));
  ASSERT_EQ(lines.size(), 5u + 1 + 7);
  EXPECT_EQ(lines[5], "LINE   3   0   0 .000000E+00 .000000E+00 .100000E+03 .500000E+02                ");
  EXPECT_EQ(lines[0], "FLSTCAD TRAIN CADBMI          DAT  .254000E+02   2   2 BMI V1.21");
  EXPECT_EQ(lines.back(), "FLENCAD TRAIN CADBMI          DAT");
}

// Lines of two writes equal, but for the text position of linear dimensions,
// which each reading moves by the writer's 0.01.
void ExpectSameCards(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    // rfind at 0 is a starts-with test. A DIMI card of 80 columns is compared whole except for the
    // two 12-character reals at columns 44 and 56, which may differ by the 0.01 each read adds.
    if (a[i].rfind("DIMI", 0) == 0 && a[i].size() == 80 && b[i].size() == 80) {
      EXPECT_EQ(a[i].substr(0, 44), b[i].substr(0, 44)) << i;
      EXPECT_EQ(a[i].substr(68), b[i].substr(68)) << i;
      for (std::size_t col : {44u, 56u})
        EXPECT_NEAR(std::stod(a[i].substr(col, 12)), std::stod(b[i].substr(col, 12)), 0.011) << i;
    } else {
      EXPECT_EQ(a[i], b[i]) << "line " << i;
    }
  }
}

// Write, read and write again; the two files' cards must agree. Elements are then compared index
// by index, so the reader must keep the writer's order, and no box may be shown while reading.
TEST_F(BmiTest, SinglePrecisionRoundTrip) {
  auto d = test::EmptyDrawing();
  BuildPage(d.get());
  ASSERT_TRUE(WriteBmi(d.get(), Path("A.BMI")));
  auto r = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiInto(r.get(), Path("A.BMI")));
  EXPECT_TRUE(dialog_seam::Shown().empty());
  // The curves in d were themselves read from cards, so a matching count shows the second read
  // rebuilt the same chains.
  EXPECT_EQ(r->ElementCount, d->ElementCount);
  ASSERT_TRUE(WriteBmi(r.get(), Path("B.BMI")));
  ExpectSameCards(Lines(ReadFile("A.BMI")), Lines(ReadFile("B.BMI")));

  // Kinds, line types and curve slots as they were.
  for (std::int32_t i = 0; i < d->ElementCount; ++i) {
    EXPECT_EQ(r->ElementHeaders[i].Kind(), d->ElementHeaders[i].Kind()) << i;
    EXPECT_EQ(r->ElementHeaders[i].LineType(), d->ElementHeaders[i].LineType()) << i;
    EXPECT_EQ(r->ElementHeaders[i].Count(), d->ElementHeaders[i].Count()) << i;
    EXPECT_EQ(r->ElementHeaders[i].Continues(), d->ElementHeaders[i].Continues()) << i;
  }
  // Value words get card 1's value, a diameter twice its radius.
  for (std::int32_t i = 0; i < r->ElementCount; ++i) {
    const std::int32_t kind = r->ElementHeaders[i].Kind();
    if (!IsDimensionKind(kind)) continue;
    // A tolerance of 1e-4 covers the six significant digits a single-form real keeps.
    EXPECT_NEAR(r->ElementRecords[i].DoubleAt(DimValueOffset(kind)),
                d->ElementRecords[i].DoubleAt(DimValueOffset(kind)), 1e-4)
        << "kind " << kind;
  }
}

// Twenty points are read as records of 8, 8 and 4 points. Only the last record has Continues
// false, so 8 + 8 + 4 gives back all 20.
TEST_F(BmiTest, ReaderShapesFromCards) {
  auto d = test::EmptyDrawing();
  Curve(d.get(), 20);
  ASSERT_EQ(d->ElementCount, 3);
  const int counts[] = {8, 8, 4};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d->ElementHeaders[i].Kind(), ekCurve);
    EXPECT_EQ(d->ElementHeaders[i].Count(), counts[i]);
    EXPECT_EQ(d->ElementHeaders[i].Continues(), i < 2);
    EXPECT_EQ(d->ElementHeaders[i].Pen(), AutoPenLine);
  }
  Curve(d.get(), 2);
  // The curve records fill indexes 0 to 2, so the two-point curve lands at index 3, and it is read
  // as a line.
  EXPECT_EQ(d->ElementHeaders[3].Kind(), ekLine);

  // An elliptic arc read back ends at its card's points; a non-zero flag adds nothing.
  auto src = test::EmptyDrawing();
  // An elliptic arc from 0.5 to 2.5 radians. Its two cards follow the 5 header lines, at indexes 5
  // and 6.
  AppendEllipse(src.get(), false, {-5, 3, DegToRadian(20), 30, 10, 0.5, 2.5});
  const std::vector<std::string> cards = Lines(EncodeBmi(src.get()));
  const std::string card1 = cards[5], card2 = cards[6];
  std::string flagged = card1;
  // The file has no header and holds the arc twice: the second copy has column 59 set to '1'. Only
  // one element is expected from the four cards.
  flagged[59] = '1';
  WriteFile("E.BMI", card1 + "\r\n" + card2 + "\r\n" + flagged + "\r\n" + card2 + "\r\n");
  auto e = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiInto(e.get(), Path("E.BMI")));
  ASSERT_EQ(e->ElementCount, 1);
  const ElementData& r = e->ElementRecords[0];
  // Each end angle is put through the rotated ellipse's parametric form. Card 2 holds the start
  // point's x and y at columns 28 and 40 and the end point's at 52 and 64, each 12 characters
  // wide.
  const double cx = r.Double(0), cy = r.Double(1), rot = r.Double(2), a = r.Double(3), b = r.Double(4);
  EXPECT_LT(r.Double(5), r.Double(6));
  for (int end = 0; end < 2; ++end) {
    const double t = r.Double(5 + end);
    const double x = cx + a * std::cos(t) * std::cos(rot) - b * std::sin(t) * std::sin(rot);
    const double y = cy + a * std::cos(t) * std::sin(rot) + b * std::sin(t) * std::cos(rot);
    EXPECT_NEAR(x, std::stod(card2.substr(28 + 24 * end, 12)), 1e-4) << end;
    EXPECT_NEAR(y, std::stod(card2.substr(40 + 24 * end, 12)), 1e-4) << end;
  }

  // Texts: a dimension text cut after column 20, a note's NUL + blank as the
  // full-width blank, an angle's "!" as the degree mark.
  WriteFile("T.BMI",
            "DIMI   1 0 0   0 1 0   2   1   1   5   5 1 1 .100000E+02 .200000E+02 .400000E+02\r\n"
            "     .000000E+00 .000000E+00 .400000E+02 .000000E+00 .000000E+00 .100000E+01    \r\n" +
                std::string(80, ' ') + "\r\n" + "    12345678901234567890123\r\n" +
                "DIMI   7 0 0   0 1 0   2   1   1   5   5 1 1 .100000E+02 .100000E+02 .900000E+02\r\n"
                "     .100000E+02 .000000E+00 .000000E+00 .100000E+02 .000000E+00 .900000E+02    \r\n" +
                std::string(80, ' ') + "\r\n" + "    90!  \r\n" +
                "SUPT   1   0   0   1   3   300 .350000E+01 .100000E+02 .200000E+02\r\n" + "    A" +
                std::string(1, '\0') + " B  \r\n");
  auto t = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiInto(t.get(), Path("T.BMI")));
  ASSERT_EQ(t->ElementCount, 3);
  // The text field starts at column 4, so columns 4 to 19 keep 16 characters of the 23 written.
  EXPECT_EQ(GetPoolText(t.get(), t->ElementRecords[0].Int(10)), "1234567890123456");
  EXPECT_EQ(GetPoolText(t.get(), t->ElementRecords[1].Int(10)), "90\xDF");
  EXPECT_NEAR(t->ElementRecords[1].Float(2), 0, 1e-6);  // the vertex where the legs meet
  EXPECT_NEAR(t->ElementRecords[1].Float(3), 0, 1e-6);
  // The NUL-and-blank pair becomes Shift-JIS 0x81 0x40. The trailing blanks of the card are
  // dropped.
  EXPECT_EQ(GetPoolText(t.get(), t->ElementRecords[2].Int(4)), "A\x81\x40" "B");
  // The card's six-character angle field at column 24 reads "   300", in tenths of a degree, so it
  // is 30 degrees.
  EXPECT_NEAR(t->ElementRecords[2].Float(2), DegToRadian(30), 1e-6);
}

// Two notes and two lines where the writer changes what it was given: it drops or converts line
// types, widens half-width text and splits a long text over two cards.
TEST_F(BmiTest, WriterEdgeCases) {
  auto d = test::EmptyDrawing();
  CurrentLineType = ltConstruction;
  AppendLine(d.get(), false, 0, 0, 1, 1);
  CurrentLineType = ltThick;
  AppendLine(d.get(), false, 0, 0, 2, 2);
  CurrentLineType = ltSolid;
  ElementData note = Slots({0, 0, float(DegToRadian(1)), 3});
  note.SetInt(4, AddPoolText(d.get(), U8ToSjis("部品A")));
  AppendNote(d.get(), false, ekNote, note);
  ElementData leader = Slots({10, 10, 0, 0});
  leader.SetInt(4, AddPoolText(d.get(), "ABCDEFGHIJKLMNOPQRST"));
  AppendNote(d.get(), false, ekLeaderNote, leader);
  const std::vector<std::string> lines = Lines(EncodeBmi(d.get()));
  // The construction line is left out; the thick one is written solid.
  EXPECT_EQ(lines[5].substr(0, 16), "LINE   0   0   0");
  EXPECT_EQ(lines[6].substr(0, 24), "SUPT   1   0   0   11003");  // three characters, full width
  EXPECT_EQ(lines[6].substr(24, 6), "    10");                    // 1 degree, not 0.9
  // The card carries four blanks, then three two-byte characters (6 bytes), then 70 blanks to make
  // 80 columns. The half-width A is written full width.
  EXPECT_EQ(lines[7], "    " + U8ToSjis("部品Ａ") + std::string(80 - 4 - 6, ' '));
  EXPECT_EQ(lines[8].substr(0, 20), "AROW   0   0   01020");
  // The first 14 full-width characters take 28 bytes from column 52 up to column 80. The remaining
  // 6 go on the next card after four blanks.
  EXPECT_EQ(lines[9].substr(52), ToFullWidth("ABCDEFGHIJKLMN"));
  EXPECT_EQ(lines[10].substr(0, 16), "    " + ToFullWidth("OPQRST"));
}

// Arcs of finite angles whose degrees overflow, from damaged drawings, are
// written within one turn in both forms instead of going missing, and read
// back as arcs.
TEST_F(BmiTest, ArcsOfAnglesBeyondDegreesReadBack) {
  // The first arc is ordinary. Each of the next three has its angle slots 3 and 4 overwritten on
  // the element just appended. Angles like these, 1e308 radians, become infinite in degrees: 1e308
  // × 180/π is about 5.7e309, past the largest double.
  auto d = test::EmptyDrawing();
  AppendArc(d.get(), false, 0, 0, 10, 0, 1);
  for (const auto& [start, end] : {std::pair{-1e308, 1.0}, {-1e308, 1e308}, {1.0, 1e308}})
    d->ElementRecords[AppendArc(d.get(), false, 0, 0, 10, 0, 1)].SetDouble(3, start),
        d->ElementRecords[d->ElementCount - 1].SetDouble(4, end);
  // Each encoder's text is paired with its file name and reader, so both forms go through the same
  // checks.
  const struct {
    std::string text;
    const char* name;
    bool (*read)(TDrawing*, const std::string&);
  } forms[] = {{EncodeBmi(d.get()), "A.BMI", ReadBmiInto}, {EncodeBmiDouble(d.get()), "A.BMW", ReadBmiDoubleInto}};
  for (const auto& f : forms) {
    SCOPED_TRACE(f.name);
    WriteFile(f.name, f.text);
    auto r = test::EmptyDrawing();
    ASSERT_TRUE(f.read(r.get(), Path(f.name)));
    ASSERT_EQ(r->ElementCount, 4);
    for (std::int32_t i = 0; i < r->ElementCount; ++i) {
      EXPECT_EQ(r->ElementHeaders[i].Kind(), ekArc);
      EXPECT_TRUE(std::isfinite(r->ElementRecords[i].Double(3)) && std::isfinite(r->ElementRecords[i].Double(4)));
    }
  }
}

// An ellipse of an axis too short for a card's field (a line drawn as an
// ellipse) is written at the field's least length, so it reads back as an
// ellipse along the same line, with no warning of damage. The double form,
// which has no ellipse record, says it left it out.
TEST_F(BmiTest, EllipseOfVanishingAxisReadsBack) {
  // A minor axis of 1e-120 would format as zero, and the least positive value the field writes is
  // .100000E-98, that is 1e-99. So the axis read back must lie in (0, 1e-99].
  auto d = test::EmptyDrawing();
  AppendEllipse(d.get(), false, {10, 20, DegToRadian(30), 40, 1e-120, 0, kTwoPi});
  AppendEllipse(d.get(), false, {-5, 3, 0, 1e-101, 1e-130, 0, kTwoPi});
  ASSERT_TRUE(WriteBmi(d.get(), Path("THIN.BMI")));
  EXPECT_TRUE(dialog_seam::Shown().empty());
  auto r = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiInto(r.get(), Path("THIN.BMI")));
  EXPECT_TRUE(dialog_seam::Shown().empty()) << "no warning of damage";
  ASSERT_EQ(r->ElementCount, 2);
  for (std::int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ElementData& back = r->ElementRecords[i];
    const ElementData& was = d->ElementRecords[i];
    EXPECT_EQ(r->ElementHeaders[i].Kind(), ekEllipse);
    for (int slot : {0, 1, 2}) EXPECT_NEAR(back.Double(slot), was.Double(slot), 1e-4) << slot;
    EXPECT_NEAR(back.Double(3), was.Double(3), 1e-4);
    EXPECT_GT(back.Double(4), 0);
    EXPECT_LE(back.Double(4), 1e-99);
  }

  dialog_seam::Clear();
  // The double form has no ellipse record, so it writes without the two ellipses and shows one box
  // naming them.
  ASSERT_TRUE(WriteBmiDouble(d.get(), Path("THIN.BMW")));
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text,
            QString::fromUtf8("ＢＭＩ倍精度ファイルに書けない要素 2 個は出力していません。\n楕円 2 個"));
  dialog_seam::Clear();
  auto rd = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiDoubleInto(rd.get(), Path("THIN.BMW")));
  EXPECT_TRUE(dialog_seam::Shown().empty());
}

// The x coordinates such as lt × 1.1 have more digits than six, so the double form's sixteen
// digits are what carry them. Index 2 is the second line, the dashed one, and index 8 the
// dimension of value 40.
TEST_F(BmiTest, DoublePrecisionRoundTrip) {
  auto d = test::EmptyDrawing();
  AppendPoint(d.get(), false, 1.25, 2.5);
  for (int lt : {ltSolid, ltDashed, ltDotted, ltChain, ltDoubleChain}) {
    CurrentLineType = lt;
    AppendLine(d.get(), false, lt * 1.1, 0.3, 100.7 + lt, 50.5);
  }
  CurrentLineType = ltSolid;
  AppendCircle(d.get(), false, 10.1, 20.2, 30.3);
  AppendArc(d.get(), false, 5, 5, 7, DegToRadian(12.5), DegToRadian(250));
  Dim(d.get(), ekDimLinear, Slots({50, 60, 0, 0, 40, 0, 0, 1}), 10, "40", 40);
  // A linear dimension with no text at all: slots 10 to 12 are -1 and no value word is set. It is
  // written as NCHR 0 with an empty TEXT.
  ElementData empty = Slots({1, 2, 3, 4, 5, 6, 0, 1});
  empty.SetInt(10, -1);
  empty.SetInt(11, -1);
  empty.SetInt(12, -1);
  AppendDimension(d.get(), false, ekDimLinear, empty);
  ASSERT_TRUE(WriteBmiDouble(d.get(), Path("A.BMW")));
  const std::string first = ReadFile("A.BMW");
  EXPECT_NE(first.find(" DIMV +4.000000000000000E+001\r\n"), std::string::npos);
  EXPECT_NE(first.find(" NCHR 0\r\n TEXT \r\n"), std::string::npos);

  auto r = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiDoubleInto(r.get(), Path("A.BMW")));
  EXPECT_TRUE(dialog_seam::Shown().empty());
  ASSERT_EQ(r->ElementCount, d->ElementCount);
  EXPECT_EQ(r->ElementHeaders[2].LineType(), ltDashed);
  EXPECT_EQ(r->ElementRecords[8].DoubleAt(DimValueOffset(ekDimLinear)), 40.0);
  EXPECT_EQ(GetPoolText(r.get(), r->ElementRecords[8].Int(10)), "40");
  ASSERT_TRUE(WriteBmiDouble(r.get(), Path("B.BMW")));
  // The second write must match the first byte for byte, so every value survives a read in full.
  EXPECT_EQ(ReadFile("B.BMW"), first);

  // A thick line has no line-type digit: written without LTYP, read back solid.
  auto t = test::EmptyDrawing();
  CurrentLineType = ltThick;
  AppendLine(t.get(), false, 0, 0, 1, 1);
  const std::string thick = EncodeBmiDouble(t.get());
  EXPECT_EQ(thick.find(" LTYP"), std::string::npos);
  WriteFile("T.BMW", thick);
  auto tr = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiDoubleInto(tr.get(), Path("T.BMW")));
  ASSERT_EQ(tr->ElementCount, 1);
  EXPECT_EQ(tr->ElementHeaders[0].LineType(), ltSolid);
}

// The file uses LF line ends only. Of its records, the line with 1e999, the dimension of type 99
// and the line after FLEN give nothing. That leaves four elements: a dashed line, a solid line, an
// angle dimension with DOMV as its value and TEXT as its text, and a circle.
TEST_F(BmiTest, DoublePrecisionReaderRules) {
  WriteFile("K.BMW",
            "********** BMI DOUBLE DATA FORMAT **********\n"
            "LINE\n LTYP 3\n STXY +0.0E+000,+0.0E+000\n EDXY +1.0E+001,+0.0E+000\n"
            "LINE\n STXY +0.0E+000,+0.0E+000\n EDXY +0.0E+000,+1.0E+001\n"  // no LTYP: solid
            "LINE\n STXY 1e999,0\n EDXY 1,1\n"                                 // unreadable: nothing
            "DIMI\n ITYP 7\n TXTP 5,5\n EXY1 10,0\n EXY2 0,10\n ANG1 0\n ANG2 90\n DOMV 90\n TEXT 25\n"
            "DIMI\n ITYP 99\n TXTP 0,0\n"
            "CIRC\n RADS 5\n CTRP 1,1\n"
            "FLEN\n"
            "LINE\n STXY 0,0\n EDXY 5,5\n");  // cut by the end of the file
  auto d = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiDoubleInto(d.get(), Path("K.BMW")));
  ASSERT_EQ(d->ElementCount, 4);
  EXPECT_EQ(d->ElementHeaders[0].LineType(), ltDashed);
  EXPECT_EQ(d->ElementHeaders[1].LineType(), ltSolid);
  EXPECT_EQ(d->ElementHeaders[2].Kind(), ekDimAngle);
  EXPECT_EQ(GetPoolText(d.get(), d->ElementRecords[2].Int(10)), "25");
  EXPECT_EQ(d->ElementRecords[2].DoubleAt(DimValueOffset(ekDimAngle)), 90.0);
  EXPECT_EQ(d->ElementHeaders[3].Kind(), ekCircle);
}

// Each reader refuses the other form's file by its first line, and a missing file is refused too.
// Each refusal returns false, shows its own box in call order, and adds no element.
TEST_F(BmiTest, FormsRefuseEachOther) {
  WriteFile("D.BMI", "********** BMI DOUBLE DATA FORMAT **********\r\nLINE\r\n");
  WriteFile("S.BMW", "FLSTCAD TRAIN\r\nLINE   0   0   0 .000000E+00 .000000E+00 .100000E+03 .500000E+02\r\n");
  auto d = test::EmptyDrawing();
  EXPECT_FALSE(ReadBmiInto(d.get(), Path("D.BMI")));
  EXPECT_FALSE(ReadBmiDoubleInto(d.get(), Path("S.BMW")));
  EXPECT_FALSE(ReadBmiInto(d.get(), Path("MISSING.BMI")));
  ASSERT_EQ(dialog_seam::Shown().size(), 3u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("倍精度フォーマットです\n読込みを中止します。"));
  EXPECT_EQ(dialog_seam::Shown()[1].text, QString::fromUtf8("単精度フォーマットです\n読込みを中止します。"));
  EXPECT_EQ(dialog_seam::Shown()[2].text, QString::fromUtf8("ＢＭＩファイルオープンできません"));
  EXPECT_EQ(d->ElementCount, 0);
}

// With room for 3 elements, ten point cards give three points and one box. The read still returns
// true.
TEST_F(BmiTest, FullStoreWarnsOnceAndStops) {
  ElementCapacity = 3;
  std::string file;
  // Each card is PONT followed by two 12-character reals.
  for (int k = 0; k < 10; ++k) file += "PONT" + FormatBmiReal(k) + FormatBmiReal(k) + "\r\n";
  WriteFile("P.BMI", file);
  auto d = test::EmptyDrawing();
  ASSERT_TRUE(ReadBmiInto(d.get(), Path("P.BMI")));
  EXPECT_EQ(d->ElementCount, 3);
  EXPECT_EQ(dialog_seam::Shown().size(), 1u);
}

TEST_F(BmiTest, DamagedFilesGiveWhatWasRead) {
  const std::string line = "LINE   0   0   0 .000000E+00 .000000E+00 .100000E+03 .500000E+02\r\n";
  const struct {
    const char* name;
    std::string bytes;
    int elements;
  } cases[] = {
      {"empty", "", 0},
      {"garbage", "\x01\x02garbage\xFF\xFE\r\nLINE\r\nCIRC   0   0   0   2\r\n", 0},
      {"NUL bytes", std::string("LINE\0\0\0", 7) + "\r\n" + line, 1},
      {"a 1 MB line", std::string(1 << 20, 'X') + "\n" + line, 1},
      {"ellipse cut", "ELPS   0   0   0 .600000E+02 .200000E+02 .300000E+02       0\r\n", 0},
      {"curve cut", "SPLN   0   0   0   1  10   5\r\n    .000000E+00 .000000E+00\r\n", 0},
      {"SPLN 0", "SPLN   0   0   0   1  10   0\r\n" + line, 1},
      {"SPLN 1", "SPLN   0   0   0   1  10   1\r\n" + line, 1},
      {"SPLN 10^9", "SPLN   0   0   0   1  10 1000000000\r\n" + line, 0},
      {"ITYP 99", "DIMI  99 0 0   0 1 0   2   1   1   5   5 1 1 .1E+02 .2E+02 .4E+02\r\n" + line + line + line, 1},
      {"short cards", "LINE   0\r\nCIRC   0   0   0   1 .1\r\nPONT .5\r\n" + line, 1},
      {"1e999", "PONT       1e999 .000000E+00\r\nPONT         inf         nan\r\n" + line, 1},
  };
  // Each damaged file must read as true with the given count. The same bytes behind a double
  // header must also be read without failing; that count is not checked.
  for (const auto& c : cases) {
    WriteFile("BAD.BMI", c.bytes);
    auto d = test::EmptyDrawing();
    dialog_seam::Clear();
    EXPECT_TRUE(ReadBmiInto(d.get(), Path("BAD.BMI"))) << c.name;
    EXPECT_EQ(d->ElementCount, c.elements) << c.name;
    WriteFile("BAD.BMW", "BMI DOUBLE DATA FORMAT\n" + c.bytes);
    auto w = test::EmptyDrawing();
    EXPECT_TRUE(ReadBmiDoubleInto(w.get(), Path("BAD.BMW"))) << c.name;
  }
  // Short key lines and a 23-character limit per number.
  WriteFile("KEYS.BMW", "BMI DOUBLE DATA FORMAT\nLINE\n STXY\n EDXY 1,1\nLINE\n STXY 0,0\n EDXY " +
                            std::string(30, '1') + ",1\nLINE\n LTYP\nFLEN\n");
  auto k = test::EmptyDrawing();
  EXPECT_TRUE(ReadBmiDoubleInto(k.get(), Path("KEYS.BMW")));
  EXPECT_EQ(k->ElementCount, 0);
}

// The answer is queued with Push before the write, because the question is asked during it. No
// keeps the old bytes and returns false; Yes lets the double writer replace them.
TEST_F(BmiTest, WriterAsksBeforeReplacingAndKeepsTheOldFileOnFailure) {
  auto d = test::EmptyDrawing();
  AppendPoint(d.get(), false, 1, 2);
  WriteFile("OLD.BMI", "old");
  dialog_seam::Push(int(mrNo));
  EXPECT_FALSE(WriteBmi(d.get(), Path("OLD.BMI")));
  EXPECT_EQ(ReadFile("OLD.BMI"), "old");
  EXPECT_EQ(dialog_seam::Shown().back().text, QString::fromUtf8("上書きしますか！"));
  dialog_seam::Push(int(mrYes));
  EXPECT_TRUE(WriteBmiDouble(d.get(), Path("OLD.BMI")));
  EXPECT_NE(ReadFile("OLD.BMI").find("PONT"), std::string::npos);

  dialog_seam::Clear();
  // Writing into a folder that does not exist fails. The box names the path followed by the
  // system's text for ENOENT.
  EXPECT_FALSE(WriteBmi(d.get(), Path("NOFOLDER/X.BMI")));
  EXPECT_EQ(dialog_seam::Shown().back().text,
            QString::fromStdString(Path("NOFOLDER/X.BMI")) + QString::fromUtf8(" に書き込めません。\n(%1)")
                                                                 .arg(QString::fromLocal8Bit(std::strerror(ENOENT))));
}

// Kinds without a card are left out of the file, which keeps its bytes, and
// one box after writing says how many of which kinds.
TEST_F(BmiTest, ExportSaysOnceWhatItLeavesOut) {
  // Turns two appended lines into one hatching chain of the given page. Each gets count 1, and
  // only the first is marked as continued.
  auto hatch = [](TDrawing* d, int page) {
    for (int k = 0; k < 2; ++k) {
      const std::int32_t at = AppendLine(d, false, 0, 0, 1, 1);
      ElementHeader& h = d->ElementHeaders[at];
      h.SetKind(ekHatch);
      h.SetPage(std::uint8_t(page));
      h.SetCount(1);
      h.SetContinuation(k == 0 ? 1 : 0);
    }
  };
  auto note = [](TDrawing* d, std::int32_t kind) { return AppendNote(d, false, kind, Slots({1, 2, 3, 4})); };
  const struct {
    const char* name;
    std::function<void(TDrawing*)> add;
    const char* message;  // nothing when no box
  } cases[] = {
      {"cards only", [](TDrawing*) {}, nullptr},
      {"a hatching of two records", [&](TDrawing* d) { hatch(d, 0); }, "ＢＭＩファイルに書けない要素 1 個は出力していません。\nハッチング 1 個"},
      {"every kind without a card",
       [&](TDrawing* d) {
         hatch(d, 0);
         hatch(d, 1);  // another page
         Dim(d, ekDimCoordinate, Slots({1, 2, 3, 4, 5, 6}), 9, "5", 5);
         for (int k = 0; k < 2; ++k) AppendDimension(d, false, ekDimAuto, Slots({1, 2, 3, 4}));
         for (std::int32_t kind : {ekArrow, ekArrow2, ekArrow3, ekBalloon}) note(d, kind);
         // The deleted balloon is not counted. The box names 8: 1 hatching, 1 coordinate, 2
         // automatic, 3 arrows and 1 balloon. It names only one hatching although hatch() made
         // chains on pages 0 and 1.
         d->ElementStates[note(d, ekBalloon)] |= esDeleted;
       },
       "ＢＭＩファイルに書けない要素 8 個は出力していません。\nハッチング 1 個\n座標寸法 1 個\n自動寸法 2 個\n"
       "矢印 3 個\nバルーン 1 個"},
  };
  auto plain = test::EmptyDrawing();
  AppendLine(plain.get(), false, 0, 0, 100, 50);
  // Every case must write exactly the bytes of this one-line drawing, so a kind that is left out
  // leaves no trace in the file.
  const std::string cards = EncodeBmi(plain.get());
  for (const auto& c : cases) {
    auto d = test::EmptyDrawing();
    AppendLine(d.get(), false, 0, 0, 100, 50);
    c.add(d.get());
    dialog_seam::Clear();
    ASSERT_TRUE(WriteBmi(d.get(), Path("OUT.BMI"))) << c.name;
    EXPECT_EQ(ReadFile("OUT.BMI"), cards) << c.name;
    // The file is removed so the next case's write does not meet the overwrite question.
    std::filesystem::remove(Path("OUT.BMI"));
    if (!c.message) {
      EXPECT_TRUE(dialog_seam::Shown().empty()) << c.name;
      continue;
    }
    ASSERT_EQ(dialog_seam::Shown().size(), 1u) << c.name;
    EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8(c.message)) << c.name;
  }
}

// The double-precision form has records for points, lines, circles, arcs and
// linear dimensions only: one box after writing names what else the page
// held, by kind and count, a curve or hatching once for its chain; a page of
// those kinds only says nothing.
TEST_F(BmiTest, DoublePrecisionExportSaysWhatItLeavesOut) {
  auto carried = test::EmptyDrawing();
  AppendPoint(carried.get(), false, 1, 2);
  AppendLine(carried.get(), false, 0, 0, 100, 50);
  AppendCircle(carried.get(), false, 10, 20, 30);
  AppendArc(carried.get(), false, 5, 5, 7, 0.5, 2);
  Dim(carried.get(), ekDimLinear, Slots({50, 60, 0, 0, 40, 0, 0, 1}), 10, "40", 40);
  dialog_seam::Clear();
  ASSERT_TRUE(WriteBmiDouble(carried.get(), Path("C.BMW")));
  EXPECT_TRUE(dialog_seam::Shown().empty());

  // BuildPage's kinds plus a symbol, a hatching chain, a leader note, an arrow, a balloon and a
  // deleted note. The box names 17. The curves count 3, one for each chain, although the 20-point
  // curve is three records. The deleted note is not counted.
  auto d = test::EmptyDrawing();
  BuildPage(d.get());
  AppendSymbol(d.get(), false, "S.KVS", 0, 0, 0, 1);
  for (int k = 0; k < 2; ++k) {
    const std::int32_t at = AppendLine(d.get(), false, 0, 0, 1, 1);
    ElementHeader& h = d->ElementHeaders[at];
    h.SetKind(ekHatch);
    h.SetCount(1);
    h.SetContinuation(k == 0 ? 1 : 0);
  }
  for (std::int32_t kind : {ekLeaderNote, ekArrow2, ekBalloon}) AppendNote(d.get(), false, kind, Slots({1, 2, 3, 4}));
  d->ElementStates[AppendNote(d.get(), false, ekNote, Slots({1, 2, 3, 4}))] |= esDeleted;
  dialog_seam::Clear();
  ASSERT_TRUE(WriteBmiDouble(d.get(), Path("D.BMW")));
  // The file on disk equals the encoder's text, so leaving records out changes nothing else that
  // is written.
  EXPECT_EQ(ReadFile("D.BMW"), EncodeBmiDouble(d.get()));
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text,
            QString::fromUtf8("ＢＭＩ倍精度ファイルに書けない要素 17 個は出力していません。\nシンボル 1 個\n楕円 1 個\n"
                              "曲線 3 個\nハッチング 1 個\n面取寸法 1 個\n半径寸法 1 個\n直径寸法 1 個\n角度寸法 1 個\n"
                              "基準寸法 2 個\n注記 2 個\n引出し注記 1 個\n矢印 1 個\nバルーン 1 個"));
}

// Records that cannot be read are left out and counted in one warning after
// reading; a clean file says nothing.
TEST_F(BmiTest, ImportsSayOnceHowManyRecordsTheyCouldNotRead) {
  // In the bad cards, a short LINE card, a point of 1e999, an unreadable circle card and a curve
  // cut after one point are counted as 4. The two whole lines around them are kept.
  const std::string line = "LINE   0   0   0 .000000E+00 .000000E+00 .100000E+03 .500000E+02\r\n";
  const std::string bmw = "BMI DOUBLE DATA FORMAT\nLINE\n STXY 0,0\n EDXY 5,5\n";
  const struct {
    const char* name;
    bool doublePrecision;
    std::string bytes;
    int elements;
    int unreadable;
  } cases[] = {
      {"clean cards", false, line + line, 2, 0},
      {"bad cards", false,
       line + "LINE   0\r\nPONT       1e999 .000000E+00\r\nCIRC   0   0   0   2 .1E+01 .1E+01 .1E+01\r\n" +
           "SPLN   0   0   0   1  10   3\r\n    .000000E+00 .000000E+00\r\n" + line,
       2, 4},
      {"clean keys", true, bmw + "FLEN\n", 1, 0},
      {"bad keys", true, bmw + "LINE\n STXY x,0\n EDXY 1,1\nCIRC\n CTRP 1,1\nLINE\n STXY 0,0\n", 1, 3},
  };
  for (const auto& c : cases) {
    // The path is made once because the warning's text begins with it.
    const std::string path = Path(c.doublePrecision ? "R.BMW" : "R.BMI");
    WriteFile(c.doublePrecision ? "R.BMW" : "R.BMI", c.bytes);
    auto d = test::EmptyDrawing();
    dialog_seam::Clear();
    // Both readers return true even when records were dropped; only the box tells of them.
    EXPECT_TRUE(c.doublePrecision ? ReadBmiDoubleInto(d.get(), path) : ReadBmiInto(d.get(), path)) << c.name;
    EXPECT_EQ(d->ElementCount, c.elements) << c.name;
    if (c.unreadable == 0) {
      EXPECT_TRUE(dialog_seam::Shown().empty()) << c.name;
      continue;
    }
    ASSERT_EQ(dialog_seam::Shown().size(), 1u) << c.name;
    EXPECT_EQ(dialog_seam::Shown()[0].text,
              QString::fromStdString(path) +
                  QString::fromUtf8("\nＢＭＩファイルが壊れています。読めないレコード %1 個は読み込んでいません。")
                      .arg(c.unreadable))
        << c.name;
  }
}

}  // namespace
}  // namespace korvo

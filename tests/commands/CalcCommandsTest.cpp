// The Calc page: the element report and the measurements byte for byte as
// the information panel receives them, and the deletion of duplicates.

#include "commands/calc/CalcCommands.h"
#include "commands/calc/CalcReports.h"
#include "commands/DraftingFixture.h"
#include "core/model/DimensionValues.h"
#include "platform/Sjis.h"

#include <QLocale>
#include <clocale>
#include <cmath>
#include <functional>

namespace korvo {
namespace {

using test::DraftingTest;

class CalcCommandsTest : public DraftingTest {};

// Numbers must come out with a point as the decimal mark and commas for grouping, both under the C
// locale and under de_DE, with Qt's default set to German. The C and Qt locales are saved first
// and restored at the end.
TEST(CalcReportsTest, NumbersInEveryLocale) {
  const char* saved = std::setlocale(LC_NUMERIC, nullptr);
  // The string from setlocale is copied because the next setlocale call may overwrite it.
  const std::string restore = saved ? saved : "C";
  const QLocale savedQt;
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    std::setlocale(LC_NUMERIC, locale);
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FormatCalcNumber(12.5), "12.5");
    EXPECT_EQ(FormatCalcNumber(3.0), "3");
    // A value that rounds to zero keeps its sign, so -0.000001 gives "-0".
    EXPECT_EQ(FormatCalcNumber(-0.000001), "-0");
    EXPECT_EQ(FormatFixed5(12.5), "12.50000");
    // The grouped form uses five decimals and commas every three digits, so 4000000 becomes
    // 4,000,000.00000.
    EXPECT_EQ(FormatGrouped5(4000000), "4,000,000.00000");
    EXPECT_EQ(FormatGrouped5(-1234.5), "-1,234.50000");
    EXPECT_EQ(FormatGrouped5(999), "999.00000");
    // Every report line ends in CRLF.
    EXPECT_EQ(DistanceReport(1, 3), "距離 : 1.00000\r\n中心間距離 : 3.00000\r\n");
    EXPECT_EQ(CrossingAngleReport(90), "交差角度 : 90.00000ﾟ\r\n");
    EXPECT_EQ(PerimeterReport(25.707963), "周長 : 25.70796mm\r\n");
  }
  std::setlocale(LC_NUMERIC, restore.c_str());
  QLocale::setDefault(savedQt);
  EXPECT_EQ(LinetypeLabel(3), "一点鎖線");
  EXPECT_EQ(LinetypeLabel(9), "実線");
}

// The line drawn from (0,0) down to (0,-10) reports angle 270° and length 10, and pen 3 is shown
// while CurrentPen is 2. Circle radius 2.5 gives diameter 5. The quarter arc of radius 2 gives arc
// length π, that is 3.14159.
TEST_F(CalcCommandsTest, ElementReports) {
  CurrentPen = 2;
  const std::int32_t line = Line(0, 0, 0, -10);
  const std::int32_t circle = AppendCircle(window, true, 20, 0, 2.5);
  const std::int32_t arc = AppendArc(window, true, 0, 0, 2, 0, kPi / 2);
  EXPECT_EQ(ElementReport(window, line),
            "要素 : 直線\r\nID : 0\r\nX1 : 0\r\nY1 : 0\r\nX2 : 0\r\nY2 : -10\r\n角度 : 270°\r\n長さ : 10\r\n"
            "ペン番号 : 3\r\n線種 : 実線\r\nページ : 0\r\n");
  EXPECT_NE(ElementReport(window, circle).find("半径 : 2.5\r\n直径 : 5\r\nペン番号 : 3\r\n"), std::string::npos);
  EXPECT_NE(ElementReport(window, arc).find("開始角度 : 0°\r\n終了角度 : 90°\r\n弧長 : 3.14159\r\n"),
            std::string::npos);

  ElementData note{};
  // Float 0 and float 3 show up in the report as placement X 1.5 and text size 3.5, and int 4 is
  // the pool index of the text "ABC".
  note.SetFloat(0, 1.5f);
  note.SetFloat(3, 3.5f);
  note.SetInt(4, AddPoolText(window, "ABC"));
  const std::int32_t n = AppendNote(window, true, ekNote, note);
  const std::string noteReport = ElementReport(window, n);
  EXPECT_NE(noteReport.find("配置X : 1.5\r\n配置Y : 0\r\n配置角度 : 0°\r\n文字サイズ : 3.5\r\nスラント : Off\r\n文字 : ABC\r\n"),
            std::string::npos);
  // A note's report ends with pen then page and has no line-type line.
  EXPECT_TRUE(noteReport.ends_with("ペン番号 : 3\r\nページ : 0\r\n")) << noteReport;

  // Placements count with ASCII letters folded, never the bytes of a kanji or kana.
  const std::int32_t bolt = AppendSymbol(window, true, "BOLT", 0, 0, 0, 1);
  AppendSymbol(window, true, "bolt", 5, 0, 0, 1);
  const std::int32_t a = AppendSymbol(window, true, "\x83\x41", 0, 5, 0, 1);  // ア
  AppendSymbol(window, true, "\x83\x61", 5, 5, 0, 1);                        // ヂ: its trail byte is 'a'
  // This symbol is placed on page 1, so it is left out of the page-0 counts.
  window->CurrentPage = 1;
  const std::int32_t other = AppendSymbol(window, true, "BOLT", 0, 0, 0, 1);
  window->CurrentPage = 0;
  // "BOLT" and "bolt" count together as 2, and the page-1 symbol does not count.
  EXPECT_TRUE(ElementReport(window, bolt).ends_with("配置角度 : 0°\r\n配置数 : 2\r\nページ : 0\r\n"));
  // ア counts only itself. If the fold were done byte by byte, ヂ's trail byte would fold to match ア
  // and the count would be 2.
  EXPECT_TRUE(ElementReport(window, a).ends_with("配置数 : 1\r\nページ : 0\r\n"));
  // An element on another page reports the other-page line in place of a count.
  EXPECT_TRUE(ElementReport(window, other).ends_with("他ページ要素\r\n\r\nページ : 1\r\n"));

  // Through the command: the newest report first; a leader note only beeps.
  Start(2048);
  Pick(line, 0, -5);
  Pick(circle, 22.5, 0);
  ASSERT_EQ(shell.reports.size(), 2u);
  // The circle was picked second, yet its report is at index 0, with ID 1.
  EXPECT_TRUE(shell.reports[0].starts_with("要素 : 円\r\nID : 1\r\n"));
  EXPECT_TRUE(shell.reports[1].starts_with("要素 : 直線\r\n"));
  const std::int32_t leader = AppendNote(window, true, ekLeaderNote, note);
  // Picking a leader note adds no report, beeps once and returns to step 1.
  Pick(leader, 1.5, 0);
  EXPECT_EQ(shell.reports.size(), 2u);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  EXPECT_EQ(CommandStep, 1);
}

// Kind 0 is a point, 1 a line and 2 a circle, going by the builders below. The array v holds the
// element's doubles, and px, py hold where it was picked.
struct Picked {
  std::uint8_t kind;
  double v[4];
  double px, py;
};

// Copies both picks into the record that MeasurePicks reads: doubles 0 to 3 of each, plus both
// pick points.
PickPairRecord Pair(const Picked& a, const Picked& b) {
  PickPairRecord p;
  p.Kind1 = a.kind;
  p.Kind2 = b.kind;
  for (int k = 0; k < 4; ++k) {
    p.Data1.SetDouble(k, a.v[k]);
    p.Data2.SetDouble(k, b.v[k]);
  }
  p.Pick1X = a.px, p.Pick1Y = a.py, p.Pick2X = b.px, p.Pick2Y = b.py;
  return p;
}

// Worked cases: circle at 3 with r 2 seen from the origin gives 3 - 2 = 1. With r 4 the origin
// lies inside, giving 4 - 3 = 1. Parallel lines give their gap of 3, even where they do not
// overlap. The crossing angle goes counter-clockwise from the first line to the second, so
// swapping the lines gives 270. A circle at height 10 with r 3 gives 13 if picked on the far side
// and 7 on the near side. Circles r 2 and r 3 with centres 10 apart give 10 - 2 - 3 = 5. Centres
// 0.00001 apart with equal radii count as the same circle.
TEST(MeasurePicksTest, EveryPairOfClasses) {
  const auto P = [](double x, double y) { return Picked{0, {x, y, 0, 0}, x, y}; };
  const auto C = [](double x, double y, double r, double px, double py) { return Picked{2, {x, y, r, 0}, px, py}; };
  const auto L = [](double x1, double y1, double x2, double y2, double px, double py) {
    return Picked{1, {x1, y1, x2, y2}, px, py};
  };
  struct Case {
    const char* name;
    Picked a, b;
    PickMeasure::Kind kind;
    double value;
    double centre;  // -1: none reported
  } cases[] = {
      {"point, circle outside", P(0, 0), C(3, 0, 2, 1, 0), PickMeasure::Distance, 1, 3},
      {"point, circle around it", P(0, 0), C(3, 0, 4, -1, 0), PickMeasure::Distance, 1, 3},
      {"point at the centre", P(0, 0), C(0, 0, 5, 5, 0), PickMeasure::Distance, 5, 0},
      {"circle, then point", C(3, 0, 2, 1, 0), P(0, 0), PickMeasure::Distance, 1, 3},
      {"point just off a line", P(5, 0.00001), L(0, 0, 10, 0, 5, 0), PickMeasure::Distance, 0.00001, -1},
      {"parallel lines anywhere", L(0, 0, 10, 0, 5, 0), L(100, 3, 105, 3, 102, 3), PickMeasure::Distance, 3, -1},
      {"crossing, counter-clockwise", L(-10, 0, 10, 0, 5, 0), L(0, -10, 0, 10, 0, 5), PickMeasure::Angle, 90, -1},
      {"crossing, the other order", L(0, -10, 0, 10, 0, 5), L(-10, 0, 10, 0, 5, 0), PickMeasure::Angle, 270, -1},
      {"line, circle picked far side", L(-10, 0, 10, 0, 0, 0), C(0, 10, 3, 0, 13), PickMeasure::Distance, 13, -1},
      {"line, circle picked near side", L(-10, 0, 10, 0, 0, 0), C(0, 10, 3, 0, 7.1), PickMeasure::Distance, 7, -1},
      {"concentric circles", C(0, 0, 5, 5, 0), C(0, 0, 2, 2, 0), PickMeasure::Distance, 3, 0},
      {"two circles apart", C(0, 0, 2, 2, 0), C(10, 0, 3, 7, 0), PickMeasure::Distance, 5, 10},
      {"the same circle twice", C(0, 0, 5, 5, 0), C(0.00001, 0, 5, 5, 0), PickMeasure::SameCircle, 0, 0.00001},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE puts the case name on any failure inside the loop.
    SCOPED_TRACE(c.name);
    const PickMeasure m = MeasurePicks(Pair(c.a, c.b));
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_NEAR(m.value, c.value, 1e-9);
    // A centre distance is expected only in the cases that involve a circle, the ones with centre
    // ≥ 0.
    EXPECT_EQ(m.hasCentre, c.centre >= 0);
    if (c.centre >= 0) {
      EXPECT_NEAR(m.centreDistance, c.centre, 1e-9);
    }
  }
}

// Picking the same point twice gives the "choose a different element" message and stays at step 2.
// The circle picked next gives distance 1 and centre distance 3, as in the table above.
TEST_F(CalcCommandsTest, DistanceCommand) {
  const std::int32_t point = AppendPoint(window, true, 0, 0);
  const std::int32_t circle = AppendCircle(window, true, 3, 0, 2);
  const std::int32_t line = Line(-10, 5, 10, 5);
  Start(2049);
  Pick(point, 0, 0);
  Pick(point, 0, 0);  // the same element again
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("違う要素を選択して下さい。")});
  EXPECT_EQ(CommandStep, 2);
  Pick(circle, 1, 0);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0], "距離 : 1.00000\r\n中心間距離 : 3.00000\r\n");

  // An intersection snap as the first pick; a point on the line touches it.
  dialog_seam::Clear();
  CursorX = 4;
  CursorY = 5;
  // The snap at (4,5) becomes the first pick. It lies on the line y = 5, so the second pick only
  // reports that the two touch, adds no report and returns to step 1.
  RouteEvent(window, ceIntersection);
  Pick(line, 0, 5);
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("二つの要素は接しています。")});
  EXPECT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(CommandStep, 1);
}

TEST_F(CalcCommandsTest, PerimeterAreaAndCentroidOfTracedContours) {
  // An open chain: a line of 10 and a half circle of radius 5.
  const std::int32_t chain = Line(0, 0, 10, 0);
  // The lower half circle from π to 2π about (15,0) joins (10,0) to (20,0). The perimeter is then
  // 10 + 5π = 25.70796, but the contour is open, so the area command refuses it.
  AppendArc(window, true, 15, 0, 5, kPi, kTwoPi);
  Start(2050);
  Pick(chain, 5, 1);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0], "周長 : 25.70796mm\r\n");
  Start(2051);
  Pick(chain, 5, 1);
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("輪郭が切れています。")});

  // Squares of 10 whose right side is straight, bulges out or bulges in;
  // each picked from inside and from outside.
  struct Shape {
    double arcStart, arcEnd;  // the right side as an arc about (x + 10, 5), or none
    const char* area;
  } shapes[] = {{0, 0, "面積 : 100.00000mm2\r\n"},
                {-kPi / 2, kPi / 2, "面積 : 139.26991mm2\r\n"},
                {kPi / 2, 3 * kPi / 2, "面積 : 60.73009mm2\r\n"}};
  // Each square starts 30 further right, so the three shapes stay apart.
  double x = 30;
  for (const Shape& s : shapes) {
    const std::int32_t bottom = Line(x, 0, x + 10, 0);
    // Equal angles stand for a straight right side. Otherwise the arc adds or removes half of a
    // circle of radius 5, 25π/2 ≈ 39.26991, giving 139.26991 or 60.73009.
    if (s.arcStart == s.arcEnd)
      Line(x + 10, 0, x + 10, 10);
    else
      AppendArc(window, true, x + 10, 5, 5, s.arcStart, s.arcEnd);
    Line(x + 10, 10, x, 10);
    Line(x, 10, x, 0);
    // A pick at y 1 is inside the square and a pick at y -1 is outside, and both must give the
    // same area.
    for (double side : {1.0, -1.0}) {
      shell.reports.clear();
      Start(2051);
      Pick(bottom, x + 5, side);
      ASSERT_EQ(shell.reports.size(), 1u);
      EXPECT_EQ(shell.reports[0], s.area) << "picked at y " << side;
    }
    x += 30;
  }

  // Either side and any size.
  const std::int32_t big = Square(-1000, -3000, 2000);
  ShowAll();
  shell.reports.clear();
  Start(2051);
  Pick(big, 0, -3001);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0], "面積 : 4,000,000.00000mm2\r\n");

  // The centroid gets a point of its own, which one undo takes away.
  const std::int32_t square = Square(0, 20, 10);
  shell.reports.clear();
  const std::int32_t steps = UndoSteps;
  Start(2052);
  Pick(square, 5, 19);
  ASSERT_EQ(shell.reports.size(), 1u);
  EXPECT_EQ(shell.reports[0], "重心X : 5.00000\r\n重心Y : 25.00000\r\n");
  // The centroid point is the newest element.
  const std::int32_t point = window->ElementCount - 1;
  ASSERT_EQ(window->ElementHeaders[point].Kind(), ekPoint);
  EXPECT_NEAR(window->ElementRecords[point].Double(0), 5, 1e-6);
  EXPECT_NEAR(window->ElementRecords[point].Double(1), 25, 1e-6);
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  EXPECT_TRUE(window->ElementStates[point] & esDeleted);
}

TEST_F(CalcCommandsTest, DuplicatesOfTheCurrentPage) {
  // The start and end doubles are set after creation, so the stored angles are exactly the values
  // given.
  const auto arc = [this](double start, double end) {
    const std::int32_t i = AppendArc(window, true, 0, 0, 5, 0, 1);
    window->ElementRecords[i].SetDouble(3, start);
    window->ElementRecords[i].SetDouble(4, end);
    return i;
  };
  struct Case {
    const char* name;
    std::function<void()> build;
    std::vector<std::int32_t> removed;
  } cases[] = {
      {"two identical lines", [&] { Line(0, 0, 10, 0), Line(0, 0, 10, 0); }, {1}},
      {"a short line on a long one", [&] { Line(0, 0, 10, 0), Line(2, 0, 5, 0); }, {1}},
      {"the short one first", [&] { Line(5, 0, 2, 0), Line(0, 0, 10, 0); }, {0}},
      {"a construction line on a line goes; the reverse stays",
       [&] {
         Line(0, 0, 10, 0);
         CurrentLineType = ltConstruction;
         Line(2, 0, 5, 0);
         Line(0, 5, 10, 5);
         CurrentLineType = 0;
         Line(2, 5, 5, 5);
       },
       {1}},
      {"radii 5 and 5.00001", [&] { AppendCircle(window, true, 0, 0, 5), AppendCircle(window, true, 0, 0, 5.00001); }, {}},
      {"an arc within an arc", [&] { arc(0, 2), arc(0.5, 1.0); }, {1}},
      {"angles compared as stored", [&] { arc(-0.5, 0.5), arc(6.0, 6.5); }, {}},
      {"symbols with the name in either case", [&] {
         AppendSymbol(window, true, "BOLT", 1, 1, 0, 1), AppendSymbol(window, true, "bolt", 1, 1, 0, 1);
       },
       {1}},
      {"symbols whose names differ in a trail byte", [&] {
         AppendSymbol(window, true, "\x83\x41", 1, 1, 0, 1), AppendSymbol(window, true, "\x83\x61", 1, 1, 0, 1);
       },
       {}},
      {"points, ellipses and other pages",
       [&] {
         AppendPoint(window, true, 1, 1);
         AppendPoint(window, true, 1.00002, 1);
         AppendEllipse(window, true, {0, 0, 0, 5, 3, 0, kTwoPi});
         AppendEllipse(window, true, {0, 0, 0, 5, 3, 0, kTwoPi});
         window->CurrentPage = 1;
         Line(0, 0, 10, 0);
         Line(0, 0, 10, 0);
         window->CurrentPage = 0;
       },
       {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the count to zero empties the drawing, so each case's indices start at 0.
    window->ElementCount = 0;
    c.build();
    EXPECT_EQ(FindDuplicates(window), c.removed);
  }
}

TEST_F(CalcCommandsTest, DeleteDuplicatesAsksAndUndoesAsOne) {
  Line(0, 0, 10, 0);
  Line(0, 0, 10, 0);
  AppendCircle(window, true, 0, 0, 5);
  AppendCircle(window, true, 0, 0, 5);
  Start(2053);
  // Answering no deletes nothing and shows no message.
  Answer(false);
  EXPECT_EQ(window->ElementStates[1] & esDeleted, 0u);
  EXPECT_TRUE(Messages().empty());

  const std::int32_t steps = UndoSteps;
  // Answering yes deletes the second line and the second circle as a single undo step, which one
  // undo restores.
  Answer(true);
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("重複要素 2 個を削除しました。")});
  EXPECT_TRUE(window->ElementStates[1] & esDeleted);
  EXPECT_TRUE(window->ElementStates[3] & esDeleted);
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  EXPECT_FALSE(window->ElementStates[1] & esDeleted);
  EXPECT_FALSE(window->ElementStates[3] & esDeleted);

  dialog_seam::Clear();
  Start(2053);
  Answer(true);
  Answer(true);
  // Only the last message is checked, the one saying no duplicates were found on this page.
  EXPECT_EQ(Messages().back(), QString::fromUtf8("このページで重複要素は見つかりませんでした。"));
}

}  // namespace
}  // namespace korvo

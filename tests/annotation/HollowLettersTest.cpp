// Hollow letters from the IPA fonts, loaded by their files: the lines of a
// square letter, of a round one, of a second letter, what stops a conversion
// before anything is made, and the Windows font names the program knows.

#include "annotation/TtText.h"
#include "common/TestSupport.h"
#include "platform/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

#include <vector>

namespace korvo {
namespace {

// Checks HollowLetterLines, which reports a string's glyph outlines as line segments through a
// callback, against the paths QRawFont gives for the same glyphs at pixel size 96. It also checks
// HollowLetterProblem and MapFontFamily. Each expected point comes from the glyph path: x plus the
// bounding box's left edge, and y as minus the box's top minus the point's y, so y grows upward.
// SetUp hands an absent font file to KORVO_MISSING and registers each file with the application
// font database so QFont can find the families by name.
const char* const kGothicFile = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
const char* const kMinchoFile = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

struct Line {
  double x1, y1, x2, y2;
};

// The callback returns true for each segment, and segments are kept in arrival order, which the
// contour and curve checks depend on.
std::vector<Line> LinesOf(const QRawFont& font, const QString& text) {
  std::vector<Line> lines;
  HollowLetterLines(font, text, [&](double x1, double y1, double x2, double y2) {
    lines.push_back({x1, y1, x2, y2});
    return true;
  });
  return lines;
}

class HollowLettersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* file : {kGothicFile, kMinchoFile}) {
      if (!QFile::exists(QString::fromLatin1(file))) KORVO_MISSING(std::string(file) + " is not installed");
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
  }
  // 96 is the pixel size; the advance test expects a full-width advance of exactly that.
  static QRawFont Raw(const char* file) { return QRawFont(QString::fromLatin1(file), 96); }
  static QString U(const char* s) { return QString::fromUtf8(s); }
};

// A square letter: two closed contours of axis-parallel lines, the whole
// shifted by the upper-left corner of the glyph's black box.
TEST_F(HollowLettersTest, SquareLetterGivesClosedRectanglesOfLines) {
  const QRawFont font = Raw(kGothicFile);
  const std::vector<Line> lines = LinesOf(font, U("口"));
  // Twelve lines form two contours. Each line must be axis-parallel and start where the previous
  // one ended. A contour closes when a line ends at the start of its first line, and the next line
  // then opens a new contour.
  ASSERT_EQ(lines.size(), 12u);
  int contours = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    EXPECT_TRUE(l.x1 == l.x2 || l.y1 == l.y2) << i;
    if (i > start) {
      EXPECT_EQ(l.x1, lines[i - 1].x2) << i;
      EXPECT_EQ(l.y1, lines[i - 1].y2) << i;
    }
    if (l.x2 == lines[start].x1 && l.y2 == lines[start].y1) {
      ++contours;
      start = i + 1;
    }
  }
  EXPECT_EQ(contours, 2);
  EXPECT_EQ(start, lines.size()) << "every contour closed";

  const QPainterPath path = font.pathForGlyph(font.glyphIndexesForString(U("口")).front());
  const QRectF box = path.boundingRect();
  // The first line starts at the path's first element, its moveTo, after the box shift.
  EXPECT_DOUBLE_EQ(lines[0].x1, box.left() + path.elementAt(0).x);
  EXPECT_DOUBLE_EQ(lines[0].y1, -box.top() - path.elementAt(0).y) << "y upward";
}

// A round letter: the outline's lines, and five lines through the points at
// t = 0.2 ... 1 of each curve element.
TEST_F(HollowLettersTest, RoundLetterGivesFiveLinesPerCurve) {
  const QRawFont font = Raw(kMinchoFile);
  const QPainterPath path = font.pathForGlyph(font.glyphIndexesForString(U("の")).front());
  int lineElements = 0, curveElements = 0;
  int firstCurve = -1;
  for (int i = 0; i < path.elementCount(); ++i) {
    if (path.elementAt(i).isLineTo()) ++lineElements;
    if (path.elementAt(i).isCurveTo()) {
      if (firstCurve < 0) firstCurve = i;
      ++curveElements;
    }
  }
  ASSERT_GT(curveElements, 0);
  const std::vector<Line> lines = LinesOf(font, U("の"));
  // A moveTo yields no line, each lineTo one line and each cubic five chords.
  EXPECT_EQ(int(lines.size()), lineElements + 5 * curveElements);

  // The first curve's five lines follow the lines of the elements before it.
  const QRectF box = path.boundingRect();
  std::size_t before = 0;
  // Element 0 is the moveTo, so counting starts at 1, and only lineTo elements add lines.
  for (int i = 1; i < firstCurve; ++i) before += path.elementAt(i).isLineTo() ? 1 : 0;
  // In a QPainterPath a cubic is a CurveTo element holding the first control point, then two data
  // elements for the second control point and the end; the element before it is the start.
  const QPainterPath::Element p0 = path.elementAt(firstCurve - 1), c1 = path.elementAt(firstCurve),
                              c2 = path.elementAt(firstCurve + 1), p3 = path.elementAt(firstCurve + 2);
  for (int k = 0; k < 5; ++k) {
    // t runs 0.2, 0.4, 0.6, 0.8, 1.0, so each chord ends on the Bezier point at t and the fifth
    // ends on p3.
    const double t = 0.2 * (k + 1), u = 1 - t;
    const double x = u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x;
    const double y = u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y;
    EXPECT_NEAR(lines[before + std::size_t(k)].x2, box.left() + x, 1e-9) << k;
    EXPECT_NEAR(lines[before + std::size_t(k)].y2, -box.top() - y, 1e-9) << k;
  }
}

TEST_F(HollowLettersTest, SecondLetterStandsOneAdvanceFurther) {
  const QRawFont font = Raw(kGothicFile);
  const std::vector<Line> one = LinesOf(font, U("口"));
  const std::vector<Line> two = LinesOf(font, U("口口"));
  ASSERT_EQ(two.size(), 2 * one.size());
  const double advance = font.advancesForGlyphIndexes(font.glyphIndexesForString(U("口"))).front().x();
  EXPECT_EQ(advance, 96);
  for (std::size_t i = 0; i < one.size(); ++i) {
    const Line& l = two[one.size() + i];
    // The second glyph repeats the first, shifted by one advance in x with y unchanged.
    EXPECT_DOUBLE_EQ(l.x1, one[i].x1 + advance) << i;
    EXPECT_DOUBLE_EQ(l.y1, one[i].y1) << i;
    EXPECT_DOUBLE_EQ(l.x2, one[i].x2 + advance) << i;
  }
}

TEST_F(HollowLettersTest, ProblemsAreFoundBeforeAnythingIsMade) {
  QFont gothic(QStringLiteral("IPAGothic"));
  gothic.setPixelSize(96);
  // An empty optional means no problem. A character the font lacks, or an unknown family, gives a
  // message naming the family, and for a character, the character too.
  EXPECT_FALSE(HollowLetterProblem(gothic, U("口の Ab")));
  const std::optional<QString> missing = HollowLetterProblem(gothic, U("口\U0001F600"));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->contains(QStringLiteral("IPAGothic"))) << missing->toStdString();
  EXPECT_TRUE(missing->contains(U("\U0001F600"))) << missing->toStdString();
  QFont absent(QStringLiteral("NoSuchFontOfKorvo"));
  absent.setPixelSize(96);
  const std::optional<QString> noFont = HollowLetterProblem(absent, U("口"));
  ASSERT_TRUE(noFont);
  EXPECT_TRUE(noFont->contains(QStringLiteral("NoSuchFontOfKorvo"))) << noFont->toStdString();
}

TEST_F(HollowLettersTest, WindowsFontNamesMapToTheIpaFonts) {
  const struct {
    const char* name;
    const char* want;
  } cases[] = {
      {"ＭＳ 明朝", "IPAMincho"},      {"ＭＳ Ｐ明朝", "IPAPMincho"}, {"ＭＳ ゴシック", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"IPAGothic", "IPAGothic"},  {"ＭＳ  明朝", "ＭＳ  明朝"},
  };
  // Full-width Windows names map to IPA families, an IPA name maps to itself, and a name with a
  // doubled space comes back unchanged.
  for (const auto& c : cases) EXPECT_EQ(MapFontFamily(U(c.name)), U(c.want)) << c.name;
  QFont mincho(MapFontFamily(U("ＭＳ 明朝")));
  mincho.setPixelSize(96);
  // The mapped family must resolve to the registered IPA file.
  EXPECT_EQ(QRawFont::fromFont(mincho).familyName(), QStringLiteral("IPAMincho"));
}

}  // namespace
}  // namespace korvo

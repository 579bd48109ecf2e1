#include "core/view/StrokeFont.h"

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/Settings.h"
#include "core/view/ViewFit.h"

#include <QImage>
#include <cmath>
#include <memory>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace korvo {
namespace {

// The points of the glyph at a table offset, checked to end inside the data.
std::vector<StrokePoint> GlyphAt(std::int32_t offset) {
  std::vector<StrokePoint> points;
  for (std::size_t at = static_cast<std::size_t>(offset); at + 1 < StrokeFontDataSize; at += 2) {
    points.push_back(DecodeStrokePoint(StrokeFontData + at));
    if (points.back().last) return points;
  }
  ADD_FAILURE() << "glyph at " << offset << " runs past the data";
  return points;
}

std::string Describe(const std::vector<StrokePoint>& glyph) {
  std::string s;
  for (const StrokePoint& p : glyph)
    s += std::to_string(p.x) + "," + std::to_string(p.y) + (p.move ? " M" : "") +
         (p.last ? " E" : "") + "; ";
  return s;
}

TEST(StrokeFontTest, SlotsFollowTheShiftJisCodes) {
  struct Case {
    std::uint16_t code;
    bool drawn;
    int slot;
  };
  const Case cases[] = {
      {0x8140, true, 1},      {0x9FFC, true, 7869},  {0xE040, true, 7937}, {0xEA9E, true, 10591},
      {0x889F, true, 1888},   {0x817F, false, 0},    {0x813F, false, 0},   {0x81FD, false, 0},
      {0xA040, false, 0},     {0xEA9F, false, 0},    {0xF040, false, 0},   {0x0041, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsStrokeFontCode(c.code), c.drawn) << std::hex << c.code;
    if (c.drawn) {
      EXPECT_EQ(StrokeFontSlot(c.code), c.slot) << std::hex << c.code;
    } else {
      EXPECT_EQ(StrokeGlyph(c.code), StrokeFontData) << std::hex << c.code;
    }
  }
  EXPECT_EQ(StrokeFontSlot(0xEA9E) + 1, kStrokeFontSlots);
}

TEST(StrokeFontTest, EveryJisX0208CharacterHasAGlyph) {
  int assigned = 0;
  for (unsigned code = 0x8140; code <= 0xEAFC; ++code) {
    if (!IsJisX0208Assigned(static_cast<std::uint16_t>(code))) continue;
    ++assigned;
    const std::int32_t offset = StrokeFontIndex[StrokeFontSlot(static_cast<std::uint16_t>(code))];
    if (code == 0x8140) {  // the full-width space draws nothing
      EXPECT_EQ(offset, 0);
      continue;
    }
    ASSERT_GT(offset, 0) << std::hex << code;
    const std::vector<StrokePoint> glyph = GlyphAt(offset);
    int strokes = 0;
    for (const StrokePoint& p : glyph) strokes += !p.move;
    EXPECT_GT(strokes, 0) << std::hex << code;
  }
  // JIS X 0208 less the six kanji of row 84 beyond the ranges.
  EXPECT_EQ(assigned, 6879 - 6);
}

TEST(StrokeFontTest, EveryGlyphIsWellFormed) {
  // The empty glyph at offset 0.
  ASSERT_GE(StrokeFontDataSize, 2u);
  EXPECT_EQ(StrokeFontData[0], 0x80);
  EXPECT_EQ(StrokeFontData[1], 0x80);
  for (int slot = 0; slot < kStrokeFontSlots; ++slot) {
    const std::int32_t offset = StrokeFontIndex[slot];
    ASSERT_GE(offset, 0);
    ASSERT_EQ(offset % 2, 0) << slot;
    const std::vector<StrokePoint> glyph = GlyphAt(offset);
    ASSERT_FALSE(glyph.empty()) << slot;
    EXPECT_TRUE(glyph.front().move) << "slot " << slot;
    EXPECT_TRUE(glyph.back().last) << "slot " << slot;
    for (const StrokePoint& p : glyph) {
      EXPECT_LE(p.x, kStrokeMaxX) << "slot " << slot;
      EXPECT_LE(p.y, kStrokeMaxY) << "slot " << slot;
    }
  }
}

// Glyphs converted from the source font keep its strokes: scaled to the cell,
// consecutive strokes joined, the move and last flags set.
TEST(StrokeFontTest, ConvertedGlyphsKeepTheirStrokes) {
  struct Case {
    std::uint16_t code;
    const char* points;
  };
  const Case cases[] = {
      {0x8260, "3,6 M; 44,91; 84,6; 19,38 M; 69,38 E; "},   // full-width capital A
      {0x8141, "13,22 M; 38,9; 38,3; 28,3; 25,9; 34,9; 34,6 M; 28,6 E; "},  // ideographic comma
  };
  for (const Case& c : cases) {
    const std::int32_t offset = StrokeFontIndex[StrokeFontSlot(c.code)];
    EXPECT_EQ(Describe(GlyphAt(offset)), c.points) << std::hex << c.code;
    EXPECT_EQ(StrokeGlyph(c.code), StrokeFontData + offset);
  }
}

TEST(StrokeFontTest, SlantLeansPointsByTheirHeight) {
  const double factor = std::tan(3 * std::numbers::pi / 180);
  EXPECT_NEAR(SlantedGlyphX(0, 100, factor), 5.24, 0.005);
  EXPECT_DOUBLE_EQ(SlantedGlyphX(40, 0, factor), 40);
  EXPECT_DOUBLE_EQ(StrokeCellAdvance(12.5), 12.5);
}

// Texts drawn into a real drawing window 400 x 300 at view scale 1: the
// drawing origin is the pixel (200, 150) and one drawing unit 25/7 pixels.
class TextPaintTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 20;
    TextPoolCapacity = 10;
    Scale = 1.0;
    Palette[pcScreen] = 0xFFFFFF;
    window = test::NewPaintWindow();
    SelectPen(window.get(), ltSolid, 0, 0);
  }
  void TearDown() override {
    window.reset();
    TextBoxDisp = false;
    TextSlantFactor = 0;
    Palette[pcScreen] = 0;
    ProgramFolderTest::TearDown();
  }
  // The back buffer after drawing text on a clean one.
  QImage Draw(std::string_view text, double x, double y, double angle, double height,
              bool slant = false, bool* result = nullptr) {
    window->ClearBackBuffer();
    const bool drawn = PaintText(window.get(), slant, text, x, y, angle, height);
    if (result) *result = drawn;
    window->DrawCanvas->End();
    return window->BackBuffer.copy();
  }
  static bool Set(const QImage& image, int x, int y) { return image.pixel(x, y) != 0xFFFFFFFFu; }
  // Topmost and leftmost set pixels within a column or row range.
  static int TopRow(const QImage& image, int x0, int x1) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = x0; x <= x1; ++x)
        if (Set(image, x, y)) return y;
    return -1;
  }
  static int LeftColumn(const QImage& image, int y0, int y1) {
    for (int x = 0; x < image.width(); ++x)
      for (int y = y0; y <= y1; ++y)
        if (Set(image, x, y)) return x;
    return -1;
  }
  static int CountSet(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += Set(image, x, y);
    return n;
  }

  std::unique_ptr<TChildForm> window;
};

// The full-width capital A of the font: 3,6 M; 44,91; 84,6; 19,38 M; 69,38 E.
constexpr const char* kTwoAs = "\x82\x60\x82\x60";

TEST_F(TextPaintTest, CellsAdvanceByTheTextHeight) {
  // Height 3.5 at scale 1: 12.5 pixels a cell, 0.125 pixels a glyph unit.
  bool inside = false;
  const QImage image = Draw(kTwoAs, 0, 0, 0, 3.5, false, &inside);
  EXPECT_TRUE(inside);
  // The apex (44, 91) of each A: 11.375 pixels above the baseline.
  EXPECT_EQ(TopRow(image, 195, 210), 138);
  EXPECT_TRUE(Set(image, 205, 138));  // 200 + 5.5
  EXPECT_EQ(TopRow(image, 211, 225), 138);
  EXPECT_TRUE(Set(image, 218, 138));  // 200 + 12.5 + 5.5
  EXPECT_EQ(TopRow(image, 226, 399), -1);
  // DimScale of the current page scales the text.
  window->Pages[0].DimScale = 2;
  EXPECT_EQ(TopRow(Draw(kTwoAs, 0, 0, 0, 3.5), 195, 215), 127);  // 150 - 22.75
}

TEST_F(TextPaintTest, TextAtRightAngleRunsUpwardsWithTopsToTheLeft) {
  const QImage image = Draw(kTwoAs, 0, 0, kPi / 2, 3.5);
  // (gx, gy) goes to (Sx - gy unit, Sy - gx unit): the apexes point left.
  EXPECT_EQ(LeftColumn(image, 140, 149), 188);
  EXPECT_TRUE(Set(image, 188, 144));
  EXPECT_EQ(LeftColumn(image, 128, 136), 188);
  EXPECT_TRUE(Set(image, 188, 132));  // one cell further up
  EXPECT_EQ(TopRow(image, 0, 399), 127);  // 150 - 12.5 - 84 units
}

TEST_F(TextPaintTest, SingleByteAndUnknownCharactersTakeFullCells) {
  struct Case {
    const char* text;
    const char* same;
  };
  const Case cases[] = {
      {"1A", "\x82\x50\x82\x60"},                   // widened to full width
      {"\x82\x60\xF0\x40\x82\x60", "\x82\x60\x81\x40\x82\x60"},  // user-defined: empty cell
      {"\x82\x60\x01\x82\x60", "\x82\x60\x81\x40\x82\x60"},      // control character
      {"\x82\x60\x82", "\x82\x60"},                  // a lead byte at the end ends the text
  };
  for (const Case& c : cases)
    EXPECT_EQ(Draw(c.text, -10, 0, 0, 3.5), Draw(c.same, -10, 0, 0, 3.5)) << c.text;
  EXPECT_EQ(Draw(std::string_view("\x82\x60\0\x82\x60", 5), 0, 0, 0, 3.5),
            Draw("\x82\x60", 0, 0, 0, 3.5));
}

TEST_F(TextPaintTest, SlantLeansTheGlyphs) {
  // Height 28: 100 pixels a cell, one pixel a glyph unit.
  TextSlantFactor = std::tan(3 * kPi / 180);
  const QImage upright = Draw("\x82\x60", -40, 0, 0, 28);
  const QImage leaning = Draw("\x82\x60", -40, 0, 0, 28, true);
  // The apex (44, 91) moves 91 x 0.0524 = 4.77 units to the right.
  const int apexRow = 150 - 91;
  EXPECT_TRUE(Set(upright, static_cast<int>(57.142857 + 44), apexRow));
  EXPECT_TRUE(Set(leaning, static_cast<int>(57.142857 + 44 + 4.769), apexRow));
  EXPECT_FALSE(Set(leaning, static_cast<int>(57.142857 + 44), apexRow));
  // The foot (3, 6) hardly moves: 57.14 + 3.31.
  EXPECT_TRUE(Set(leaning, 60, 150 - 6));
}

TEST_F(TextPaintTest, TextStartingLeftOfTheWindowIsDrawnButReportsOutside) {
  bool inside = true;
  // Start 20 pixels left of the window, five cells of 12.5 pixels.
  const double x = -(200 + 20) * 7 / 25.0;
  const QImage image = Draw("\x82\x60\x82\x60\x82\x60\x82\x60\x82\x60", x, 0, 0, 3.5, false, &inside);
  EXPECT_FALSE(inside);
  EXPECT_GT(CountSet(image), 20);
  // Wholly beside the window: nothing.
  EXPECT_EQ(CountSet(Draw(kTwoAs, -100, 0, 0, 3.5, false, &inside)), 0);
  EXPECT_FALSE(inside);
}

TEST_F(TextPaintTest, SmallTextsShowAsTheirBox) {
  TextBoxDisp = true;
  const double k = PixelsPerMm * window->ViewScale;
  double three = 3.0 / k;
  while (three * k > 3.0) three = std::nextafter(three, 0.0);
  const QImage box = Draw(kTwoAs, 0, 0, 0, three);
  // The box L x H = 6 x 3 from (200, 150) to (206, 147).
  for (int x = 200; x < 206; ++x) {
    EXPECT_TRUE(Set(box, x, 150)) << x;
    EXPECT_TRUE(Set(box, x + 1, 147)) << x;
  }
  EXPECT_TRUE(Set(box, 206, 149));
  EXPECT_TRUE(Set(box, 200, 148));
  EXPECT_EQ(CountSet(box), 18);
  // Just above three pixels the glyphs are drawn.
  EXPECT_NE(Draw(kTwoAs, 0, 0, 0, 3.01 / k), box);
  TextBoxDisp = false;
  EXPECT_NE(Draw(kTwoAs, 0, 0, 0, three), box);
}

TEST_F(TextPaintTest, UprightTextAngle) {
  struct Case {
    double x2, y2;
    double angle;
    int kept;
  };
  const Case cases[] = {
      {-1, 0, 0, 0},       {0, -1, kPi / 2, 0},     {0, 1, kPi / 2, 1},
      {1, 0, 0, 1},        {1, 1, kPi / 4, 1},      {-1, -1, kPi / 4, 0},
      {1, -1, 7 * kPi / 4, 1}, {-1, 1, -kPi / 4, 0},
  };
  for (const Case& c : cases) {
    int kept = -1;
    EXPECT_NEAR(ComputeUprightTextAngle(window.get(), kept, 0, 0, c.x2, c.y2), c.angle, 1e-9)
        << c.x2 << "," << c.y2;
    EXPECT_EQ(kept, c.kept) << c.x2 << "," << c.y2;
  }
}

TEST_F(TextPaintTest, LabelsSitAboveTheirPoint) {
  Palette[pcPointLabel] = 0xFF00FF;
  window->ClearBackBuffer();
  window->DrawCanvas->SetTextAlign(taBottom);
  PaintLabelText(window.get(), 12, pcPointLabel, 0, 0, "12");
  PaintLabelText(window.get(), 12, pcPointLabel, 200, 0, "34");  // outside: nothing
  window->DrawCanvas->End();
  const QImage& image = window->BackBuffer;
  int above = 0, elsewhere = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) == 0xFFFFFFFFu) continue;
      const bool inLabel = x >= 200 && x < 230 && y >= 150 - 12 - 14 && y < 150 - 12;
      (inLabel ? above : elsewhere)++;
      EXPECT_EQ(image.pixel(x, y), qRgb(255, 0, 255));
    }
  EXPECT_GT(above, 10);
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(window->DrawCanvas->BrushStyle(), bsSolid);
  EXPECT_EQ(window->DrawCanvas->BrushColor(), 0xFFFFFFu);
}

}  // namespace
}  // namespace korvo

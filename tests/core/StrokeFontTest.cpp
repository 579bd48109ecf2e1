#include "core/StrokeFont.h"

#include <cmath>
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

}  // namespace
}  // namespace korvo

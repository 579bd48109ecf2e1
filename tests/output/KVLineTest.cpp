// The patterned line painter on a recording canvas: pattern lengths by
// resolution, the phase carried across vertices and reset by MoveTo, solid
// lines, custom patterns, widths and arcs.

#include "PrintTestSupport.h"
#include "output/KVLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvo {
namespace {

using test::RecordingPrintCanvas;

TEST(KVLineTest, LengthsFollowTheCanvasResolution) {
  struct Case {
    double upi;
    TLStyle style;
    std::vector<int> segments;
  } cases[] = {
      {96, lsDash, {23, 8}},
      {96, lsDot, {4, 4}},
      {600, lsDash, {144, 48}},
      {254, lsDashDot, {41, 20, 10, 20}},
      {254, lsDashDotDot, {30, 10, 10, 10, 10, 10}},
  };
  for (const Case& c : cases) {
    RecordingPrintCanvas canvas(c.upi);
    TKVLine line;
    line.Canvas = &canvas;
    line.SetStyle(c.style);
    ASSERT_EQ(line.SegmentCount, int(c.segments.size())) << c.upi;
    int sum = 0;
    for (std::size_t i = 0; i < c.segments.size(); ++i) {
      EXPECT_EQ(line.Segments[i + 1], c.segments[i]) << c.upi << " " << i;
      sum += c.segments[i];
    }
    EXPECT_EQ(line.PatternLength, sum);
  }
}

TEST(KVLineTest, DefaultsDrawTwentyOnTwentyOff) {
  RecordingPrintCanvas canvas(96);
  TKVLine line;
  line.Canvas = &canvas;
  line.MoveTo(0, 0);
  line.LineTo(100, 0);
  ASSERT_EQ(canvas.lines.size(), 3u);
  const int expected[3][2] = {{0, 20}, {40, 60}, {80, 100}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(canvas.lines[i].x1, expected[i][0]);
    EXPECT_EQ(canvas.lines[i].x2, expected[i][1]);
  }
}

TEST(KVLineTest, PhaseCarriesAcrossVerticesAndMoveToRestartsIt) {
  RecordingPrintCanvas canvas(96);  // lsDash: 23 on, 8 off
  TKVLine line;
  line.Canvas = &canvas;
  line.SetStyle(lsDash);
  line.MoveTo(0, 0);
  line.LineTo(10, 0);  // 10 of the first dash
  line.LineTo(10, 30);  // the remaining 13, a gap of 8, then 9 of the next dash
  ASSERT_EQ(canvas.lines.size(), 3u);
  EXPECT_EQ(canvas.lines[1].x1, 10);
  EXPECT_EQ(canvas.lines[1].y1, 0);
  EXPECT_EQ(canvas.lines[1].y2, 13);
  EXPECT_EQ(canvas.lines[2].y1, 21);
  EXPECT_EQ(canvas.lines[2].y2, 30);

  // A line to the pen position changes nothing, the phase included.
  const int index = line.SegmentIndex, position = line.SegmentPosition;
  line.LineTo(10, 30);
  EXPECT_EQ(canvas.lines.size(), 3u);
  EXPECT_EQ(line.SegmentIndex, index);
  EXPECT_EQ(line.SegmentPosition, position);

  // MoveTo starts again with a full dash.
  canvas.lines.clear();
  line.MoveTo(100, 0);
  line.LineTo(150, 0);
  ASSERT_FALSE(canvas.lines.empty());
  EXPECT_EQ(canvas.lines[0].x2 - canvas.lines[0].x1, 23);
}

TEST(KVLineTest, SolidDrawsOneLineAndKeepsThePhase) {
  RecordingPrintCanvas canvas(96);
  TKVLine line;
  line.Canvas = &canvas;
  line.SetStyle(lsDash);
  line.MoveTo(0, 0);
  line.LineTo(5, 0);
  const int index = line.SegmentIndex, position = line.SegmentPosition;
  line.SetStyle(lsSolid);
  line.LineTo(300, 0);
  EXPECT_EQ(canvas.lines.size(), 2u);
  EXPECT_EQ(line.SegmentIndex, index);
  EXPECT_EQ(line.SegmentPosition, position);
}

TEST(KVLineTest, CustomPatternWidthsAndEmptyPatterns) {
  RecordingPrintCanvas canvas(100);
  TKVLine line;
  line.Canvas = &canvas;
  const std::int32_t values[] = {10, 5, 3, 0};
  line.SetPattern(values, 3);
  EXPECT_EQ(line.SegmentCount, 2);
  EXPECT_EQ(line.Segments[1], 10);
  EXPECT_EQ(line.Segments[2], 5);
  EXPECT_EQ(line.PatternLength, 15);

  for (int width : {0, -3}) {
    line.SetWidth(width);
    EXPECT_EQ(line.Width, 1);
  }
  line.SetWidth(4);
  line.MoveTo(0, 0);
  EXPECT_EQ(canvas.PenWidth(), 4);

  // A pattern of no length cannot be walked: it draws solid.
  const std::int32_t zero[] = {0, 0, 0};
  line.SetPattern(zero, 2);
  canvas.lines.clear();
  line.LineTo(1000, 0);
  ASSERT_EQ(canvas.lines.size(), 1u);
  EXPECT_EQ(canvas.lines[0].x2, 1000);
}

TEST(KVLineTest, ArcsAndCirclesInDegreeChords) {
  RecordingPrintCanvas canvas(96);
  TKVLine line;
  line.Canvas = &canvas;
  line.SetStyle(lsSolid);
  line.Arc(0, 0, 1000, 0, std::numbers::pi / 2);
  EXPECT_EQ(canvas.lines.size(), 90u);
  EXPECT_EQ(canvas.lines.back().x2, 0);
  EXPECT_EQ(canvas.lines.back().y2, -1000);

  canvas.lines.clear();
  line.Arc(0, 0, 1000, 0, 10.5 * std::numbers::pi / 180);
  ASSERT_EQ(canvas.lines.size(), 11u);
  EXPECT_NEAR(canvas.lines.back().Length(), 1000 * 0.5 * std::numbers::pi / 180, 1.5);

  canvas.lines.clear();
  line.Arc(0, 0, 100, 1, 0.5);  // start beyond end: one chord to the end point
  EXPECT_EQ(canvas.lines.size(), 1u);

  canvas.lines.clear();
  line.Circle(0, 0, 500);
  EXPECT_EQ(canvas.lines.size(), 360u);
}

}  // namespace
}  // namespace korvo

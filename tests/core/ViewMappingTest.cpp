// The mapping between drawing units and window pixels, zooming about the
// window centre, and the grid dots, on a real drawing window of 400 x 300
// pixels (centre (200, 150)).

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/view/Pens.h"
#include "core/Settings.h"
#include "core/view/ViewMapping.h"
#include "platform/Dialogs.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace korvo {
namespace {

class ViewMappingTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 20;
    TextPoolCapacity = 10;
    Scale = 1.0;
    Grid = 10.0;
    ShowGrid = false;
    Palette[pcScreen] = 0xFFFFFF;
    Palette[pcGrid] = 0x808080;
    w = test::NewPaintWindow();
    dialog_seam::Clear();
  }
  void TearDown() override {
    w.reset();
    Palette[pcScreen] = 0;
    Palette[pcGrid] = 0;
    ProgramFolderTest::TearDown();
  }

  std::unique_ptr<TChildForm> w;
};

TEST_F(ViewMappingTest, PointsMapBothWays) {
  struct Case {
    double scale;
    std::int32_t offsetX, offsetY;
    double x, y;   // drawing point
    int px, py;    // the pixel it lands on
  };
  const double p = PixelsPerMm;  // pixels a unit at scale 1
  const Case cases[] = {
      {1, 0, 0, 0, 0, 200, 150},
      {1, 0, 0, 25 / p, 0, 225, 150},
      {1, 0, 0, 10.5 / p, 0, 211, 150},    // 210.5 goes to pixel 211
      {1, 0, 0, -210.5 / p, 0, -11, 150},  // -10.5 goes to pixel -11
      {1, 0, 0, 0, 10.5 / p, 200, 140},    // y upwards: 139.5 to pixel 140
      {2, 30, -20, 7, 7, 280, 80},         // 7 units = 50 pixels at scale 2
      {0.28, -100, 50, -3, 4, 97, 196},    // one pixel a unit
  };
  for (const Case& c : cases) {
    w->ViewScale = c.scale;
    w->ViewOffsetX = c.offsetX;
    w->ViewOffsetY = c.offsetY;
    double sx, sy;
    WorldToScreen(w.get(), c.x, c.y, sx, sy);
    EXPECT_EQ(TruncPixel(sx), c.px) << c.x << "," << c.y << " at " << c.scale;
    EXPECT_EQ(TruncPixel(sy), c.py) << c.x << "," << c.y << " at " << c.scale;
    // The exact inverse of a whole pixel.
    double x, y, ex, ey;
    ScreenToWorld(w.get(), c.px, c.py, x, y);
    WorldToScreenExact(w.get(), x, y, ex, ey);
    EXPECT_NEAR(ex, c.px, 1e-9);
    EXPECT_NEAR(ey, c.py, 1e-9);
  }
  // The halves themselves: away from zero, still as doubles.
  w->ViewScale = 1;
  w->ViewOffsetX = w->ViewOffsetY = 0;
  double sx, sy;
  WorldToScreen(w.get(), 10.5 / p, 0, sx, sy);
  EXPECT_EQ(sx, 211.0);
  WorldToScreen(w.get(), -210.5 / p, 0, sx, sy);
  EXPECT_EQ(sx, -11.0);
}

TEST_F(ViewMappingTest, GridPointsRoundHalfWayAwayFromTheOrigin) {
  // A pitch of exactly two pixels: one pixel off a grid point is half-way.
  const double pitch = 2 * (1.0 / ViewFactor(w.get()));
  w->GridPitch = pitch;
  struct Case {
    std::int32_t px, py;
    double x, y;  // in pitches
  };
  const Case cases[] = {
      {200, 150, 0, 0}, {201, 150, 1, 0}, {199, 150, -1, 0}, {200, 151, 0, -1},
      {200, 149, 0, 1}, {201, 149, 1, 1}, {204, 146, 2, 2},
  };
  for (const Case& c : cases) {
    double x, y;
    ScreenToGridPoint(w.get(), c.px, c.py, x, y);
    EXPECT_DOUBLE_EQ(x, c.x * pitch) << c.px << "," << c.py;
    EXPECT_DOUBLE_EQ(y, c.y * pitch) << c.px << "," << c.py;
  }
  // Pitch 10: 14 units and 16.8 units below the origin.
  w->GridPitch = 10;
  double x, y;
  ScreenToGridPoint(w.get(), 250, 210, x, y);
  EXPECT_DOUBLE_EQ(x, 10.0);
  EXPECT_DOUBLE_EQ(y, -20.0);
}

TEST_F(ViewMappingTest, ZoomIsRefusedOutsideItsRange) {
  struct Case {
    double scale;
    bool accepted;
  };
  const Case cases[] = {
      {0.00001, true}, {10000, true}, {0.0000099, false}, {10000.001, false}, {0, false},
      {-1, false},     {std::numeric_limits<double>::quiet_NaN(), false},
  };
  for (const Case& c : cases) {
    w->ViewScale = 1;
    dialog_seam::Clear();
    EXPECT_EQ(SetViewZoom(w.get(), c.scale), c.accepted) << c.scale;
    EXPECT_EQ(dialog_seam::BeepCount(), c.accepted ? 0 : 1) << c.scale;
    if (!c.accepted) {
      EXPECT_EQ(w->ViewScale, 1) << c.scale;
    }
  }
}

TEST_F(ViewMappingTest, ZoomKeepsThePointUnderTheCentre) {
  double x0, y0, sx, sy;
  // Each zoom keeps the point within the rounding of the whole-pixel offset.
  for (double scale : {2.0, 0.37, 13.0, 0.001, 900.0}) {
    w->ViewScale = 1;
    w->ViewOffsetX = 123;
    w->ViewOffsetY = -77;
    ScreenToWorld(w.get(), 200, 150, x0, y0);
    ASSERT_TRUE(SetViewZoom(w.get(), scale));
    WorldToScreenExact(w.get(), x0, y0, sx, sy);
    EXPECT_NEAR(sx, 200, 1.5) << scale;
    EXPECT_NEAR(sy, 150, 1.5) << scale;
  }
  // From 1 to 2 and back: within a pixel of where it was.
  w->ViewScale = 1;
  w->ViewOffsetX = 123;
  w->ViewOffsetY = -77;
  ScreenToWorld(w.get(), 200, 150, x0, y0);
  ASSERT_TRUE(SetViewZoom(w.get(), 2));
  ASSERT_TRUE(SetViewZoom(w.get(), 1));
  WorldToScreenExact(w.get(), x0, y0, sx, sy);
  EXPECT_NEAR(sx, 200, 1.0);
  EXPECT_NEAR(sy, 150, 1.0);
}

// At the extremes of scale and pan the pixel sums stay exact and the offsets
// stay within their clamp, so that no later int arithmetic overflows.
TEST_F(ViewMappingTest, ExtremeScalesAndOffsetsDoNotOverflow) {
  w->ViewOffsetX = std::numeric_limits<std::int32_t>::max();
  w->ViewOffsetY = std::numeric_limits<std::int32_t>::min();
  double sx, sy;
  WorldToScreenExact(w.get(), 0, 0, sx, sy);
  EXPECT_EQ(sx, 200.0 + 2147483647.0);
  EXPECT_EQ(sy, 150.0 - 2147483648.0);
  double x, y;
  ScreenToWorld(w.get(), 0, 0, x, y);
  EXPECT_NEAR(x, -(200.0 + 2147483647.0) / PixelsPerMm, 1e-3);

  // Far from the origin, zooming to the largest scale would move the offset
  // beyond any pixel range: it is clamped.
  w->ViewOffsetX = 0;
  w->ViewOffsetY = 0;
  w->ViewScale = 0.00001;
  w->ViewOffsetX = -900000000;
  ASSERT_TRUE(SetViewZoom(w.get(), 10000));
  EXPECT_EQ(w->ViewOffsetX, -std::int32_t(kMaxViewOffset));
  EXPECT_EQ(w->ViewOffsetY, 0);
  EXPECT_EQ(ClampViewOffset(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(ClampViewOffset(-1e300), -std::int32_t(kMaxViewOffset));
}

TEST_F(ViewMappingTest, GridDotsAreDrawnOnlyWhenThreePixelsApart) {
  auto dots = [&](double scale, double pitch, std::int32_t offsetX, std::int32_t offsetY) {
    w->ViewScale = scale;
    w->GridPitch = pitch;
    w->ViewOffsetX = offsetX;
    w->ViewOffsetY = offsetY;
    w->ClearBackBuffer();
    PaintGrid(w.get());
    w->DrawCanvas->End();
    return w->BackBuffer.copy();
  };
  auto count = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) != 0xFFFFFFFFu;
    return n;
  };
  // 2.857 pixels apart: nothing; 3.57: every dot of the window.
  EXPECT_EQ(count(dots(0.8, 1, 0, 0)), 0);
  const QImage fine = dots(1, 1, 0, 0);
  // Columns at 0, 3, 7 ... 396 and the accumulated step's 399.99; rows 0 to 296.
  EXPECT_EQ(count(fine), 113 * 84);
  EXPECT_EQ(fine.pixel(200, 150), 0xFF808080u);

  // Pitch 10 at scale 1: 35.714 pixels; columns at 200 + n x 35.714 for n
  // = -5 .. 5, rows at 150 + m x 35.714 for m = -4 .. 4.
  const QImage coarse = dots(1, 10, 0, 0);
  EXPECT_EQ(count(coarse), 11 * 9);
  const int columns[] = {21, 57, 92, 128, 164, 200, 235, 271, 307, 342, 378};
  const int rows[] = {7, 42, 78, 114, 150, 185, 221, 257, 292};
  for (int x : columns)
    for (int y : rows) EXPECT_NE(coarse.pixel(x, y), 0xFFFFFFFFu) << x << "," << y;

  // Panned far away the dots still cover the window and nothing else.
  EXPECT_EQ(count(dots(1, 10, 1000000000, -1000000000)), 11 * 9);
}

}  // namespace
}  // namespace korvo

// Rubber bands on a real drawing window of 400 x 300 pixels at view scale 1
// (drawing origin at pixel (200, 150), 25/7 pixels a unit), over a repainted
// drawing with a grid: every image is removed byte for byte, the trackers'
// shapes, the three-point circle's missing images, hiding around a
// sub-function and a repaint during a band.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/input/RubberBand.h"
#include "core/Settings.h"
#include "core/view/ViewMapping.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvo {
namespace {

class RubberBandTest : public test::PaintWindowTest {
 protected:
  void SetUp() override {
    PaintWindowTest::SetUp();
    Grid = 5.0;
    ShowGrid = true;
    Palette[pcGrid] = 0x808080;
    Palette[pcXor] = 0x00FFFF;
    SubFunction = 0;
    CursorX = CursorY = 0;
    w = test::NewPaintWindow();
    // Something under the bands: lines, a circle and the grid.
    AppendLine(w.get(), false, -50, -30, 50, 30);
    AppendLine(w.get(), false, -50, 10, 50, 10);
    AppendCircle(w.get(), false, 5, 5, 20);
    symbol = AppendSymbol(w.get(), false, "BOLT.KVS", 0, 0, 0.4, 3);
    RepaintDrawing(w.get(), false);
    base = Image();
  }
  void TearDown() override {
    w->RubberBandMode = rbNone;
    w.reset();
    ShowGrid = false;
    Palette[pcGrid] = Palette[pcXor] = 0;
    PaintWindowTest::TearDown();
  }

  QImage Image() {
    w->DrawCanvas->End();
    return w->BackBuffer.copy();
  }
  static int Differences(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  }

  std::int32_t symbol = -1;
  QImage base;
};

using Tracker = std::function<void(int flags, double x, double y)>;

TEST_F(RubberBandTest, EveryBandIsRemovedExactly) {
  struct Case {
    const char* name;
    std::int32_t mode;
    Tracker start;  // draws the first image
    Tracker track;  // the tracker as the mouse moves
  };
  TChildForm* f = w.get();
  w->RubberBandAngle = 0.3;
  const Case cases[] = {
      {"line", rbLine, [f](int g, double x, double y) { TrackLine(f, g, x, y); },
       [f](int g, double x, double y) { TrackLine(f, g, x, y); }},
      {"ortho line", rbOrthoLine, [f](int g, double x, double y) { TrackOrthoLine(f, g, x, y); },
       [f](int g, double x, double y) { TrackOrthoLine(f, g, x, y); }},
      {"rectangle", rbRectangle, [f](int g, double x, double y) { TrackRectangle(f, g, x, y); },
       [f](int g, double x, double y) { TrackRectangle(f, g, x, y); }},
      {"angle line", rbAngleLine, [f](int g, double x, double y) { TrackAngleLine(f, g, x, y); },
       [f](int g, double x, double y) { TrackAngleLine(f, g, x, y); }},
      {"circle by centre", rbCircleCentre, [f](int g, double x, double y) { TrackCircleCentre(f, g, x, y); },
       [f](int g, double x, double y) { TrackCircleCentre(f, g, x, y); }},
      {"circle of a radius", rbCircleRadius,
       [f](int g, double x, double y) { TrackCircleRadius(f, g, x, y, 12); },
       [f](int g, double x, double y) { TrackCircleRadius(f, g, x, y); }},
      {"circle through three points", rbCircle3Points,
       [f](int g, double x, double y) {
         TrackCircle3Points(f, rfStart, x - 20, y);
         TrackCircle3Points(f, rfSecondPoint | (g & rfDraw), x, y + 15);
       },
       [f](int g, double x, double y) { TrackCircle3Points(f, g, x, y); }},
      {"symbol", rbSymbol, [f, this](int g, double x, double y) { TrackSymbol(f, g, x, y, symbol); },
       [f](int g, double x, double y) { TrackSymbol(f, g, x, y); }},
  };
  const double path[][2] = {{12, 7}, {30, -25}, {-40, 33}, {-45, -35}, {9, -4}, {55.5, 0.25}};
  for (const Case& c : cases) {
    CursorX = 1;
    CursorY = 2;
    c.start(rfStart | rfDraw, 1, 2);
    EXPECT_EQ(w->RubberBandMode, c.mode) << c.name;
    for (const auto& p : path) {
      CursorX = p[0];
      CursorY = p[1];
      TrackRubberBand(w.get(), rfErase | rfDraw, p[0], p[1]);
      EXPECT_GT(Differences(Image(), base), 10) << c.name << " at " << p[0] << "," << p[1];
    }
    EraseRubberBand(w.get());
    EXPECT_EQ(w->RubberBandMode, rbNone) << c.name;
    EXPECT_EQ(w->DrawCanvas->PenMode(), pmCopy) << c.name;
    EXPECT_EQ(Differences(Image(), base), 0) << c.name;
  }
}

TEST_F(RubberBandTest, OrthoLineTurnsVerticalWhenTheOffsetsAreEqual) {
  struct Case {
    double x, y;
    int px, py;  // a pixel of the band
    int qx, qy;  // a pixel of the other direction, not drawn
  };
  // From the anchor (0, -20) at pixel (200, 221).
  const Case cases[] = {
      {10, -15, 230, 221, 200, 210},  // wider than high: horizontal
      {10, -10, 200, 200, 230, 221},  // equal: vertical
      {-3, -40, 200, 240, 190, 221},
  };
  for (const Case& c : cases) {
    TrackOrthoLine(w.get(), rfStart | rfDraw, 0, -20);
    TrackOrthoLine(w.get(), rfErase | rfDraw, c.x, c.y);
    const QImage image = Image();
    EXPECT_NE(image.pixel(c.px, c.py), base.pixel(c.px, c.py)) << c.x << "," << c.y;
    EXPECT_EQ(image.pixel(c.qx, c.qy), base.pixel(c.qx, c.qy)) << c.x << "," << c.y;
    EraseRubberBand(w.get());
  }
}

// A cursor on the line of the first two points gives no circle and no image;
// moving off it shows the circle again and nothing is left behind. Before the
// second point is known nothing shows either, whatever the last session drew.
TEST_F(RubberBandTest, ThreePointCircleShowsNothingWhileCollinear) {
  TrackCircle3Points(w.get(), rfStart, 0, 0);
  TrackCircle3Points(w.get(), rfSecondPoint | rfDraw, 20, 0);
  TrackCircle3Points(w.get(), rfErase | rfDraw, 10, 10);
  EXPECT_GT(Differences(Image(), base), 50);
  TrackCircle3Points(w.get(), rfErase | rfDraw, 40, 0);  // collinear
  EXPECT_EQ(Differences(Image(), base), 0);
  TrackCircle3Points(w.get(), rfErase | rfDraw, 30, 0);  // still collinear
  EXPECT_EQ(Differences(Image(), base), 0);
  TrackCircle3Points(w.get(), rfErase | rfDraw, 10, -12);
  EXPECT_GT(Differences(Image(), base), 50);
  EraseRubberBand(w.get());
  EXPECT_EQ(Differences(Image(), base), 0);

  // A new band: only its first point so far.
  TrackCircle3Points(w.get(), rfStart, 5, 5);
  EXPECT_EQ(w->RubberBandMode, rbCircle3Points);
  TrackRubberBand(w.get(), rfErase | rfDraw, 30, 30);
  TrackRubberBand(w.get(), rfErase | rfDraw, -30, 10);
  EXPECT_EQ(Differences(Image(), base), 0);
  EraseRubberBand(w.get());
  EXPECT_EQ(Differences(Image(), base), 0);

  double cx = 0, cy = 0, r = 0;
  EXPECT_TRUE(SolveCircle3Points(w.get(), cx, cy, 0, 0, 10, 10, 20, 0, r));
  EXPECT_DOUBLE_EQ(cx, 10);
  EXPECT_DOUBLE_EQ(cy, 0);
  EXPECT_DOUBLE_EQ(r, 10);
  cx = 7;
  EXPECT_FALSE(SolveCircle3Points(w.get(), cx, cy, 0, 0, 1, 1, 2, 2.00001, r));
  EXPECT_EQ(cx, 7);  // untouched
}

// The zoom window hides the command's band, shows its own, and afterwards the
// command's band comes back at the cursor.
TEST_F(RubberBandTest, SubFunctionHidesAndRestoresTheBand) {
  TrackLine(w.get(), rfStart | rfDraw, -10, -10);
  TrackLine(w.get(), rfErase | rfDraw, 20, 5);
  HideRubberBand(w.get());
  EXPECT_EQ(w->RubberBandMode, rbNone);
  EXPECT_EQ(w->SavedRubberBandMode, rbLine);
  EXPECT_EQ(Differences(Image(), base), 0);

  SubFunction = sfZoomWindow;
  TrackWindow(w.get(), rfStart | rfDraw, 30, 30);
  EXPECT_EQ(w->WindowBandMode, kWindowBand);
  EXPECT_EQ(w->RubberBandMode, rbNone);
  CursorX = -25;
  CursorY = -15;
  TrackWindow(w.get(), rfErase | rfDraw, CursorX, CursorY);
  const QImage withWindow = Image();
  // A repaint meanwhile shows the window band only.
  RepaintDrawing(w.get(), false);
  EXPECT_EQ(Differences(Image(), withWindow), 0);
  TrackWindow(w.get(), rfErase, CursorX, CursorY);
  ClearWindowBand(w.get());
  EXPECT_EQ(w->WindowBandMode, 0);
  SubFunction = 0;
  EXPECT_EQ(Differences(Image(), base), 0);

  CursorX = 40;
  CursorY = -30;
  RestoreRubberBand(w.get());
  EXPECT_EQ(w->RubberBandMode, rbLine);
  EXPECT_EQ(w->SavedRubberBandMode, rbNone);
  const QImage restored = Image();
  EraseRubberBand(w.get());
  EXPECT_EQ(Differences(Image(), base), 0);
  // The same as a band drawn there directly.
  TrackLine(w.get(), rfStart | rfDraw, -10, -10);
  TrackLine(w.get(), rfErase | rfDraw, 40, -30);
  EXPECT_EQ(Differences(Image(), restored), 0);
  EraseRubberBand(w.get());
}

TEST_F(RubberBandTest, RepaintDuringABandLeavesOneImage) {
  TrackRectangle(w.get(), rfStart | rfDraw, -30, -20);
  CursorX = 25;
  CursorY = 35;
  TrackRectangle(w.get(), rfErase | rfDraw, CursorX, CursorY);
  const QImage shown = Image();
  RepaintDrawing(w.get(), false);
  EXPECT_EQ(Differences(Image(), shown), 0);
  EraseRubberBand(w.get());
  EXPECT_EQ(Differences(Image(), base), 0);
  // TrackNothing keeps a mode and draws nothing.
  TrackNothing(w.get(), rfStart | rfDraw, 5, 5);
  EXPECT_EQ(w->RubberBandMode, rbNothing);
  RepaintDrawing(w.get(), false);
  EraseRubberBand(w.get());
  EXPECT_EQ(Differences(Image(), base), 0);
}

}  // namespace
}  // namespace korvo

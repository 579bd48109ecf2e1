#include "core/view/Pens.h"

#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/Settings.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace korvo {
namespace {

struct Screen {
  QImage image{260, 100, QImage::Format_RGB32};
  DrawCanvas canvas{&image};
  ScreenRect window{0, 0, 259, 99};
  Screen() {
    image.fill(Qt::white);
    Palette[pcTemp] = 0x00FF00;
    Palette[pcTrap] = 0x0000FF;
  }
  bool Set(int x, int y) const { return canvas.Pixel(x, y) != 0xFFFFFF; }
  std::vector<bool> Row(int y, int x0, int count) const {
    std::vector<bool> row;
    for (int x = x0; x < x0 + count; ++x) row.push_back(Set(x, y));
    return row;
  }
};

bool MaskOn(std::uint32_t mask, int step) { return (mask >> (31 - step % 32)) & 1u; }

// The main window's first showing sets the pens and fixed entries; the entries
// that come from the colour settings keep their setting.
TEST(PensTest, FixedPaletteColoursLeaveTheSettingEntries) {
  const auto saved = Palette;
  const TColor savedTemp = TempColor, savedScreen = ScreenColor;
  TempColor = 0x123456;
  ScreenColor = 0x654321;
  ApplyPaletteSettings();
  Palette[3] = 0x111111;
  Palette[33] = 0x222222;
  SetFixedPaletteColors();
  EXPECT_EQ(Palette[3], 0xFF0000u);
  EXPECT_EQ(Palette[15], 0x808080u);
  EXPECT_EQ(Palette[33], 0xFF00FFu);
  EXPECT_EQ(Palette[35], 0x008000u);
  EXPECT_EQ(Palette[pcTemp], 0x123456u);
  EXPECT_EQ(Palette[pcScreen], 0x654321u);
  EXPECT_EQ(Palette[17], 0u);
  TempColor = savedTemp;
  ScreenColor = savedScreen;
  Palette = saved;
}

TEST(PensTest, OnePixelPensUseTheCanvasStyles) {
  struct Case {
    int linetype;
    TPenStyle style;
    const char* pattern;  // pixels of one repeat, 1 set
  };
  const Case cases[] = {
      {ltSolid, psSolid, "1"},
      {ltDashed, psDash, "111111111111111111000000"},
      {ltDotted, psDot, "111000"},
      {ltChain, psDashDot, "111111111000000111000000"},
      {ltDoubleChain, psDashDotDot, "111111111000111000111000"},
      {ltThick, psSolid, "1"},
      {ltConstruction, psSolid, "1"},
  };
  for (const Case& c : cases) {
    Screen s;
    SelectPen(s.canvas, c.linetype, 0, 0);
    MoveToScreen(s.canvas, 10, 20);
    LineToScreen(s.canvas, 210.7, 20.9);  // truncated to (210, 20)
    EXPECT_EQ(s.canvas.PenStyle(), c.style) << c.linetype;
    const std::vector<bool> row = s.Row(20, 10, 200);
    const std::string pattern = c.pattern;
    for (int k = 0; k < 200; ++k)
      EXPECT_EQ(row[k], pattern[k % pattern.size()] == '1') << "line type " << c.linetype << " pixel " << k;
    EXPECT_FALSE(s.Set(210, 20));
  }
}

// A wide pen draws every pixel whose mask bit is set; with round ends a run
// reaches at most half the pen width past its last set bit.
TEST(PensTest, WidePensFollowTheDashMasks) {
  const std::uint32_t masks[] = {0, 0xFFF0FFF0u, 0xF0F0F0F0u, 0xFFF0F0FFu, 0xFFF0F0F0u,
                                 0xFFFFFFFCu, 0xFFFFFFFCu};
  for (int lt = ltSolid; lt <= ltConstruction; ++lt) {
    if (lt != ltSolid && lt != ltConstruction) {
      EXPECT_EQ(DashMask(lt), masks[lt]) << lt;
    }
    for (int widthFlag : {1, 3}) {
      Screen s;
      SelectPen(s.canvas, lt, 3, widthFlag);
      const int width = lt == ltConstruction ? 1 : widthFlag + 1;
      EXPECT_EQ(s.canvas.PenWidth(), width);
      if (width == 1) continue;
      MoveToScreen(s.canvas, 10, 20);
      LineToScreen(s.canvas, 210, 20);
      const std::vector<bool> row = s.Row(20, 10, 200);
      const int reach = width / 2;
      for (int k = 0; k < 200; ++k) {
        const bool on = lt == ltSolid || MaskOn(DashMask(lt), k);
        bool near = false;
        for (int j = k - reach; j <= k + reach; ++j)
          near |= j >= 0 && j < 200 && (lt == ltSolid || MaskOn(DashMask(lt), j));
        if (on) {
          EXPECT_TRUE(row[k]) << "line type " << lt << " width " << width << " pixel " << k;
        }
        if (!near) {
          EXPECT_FALSE(row[k]) << "line type " << lt << " width " << width << " pixel " << k;
        }
      }
    }
  }
}

TEST(PensTest, DashRhythmRunsOnAcrossVerticesAndRestartsOnMove) {
  Screen whole, split, moved;
  for (Screen* s : {&whole, &split, &moved}) SelectPen(s->canvas, ltChain, 0, 1);
  MoveToScreen(whole.canvas, 10, 20);
  LineToScreen(whole.canvas, 210, 20);
  MoveToScreen(split.canvas, 10, 20);
  LineToScreen(split.canvas, 47, 20);
  LineToScreen(split.canvas, 210, 20);
  EXPECT_EQ(DashPhase, 200);
  MoveToScreen(moved.canvas, 10, 20);
  LineToScreen(moved.canvas, 47, 20);
  MoveToScreen(moved.canvas, 47, 20);
  LineToScreen(moved.canvas, 210, 20);
  EXPECT_EQ(whole.Row(20, 0, 260), split.Row(20, 0, 260));
  EXPECT_NE(whole.Row(20, 0, 260), moved.Row(20, 0, 260));
  // After the move the pattern starts again at bit 31: pixels 47-58 are one run.
  for (int x = 47; x < 59; ++x) EXPECT_TRUE(moved.Set(x, 20)) << x;
}

TEST(PensTest, DashWalkFarBeyondTheCanvasDrawsWhatIsVisible) {
  Screen near, far;
  for (Screen* s : {&near, &far}) SelectPen(s->canvas, ltDashed, 0, 1);
  MoveToScreen(near.canvas, 10, 20);
  LineToScreen(near.canvas, 5000, 20);
  MoveToScreen(far.canvas, 10, 20);
  LineToScreen(far.canvas, 1.5e9, 20);  // beyond int range: held, and not walked
  EXPECT_EQ(near.Row(20, 0, 260), far.Row(20, 0, 260));
  EXPECT_EQ(far.canvas.PenPos(), QPoint(TruncPixel(1.5e9), 20));
  // Coming back from far outside draws the visible part too.
  Screen back;
  SelectPen(back.canvas, ltDotted, 0, 2);
  MoveToScreen(back.canvas, -3e8, 50);
  LineToScreen(back.canvas, 100, 50);
  int set = 0;
  for (int x = 0; x < 100; ++x) set += back.Set(x, 50);
  EXPECT_GT(set, 40);
  EXPECT_LT(set, 100);
  EXPECT_FALSE(back.Set(110, 50));
}

TEST(PensTest, PixelCoordinatesAreTruncatedAndHeld) {
  EXPECT_EQ(TruncPixel(10.9), 10);
  EXPECT_EQ(TruncPixel(-10.9), -10);
  EXPECT_EQ(TruncPixel(1e300), 1 << 30);
  EXPECT_EQ(TruncPixel(-1e300), -(1 << 30));
  EXPECT_EQ(TruncPixel(std::nan("")), 0);
}

TEST(PensTest, OutcodesAndClipping) {
  const ScreenRect w{10, 20, 110, 80};
  struct Case {
    double x, y;
    std::uint32_t code;
  };
  const Case cases[] = {
      {50, 50, 0},        {10, 20, 0},           {110, 80, 0},  // the border is inside
      {9.99, 50, ocXMin}, {110.01, 50, ocXMax},  {50, 19, ocYMin},
      {50, 81, ocYMax},   {0, 0, ocXMin | ocYMin}, {200, 100, ocXMax | ocYMax},
  };
  for (const Case& c : cases) EXPECT_EQ(ClipOutcode(w, c.x, c.y), c.code) << c.x << "," << c.y;

  Screen s;
  s.window = {0, 0, 199, 99};
  SelectPen(s.canvas, ltDashed, 0, 1);
  // Both ends left of the window: nothing, and the pen stays.
  MoveToScreen(s.canvas, 5, 5);
  EXPECT_FALSE(PaintClippedSegment(s.canvas, s.window, -50, 10, -10, 90));
  EXPECT_EQ(s.canvas.PenPos(), QPoint(5, 5));
  // Inside to outside: drawn from the inside end, so the pattern starts there.
  EXPECT_TRUE(PaintClippedSegment(s.canvas, s.window, 500, 50, 50, 50));
  for (int k = 0; k < 140; ++k)
    if (MaskOn(0xFFF0FFF0u, k)) {
      EXPECT_TRUE(s.Set(50 + k, 50)) << k;
    }
  EXPECT_TRUE(s.Set(199, 50) || s.Set(198, 50));
  EXPECT_FALSE(s.Set(201, 50));
  EXPECT_FALSE(s.Set(48, 50));
  // A crossing segment with both ends outside.
  EXPECT_TRUE(PaintClippedSegment(s.canvas, s.window, -100, -100, 300, 300));
  EXPECT_TRUE(s.Set(1, 1) || s.Set(2, 2));
}

TEST(PensTest, PolylineSkipsSegmentsBesideTheWindow) {
  Screen s;
  SelectPen(s.canvas, ltSolid, 0, 0);
  EXPECT_FALSE(PolylineToScreen(s.canvas, s.window, true, -10, 10));
  EXPECT_FALSE(PolylineToScreen(s.canvas, s.window, false, -20, 90));  // both left
  EXPECT_EQ(s.canvas.PenPos(), QPoint(-20, 90));
  EXPECT_TRUE(PolylineToScreen(s.canvas, s.window, false, 100, 90));
  EXPECT_TRUE(s.Set(50, 90));
}

// A whole polyline draws what its vertices one by one draw, and leaves the
// pen, its pattern and the erased area as they do: runs of vertices on one
// pixel, runs beside the window, fractional window edges, every pen kind and
// both XOR modes.
TEST(PensTest, WholePolylineDrawsWhatItsVerticesDo) {
  std::vector<ScreenPoint> points;
  for (int i = 0; i <= 400; ++i) {
    const double t = i * 0.05;
    points.push_back({130 + 160 * std::sin(t * 0.7) + 0.3 * std::cos(t * 13), 50 + 70 * std::cos(t * 1.1)});
  }
  for (int i = 0; i < 60; ++i) points.push_back({40.2 + 0.01 * i, 60.7 + 0.013 * i});  // on one pixel
  points.push_back({-30, 20}), points.push_back({-40, 80}), points.push_back({-35, -20});  // beside it
  points.push_back({12.5, 99.5}), points.push_back({30, 120}), points.push_back({31, 130});  // ends beside it
  struct Pen {
    int linetype, palette, widthFlag;
    TPenMode mode;
  };
  const Pen pens[] = {
      {ltSolid, 3, 0, pmCopy},  {ltDotted, 3, 0, pmCopy}, {ltChain, 5, 0, pmXor},  {ltSolid, 3, 1, pmCopy},
      {ltDashed, 2, 1, pmCopy}, {ltThick, 4, 2, pmNotXor}, {ltSolid, pcScreen, 0, pmCopy},
      {ltDoubleChain, 6, 0, pmNotXor},
  };
  for (const Pen& pen : pens) {
    Screen whole, each;
    QPoint ends[2];
    for (Screen* s : {&whole, &each}) {
      s->window = {0.5, -0.5, 258.5, 98.5};
      s->image.fill(0x808080);
      SelectPen(s->canvas, pen.linetype, pen.palette, pen.widthFlag);
      s->canvas.SetPenMode(pen.mode);
      if (s == &whole) {
        PolylineToScreen(s->canvas, s->window, points);
      } else {
        for (std::size_t i = 0; i < points.size(); ++i)
          PolylineToScreen(s->canvas, s->window, i == 0, points[i].x, points[i].y);
      }
      ends[s == &each] = s->canvas.PenPos();
      // The pattern runs on from where the polyline left it.
      LineToScreen(s->canvas, 250, 30);
      PolylineToScreen(s->canvas, s->window, false, 200, 90);
    }
    EXPECT_EQ(ends[0], ends[1]) << pen.linetype;
    EXPECT_TRUE(whole.image == each.image) << pen.linetype << " " << pen.widthFlag << " " << pen.mode;
    EXPECT_EQ(whole.canvas.TakeErasedArea(), each.canvas.TakeErasedArea()) << pen.linetype;
  }
}

TEST(PensTest, SelectPenChoosesWidthAndColour) {
  struct Case {
    int linetype, palette, widthFlag;
    int width;
    TColor colour;
  };
  Palette[pcTemp] = 0x00FF00;
  Palette[pcTrap] = 0x0000FF;
  const Case cases[] = {
      {ltConstruction, pcTrap, 1, 1, 0x0000FF},  // trap colour kept
      {ltConstruction, 5, 1, 1, 0x00FF00},       // any pen: construction colour
      {ltThick, 5, 1, 2, 0xFF00FF},
      {ltSolid, 3, 0, 1, 0xFF0000},
      {ltDashed, 8, 3, 4, 0x8000C0},  // symbol files go up to four pixels
  };
  for (const Case& c : cases) {
    Screen s;
    SelectPen(s.canvas, c.linetype, c.palette, c.widthFlag);
    EXPECT_EQ(PenLinetype, c.linetype);
    EXPECT_EQ(s.canvas.PenWidth(), c.width) << c.linetype << "/" << c.palette;
    EXPECT_EQ(s.canvas.PenColor(), c.colour) << c.linetype << "/" << c.palette;
  }
}

// The box of an arc holds every point of the arc, whatever turn its angles are
// in, and no more than the extremes it passes.
TEST(PensTest, ArcBoxHoldsEveryExtremeTheArcPasses) {
  const double cx = 100, cy = 50, r = 40;
  const double deg = kPi / 180;
  const std::pair<double, double> arcs[] = {
      {80 * deg, 10 * deg + 2 * kPi},  // same quadrant, all the way round
      {10 * deg, 80 * deg},         {350 * deg, 370 * deg},     {-400 * deg, -300 * deg},
      {100 * deg, 460 * deg},       {200 * deg, 200.5 * deg},   {0, 2 * kPi},
      {3 * kPi, 3.2 * kPi},         {89 * deg, 91 * deg},       {-10 * deg, 10 * deg},
  };
  for (const auto& [start, end] : arcs) {
    const ScreenRect box = ScreenArcBox(cx, cy, r, start, end);
    double l = 1e9, t = 1e9, rt = -1e9, b = -1e9;
    for (int i = 0; i <= 100000; ++i) {
      const double a = start + (end - start) * i / 100000;
      const double x = cx + r * std::cos(a), y = cy - r * std::sin(a);
      l = std::min(l, x), rt = std::max(rt, x), t = std::min(t, y), b = std::max(b, y);
    }
    EXPECT_NEAR(box.Left, l, 1e-3) << start / deg << " " << end / deg;
    EXPECT_NEAR(box.Right, rt, 1e-3) << start / deg << " " << end / deg;
    EXPECT_NEAR(box.Top, t, 1e-3) << start / deg << " " << end / deg;
    EXPECT_NEAR(box.Bottom, b, 1e-3) << start / deg << " " << end / deg;
  }
}

TEST(PensTest, CirclesAndArcsReportWhetherTheyWereDrawn) {
  Screen s;
  SelectPen(s.canvas, ltDotted, 0, 0);
  // Beside the window: rejected.
  EXPECT_FALSE(PaintScreenCircle(s.canvas, s.window, -100, 50, 50));
  // A thin dotted circle is one canvas arc in dot style.
  EXPECT_TRUE(PaintScreenCircle(s.canvas, s.window, 100, 50, 30));
  EXPECT_EQ(s.canvas.PenStyle(), psDot);
  int set = 0;
  for (int x = 60; x <= 140; ++x) set += s.Set(x, 20) + s.Set(x, 80);
  EXPECT_GT(set, 0);
  // Below 2000 pixels a thin circle is one canvas arc, from 2000 on a
  // polyline; either is drawn only where its outline may cross the window.
  EXPECT_FALSE(PaintScreenCircle(s.canvas, s.window, 130, 50, 1999));
  EXPECT_FALSE(PaintScreenCircle(s.canvas, s.window, 130, 50, 2000));
  EXPECT_FALSE(PaintScreenCircle(s.canvas, s.window, 130, 50, 30000));
  // The outline of a huge circle crossing the window is drawn by chords.
  Screen big;
  SelectPen(big.canvas, ltSolid, 0, 0);
  EXPECT_TRUE(PaintScreenCircle(big.canvas, big.window, 130, 5050, 5000));
  EXPECT_TRUE(big.Set(130, 50) || big.Set(130, 49));

  // An arc reaching into the window only through its top extreme.
  Screen a;
  SelectPen(a.canvas, ltSolid, 0, 1);
  EXPECT_TRUE(PaintScreenArc(a.canvas, a.window, 130, 130, 100, 80 * kPi / 180, 100 * kPi / 180));
  EXPECT_TRUE(a.Set(130, 30) || a.Set(130, 29) || a.Set(130, 31));
  EXPECT_FALSE(PaintScreenArc(a.canvas, a.window, 130, 300, 100, 80 * kPi / 180, 100 * kPi / 180));
  // A small arc is a polyline of ten-degree steps whatever the pen.
  EXPECT_TRUE(PaintScreenArc(a.canvas, a.window, 50, 50, 10, 0, kPi));
  EXPECT_TRUE(a.Set(50, 40) || a.Set(50, 41) || a.Set(49, 40));
}

// Arc angles from symbol files may come in any turn: an arc runs
// counter-clockwise from start to end within one turn, as the canvas draws it.
TEST(PensTest, ArcAnglesInAnyTurnDrawTheSameArc) {
  const double deg = kPi / 180;
  struct Case {
    double start, end;
  };
  const Case cases[] = {{350 * deg, 10 * deg}, {-10 * deg, 10 * deg}, {710 * deg, 370 * deg}};
  for (const int widthFlag : {0, 1}) {
    for (const double r : {10.0, 40.0, 300.0}) {
      Screen expected;
      SelectPen(expected.canvas, ltSolid, 0, widthFlag);
      const double cx = 200 - r;  // the arc passes x = 200
      PaintScreenArc(expected.canvas, expected.window, cx, 50, r, 350 * deg, 370 * deg);
      EXPECT_TRUE(expected.Set(200, 50) || expected.Set(199, 50)) << r;
      for (const Case& c : cases) {
        Screen s;
        SelectPen(s.canvas, ltSolid, 0, widthFlag);
        PaintScreenArc(s.canvas, s.window, cx, 50, r, c.start, c.end);
        EXPECT_EQ(s.image, expected.image) << c.start / deg << " " << c.end / deg << " r " << r;
      }
    }
  }
  // More than a turn is the whole circle once (drawing it twice would cancel in XOR).
  Screen whole, more;
  for (Screen* s : {&whole, &more}) {
    SelectPen(s->canvas, ltSolid, 0, 1);
    s->canvas.SetPenMode(pmXor);
  }
  PaintScreenArc(whole.canvas, whole.window, 130, 50, 40, 0, 2 * kPi);
  PaintScreenArc(more.canvas, more.window, 130, 50, 40, 0, 5 * kPi);
  EXPECT_EQ(whole.image, more.image);
}

// A circle or arc far larger than the window paints the pixels of its every
// chord while stepping only through those that may cross the window, a few
// vertices; one whose chords pass around the window, its centre in the window
// or beside it, steps through none.
TEST(PensTest, FarLargerCurvesPaintTheirEveryChordsPixels) {
  struct Case {
    double cx, cy, r, start, end;  // end < start: the whole circle
    bool ink = true;                // false: it passes around the window
  };
  const double step = 0.125 * kPi / 180;
  const Case cases[] = {{130, 50 + 40000, 40000, 0, -1},       {-1e6 + 100, 40, 1e6, 0, -1},
                        {130, 50 + 1e12, 1e12, 0, -1},         {130 - 6e5, 50 - 8e5, 1e6, 0, -1},
                        {130 - 6e5, 50 - 8e5, 1e6, -1.0, -0.85},        {-1e6 + 100, 40, 1e6, -0.3, 0.2},
                        {130, 60 + 40000, 40000, kPi / 2, kPi / 2 + 4 * step},
                        {130, 50, 1e6, 0, -1, false},          {130, 50, 3e7, 1, 2, false},
                        {-500, 50, 1e8, 0, -1, false},         {130, 400, 1e12, 0, -1, false}};
  for (const Case& c : cases) {
    const bool whole = c.end < c.start;
    const double end = whole ? 2 * kPi : c.end;
    Screen painted, every;
    SelectPen(painted.canvas, ltSolid, 0, 0);
    SelectPen(every.canvas, ltSolid, 0, 0);
    const std::int64_t before = PolylineVertices;
    if (whole) PaintScreenCircle(painted.canvas, painted.window, c.cx, c.cy, c.r);
    else PaintScreenArc(painted.canvas, painted.window, c.cx, c.cy, c.r, c.start, c.end);
    const std::int64_t stepped = PolylineVertices - before;
    if (c.ink) {
      EXPECT_TRUE(stepped > 0 && stepped <= 12) << c.r << " " << c.start << ": " << stepped;
    } else {
      EXPECT_EQ(stepped, 0) << c.r << " " << c.start;
    }
    const int steps = StepsBelow(end - c.start, step, 2880);
    PolylineToScreen(every.canvas, every.window, true, c.cx + c.r * std::cos(c.start), c.cy - c.r * std::sin(c.start));
    for (int j = 1; j <= steps + 1; ++j) {
      const double t = j > steps ? end : c.start + j * step;
      PolylineToScreen(every.canvas, every.window, false, c.cx + c.r * std::cos(t), c.cy - c.r * std::sin(t));
    }
    int ink = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 260; ++x) ink += every.Set(x, y);
    EXPECT_EQ(ink > 0, c.ink) << c.r << " " << c.start;
    EXPECT_EQ(painted.image, every.image) << c.r << " " << c.start;
  }
}

// A circle or arc whose drawn chords pass wholly around the window steps
// through none of them at any radius, and draws nothing; one whose chords
// come within a wide pen's reach of the window, or cross it, draws what its
// every chord draws. Each centre lies below and right of the window, its
// farthest corner (0, 0) facing the middle of a chord, where the chords
// come nearest the centre: r cos(step / 2).
TEST(PensTest, CurvesWhoseChordsPassAroundTheWindowStepNone) {
  const double deg = kPi / 180;
  struct Case {
    double r, step;  // pixels; the painters' step at that radius, in degrees
    double gap;      // how far the chords pass beyond the corner (< 0: across it)
    int widthFlag;
    bool whole = true;  // else the arc of 20 degrees about the corner
  };
  // From 8 pixels beyond the corner nothing shows; nearer, the pixels of a
  // chord across the corner show, and those of a wide pen beside it.
  const Case cases[] = {
      {2000, 2, 8, 0},           {2000, 2, 8, 3},          {5000, 1, 8, 0, false},      {5000, 1, 8, 3},
      {20000, 0.25, 8, 0},       {20000, 0.25, 8, 1},      {20000, 0.25, 8, 3, false},  {2000, 2, -1.5, 0},
      {5000, 1, -1.5, 0, false}, {20000, 0.25, -1.5, 0},   {2000, 2, 0.25, 3},          {5000, 1, 1.25, 3},
  };
  for (const Case& c : cases) {
    const double step = c.step * deg, facing = (std::floor(135 / c.step) + 0.5) * step;
    const double reach = c.r * std::cos(step / 2) - c.gap;
    const double cx = -reach * std::cos(facing), cy = reach * std::sin(facing);
    const double start = c.whole ? 0 : facing - 10 * deg, end = c.whole ? 2 * kPi : facing + 10 * deg;
    const std::string what = std::to_string(c.r) + " gap " + std::to_string(c.gap) + " width " +
                             std::to_string(c.widthFlag) + (c.whole ? "" : " arc");
    Screen painted, every;
    SelectPen(painted.canvas, ltSolid, 0, c.widthFlag);
    SelectPen(every.canvas, ltSolid, 0, c.widthFlag);
    const std::int64_t before = PolylineVertices;
    const bool drawn = c.whole ? PaintScreenCircle(painted.canvas, painted.window, cx, cy, c.r)
                               : PaintScreenArc(painted.canvas, painted.window, cx, cy, c.r, start, end);
    const std::int64_t stepped = PolylineVertices - before;
    const int steps = StepsBelow(end - start, step, 2880);
    PolylineToScreen(every.canvas, every.window, true, cx + c.r * std::cos(start), cy - c.r * std::sin(start));
    for (int j = 1; j <= steps + 1; ++j) {
      const double t = j > steps ? end : start + j * step;
      PolylineToScreen(every.canvas, every.window, false, cx + c.r * std::cos(t), cy - c.r * std::sin(t));
    }
    int ink = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 260; ++x) ink += every.Set(x, y);
    if (c.gap > 7) {
      EXPECT_EQ(stepped, 0) << what;
      EXPECT_FALSE(drawn) << what;
      EXPECT_EQ(ink, 0) << what;
    } else {
      EXPECT_TRUE(stepped > 0 && drawn && ink > 0) << what << ": " << stepped << " " << ink;
    }
    EXPECT_EQ(painted.image, every.image) << what;
  }
  // A thin circle below 2000 pixels is a canvas arc: one that passes around
  // the window is not drawn either.
  Screen thin;
  SelectPen(thin.canvas, ltSolid, 0, 0);
  EXPECT_FALSE(PaintScreenCircle(thin.canvas, thin.window, 900, 800, 1215));
  EXPECT_FALSE(PaintScreenArc(thin.canvas, thin.window, 130, 50, 150, 0, 2 * kPi));
  for (int y = 0; y < 100; ++y) EXPECT_EQ(thin.Row(y, 0, 260), std::vector<bool>(260, false)) << y;
  EXPECT_TRUE(PaintScreenCircle(thin.canvas, thin.window, 900, 800, 1195));
  EXPECT_TRUE(PaintScreenArc(thin.canvas, thin.window, 130, 50, 120, 0, 2 * kPi));
}

TEST(PensTest, DimensionSizesScaleWithTheFactor) {
  double sizes[7] = {};
  ScaleDimSizes(sizes, 2.0);
  EXPECT_DOUBLE_EQ(sizes[0], ArrowWidth * 2);
  EXPECT_DOUBLE_EQ(sizes[5], DimTextShift * 2);
  EXPECT_DOUBLE_EQ(sizes[6], 6.4);
}

}  // namespace
}  // namespace korvo

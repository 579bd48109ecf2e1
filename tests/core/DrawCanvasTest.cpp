/*
 * Tests a drawing canvas that wraps a QImage and draws on it with a pen, a brush and a font. The
 * canvas converts stored blue-green-red colours, combines the pen with the background in copy, XOR
 * and NOT XOR modes, cuts lines at the image edges, leaves out end pixels, and draws rectangles,
 * arcs and text. Each test wraps an RGB32 image in a DrawCanvas, sets its state through setters,
 * draws, and checks pixels through canvas.Pixel. Where a test reads or compares the QImage itself,
 * it calls End() first. Most checks use a reference rather than fixed pixel lists: a second XOR
 * draw, a copy-mode twin, or a larger image.
 */
#include "core/view/DrawCanvas.h"

#include <QImage>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// A back buffer with a background that differs from pixel to pixel, so that
// any byte a mode gets wrong shows.
QImage PatternImage(int w = 120, int h = 90) {
  // RGB32 keeps every pixel in four bytes, so SameBytes can compare whole buffers; pixel (1, 2),
  // for example, gets red 9, green 29 and blue 2.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image.setPixel(x, y, qRgb((x * 7 + y) & 0xFF, (y * 13 + x * 3) & 0xFF, (x * y) & 0xFF));
  return image;
}

// Compares raw bytes rather than pixel() values, so a difference in any byte of any pixel counts.
bool SameBytes(const QImage& a, const QImage& b) {
  return a.size() == b.size() && a.format() == b.format() &&
         std::memcmp(a.constBits(), b.constBits(), a.sizeInBytes()) == 0;
}

// Assumes b is at least as large as a; used to prove that a draw changed enough pixels for the
// later equality checks to mean something.
int CountDiffering(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

TEST(DrawCanvasTest, ColoursAreStoredAsBlueGreenRed) {
  struct Case {
    TColor stored;
    int r, g, b;
  };
  // TColor keeps red in the low byte, so 0x4080C0 gives red 0xC0, green 0x80 and blue 0x40.
  const Case cases[] = {
      {0x000000, 0, 0, 0},       {0x0000FF, 255, 0, 0},   {0x00FF00, 0, 255, 0},
      {0xFF0000, 0, 0, 255},     {0x8000C0, 0xC0, 0, 0x80}, {0x4080C0, 0xC0, 0x80, 0x40},
      {0xFFFFFF, 255, 255, 255},
  };
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(Qt::white);
  DrawCanvas canvas(&image);
  for (const Case& c : cases) {
    const QColor q = ToQColor(c.stored);
    EXPECT_EQ(q.red(), c.r) << std::hex << c.stored;
    EXPECT_EQ(q.green(), c.g) << std::hex << c.stored;
    EXPECT_EQ(q.blue(), c.b) << std::hex << c.stored;
    // Pixel must give back the stored form, and the image must hold the same colour as qRgb after
    // End().
    canvas.SetPixel(1, 2, c.stored);
    EXPECT_EQ(canvas.Pixel(1, 2), c.stored);
    canvas.End();
    EXPECT_EQ(image.pixel(1, 2), qRgb(c.r, c.g, c.b));
  }
  // A read outside the image gives 0.
  EXPECT_EQ(canvas.Pixel(-1, 0), 0u);
}

TEST(DrawCanvasTest, DrawingTwiceInXorModesRestoresTheImage) {
  using Shape = std::function<void(DrawCanvas&)>;
  // Covers thin, dotted and wide lines, filled and empty rectangles, an ellipse and arcs, so every
  // drawing path gets its XOR round trip.
  const std::pair<const char*, Shape> shapes[] = {
      {"thin polyline",
       [](DrawCanvas& c) {
         c.MoveTo(5, 5);
         c.LineTo(100, 40);
         c.LineTo(20, 80);
         c.LineTo(5, 5);
       }},
      {"thin dotted line",
       [](DrawCanvas& c) {
         c.SetPenStyle(psDot);
         c.MoveTo(3, 60);
         c.LineTo(110, 10);
       }},
      {"wide polyline",
       [](DrawCanvas& c) {
         c.SetPenWidth(3);
         c.MoveTo(10, 10);
         c.LineTo(90, 70);
         c.LineTo(100, 12);
       }},
      {"rectangle with brush",
       [](DrawCanvas& c) {
         c.SetBrushColor(0x3366AA);
         c.Rectangle(10, 10, 70, 50);
       }},
      {"rectangle without brush, wide pen",
       [](DrawCanvas& c) {
         c.SetBrushStyle(bsClear);
         c.SetPenWidth(2);
         c.Rectangle(30, 20, 100, 80);
       }},
      {"ellipse",
       [](DrawCanvas& c) {
         c.SetBrushStyle(bsClear);
         c.Ellipse(20, 10, 110, 85);
       }},
      {"full circle and an arc past the image edge",
       [](DrawCanvas& c) {
         c.Arc(10, 10, 71, 71, 70, 40, 70, 40);
         c.Arc(60, 30, 200, 170, 200, 100, 60, 100);
       }},
  };
  const TPenMode modes[] = {pmXor, pmNotXor};
  // (white leaves NOT XOR unchanged and black leaves XOR unchanged)
  const TColor colours[] = {0x0000FF, 0xFF00FF, 0x123456};
  // Every case starts from a fresh patterned image, so one case cannot leave marks on the next.
  for (TPenMode mode : modes) {
    for (TColor colour : colours) {
      for (const auto& [name, draw] : shapes) {
        QImage image = PatternImage();
        const QImage before = image.copy();
        DrawCanvas canvas(&image);
        canvas.SetPenMode(mode);
        canvas.SetPenColor(colour);
        draw(canvas);
        canvas.End();
        // Without this check, a shape that drew nothing would pass the restore test below
        // trivially.
        EXPECT_GT(CountDiffering(image, before), 20) << name;
        const QImage shared = image;  // a plain copy must not change with the canvas
        draw(canvas);
        canvas.End();
        // XOR and NOT XOR both undo themselves when applied twice, so the bytes return only if the
        // second draw hits exactly the same pixels the same number of times.
        EXPECT_TRUE(SameBytes(image, before)) << name << " mode " << mode << " colour " << colour;
        // The copy taken between the draws must still show the first draw, so the second draw did
        // not write into it.
        EXPECT_GT(CountDiffering(shared, before), 20) << name;
      }
    }
  }
}

// The canvas holds a pointer to the image, so after assignment it must draw into the new pixels.
TEST(DrawCanvasTest, FollowsItsImageWhenTheWindowReplacesIt) {
  QImage image(20, 20, QImage::Format_RGB32);
  image.fill(Qt::white);
  DrawCanvas canvas(&image);
  canvas.SetBrushColor(0x00FF00);
  canvas.FillRect(QRect(0, 0, 5, 5));
  // A resize replaces the image's pixels while the painter is open.
  image = QImage(50, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  canvas.SetPenWidth(2);
  canvas.MoveTo(10, 30);
  canvas.LineTo(45, 30);
  canvas.SetPenWidth(1);
  canvas.MoveTo(10, 35);
  canvas.LineTo(45, 35);
  canvas.FillRect(QRect(40, 2, 5, 5));
  // The default pen colour is black, and both the wide and the thin line must land on the replaced
  // image.
  EXPECT_EQ(canvas.Pixel(30, 30), 0u);
  EXPECT_EQ(canvas.Pixel(30, 35), 0u);
  // The brush colour set before the replacement is still used afterwards.
  EXPECT_EQ(canvas.Pixel(42, 4), 0x00FF00u);
  // The first FillRect went to the old pixels, so this corner of the new image is still white.
  EXPECT_EQ(canvas.Pixel(2, 2), 0xFFFFFFu);
}

// Copy mode writes two-pixel lines itself; the XOR modes go through the
// painter. On black, XOR in white shows the painter's pixels: the two agree
// but for a few pixels at the steps of slanted lines.
TEST(DrawCanvasTest, TwoPixelLinesAgreeInEveryMode) {
  // Horizontal, shallow, steep, falling, 45 degree and upward vertical lines, so every octant of
  // the wide-line writer is tried.
  const QLine lines[] = {QLine(5, 5, 30, 5), QLine(5, 5, 30, 15), QLine(5, 5, 15, 30),
                         QLine(30, 5, 5, 30), QLine(5, 5, 25, 25), QLine(20, 30, 20, 2)};
  for (const QLine& l : lines) {
    QImage copy(40, 40, QImage::Format_RGB32), xored(40, 40, QImage::Format_RGB32);
    copy.fill(Qt::black);
    xored.fill(Qt::black);
    DrawCanvas a(&copy), b(&xored);
    for (DrawCanvas* c : {&a, &b}) {
      c->SetPenColor(0xFFFFFF);
      c->SetPenWidth(2);
    }
    b.SetPenMode(pmXor);
    for (DrawCanvas* c : {&a, &b}) {
      c->MoveTo(l.x1(), l.y1());
      c->LineTo(l.x2(), l.y2());
    }
    int both = 0, onlyCopy = 0, onlyXor = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        // On a black background any nonzero pixel was drawn, in either mode.
        const bool pa = a.Pixel(x, y) != 0, pb = b.Pixel(x, y) != 0;
        both += pa && pb, onlyCopy += pa && !pb, onlyXor += pb && !pa;
      }
    EXPECT_GT(both, 50) << l.x1() << "," << l.y1() << "-" << l.x2() << "," << l.y2();
    // The XOR painter may set no pixel that copy mode leaves out, and copy mode may add at most 12
    // at the steps.
    EXPECT_EQ(onlyXor, 0) << l.x1() << "," << l.y1() << "-" << l.x2() << "," << l.y2();
    EXPECT_LE(onlyCopy, 12) << l.x1() << "," << l.y1() << "-" << l.x2() << "," << l.y2();
  }
}

TEST(DrawCanvasTest, WideLinesFromFarAwayAreCutToTheImage) {
  // Widths 2 and 3 take the wide-line paths in both copy and XOR mode.
  for (const TPenMode mode : {pmCopy, pmXor}) {
    for (const int width : {2, 3}) {
      QImage image(60, 40, QImage::Format_RGB32);
      image.fill(Qt::white);
      DrawCanvas canvas(&image);
      canvas.SetPenMode(mode);
      canvas.SetPenColor(0x0000FF);
      canvas.SetPenWidth(width);
      // Endpoints a billion pixels outside the image must be cut to the image without losing the
      // part that crosses it.
      canvas.MoveTo(-1'000'000'000, 20);
      canvas.LineTo(1'000'000'000, 20);
      canvas.MoveTo(30, -1'000'000'000);
      canvas.LineTo(30, 30);
      // (in XOR the crossing cancels out)
      for (int x = 0; x < 60; ++x)
        if (std::abs(x - 30) > 2) {
          EXPECT_NE(canvas.Pixel(x, 20), 0xFFFFFFu) << x;
        }
      for (int y = 0; y < 30; ++y)
        if (std::abs(y - 20) > 2) {
          EXPECT_NE(canvas.Pixel(30, y), 0xFFFFFFu) << y;
        }
      // A pixel away from both lines stays white, so cutting adds nothing.
      EXPECT_EQ(canvas.Pixel(10, 35), 0xFFFFFFu);
    }
  }
}

// A line cut at the image's edges sets the pixels the same line sets there
// in an image that reaches further: the same steps, entered, run and left at
// each edge, corners and lines from far away included.
TEST(DrawCanvasTest, LinesCutAtTheEdgesSetThePixelsOfTheWholeLine) {
  constexpr int kW = 40, kH = 30, kMargin = 60;
  const QLine lines[] = {
      {-10, 5, 50, 5},   {20, -7, 20, 44},  {-30, -20, 70, 55}, {45, 3, -6, 28},   {39, 29, 39, -80},
      {0, 0, 39, 29},    {-1, -1, 40, 30},  {-5, 31, 45, -2},   {10, 35, 60, -40}, {-50, 12, 12, -50},
      {5, 29, 90, 30},   {-3, 14, 3, 15},   {41, 2, 38, 27},    {-1'000'000'000, 7, 1'000'000'000, 8},
      {30, 0, 50, 29},   {25, 29, 45, 1},   {13, -1'000'000'000, 14, 1'000'000'000}};
  // The same pattern as PatternImage; the large image is shifted by the margin so both images
  // share the colour at each small-image coordinate.
  auto background = [](int x, int y) { return qRgb((x * 7 + y) & 0xFF, (y * 13 + x * 3) & 0xFF, (x * y) & 0xFF); };
  for (const TPenMode mode : {pmCopy, pmXor, pmNotXor}) {
    for (const TPenStyle style : {psSolid, psDashDot}) {
      QImage small(kW, kH, QImage::Format_RGB32), large(kW + 2 * kMargin, kH + 2 * kMargin, QImage::Format_RGB32);
      for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x) large.setPixel(x, y, background(x - kMargin, y - kMargin));
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) small.setPixel(x, y, background(x, y));
      DrawCanvas cut(&small), whole(&large);
      for (DrawCanvas* c : {&cut, &whole}) {
        c->SetPenMode(mode);
        c->SetPenStyle(style);
        c->SetPenColor(0x2050F0);
      }
      // Both canvases draw every line in the same order, so overlaps cancel alike in the XOR modes
      // and the dash pattern continues alike.
      for (const QLine& l : lines) {
        cut.MoveTo(l.x1(), l.y1());
        cut.LineTo(l.x2(), l.y2());
        whole.MoveTo(l.x1() + kMargin, l.y1() + kMargin);
        whole.LineTo(l.x2() + kMargin, l.y2() + kMargin);
      }
      cut.End();
      whole.End();
      // The window of the large image at the margin must match the small image byte for byte, in
      // every mode and style.
      EXPECT_TRUE(SameBytes(small, large.copy(kMargin, kMargin, kW, kH))) << "mode " << mode << " style " << style;
    }
  }
}

TEST(DrawCanvasTest, ModesCombinePenAndBackground) {
  // XOR gives 0x30606F here and NOT XOR gives 0xCF9F90.
  const TColor bg = 0x306090, pen = 0x0000FF;
  struct Case {
    TPenMode mode;
    TColor expected;
  };
  const Case cases[] = {
      {pmCopy, pen},
      {pmXor, pen ^ bg},
      {pmNotXor, ~(pen ^ bg) & 0xFFFFFF},
  };
  for (const Case& c : cases) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(ToQColor(bg));
    DrawCanvas canvas(&image);
    canvas.SetPenMode(c.mode);
    canvas.SetPenColor(pen);
    canvas.MoveTo(2, 5);
    canvas.LineTo(15, 5);
    EXPECT_EQ(canvas.Pixel(8, 5), c.expected) << c.mode;
    // The default pen is one pixel wide, so the row below keeps the background.
    EXPECT_EQ(canvas.Pixel(8, 6), bg) << c.mode;
  }
}

TEST(DrawCanvasTest, LinesLeaveOutTheirEndPixel) {
  QImage image(30, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  DrawCanvas canvas(&image);
  canvas.SetPenColor(0x000000);
  // A horizontal run: 2..9 set, 10 not.
  canvas.MoveTo(2, 2);
  canvas.LineTo(10, 2);
  EXPECT_EQ(canvas.PenPos(), QPoint(10, 2));
  // Only x from 2 to 9 turns black; the end point 10 stays white while the pen position moves to
  // it.
  for (int x = 0; x < 14; ++x) EXPECT_EQ(canvas.Pixel(x, 2) == 0, x >= 2 && x <= 9) << x;
  // One dot: move to (x, y), line to (x, y + 1).
  canvas.MoveTo(20, 20);
  // A one-step line sets only its start pixel, so exactly one pixel in the 11 by 11 window turns
  // black.
  canvas.LineTo(20, 21);
  int set = 0;
  for (int y = 15; y < 26; ++y)
    for (int x = 15; x < 26; ++x) set += canvas.Pixel(x, y) == 0;
  EXPECT_EQ(set, 1);
  EXPECT_EQ(canvas.Pixel(20, 20), 0u);
  // A line of no length sets nothing.
  canvas.MoveTo(5, 25);
  canvas.LineTo(5, 25);
  // A zero-length line sets nothing, not even its start pixel.
  EXPECT_EQ(canvas.Pixel(5, 25), 0xFFFFFFu);
}

TEST(DrawCanvasTest, XorPolylineDrawsEachVertexOnce) {
  QImage image(40, 40, QImage::Format_RGB32);
  image.fill(Qt::white);
  DrawCanvas canvas(&image);
  canvas.SetPenMode(pmXor);
  canvas.SetPenColor(0xFFFFFF);
  canvas.MoveTo(5, 5);
  canvas.LineTo(30, 5);
  canvas.LineTo(30, 30);
  // This last segment makes (30, 30) the start of a segment, so it is drawn once, just as (30, 5)
  // is.
  canvas.LineTo(31, 31);
  // White XOR white gives black, so each vertex and midpoint reads 0 only if it was drawn an odd
  // number of times.
  for (QPoint p : {QPoint(5, 5), QPoint(30, 5), QPoint(30, 30), QPoint(17, 5), QPoint(30, 17)})
    EXPECT_EQ(canvas.Pixel(p.x(), p.y()), 0u) << p.x() << "," << p.y();
}

TEST(DrawCanvasTest, RectangleAndFillCoverUpToTheSecondCornerExclusive) {
  QImage image(30, 30, QImage::Format_RGB32);
  image.fill(Qt::white);
  DrawCanvas canvas(&image);
  canvas.SetPenColor(0x000000);
  canvas.SetBrushColor(0x00FF00);
  // The corners 5,5 to 15,12 cover x 5 to 14 and y 5 to 11: the black outline is on the edge, the
  // green brush inside.
  canvas.Rectangle(5, 5, 15, 12);
  EXPECT_EQ(canvas.Pixel(5, 5), 0u);
  EXPECT_EQ(canvas.Pixel(14, 11), 0u);
  EXPECT_EQ(canvas.Pixel(15, 8), 0xFFFFFFu);
  EXPECT_EQ(canvas.Pixel(10, 12), 0xFFFFFFu);
  EXPECT_EQ(canvas.Pixel(10, 8), 0x00FF00u);
  // FillRect ignores the pen mode.
  canvas.SetPenMode(pmXor);
  canvas.SetBrushColor(0x0000FF);
  // A QRect built from two points includes both, so 24 is filled and 25 is not.
  canvas.FillRect(QRect(QPoint(20, 20), QPoint(24, 24)));
  EXPECT_EQ(canvas.Pixel(20, 20), 0x0000FFu);
  EXPECT_EQ(canvas.Pixel(24, 24), 0x0000FFu);
  EXPECT_EQ(canvas.Pixel(25, 25), 0xFFFFFFu);
}

TEST(DrawCanvasTest, ArcRunsCounterClockwiseBetweenItsRays) {
  QImage image(60, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  DrawCanvas canvas(&image);
  canvas.SetPenColor(0x000000);
  // Box 10..50: centre 30, radius 20; from the ray to the right to the ray upwards.
  canvas.Arc(10, 10, 51, 51, 60, 30, 30, 0);
  int quadrant[4] = {};
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (canvas.Pixel(x, y) == 0) ++quadrant[(x < 30 ? 1 : 0) + (y > 30 ? 2 : 0)];
  EXPECT_GT(quadrant[0], 20);  // upper right
  // At most two stray pixels are allowed where the arc meets the rays.
  EXPECT_LE(quadrant[1] + quadrant[2] + quadrant[3], 2);
}

// One-pixel circle arcs: every pixel lies on the circle within the sweep, the
// sweep is covered without gaps, and no pixel is drawn twice (XOR equals copy).
TEST(DrawCanvasTest, CircleArcsCoverTheirSweepOnce) {
  constexpr double kDeg = 3.14159265358979323846 / 180;
  const double starts[] = {0, 30, 44, 89, 135, 179, 200, 269, 300, 330, 359};
  const double sweeps[] = {10, 45, 95, 181, 300};
  for (const int box : {61, 60}) {  // centre on a pixel, and between pixels
    // Box 61 gives centre 50 and radius 30, on a pixel; box 60 gives centre 49.5 and radius 29.5,
    // between pixels.
    const double c = 20 + (box - 1) / 2.0, r = (box - 1) / 2.0;
    for (double s0 : starts) {
      for (double sweep : sweeps) {
        const double a0 = s0 * kDeg, a1 = (s0 + sweep) * kDeg;
        QImage image(100, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        DrawCanvas canvas(&image);
        canvas.SetPenColor(0x000000);
        // The ray point lies 1000 pixels from the centre at angle a; y is subtracted because image
        // rows grow downwards.
        auto ray = [&](double a) { return QPoint(int(std::lround(c + 1000 * std::cos(a))), int(std::lround(c - 1000 * std::sin(a)))); };
        const QPoint p3 = ray(a0), p4 = ray(a1);
        canvas.Arc(20, 20, 20 + box, 20 + box, p3.x(), p3.y(), p4.x(), p4.y());
        for (int y = 0; y < 100; ++y)
          for (int x = 0; x < 100; ++x) {
            if (canvas.Pixel(x, y) != 0) continue;
            EXPECT_NEAR(std::hypot(x - c, y - c), r, 0.75) << x << "," << y;
            // The pixel's angle is taken from the start ray and wrapped into [-0.01, 2 pi); it may
            // pass the end of the sweep only by the slack of 1.5 / r, about a pixel and a half
            // along the arc.
            double a = std::atan2(c - y, x - c) - a0;
            while (a < -0.01) a += 2 * 3.14159265358979323846;
            EXPECT_LE(a, a1 - a0 + 1.5 / r) << "arc " << s0 << "+" << sweep << " pixel " << x << "," << y;
          }
        // Sampling every half pixel along the inside of the sweep, some drawn pixel must lie in
        // the 3 by 3 block around each sample, so the arc has no gaps.
        for (double a = a0 + 1.5 / r; a < a1 - 1.5 / r; a += 0.5 / r) {
          const double x = c + r * std::cos(a), y = c - r * std::sin(a);
          bool near = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              near |= canvas.Pixel(int(std::lround(x)) + dx, int(std::lround(y)) + dy) == 0;
          EXPECT_TRUE(near) << "arc " << s0 << "+" << sweep << " at " << a / kDeg;
        }
      }
    }
    QImage copy(100, 100, QImage::Format_RGB32), xored(100, 100, QImage::Format_RGB32);
    copy.fill(Qt::white);
    xored.fill(Qt::white);
    DrawCanvas a(&copy), b(&xored);
    b.SetPenMode(pmXor);
    b.SetPenColor(0xFFFFFF);
    // Equal start and end rays draw the whole circle; if XOR gives the same bytes as copy, no
    // pixel was drawn twice.
    a.Arc(20, 20, 20 + box, 20 + box, 90, 50, 90, 50);
    b.Arc(20, 20, 20 + box, 20 + box, 90, 50, 90, 50);
    a.End();
    b.End();
    EXPECT_TRUE(SameBytes(copy, xored)) << box;
  }
  // The smallest boxes: one pixel, and the three-pixel ring of a point mark.
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::white);
  DrawCanvas canvas(&image);
  canvas.SetPenColor(0);
  // A one-pixel box still sets its single pixel.
  canvas.Arc(2, 2, 3, 3, 2, 2, 2, 2);
  EXPECT_EQ(canvas.Pixel(2, 2), 0u);
  // The three-pixel box draws a ring: (7, 6) and (6, 5) are set, and the middle pixel (6, 6) stays
  // white.
  canvas.Arc(5, 5, 8, 8, 7, 6, 7, 6);
  EXPECT_EQ(canvas.Pixel(7, 6), 0u);
  EXPECT_EQ(canvas.Pixel(6, 5), 0u);
  EXPECT_EQ(canvas.Pixel(6, 6), 0xFFFFFFu);
}

// A whole one-pixel circle is a closed chain: every pixel has two neighbours
// on it, whatever the radius and however the centre falls between pixels, and
// no pixel is drawn twice (XOR equals copy).
TEST(DrawCanvasTest, WholeCirclesHaveNoHoles) {
  // Boxes from 4 to 397 in steps of 3, each square and also one pixel wider or taller, so the
  // centre falls on a pixel or halfway between.
  for (int box = 4; box < 400; box += 3) {
    for (const QSize size : {QSize(box, box), QSize(box + 1, box), QSize(box, box + 1)}) {
      // The image is four pixels larger than the box so every neighbour lookup has room.
      const int n = box + 4;
      QImage copy(n, n, QImage::Format_RGB32), xored(n, n, QImage::Format_RGB32);
      copy.fill(Qt::white);
      xored.fill(Qt::white);
      DrawCanvas a(&copy), b(&xored);
      a.SetPenColor(0x000000);
      b.SetPenMode(pmXor);
      b.SetPenColor(0xFFFFFF);
      a.Arc(1, 1, 1 + size.width(), 1 + size.height(), 0, 0, 0, 0);
      b.Arc(1, 1, 1 + size.width(), 1 + size.height(), 0, 0, 0, 0);
      a.End();
      b.End();
      ASSERT_TRUE(SameBytes(copy, xored)) << size.width() << "x" << size.height();
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          if (copy.pixel(x, y) != qRgb(0, 0, 0)) continue;
          int neighbours = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if ((dx || dy) && copy.valid(x + dx, y + dy) && copy.pixel(x + dx, y + dy) == qRgb(0, 0, 0))
                ++neighbours;
          // A lit pixel with fewer than two lit neighbours is a loose end, which would mean a hole
          // in the chain.
          ASSERT_GE(neighbours, 2) << size.width() << "x" << size.height() << " at " << x << "," << y;
        }
    }
  }
}

TEST(DrawCanvasTest, TextOutWithBottomAlignmentEndsAboveTheGivenY) {
  QImage image(120, 60, QImage::Format_RGB32);
  image.fill(Qt::white);
  DrawCanvas canvas(&image);
  canvas.SetFont(QStringLiteral("IPAGothic"), 16);
  canvas.SetFontColor(0xFF00FF);
  canvas.SetBrushStyle(bsClear);
  // With bottom alignment, y = 40 is the bottom of the text box, so the glyphs must lie wholly
  // above it.
  canvas.SetTextAlign(taBottom);
  canvas.TextOut(10, 40, QStringLiteral("12"));
  int above = 0, below = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 120; ++x)
      if (canvas.Pixel(x, y) == 0xFF00FF) (y < 40 ? above : below)++;
  EXPECT_GT(above, 10);
  EXPECT_EQ(below, 0);
}

}  // namespace
}  // namespace korvo

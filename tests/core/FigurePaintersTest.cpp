// The figure painters on a real drawing window of 400 x 300 pixels at view
// scale 1 (the drawing origin at pixel (200, 150), 25/7 pixels a unit):
// visibility results, placed symbols from a real symbol file, ellipse chords,
// the curve spline and hatching chains.

#include "common/DrawingWindowFixture.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/Settings.h"
#include "core/view/StrokeFont.h"
#include "core/model/SymbolFile.h"
#include "core/view/ViewMapping.h"

#include <cmath>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <vector>

namespace korvo {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

class FigurePaintersTest : public test::PaintWindowTest {
 protected:
  void SetUp() override {
    PaintWindowTest::SetUp();
    CurrentLineType = 0;
    CurrentLineWidth = 0;
    w = test::NewPaintWindow();
  }

  // The back buffer after painting on a clean one.
  QImage Paint(const std::function<void()>& paint) {
    w->ClearBackBuffer();
    paint();
    w->DrawCanvas->End();
    return w->BackBuffer.copy();
  }
  // Draws element i on a clean buffer in its own pen.
  QImage Draw(std::int32_t i, bool* visible = nullptr) {
    return Paint([&] {
      const bool v = DrawElement(w.get(), i, w->ElementHeaders[i].Pen());
      if (visible) *visible = v;
    });
  }
  // Appends a chain of curve or hatching records directly (the commands build them).
  std::int32_t AppendChain(int kind, const std::vector<ElementData>& records, const std::vector<int>& counts) {
    const std::int32_t first = w->ElementCount;
    for (std::size_t s = 0; s < records.size(); ++s) {
      ElementHeader h{};
      h.SetKind(std::uint8_t(kind));
      h.SetPen(2);
      h.SetCount(counts[s]);
      h.SetContinuation(s + 1 < records.size() ? 1 : 0);
      w->ElementHeaders[w->ElementCount] = h;
      w->ElementRecords[w->ElementCount] = records[s];
      w->ElementStates[w->ElementCount] = 0;
      ++w->ElementCount;
    }
    return first;
  }
  static bool Set(const QImage& image, int x, int y) { return image.pixel(x, y) != kWhite; }
  // A set pixel within distance 1 of (x, y).
  static bool Near(const QImage& image, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (image.valid(x + dx, y + dy) && Set(image, x + dx, y + dy)) return true;
    return false;
  }
  static int CountSet(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += Set(image, x, y);
    return n;
  }

};

TEST_F(FigurePaintersTest, PaintersReportWhetherTheElementIsVisible) {
  const double u = 1 / PixelsPerMm;  // one pixel
  struct Case {
    const char* what;
    std::function<std::int32_t()> add;
    bool visible;
    int px, py;  // a pixel drawn near, or -1
  };
  const Case cases[] = {
      {"point", [&] { return AppendPoint(w.get(), false, 0, 0); }, true, 200, 150},
      {"point outside", [&] { return AppendPoint(w.get(), false, -60, 0); }, false, -1, -1},
      {"line", [&] { return AppendLine(w.get(), false, 0, 0, 10, 0); }, true, 230, 150},
      {"line wholly left", [&] { return AppendLine(w.get(), false, -100, 0, -60, 10); }, false, -1, -1},
      {"line across the window", [&] { return AppendLine(w.get(), false, -100, 0, 100, 0); }, true, 5, 150},
      {"circle", [&] { return AppendCircle(w.get(), false, 0, 0, 70 * u); }, true, 270, 150},
      {"circle around the window", [&] { return AppendCircle(w.get(), false, 0, 0, 1000); }, false, -1, -1},
      {"arc", [&] { return AppendArc(w.get(), false, 0, 0, 70 * u, 0, kPi / 2); }, true, 200, 80},
      // Only the rightmost point of this arc's circle lies in the window; its
      // stored angles run through zero from 5.5 to 7.0.
      {"arc through its extreme",
       [&] { return AppendArc(w.get(), false, -290 * u, 0, 300 * u, 5.5, 7.0); }, true, 210, 150},
      {"ellipse", [&] { return AppendEllipse(w.get(), false, {0, 0, 0, 70 * u, 40 * u, 0, kTwoPi}); }, true,
       270, 150},
      {"ellipse whose centre is outside",
       [&] { return AppendEllipse(w.get(), false, {-60, 0, 0, 80, 10, 0, kTwoPi}); }, false, 271, 150},
  };
  for (const Case& c : cases) {
    const std::int32_t i = c.add();
    ASSERT_GE(i, 0) << c.what;
    bool visible = !c.visible;
    const QImage image = Draw(i, &visible);
    EXPECT_EQ(visible, c.visible) << c.what;
    if (c.px >= 0)
      EXPECT_TRUE(Near(image, c.px, c.py)) << c.what;
    else
      EXPECT_EQ(CountSet(image), 0) << c.what;
  }
  // Kind 8 has no painter: nothing drawn, not visible.
  const std::int32_t none = AppendPoint(w.get(), false, 0, 0);
  w->ElementHeaders[none].SetKind(8);
  bool visible = true;
  EXPECT_EQ(CountSet(Draw(none, &visible)), 0);
  EXPECT_FALSE(visible);
  EXPECT_FALSE(DrawElement(w.get(), w->ElementCount, 1));  // no such element
}

TEST_F(FigurePaintersTest, ReferenceMarksFollowTheWindowSwitch) {
  const std::int32_t e = AppendEllipse(w.get(), false, {0, 0, 0, 10, 5, 0, kTwoPi});
  bool visible = false;
  const QImage marked = Draw(e, &visible);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(Set(marked, 201, 149));  // the 3 x 3 square around (200, 150)
  w->ShowRefMarks = false;
  const QImage bare = Draw(e, &visible);
  EXPECT_FALSE(visible);
  EXPECT_FALSE(Set(bare, 201, 149));
}

// A curve's points marked together leave what each marked alone leaves: in
// copy mode a mark on the pixel of the one before is not drawn again, in XOR
// mode it is, taking that one away.
TEST_F(FigurePaintersTest, CurvePointsMarkedTogetherAsEachAlone) {
  std::vector<float> x, y;
  for (int i = 0; i < 120; ++i) x.push_back(-60 + 0.11f * i), y.push_back(0.05f * float(i % 7));
  x.push_back(1000), y.push_back(0);  // outside: no mark, and the next one on the same pixel drawn
  x.push_back(x[118]), y.push_back(y[118]);
  for (const TPenMode mode : {pmCopy, pmXor}) {
    bool together = false, alone = false;
    auto paint = [&](const std::function<void()>& marks) {
      return Paint([&] {
        SelectPen(w.get(), ltSolid, 3, 0);
        w->DrawCanvas->SetPenMode(mode);
        marks();
        w->DrawCanvas->SetPenMode(pmCopy);
      });
    };
    const QImage a = paint([&] { together = PaintRefMarks(w.get(), x, y); });
    const QImage b = paint([&] {
      for (std::size_t i = 0; i < x.size(); ++i) alone |= PaintRefMark(w.get(), x[i], y[i]);
    });
    EXPECT_TRUE(a == b) << mode;
    EXPECT_TRUE(together && alone);
  }
  w->ShowRefMarks = false;
  EXPECT_FALSE(PaintRefMarks(w.get(), x, y));
}

// The fixture: a horizontal line -5..5, a circle of radius 3, a quarter arc of
// radius 6 from 0 to 90 degrees, a dashed thick vertical line -5..5, an
// unknown record and a partial one.
TEST_F(FigurePaintersTest, SymbolIsDrawnFromItsFile) {
  const SymbolParts parts = *LoadSymbolParts(test::DataPath("BOLT.KVS"));
  ASSERT_TRUE(parts.valid);
  ASSERT_EQ(parts.parts.size(), 4u);
  EXPECT_EQ(parts.parts[3].linetype, ltDashed);
  EXPECT_EQ(parts.parts[3].widthFlag, 1);

  // Scale 5: the line is 25 units (89 pixels) either side; the name is
  // matched regardless of case.
  const std::int32_t s = AppendSymbol(w.get(), false, "bolt.kvs", 0, 0, 0, 5);
  bool visible = false;
  const QImage image = Draw(s, &visible);
  EXPECT_TRUE(visible);
  const QRgb red = 0xFFFF0000u;  // pen 1, whatever the pens of the parts
  EXPECT_EQ(image.pixel(150, 150), red);
  EXPECT_TRUE(Near(image, 238, 112));   // the circle at 45 degrees (53.6 pixels)
  EXPECT_TRUE(Near(image, 276, 74));    // the arc at 45 degrees (107 pixels)
  EXPECT_FALSE(Near(image, 124, 74));   // the arc does not reach 135 degrees
  EXPECT_FALSE(Near(image, 320, 30));   // the partial record is not drawn
  // The vertical part: two pixels wide and dashed.
  int on = 0, off = 0, wide = 0;
  for (int y = 150 - 85; y <= 150 + 85; ++y) {
    if (y > 146 && y < 154) continue;  // the horizontal line and the mark
    Set(image, 200, y) ? ++on : ++off;
    wide += Set(image, 199, y) != Set(image, 201, y) || Set(image, 201, y);
  }
  EXPECT_GT(on, 100);
  EXPECT_GT(off, 20);
  EXPECT_GT(wide, 100);

  // Turned by 90 degrees the arc runs from 90 to 180 degrees.
  const std::int32_t turned = AppendSymbol(w.get(), false, "BOLT.KVS", 0, 0, kPi / 2, 5);
  const QImage turnedImage = Draw(turned);
  EXPECT_TRUE(Near(turnedImage, 124, 74));
  EXPECT_FALSE(Near(turnedImage, 276, 74));
  EXPECT_TRUE(Near(turnedImage, 200, 100));  // the solid line now vertical
}

TEST_F(FigurePaintersTest, SymbolCountsAsVisibleByItsInsertionPoint) {
  // The insertion point 14 pixels left of the window, the parts reaching in.
  const std::int32_t s = AppendSymbol(w.get(), false, "BOLT.KVS", -60, 0, 0, 5);
  bool visible = true;
  const QImage image = Draw(s, &visible);
  EXPECT_FALSE(visible);
  EXPECT_TRUE(Set(image, 50, 150));
}

// A missing file, a name outside the symbol folder and a file that is no
// symbol file all show the name, height 1 at the insertion point; the
// insertion square follows except for the foreign file.
TEST_F(FigurePaintersTest, SymbolWithoutItsFileShowsItsName) {
  WriteFile("SYMBOL/NOTE.KVS", "KVSYMBOL V2 and more bytes than a header");
  WriteFile("OUTSIDE.KVS", std::string("KVSYMBOL V1\0", 12));
  const std::string outside = Path("OUTSIDE.KVS");
  struct Case {
    std::string name;
    bool square;
  };
  const Case cases[] = {
      {"NONE.KVS", true},
      {"../OUTSIDE.KVS", true},
      {"SUB\\..\\..\\OUTSIDE.KVS", true},
      {outside, true},
      {"NOTE.KVS", false},
  };
  for (const Case& c : cases) {
    const std::int32_t s = AppendSymbol(w.get(), false, c.name, 0, 0, 0, 5);
    bool visible = false;
    const QImage image = Draw(s, &visible);
    EXPECT_TRUE(visible) << c.name;
    const QImage expected = Paint([&] {
      SelectPen(w.get(), ltSolid, 1, 0);
      PaintText(w.get(), false, c.name, 0, 0, 0, 1);
      if (c.square) PaintRefMark(w.get(), 0, 0);
    });
    EXPECT_EQ(image, expected) << c.name;
    EXPECT_GT(CountSet(image), 20) << c.name;
  }
}

TEST_F(FigurePaintersTest, SymbolFileRecordsAreReadToTheLastWholeOne) {
  const std::string header("KVSYMBOL V1\0", 12);
  const std::string line = [] {
    std::string r(42, '\0');
    r[0] = 0x11;  // line, dashed
    r[1] = 0x35;  // pen 5, width flag 3
    return r;
  }();
  struct Case {
    const char* what;
    std::string bytes;
    bool valid;
    std::size_t parts;
  };
  const Case cases[] = {
      {"header only", header, true, 0},
      {"one record", header + line, true, 1},
      {"a partial tail", header + line + line.substr(0, 41), true, 1},
      {"unknown kinds", header + std::string(1, '\x04') + line.substr(1) + std::string(1, '\x00') + line.substr(1),
       true, 0},
      {"the twelfth byte is not compared", std::string("KVSYMBOL V1X") + line, true, 1},
      {"another magic", std::string("KVSYMBOL V2\0", 12) + line, false, 0},
      {"short", std::string("KVSYMBOL V1"), false, 0},
  };
  for (const Case& c : cases) {
    const SymbolParts p = ParseSymbolFile(c.bytes);
    EXPECT_EQ(p.valid, c.valid) << c.what;
    EXPECT_EQ(p.parts.size(), c.parts) << c.what;
  }
  const SymbolParts p = ParseSymbolFile(header + line);
  EXPECT_EQ(p.parts[0].kind, spLine);
  EXPECT_EQ(p.parts[0].linetype, ltDashed);
  EXPECT_EQ(p.parts[0].widthFlag, 3);
  EXPECT_FALSE(LoadSymbolParts(Path("NOWHERE.KVS")).has_value());
  EXPECT_FALSE(LoadSymbolParts("").has_value());
}

// Ellipse chords are 5 degrees, the last one reaching the end angle.
TEST_F(FigurePaintersTest, EllipseChordsEndOnTheEndAngle) {
  const double a = 60, b = 35;
  auto expected = [&](std::vector<double> parameters) {
    return Paint([&] {
      SelectPen(w.get(), ltSolid, 1, 0);
      for (std::size_t k = 0; k < parameters.size(); ++k) {
        double sx, sy;
        WorldToScreen(w.get(), a * std::cos(parameters[k]), b * std::sin(parameters[k]), sx, sy);
        PolylineToScreen(w.get(), k == 0, sx, sy);
      }
      PaintRefMark(w.get(), 0, 0);
    });
  };
  const double deg = kPi / 180;
  const std::int32_t part = AppendEllipse(w.get(), false, {0, 0, 0, a, b, 0, 12 * deg});
  EXPECT_EQ(Draw(part), expected({0, 5 * deg, 12 * deg}));
  std::vector<double> whole;
  for (int k = 0; k < 72; ++k) whole.push_back(k * 0.0872664625997);
  whole.push_back(kTwoPi);
  const std::int32_t full = AppendEllipse(w.get(), false, {0, 0, 0, a, b, 0, kTwoPi});
  EXPECT_EQ(Draw(full), expected(whole));
  // A damaged range ends.
  const std::int32_t damaged =
      AppendEllipse(w.get(), false, {0, 0, 0, a, b, 0, std::numeric_limits<double>::quiet_NaN()});
  bool visible = false;
  Draw(damaged, &visible);
  EXPECT_TRUE(visible);
}

TEST_F(FigurePaintersTest, CurveSplineThroughItsPoints) {
  struct Case {
    std::vector<float> x, y;
    std::vector<float> tx, ty;    // tangents
    int at;                       // an output point
    float px, py;
  };
  const Case cases[] = {
      {{0, 10}, {0, 5}, {10, 10}, {5, 5}, 10, 5, 2.5f},
      {{0, 10, 20}, {0, 10, 0}, {10, 10, 10}, {15, 0, -15}, 20, 10, 10},
      {{0, 10, 20}, {0, 10, 0}, {10, 10, 10}, {15, 0, -15}, 40, 20, 0},
  };
  for (const Case& c : cases) {
    const int n = int(c.x.size());
    float ox[kMaxCurveOutput], oy[kMaxCurveOutput], tx[kMaxCurvePoints], ty[kMaxCurvePoints];
    ASSERT_EQ(CurveSplinePoints(c.x.data(), c.y.data(), n, ox, oy, tx, ty), (n - 1) * 20 + 1);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(tx[i], c.tx[i], 1e-5) << n << " points, tangent " << i;
      EXPECT_NEAR(ty[i], c.ty[i], 1e-5) << n << " points, tangent " << i;
    }
    EXPECT_NEAR(ox[c.at], c.px, 1e-5);
    EXPECT_NEAR(oy[c.at], c.py, 1e-5);
  }
  // Two points: a straight segment.
  const float x[] = {0, 10}, y[] = {0, 5};
  float ox[kMaxCurveOutput], oy[kMaxCurveOutput];
  CurveSplinePoints(x, y, 2, ox, oy);
  for (int j = 0; j <= 20; ++j) EXPECT_NEAR(oy[j], ox[j] / 2, 1e-5) << j;
}

// The spline import looks at a trial curve's span middles through a curve
// of two chords a span: they must be the twenty-chord curve's very points.
TEST_F(FigurePaintersTest, TwoChordsASpanMeetTheMiddlesOfTwenty) {
  const float x[] = {0, 3.7f, 9.1f, 12.4f, 20.05f, 1e5f}, y[] = {0, 5.3f, -2.2f, 7.9f, 1.1f, -4.4f};
  float fullX[kMaxCurveOutput], fullY[kMaxCurveOutput], twoX[kMaxCurveOutput], twoY[kMaxCurveOutput];
  CurveSplinePoints(x, y, 6, fullX, fullY);
  ASSERT_EQ(CurveSplinePoints(x, y, 6, twoX, twoY, nullptr, nullptr, 2), 11);
  for (int span = 0; span < 5; ++span) {
    EXPECT_EQ(twoX[2 * span + 1], fullX[20 * span + 10]) << span;
    EXPECT_EQ(twoY[2 * span + 1], fullY[20 * span + 10]) << span;
  }
}

TEST_F(FigurePaintersTest, CurveChainsAreDrawnWhole) {
  ElementData d{};
  d.SetCurvePoint(0, 0, 0);
  d.SetCurvePoint(1, 10, 10);
  d.SetCurvePoint(2, 20, 0);
  const std::int32_t curve = AppendChain(ekCurve, {d}, {3});
  bool visible = false;
  const QImage image = Draw(curve, &visible);
  EXPECT_TRUE(visible);
  EXPECT_TRUE(Near(image, 236, 114));  // through (10, 10)
  EXPECT_TRUE(Set(image, 201, 149));   // reference mark of the first point

  // A damaged chain of 30 records (240 points): the first 200 are drawn.
  std::vector<ElementData> records(30);
  for (int s = 0; s < 30; ++s)
    for (int k = 0; k < 8; ++k) records[s].SetCurvePoint(k, float(s * 8 + k) * 0.1f, 0);
  std::int32_t index = AppendChain(ekCurve, records, std::vector<int>(30, 8));
  const std::int32_t first = index;
  w->ClearBackBuffer();
  EXPECT_TRUE(PaintCurve(w.get(), index));
  EXPECT_EQ(index, first + 29);
}

TEST_F(FigurePaintersTest, HatchingChainDrawsEverySegment) {
  // Six horizontal segments 4 + 2, at y = 0, 5, ... 25.
  ElementData a{}, b{};
  for (int k = 0; k < 4; ++k) a.SetHatchSegment(k, -20, float(5 * k), 20, float(5 * k));
  for (int k = 0; k < 2; ++k) b.SetHatchSegment(k, -20, float(5 * (k + 4)), 20, float(5 * (k + 4)));
  std::int32_t index = AppendChain(ekHatch, {a, b}, {4, 2});
  const std::int32_t first = index;
  bool visible = false;
  const QImage image = Draw(first, &visible);
  EXPECT_TRUE(visible);
  for (int k = 0; k < 6; ++k) {
    double sx, sy;
    WorldToScreen(w.get(), 0, 5 * k, sx, sy);
    EXPECT_TRUE(Set(image, 200, TruncPixel(sy))) << k;
  }
  EXPECT_FALSE(Near(image, 200, 150 - 107));  // no seventh
  w->ClearBackBuffer();
  EXPECT_TRUE(PaintHatching(w.get(), index));
  EXPECT_EQ(index, first + 1);
}

TEST_F(FigurePaintersTest, MarksAroundAPoint) {
  const QImage snap = Paint([&] { PaintSnapMark(w.get(), 0, 0); });
  EXPECT_EQ(snap.pixel(198, 148), 0xFFFF0000u);
  EXPECT_EQ(snap.pixel(202, 151), 0xFFFF0000u);
  EXPECT_EQ(CountSet(snap), 16);
  EXPECT_EQ(CountSet(Paint([&] { PaintSnapMark(w.get(), -60, 0); })), 0);
  const QImage rect = Paint([&] {
    SelectPen(w.get(), ltSolid, 1, 0);
    PaintWorldRectangle(w.get(), 0, 0, 10, 10);
  });
  EXPECT_TRUE(Set(rect, 220, 150));
  EXPECT_TRUE(Set(rect, 236, 130));
  EXPECT_TRUE(Set(rect, 220, 114));
  EXPECT_TRUE(Set(rect, 200, 130));
}

}  // namespace
}  // namespace korvo

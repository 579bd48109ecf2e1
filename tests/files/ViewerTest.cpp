// The viewer component: the Add family's rejections, reading back, layers and
// Clear, the colour table; the display's mapping, circle steps, texts and
// their boxes, fitting, the wheel and the pan, and what a paint puts on the
// image and what it spends; SetDimScale and Num2DimText.

#include "common/HostileFiles.h"
#include "common/TestSupport.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "files/viewer/CADPanel.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace korvo {
namespace {

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dialog_seam::Clear();
    panel.resize(400, 300);
  }
  QImage Paint() {
    QImage image(panel.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    panel.Render(painter);
    return image;
  }
  // Pixels of a colour inside a rectangle.
  static int Count(const QImage& image, QColor color, QRect area = QRect()) {
    if (area.isNull()) area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (image.pixelColor(x, y) == color) ++n;
    return n;
  }
  // Red pixels of one image inside the client box with no red pixel within
  // a pixel of them in the other.
  int Strays(const QImage& from, const QImage& to) const {
    int strays = 0;
    for (int y = 3; y < from.height() - 3; ++y)
      for (int x = 3; x < from.width() - 3; ++x) {
        if (from.pixelColor(x, y) != Qt::red) continue;
        bool near = false;
        for (int dy = -1; dy <= 1 && !near; ++dy)
          for (int dx = -1; dx <= 1 && !near; ++dx) near = to.pixelColor(x + dx, y + dy) == Qt::red;
        strays += !near;
      }
    return strays;
  }
  TCADPanel panel;
};

TEST_F(ViewerTest, AddRejectsDegenerateGeometry) {
  struct Case {
    const char* what;
    std::function<void(TCADPanel&)> add;
    int stored;
  };
  const Case cases[] = {
      {"line 0.00004 long", [](TCADPanel& p) { p.AddLine(0, 0, 0.00004, 0, 0, 1, 1, "0"); }, 0},
      {"line 0.0001 long", [](TCADPanel& p) { p.AddLine(0, 0, 0.0001, 0, 0, 1, 1, "0"); }, 1},
      {"circle r 0.00004", [](TCADPanel& p) { p.AddCircle(0, 0, 0.00004, 0, 1, 1, "0"); }, 0},
      {"arc 5 to 1", [](TCADPanel& p) { p.AddArc(0, 0, 1, 5.0, 1.0, 0, 1, 1, "0"); }, 1},
      {"arc 7 to 0.5", [](TCADPanel& p) { p.AddArc(0, 0, 1, 7.0, 0.5, 0, 1, 1, "0"); }, 0},
      {"arc start = end", [](TCADPanel& p) { p.AddArc(0, 0, 1, 1.0, 1.0, 0, 1, 1, "0"); }, 1},
      {"ellipse start > end", [](TCADPanel& p) { p.AddElps(0, 0, 0, 2, 1, 2.0, 1.0, 0, 1, 1, "0"); }, 0},
      {"solid corner 1 = 2", [](TCADPanel& p) { p.AddSolid(0, 0, 0, 0, 1, 1, 0, 1, 1, "0"); }, 0},
      {"solid corner 2 = 3", [](TCADPanel& p) { p.AddSolid(0, 0, 1, 0, 1, 0, 0, 1, 1, "0"); }, 0},
      {"hatch with a repeat", [](TCADPanel& p) { p.AddHatch({{0, 0}, {1, 0}, {1, 0}, {0, 1}}, 1, "0"); }, 0},
      {"hatch of one point", [](TCADPanel& p) { p.AddHatch({{3, 4}}, 1, "0"); }, 1},
      {"spline with a repeat", [](TCADPanel& p) { p.AddSpline({{0, 0}, {0, 0}, {1, 1}}, false, 0, 1, 1, "0"); }, 0},
      {"point", [](TCADPanel& p) { p.AddPoint(1, 2, 1, "0"); }, 1},
  };
  for (const Case& c : cases) {
    panel.Clear();
    c.add(panel);
    EXPECT_EQ(panel.RecordLength(), c.stored) << c.what;
    if (c.stored == 0) {
      EXPECT_TRUE(panel.GetLayerList().empty()) << c.what;
    }
  }
  panel.Clear();
  panel.AddArc(0, 0, 1, 5.0, 1.0, 0, 1, 1, "0");
  double x, y, r, s, e;
  ASSERT_TRUE(panel.ReadArc(0, x, y, r, s, e));
  EXPECT_DOUBLE_EQ(s, 5.0 - kTwoPi);
  EXPECT_DOUBLE_EQ(e, 1.0);
  panel.Clear();
  panel.AddHatch({{3, 4}}, 1, "0");
  TArrayDPoint points;
  ASSERT_TRUE(panel.ReadHatch(0, points));
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0].X, 3.0);
}

TEST_F(ViewerTest, ReadBackLayersAndClear) {
  panel.Scale = 2.5;
  panel.AddLine(0, 0, 10, 0, 1, 2, 3, "A");
  panel.AddSecAr1(1, 2, 3, 4, 9, 5, "B");
  panel.AddText(5, 6, 0.5, 3.5, 7, "AB", "A");
  panel.AddDimCf(0, 0, 1, 1, 2, 2, 9, 1, "C1", "B");

  int kind, style, width, color;
  std::string layer;
  ASSERT_TRUE(panel.ReadHeader(0, kind, style, width, color, layer));
  EXPECT_EQ(kind, etLine);
  EXPECT_EQ(style, 1);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(color, 3);
  EXPECT_EQ(layer, "A");
  ASSERT_TRUE(panel.ReadHeader(2, kind, style, width, color, layer));
  EXPECT_EQ(layer, "A");
  EXPECT_EQ(panel.Entity(0).Layer, panel.Entity(2).Layer);
  EXPECT_EQ(panel.QueryLayer(panel.Entity(1).Layer), "B");
  EXPECT_EQ(panel.QueryLayer(7), "");

  double x1 = -1, y1 = -1, x2 = -1, y2 = -1;
  std::uint8_t arrow = 0;
  std::string text = "x";
  ASSERT_TRUE(panel.ReadSecAr1(1, x1, y1, x2, y2, arrow, text));
  EXPECT_EQ(text, "");
  EXPECT_EQ(arrow, 9);
  EXPECT_EQ(x2, 3.0);
  double angle, height;
  ASSERT_TRUE(panel.ReadText(2, x1, y1, angle, height, text));
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(height, 3.5);

  // Past the end: false, outputs untouched.
  x1 = 42;
  EXPECT_FALSE(panel.ReadLine(panel.RecordLength(), x1, y1, x2, y2));
  EXPECT_EQ(x1, 42);
  EXPECT_FALSE(panel.ReadHeader(4, kind, style, width, color, layer));

  panel.Clear();
  EXPECT_EQ(panel.RecordLength(), 0);
  EXPECT_TRUE(panel.GetLayerList().empty());
  EXPECT_EQ(panel.Scale, 2.5);
}

TEST_F(ViewerTest, ColourTable) {
  EXPECT_EQ(TCADPanel::GetRGB(0), QColor(0, 0, 0));
  EXPECT_EQ(TCADPanel::GetRGB(17), QColor(0, 0, 0));
  EXPECT_EQ(TCADPanel::GetRGB(8), QColor(255, 255, 255));
  EXPECT_EQ(TCADPanel::GetRGB(2), QColor(255, 0, 0));
  EXPECT_EQ(TCADPanel::GetRGB(16), QColor(128, 128, 128));
}

// White, which a light ground would hide, paints in the colour of the line
// pen imports give white (AutoPenLine), or black where that is light too; on
// a dark ground it stays white. The panel keeps its white.
TEST_F(ViewerTest, WhitePaintsInTheLinePenOnALightGround) {
  panel.ShowGrid = false;
  panel.AddLine(0, 0, 20, 0, 0, 1, 8, "0");
  panel.AddSolid(0, 5, 10, 5, 10, 15, 0, 15, 8, "0");
  const std::int16_t autoPen = AutoPenLine;
  const struct {
    QColor ground;
    std::int16_t pen;
    QColor ink;
  } cases[] = {{Qt::white, 0, Qt::black},
               {Qt::white, 3, Qt::blue},
               {Qt::white, 7, Qt::black},
               {QColor(230, 230, 250), 1, Qt::red},
               {Qt::black, 0, Qt::white}};
  for (const auto& c : cases) {
    panel.Color = c.ground;
    AutoPenLine = c.pen;
    EXPECT_GT(Count(Paint(), c.ink), 1000) << c.ground.name().toStdString() << " " << c.pen;
  }
  AutoPenLine = autoPen;
  EXPECT_EQ(panel.Entity(0).Color, 8);
  EXPECT_EQ(panel.Entity(1).Color, 8);
}

TEST_F(ViewerTest, PopupItemFitsTheView) {
  QAction* item = panel.PopupMenu()->findChild<QAction*>(QStringLiteral("PopUpMenuItem0"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("AutoScale(&A)"));
  panel.AddLine(1000, 1000, 1100, 1000, 0, 1, 1, "0");
  item->trigger();
  EXPECT_NE(panel.Scale, 1.0);
}

TEST_F(ViewerTest, MappingAndCircleSteps) {
  // A line of 10 units at scale 1 runs 10 / 0.28 pixels right of the centre.
  double sx1, sy1, sx2, sy2;
  panel.DispPos(0, 0, sx1, sy1);
  panel.DispPos(10, 0, sx2, sy2);
  EXPECT_EQ(sx1, panel.ViewCentreX());
  EXPECT_EQ(sy1, panel.ViewCentreY());
  EXPECT_EQ(sx2 - sx1, std::round(10 / 0.28));
  EXPECT_EQ(panel.ViewCentreY(), 300 / 2 + 2);
  double x, y;
  panel.RealPos(int(sx2), int(sy1), x, y);
  EXPECT_NEAR(x, 10, 0.28);

  const struct {
    double radius, degrees;
  } steps[] = {{15, 20}, {16, 10}, {99, 10}, {100, 5}, {600, 2}, {1280, 1}, {6400, 0.5}, {12800, 0.25}};
  for (auto s : steps) EXPECT_NEAR(TCADPanel::CircleStep(s.radius), s.degrees * kPi / 180, 1e-12) << s.radius;

  EXPECT_EQ(panel.Bit4(0, 0), 1 | 4);
  EXPECT_EQ(panel.Bit4(399, 299), 2 | 8);
  EXPECT_EQ(panel.Bit4(200, 150), 0);
}

TEST_F(ViewerTest, PaintDrawsEntitiesClippedAndTextsOrTheirBoxes) {
  panel.ShowGrid = false;
  panel.AddLine(0, 0, 10, 0, 0, 1, 2, "0");                // red, to the right of the centre
  panel.AddLine(-1e9, -1e9, 1e9, 1e9, 0, 1, 4, "0");       // huge, clipped
  QImage image = Paint();
  const int cy = panel.ViewCentreY(), cx = panel.ViewCentreX();
  EXPECT_GE(Count(image, Qt::red, QRect(cx, cy, 37, 1)), 36);
  EXPECT_GT(Count(image, Qt::blue), 250);

  // Texts: 3 pixels high draw their box in dash-dot-dot, 4 pixels as text, 1001 as the box again.
  const double unitsPerPixel = 0.28;
  panel.Clear();
  const int bare = Count(Paint(), Qt::white);
  for (double pixels : {3.0, 4.0, 1001.0}) {
    panel.Clear();
    panel.AddText(0, 0, 0, pixels * unitsPerPixel, 2, "AB", "0");
    panel.Scale = 1.0;
    QImage img = Paint();
    // Small texts are antialiased: count what is no longer white.
    EXPECT_LT(Count(img, Qt::white), bare) << pixels;
  }
  // An empty balloon text draws its circle and arrow.
  panel.Clear();
  panel.AddBaln(0, 0, 20, 20, 5, 9, 2, "", "0");
  EXPECT_GT(Count(Paint(), Qt::red), 20);
}

TEST_F(ViewerTest, EveryKindPaintsWithoutFault) {
  panel.ShowGrid = true;
  panel.AddPoint(1, 1, 2, "0");
  panel.AddCircle(0, 0, 20, 0, 1, 2, "0");
  panel.AddArc(0, 0, 15, 0, 3, 1, 1, 2, "0");
  panel.AddElps(0, 0, 0.3, 20, 10, 0, kTwoPi, 2, 1, 2, "0");
  panel.AddSolid(0, 0, 5, 0, 5, 5, 0, 5, 2, "0");
  panel.AddHatch({{10, 10}, {20, 10}, {20, 20}}, 2, "0");
  TArrayDPoint many;
  for (int i = 0; i < 600; ++i) many.push_back({i * 0.1, std::sin(i * 0.1)});
  panel.AddSpline(many, false, 0, 1, 2, "0");
  panel.AddSpline({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 0, 1, 2, "0");
  panel.AddSpline({{0, 0}, {10, 5}}, true, 0, 1, 2, "0");
  panel.AddDim(5, 10, 0, 0, 10, 0, kPi / 2, 9, 9, 2, "10", "0");
  panel.AddDim(15, 10, 0, 0, 10, 0, kPi / 2, 6, 10, 2, "10", "0");
  panel.AddDimPie(0, 0, 0, 0, 5, 11, 4, 2, "φ10", "0");
  panel.AddDimR(10, 10, 0, 0, 5, 1, 9, 2, "R5", "0");
  panel.AddDimRin(0, 0, 0, 0, 5, 0, 9, 2, "R5", "0");
  panel.AddDimAngl(10, 10, 0, 0, 0, 1.5, 5, 20, 9, 10, 2, "90", "0");
  panel.AddDimAngl(-10, -10, 0, 0, 0, 1.5, 5, 20, 7, 9, 2, "90", "0");
  panel.AddDimCf(5, 5, 0, 0, 0, 0, 9, 2, "C1", "0");
  panel.AddDimCf(5, 5, 0, 0, 10, 0, 9, 2, "C1", "0");
  panel.AddTxArrow(0, 0, -10, -10, 9, 2, "note", "0");
  panel.AddSecAr2(0, 0, 10, 10, 5, 0, 6, 2, "0");
  panel.AddSecAr3(0, 0, 10, 10, 5, 0, 5, 5, 10, 2, "0");
  panel.AddText(0, 0, -1.0, 3.5, 2, U8ToSjis("日本語"), "0");
  panel.AutoScale();
  QImage image = Paint();
  EXPECT_GT(Count(image, Qt::red), 500);
}

// A paint spends at most its budget of units, however many figures the
// panel holds, and goes on to it: the first of 15,000 circles of 72 segments
// each, whose points, look and segments cost some 510 units a circle, or as
// far as a budget a caller sets takes it.
TEST_F(ViewerTest, APaintSpendsAtMostItsBudget) {
  panel.ShowGrid = false;
  // A radius of 143 pixels draws a circle as 72 segments of 12 pixels.
  for (int i = 0; i < 15000; ++i) panel.AddCircle(0, 0, 40, 0, 1, 2, "0");
  for (const std::int64_t budget : {kViewerPaintBudget, std::int64_t(1000)}) {
    panel.PaintBudget = budget;
    const QImage image = Paint();
    EXPECT_TRUE(panel.PaintCut());
    EXPECT_LE(panel.PaintWork(), budget);
    EXPECT_GT(panel.PaintWork(), budget - 500) << "the paint goes on to its budget";
    EXPECT_LE(panel.PaintedPrimitives() * kViewerPrimitiveUnits, panel.PaintWork());
    EXPECT_GT(Count(image, Qt::red), 800);
  }
}

// Circles and arcs cost what shows of them and paint what is there: the
// pixels each inks lie within a pixel of those of the curve drawn finely,
// and the other way round, for a work bound however far it reaches. Of
// radius 1e12, through the view's middle, a circle or an arc over that point
// is a line there across its tangent, and an arc away from it or a circle
// around the view draws nothing.
TEST_F(ViewerTest, CirclesCostAndPaintWhatShowsOfThem) {
  panel.ShowGrid = false;
  const double far = 1e12, tilt = 0.1, fx = far * std::cos(tilt), fy = far * std::sin(tilt);
  struct Case {
    const char* what;
    double x, y, r, start, end;  // an arc when start < end
    std::int64_t most;
  };
  const Case cases[] = {
      {"circle in view", 0, 0, 30, 0, 0, 500},
      {"circle over the top-left corner", -56, 42, 20, 0, 0, 200},
      {"circle over every side", 0, 0, 60, 0, 0, 1000},
      {"arc over the top", 0, 30, 40, 0.5, 2.6, 500},
      {"arc over the right, through 0", 40, 0, 30, -0.8, 0.8, 300},
      {"far circle through the middle", fx, fy, far, 0, 0, 100},
      {"far arc through the middle", fx, fy, far, kPi + tilt - 0.1, kPi + tilt + 0.1, 100},
      {"far arc away", fx, fy, far, tilt - 0.1, tilt + 0.1, 10},
      {"far circle around the view", 0, 0, far, 0, 0, 10},
  };
  for (const Case& c : cases) {
    panel.Clear();
    const bool arc = c.start < c.end;
    if (arc) panel.AddArc(c.x, c.y, c.r, c.start, c.end, 0, 1, 2, "0");
    else panel.AddCircle(c.x, c.y, c.r, 0, 1, 2, "0");
    const QImage painted = Paint();
    EXPECT_LE(panel.PaintWork(), c.most) << c.what;
    // The curve finely, near the view: of a far one, a stretch of 7,000
    // pixels about the view's middle.
    double cx, cy;
    panel.DispPos(c.x, c.y, cx, cy);
    const double r = c.r / 0.28, from = c.r < far ? (arc ? c.start : 0) : kPi + tilt - 1e-9;
    const double to = c.r < far ? (arc ? c.end : kTwoPi) : kPi + tilt + 1e-9;
    QPolygonF line;
    for (int i = 0; i <= 20000; ++i) {
      const double a = from + (to - from) * i / 20000;
      if (!arc || (a >= c.start && a <= c.end)) line << QPointF(cx + r * std::cos(a), cy - r * std::sin(a));
    }
    QImage drawn(panel.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    painter.setPen(QPen(Qt::red, 0));
    if (c.r < far || (arc ? c.start < kPi + tilt && c.end > kPi + tilt : c.x != 0)) painter.drawPolyline(line);
    painter.end();
    EXPECT_EQ(Strays(painted, drawn), 0) << c.what << ": painted off the curve";
    EXPECT_EQ(Strays(drawn, painted), 0) << c.what << ": curve left unpainted";
    EXPECT_EQ(Count(painted, Qt::red) > 0, Count(drawn, Qt::red) > 0) << c.what;
  }
}

// A figure that would reach the paint's budget with a number that is not
// one is left out before it is paid for, so that the paint's work stays a
// count of what it did: a line whose ends lie so far apart that their
// differences pass the largest double, clipped to an end that is no number,
// and a fill with a vertex that is no number or infinite.
TEST_F(ViewerTest, FiguresOfNoNumberAreLeftOutUnpaid) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"line clipped to NaN", [&] { panel.AddLine(0, -3.9e307, 3.9e307, 3.9e307, 0, 1, 2, "0"); }},
      {"solid from NaN", [&] { panel.AddSolid(nan, 0, 10, 0, 10, 10, 0, 10, 2, "0"); }},
      {"solid through NaN", [&] { panel.AddSolid(0, 0, 10, 0, nan, 10, 0, 10, 2, "0"); }},
      {"hatch from NaN", [&] { panel.AddHatch({{nan, 0}, {10, 0}, {10, 10}, {0, 10}}, 2, "0"); }},
      {"hatch through infinity", [&] { panel.AddHatch({{0, 0}, {inf, 0}, {10, 10}, {0, 10}}, 2, "0"); }},
  };
  panel.ShowGrid = false;
  for (const auto& [what, add] : cases) {
    panel.Clear();
    add();
    panel.Scale = 1;
    panel.ViewOffsetX = panel.ViewOffsetY = 0;
    const QImage image = Paint();
    EXPECT_EQ(panel.PaintedPrimitives(), 0) << what;
    EXPECT_TRUE(panel.PaintWork() >= 0 && panel.PaintWork() <= 10) << what << ": " << panel.PaintWork();
    EXPECT_EQ(Count(image, Qt::red), 0) << what;
  }
}

// The previews of hostile files repaint within their budget, its units going
// to what shows: 300,000 circles placed at scale 1e12, each crossing the view,
// paint as lines there; the spline block at 200 scales paints whole, about
// its insertion point and at each of eight wheel steps into it.
TEST_F(ViewerTest, HostilePreviewsRepaintWithinTheirBudget) {
  QTemporaryDir dir;
  panel.resize(292, 400);
  const auto read = [&](const char* name, const std::string& bytes) -> std::string {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
    file.close();
    panel.Clear();
    std::string error;
    panel.ReadDXF(path.toStdString(), error, 320000);
    panel.AutoScale();
    return error;
  };
  EXPECT_EQ(read("circles.dxf", test::CirclesAtScale1e12()), "");
  ASSERT_EQ(panel.RecordLength(), 300000);
  Paint();
  EXPECT_LE(panel.PaintWork(), kViewerPaintBudget);
  EXPECT_GT(panel.PaintedPrimitives(), 50000) << "the units go to what shows";

  // The read stops where the file's bytes stop paying for its samples, each
  // weighed by what it costs: still some hundred thousand points to paint.
  read("splines.dxf", test::SplineAt200Scales());
  std::size_t points = 0;
  for (int i = 0; i < panel.RecordLength(); ++i) points += panel.PointList(panel.Entity(i).P[0]).size();
  ASSERT_GT(points, 100000u);
  panel.ViewOffsetX = panel.ViewOffsetY = 0;
  for (int step = 0; step <= 8; ++step) {
    if (step > 0) {
      ASSERT_TRUE(panel.ScaleCalc(panel.Scale * 1.5));
    }
    Paint();
    EXPECT_FALSE(panel.PaintCut()) << step;
    EXPECT_LE(panel.PaintWork(), kViewerPaintBudget) << step;
    EXPECT_GT(panel.PaintedPrimitives(), 0) << step;
  }
}

// A curve of more points than pixels paints about a segment a pixel, and
// what it paints is the curve: every pixel it inks lies within a pixel of
// one inked by the curve drawn point by point, and the other way round.
TEST_F(ViewerTest, CurvesPaintAboutAPointAPixel) {
  panel.ShowGrid = false;
  panel.resize(200, 120);
  const auto curve = [](double x) { return 2 * std::sin(x) + 0.3 * x; };
  for (const int points : {100000, 300, 40}) {
    panel.Clear();
    TArrayDPoint list;
    for (int i = 0; i < points; ++i) {
      const double x = 10.0 * i / (points - 1);
      list.push_back({x, curve(x)});
    }
    panel.AddSpline(list, false, 0, 1, 2, "0");
    panel.AutoScale();
    QImage painted = Paint();
    // The curve itself, a point every tenth of a pixel, drawn by the painter.
    QImage drawn(panel.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPolygonF line;
    for (int i = 0; i <= 20000; ++i) {
      double sx, sy;
      panel.DispPos(i / 2000.0, curve(i / 2000.0), sx, sy);
      line << QPointF(sx, sy);
    }
    QPainter painter(&drawn);
    painter.setPen(QPen(Qt::red, 0));
    painter.drawPolyline(line);
    painter.end();
    // The pixels along the curve: a segment each at most.
    double pixels = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
      pixels += std::max(std::fabs(line[i].x() - line[i - 1].x()), std::fabs(line[i].y() - line[i - 1].y()));
    EXPECT_LE(panel.PaintedPrimitives(), 1.25 * pixels) << points;
    EXPECT_GT(panel.PaintedPrimitives(), pixels / 4) << points;
    EXPECT_EQ(Strays(painted, drawn), 0) << points << ": painted off the curve";
    EXPECT_EQ(Strays(drawn, painted), 0) << points << ": curve left unpainted";
  }
}

TEST_F(ViewerTest, AutoScaleFitsAndKeepsLimits) {
  // Only dimensions: nothing to fit, the scale stays.
  panel.AddDim(0, 10, 0, 0, 100, 0, 0, 9, 9, 1, "100", "0");
  panel.Scale = 3.0;
  panel.AutoScale();
  EXPECT_EQ(panel.Scale, 3.0);

  panel.Clear();
  panel.AddLine(0, 0, 100, 0, 0, 1, 1, "0");
  panel.AddLine(0, 0, 0, 50, 0, 1, 1, "0");
  panel.AutoScale();
  const double W = (400 - 4) * 0.28;
  EXPECT_NEAR(panel.Scale, W / 100 * 0.95, 1e-12);
  // The box's centre lands on the view centre.
  double sx, sy;
  panel.DispPos(50, 25, sx, sy);
  EXPECT_NEAR(sx, panel.ViewCentreX(), 1);
  EXPECT_NEAR(sy, panel.ViewCentreY() - 2, 1);

  // An arc widens the box to the circle's extremes it passes.
  panel.Clear();
  panel.AddArc(0, 0, 10, -0.1, kPi + 0.1, 0, 1, 1, "0");
  panel.AutoScale();
  panel.DispPos(0, 10, sx, sy);
  EXPECT_GE(sy, 2);

  // A drawing lying wholly beyond ten million units, as survey coordinates
  // in millimetres do, fills the view as one near the origin does.
  panel.Clear();
  panel.AddLine(45e6, 12e6, 45e6 + 100, 12e6, 0, 1, 1, "0");
  panel.AddLine(45e6, 12e6, 45e6, 12e6 + 50, 0, 1, 1, "0");
  panel.AutoScale();
  EXPECT_NEAR(panel.Scale, W / 100 * 0.95, 1e-9);
  panel.DispPos(45e6 + 50, 12e6 + 25, sx, sy);
  EXPECT_NEAR(sx, panel.ViewCentreX(), 1);
  EXPECT_NEAR(sy, panel.ViewCentreY() - 2, 1);

  // A scale beyond the limits is not taken.
  panel.Clear();
  panel.AddPoint(0, 0, 1, "0");
  panel.AddLine(0, 0, 1e9, 1e9, 0, 1, 1, "0");
  panel.Scale = 1.0;
  panel.AutoScale();
  EXPECT_EQ(panel.Scale, 1.0);
}

TEST_F(ViewerTest, WheelZoomsOnTheSecondNotificationAboutTheCursor) {
  panel.show();
  const QPoint centre = panel.mapToGlobal(QPoint(panel.ViewCentreX(), panel.ViewCentreY()));
  const QPoint off = panel.mapToGlobal(QPoint(100, 80));
  int notified = 0;
  QObject::connect(&panel, &TCADPanel::MouseWheelNotified, [&](int, bool& handled) {
    ++notified;
    handled = true;
  });
  double x0, y0;
  panel.RealPos(100, 80, x0, y0);
  EXPECT_TRUE(panel.DoMouseWheel(Qt::NoModifier, 120, off));
  EXPECT_EQ(panel.Scale, 1.0);
  panel.DoMouseWheel(Qt::NoModifier, 120, off);
  EXPECT_DOUBLE_EQ(panel.Scale, 1.5);
  double x1, y1;
  panel.RealPos(100, 80, x1, y1);
  EXPECT_NEAR(x1, x0, 0.3);
  EXPECT_NEAR(y1, y0, 0.3);
  EXPECT_EQ(notified, 2);

  // At 8000 the step to 12000 is refused with a beep; the offsets come back.
  panel.Scale = 8000;
  const int ox = panel.ViewOffsetX, oy = panel.ViewOffsetY;
  panel.DoMouseWheel(Qt::NoModifier, 120, centre);
  panel.DoMouseWheel(Qt::NoModifier, 120, centre);
  EXPECT_EQ(panel.Scale, 8000);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  EXPECT_EQ(panel.ViewOffsetX, ox);
  EXPECT_EQ(panel.ViewOffsetY, oy);

  // Without MouseAction the wheel changes nothing.
  panel.MouseAction = false;
  panel.DoMouseWheel(Qt::NoModifier, -120, centre);
  panel.DoMouseWheel(Qt::NoModifier, -120, centre);
  EXPECT_EQ(panel.Scale, 8000);
}

TEST_F(ViewerTest, MiddleButtonPansAndTheHintShowsTheCursor) {
  panel.MouseMove(Qt::NoButton, panel.ViewCentreX(), panel.ViewCentreY());
  EXPECT_EQ(panel.Hint(), QStringLiteral("X0.00 Y0.00"));
  panel.MouseDown(Qt::MiddleButton, 100, 100);
  panel.MouseMove(Qt::MiddleButton, 130, 90);
  EXPECT_EQ(panel.ViewOffsetX, 30);
  EXPECT_EQ(panel.ViewOffsetY, -10);
  panel.MouseUp(Qt::MiddleButton);
  panel.MouseMove(Qt::NoButton, 200, 200);
  EXPECT_EQ(panel.ViewOffsetX, 30);
}

TEST_F(ViewerTest, DimScaleAndDimensionTexts) {
  panel.SetDimScale(2.0);
  EXPECT_EQ(panel.DimScale(), 2.0);
  EXPECT_EQ(panel.ExtGap, 2.0);
  EXPECT_EQ(panel.DimLineRun, 8.0);
  EXPECT_EQ(panel.ExtOver, 5.0);
  EXPECT_EQ(panel.ArrowHalfWidth, 1.0);
  EXPECT_EQ(panel.ArrowLength, 5.0);
  EXPECT_EQ(panel.TextPitch, 3.2);
  EXPECT_EQ(panel.TextLift, 1.0);

  const struct {
    double value;
    int round;
    bool trim;
    const char* text;
  } cases[] = {{12.5, 3, true, "12.5"}, {12.0, 3, true, "12"},   {100, 0, true, "100"},
               {0.0, 2, true, "0"},     {12.5, 3, false, "12.500"}, {1.0, 5, true, ""}};
  for (auto c : cases) {
    panel.DimRound = c.round;
    EXPECT_EQ(panel.Num2DimText(c.value, c.trim), c.text) << c.value << " " << c.round;
  }
}

TEST_F(ViewerTest, SaveToBmpWritesTheClientArea) {
  QTemporaryDir dir;
  panel.AddCircle(0, 0, 10, 0, 1, 2, "0");
  const QString path = dir.filePath(QStringLiteral("view.bmp"));
  ASSERT_TRUE(panel.SaveToBmp(path));
  QImage image(path);
  EXPECT_EQ(image.size(), panel.size());
  EXPECT_GT(Count(image, Qt::red), 20);
}

}  // namespace
}  // namespace korvo

// The viewer's display: mapping, clipping, curves as polylines, the renderings
// of every entity kind, the grid, fitting, wheel zoom and middle-button pan.

#include "files/viewer/CADPanel.h"

#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

constexpr double kMmPerPixel = 0.28;
// A fill counts against the paint budget as its edges and one primitive for
// each of these pixels of its box: its area costs what its outline does not.
constexpr double kFillPixelsPerPrimitive = 256;
constexpr double kDeg = kPi / 180.0;
// Steps of the finest circle step in one turn: what an ellipse draws at most.
constexpr int kMaxSteps = 1440;
// The steps a circle's turn counts at most, however large it is on screen:
// only those of the chords near the client box are worked out.
constexpr int kMaxCircleSteps = 1 << 30;
// How far outside the client box a circle's chords are still worked out: a
// chord strays at most some 0.6 pixel inside its arc, and its ends round by
// half a pixel.
constexpr double kChordMargin = 2;
// The steps of a spline's span at most, the points of a span long on screen.
constexpr int kSpanSteps = 20;

double RoundAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

Qt::PenStyle PenStyleOf(int style) {
  switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// Text width estimate: the viewer counts bytes, as a fixed-pitch Shift-JIS font does.
double TextBytes(const std::string& text) { return double(text.size()); }

// Angles of a damaged file may lie any number of turns out, up to the largest
// double, where degrees overflow and a step added changes nothing. Such an
// angle is taken into its own turn (fmod is exact) before it is scaled,
// stepped or made an index; the angles of sound files pass as they are.
constexpr double kFarAngle = 1e6;

double NearAngle(double a) { return AngleIntoOneTurn(a, kFarAngle); }

// An arc's range brought near, its span kept up to one turn either way
// (more than a turn is the whole turn). False when an angle is no number:
// the figure is left out.
bool NearRange(double& start, double& end) {
  if (!std::isfinite(start) || !std::isfinite(end)) return false;
  if (std::fabs(start) <= kFarAngle && std::fabs(end) <= kFarAngle) return true;
  const double span = std::clamp(end - start, -kTwoPi, kTwoPi);
  start = NearAngle(start);
  end = start + span;
  return true;
}

// Sorts a few values in place (std::sort's unrolled start trips the array
// bounds warning on arrays this small).
template <typename T>
void SortFew(T* first, int n) {
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && first[j] < first[j - 1]; --j) std::swap(first[j], first[j - 1]);
}

// The runs of angles (from 0 to a turn, a run that wraps past a turn ending
// above it) whose points of the circle about (cx, cy) of radius r, with
// screen y downward, lie in the box: at most eight, as starts and ends in runs.
int CircleRunsInBox(double cx, double cy, double r, const QRectF& box, double* runs) {
  const double left = box.left(), top = box.top(), right = box.right(), bottom = box.bottom();
  double cuts[8];
  int n = 0;
  const auto cut = [&](double x, double y) {
    const double a = std::atan2(y, x);
    cuts[n++] = a < 0 ? a + kTwoPi : a;
  };
  // Where the circle meets each side (a product, not a difference of squares, for far radii).
  for (const double x : {left, right}) {
    const double dx = x - cx;
    if (!(std::fabs(dx) <= r)) continue;
    const double h = std::sqrt((r - dx) * (r + dx));
    for (const double dy : {-h, h})
      if (cy + dy >= top && cy + dy <= bottom) cut(dx, -dy);
  }
  for (const double y : {top, bottom}) {
    const double dy = y - cy;
    if (!(std::fabs(dy) <= r)) continue;
    const double h = std::sqrt((r - dy) * (r + dy));
    for (const double dx : {-h, h})
      if (cx + dx >= left && cx + dx <= right) cut(dx, -dy);
  }
  const auto inside = [&](double a) {
    const double x = cx + r * std::cos(a), y = cy - r * std::sin(a);
    return x >= left && x <= right && y >= top && y <= bottom;
  };
  if (n == 0) {
    if (!inside(0)) return 0;
    runs[0] = 0, runs[1] = kTwoPi;
    return 1;
  }
  SortFew(cuts, n);
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const double a = cuts[i], b = i + 1 < n ? cuts[i + 1] : cuts[0] + kTwoPi;
    if (b > a && inside((a + b) / 2)) runs[2 * m] = a, runs[2 * m + 1] = b, ++m;
  }
  return m;
}

}  // namespace

// Draws one panel's store on a painter; the pen position of the polyline
// routines lives here for the length of a paint.
class ViewerPainter {
 public:
  ViewerPainter(TCADPanel& panel, QPainter& painter)
      : p_(panel), g_(painter), left_(std::max<std::int64_t>(panel.PaintBudget, 0)) {
    k_ = p_.Scale / kMmPerPixel;
    lightGround_ = Light(p_.Color);
    const QColor line = TCADPanel::GetRGB((AutoPenLine & 15) + 1);
    whiteInk_ = Light(line) ? QColor(0, 0, 0) : line;
    pen_.setWidth(1);
    pen_.setCosmetic(true);
    g_.setPen(pen_);
    g_.setBrush(Qt::NoBrush);
  }

  void SetStyle(int style, const QColor& color) {
    color_ = color;
    // The painter holds pen_ as it is. Most entities keep their neighbour's
    // pen; changed for each, the shared pen would be copied (two allocations)
    // and handed over every time.
    const Qt::PenStyle lineStyle = PenStyleOf(style);
    if (pen_.style() == lineStyle && pen_.color() == color) return;
    pen_.setStyle(lineStyle);
    pen_.setColor(color);
    g_.setPen(pen_);
  }

  // Work about to be done, in units, drawn or not; false, and the paint
  // over, when it would pass the paint's budget.
  bool Charge(std::int64_t units) {
    if (units > left_) {
      left_ = 0;
      cut_ = true;
      return false;
    }
    left_ -= units;
    spent_ += units;
    return true;
  }
  // Primitives about to be painted, at their weight in units and the extra
  // units of their length or font.
  bool Pay(std::int64_t primitives, std::int64_t extra = 0) {
    if (!Charge(primitives * kViewerPrimitiveUnits + extra)) return false;
    painted_ += primitives;
    return true;
  }
  bool Spent() const { return left_ <= 0; }
  std::int64_t Painted() const { return painted_; }
  std::int64_t Work() const { return spent_; }
  bool Cut() const { return cut_; }

  // ---- pixel level ----

  static bool Finite(double x1, double y1, double x2, double y2) {
    return std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
  }

  void DrawLine(double x1, double y1, double x2, double y2) {
    if (!Finite(x1, y1, x2, y2)) return;
    int c1 = p_.Bit4(x1, y1), c2 = p_.Bit4(x2, y2);
    while (c1 | c2) {
      if (c1 & c2) return;
      int c = c1 ? c1 : c2;
      double x = 0, y = 0;
      if (c & 3) {
        x = (c & 1) ? p_.clipLeft_ : p_.clipRight_;
        y = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
      } else {
        y = (c & 4) ? p_.clipTop_ : p_.clipBottom_;
        x = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
      }
      if (c == c1) {
        x1 = x, y1 = y;
        c1 = p_.Bit4(x1, y1);
      } else {
        x2 = x, y2 = y;
        c2 = p_.Bit4(x2, y2);
      }
    }
    // Ends far enough apart that their differences pass the largest double
    // clip to no number: such a line is left out before it is paid for.
    if (!Finite(x1, y1, x2, y2)) return;
    x1 = RoundAway(x1), y1 = RoundAway(y1), x2 = RoundAway(x2), y2 = RoundAway(y2);
    const double pixels = std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
    if (Pay(1, std::int64_t(pixels / kViewerLinePixelsPerUnit))) g_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
  }

  // A curve as a polyline in pixels, about a point a pixel: a point closer
  // than a pixel to the last one drawn waits, drawn only when the next is
  // not or the curve ends there (EndPoly), so that its ends are kept. A curve
  // of more points than pixels paints what the pixels show of it.
  void DrawPoly(bool isMove, double sx, double sy) {
    if (isMove) {
      EndPoly();
      lastX_ = sx;
      lastY_ = sy;
      return;
    }
    const double dx = sx - lastX_, dy = sy - lastY_;
    if (dx * dx + dy * dy < 1) {
      waitX_ = sx, waitY_ = sy;
      waiting_ = true;
      return;
    }
    waiting_ = false;
    PolyTo(sx, sy);
  }

  void EndPoly() {
    if (!waiting_) return;
    waiting_ = false;
    PolyTo(waitX_, waitY_);
  }

  void PolyTo(double sx, double sy) {
    if (!(p_.Bit4(lastX_, lastY_) & p_.Bit4(sx, sy))) DrawLine(lastX_, lastY_, sx, sy);
    lastX_ = sx;
    lastY_ = sy;
  }

  bool CircleOutside(double cx, double cy, double r) const {
    return r <= 0 || cx + r < p_.clipLeft_ || cx - r > p_.clipRight_ || cy + r < p_.clipTop_ ||
           cy - r > p_.clipBottom_;
  }

  // The circle's step for its pixel radius: the table's, made finer where its
  // chords would stray more than half a pixel from the circle (a radius past
  // some 200,000 pixels), so that what shows of a huge circle lies on it.
  static double StepOf(double r) {
    return std::max(std::min(TCADPanel::CircleStep(r), 2 / std::sqrt(r)), kTwoPi / kMaxCircleSteps);
  }

  void DrawCircle(double cx, double cy, double r) {
    if (CircleOutside(cx, cy, r)) return;
    // It closes at angle 0, after the whole steps below a turn.
    ArcPolyline(cx, cy, r, 0, kTwoPi - 1e-12, StepOf(r), 0);
  }

  void DrawArc(double cx, double cy, double r, double start, double end) {
    // More than a turn draws the circle once.
    if (CircleOutside(cx, cy, r) || !NearRange(start, end)) return;
    if (end - start > kTwoPi) end = start + kTwoPi;
    ArcPolyline(cx, cy, r, start, end - start, StepOf(r), end);
  }

  // The polyline from the angle start through start + k step while below
  // start + span, then to the angle last. Only the chords whose arc comes
  // near the client box are worked out, each run of them charged before it
  // is: a circle far larger than the panel costs what shows of it, not its
  // turn's steps.
  void ArcPolyline(double cx, double cy, double r, double start, double span, double step, double last) {
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !Charge(4)) return;
    const auto point = [&](double a, bool move) { DrawPoly(move, cx + r * std::cos(a), cy - r * std::sin(a)); };
    if (!(span > 0)) {
      // An arc that ends before it starts is its chord.
      point(start, true);
      point(last, false);
      EndPoly();
      return;
    }
    const std::int64_t steps = StepsBelow(span, step, kMaxCircleSteps);
    const QRectF box(QPointF(p_.clipLeft_ - kChordMargin, p_.clipTop_ - kChordMargin),
                     QPointF(p_.clipRight_ + kChordMargin, p_.clipBottom_ + kChordMargin));
    double runs[16];
    const int n = CircleRunsInBox(cx, cy, r, box, runs);
    // The vertices each run needs, by their index: 0 the start, steps + 1 the last.
    std::pair<std::int64_t, std::int64_t> spans[16];
    int m = 0;
    for (int i = 0; i < n; ++i) {
      double from = std::fmod(runs[2 * i] - start, kTwoPi);
      if (from < 0) from += kTwoPi;
      const double width = runs[2 * i + 1] - runs[2 * i];
      for (const double u : {from, from - kTwoPi}) {
        const double a = std::max(u, 0.0), b = std::min(u + width, span);
        if (!(a <= b)) continue;
        spans[m++] = {std::int64_t(std::clamp(std::floor(a / step), 0.0, double(steps))),
                      std::int64_t(std::clamp(std::ceil(b / step), 0.0, double(steps + 1)))};
      }
    }
    SortFew(spans, m);
    const auto vertex = [&](std::int64_t k, bool move) {
      point(k == 0 ? start : k > steps ? last : start + double(k) * step, move);
    };
    for (int i = 0; i < m;) {
      auto [first, end] = spans[i];
      for (++i; i < m && spans[i].first <= end; ++i) end = std::max(end, spans[i].second);
      if (!Charge(end - first + 1)) return;
      vertex(first, true);
      for (std::int64_t k = first + 1; k <= end; ++k) vertex(k, false);
      EndPoly();
    }
  }

  // ---- drawing units ----

  void Map(double x, double y, double& sx, double& sy) const { p_.DispPos(x, y, sx, sy); }

  void DispPoint(double x, double y) {
    double sx, sy;
    Map(x, y, sx, sy);
    if (p_.Bit4(sx, sy)) return;
    QPointF pts[5] = {{sx - 1, sy + 1}, {sx - 1, sy - 1}, {sx + 1, sy - 1}, {sx + 1, sy + 1}, {sx - 1, sy + 1}};
    if (Pay(1)) g_.drawPolyline(pts, 5);
  }

  void DispLine(double x1, double y1, double x2, double y2) {
    double a, b, c, d;
    Map(x1, y1, a, b);
    Map(x2, y2, c, d);
    DrawLine(a, b, c, d);
  }

  void DispBox(double x1, double y1, double x2, double y2) {
    double a, b, c, d;
    Map(x1, y1, a, b);
    Map(x2, y2, c, d);
    if (a == c || b == d) {
      DrawLine(a, b, c, d);
      return;
    }
    DrawLine(a, b, c, b);
    DrawLine(c, b, c, d);
    DrawLine(c, d, a, d);
    DrawLine(a, d, a, b);
  }

  void DispCircle(double x, double y, double r) {
    double sx, sy;
    Map(x, y, sx, sy);
    DrawCircle(sx, sy, r * k_);
  }

  void DispArc(double x, double y, double r, double start, double end) {
    double sx, sy;
    Map(x, y, sx, sy);
    DrawArc(sx, sy, r * k_, start, end);
  }

  void DispElps(double x, double y, double angle, double a, double b, double start, double end) {
    if (!std::isfinite(angle) || !NearRange(start, end)) return;
    angle = NearAngle(angle);
    double cs = 1, sn = 0;
    if (angle != 0) cs = std::cos(angle), sn = std::sin(angle);
    auto at = [&](double t, double& sx, double& sy) {
      double px = a * std::cos(t), py = b * std::sin(t);
      if (angle != 0) {
        double rx = px * cs - py * sn;
        py = px * sn + py * cs;
        px = rx;
      }
      Map(x + px, y + py, sx, sy);
    };
    if (end - start > kTwoPi) end = start + kTwoPi;
    const int steps = StepsBelow(end - start, 5 * kDeg, kMaxSteps);
    if (!Charge(2 * (std::int64_t(steps) + 2))) return;
    double sx, sy;
    at(start, sx, sy);
    DrawPoly(true, sx, sy);
    double t = start;
    for (int k = steps; k > 0; --k) {
      t += 5 * kDeg;
      at(t, sx, sy);
      DrawPoly(false, sx, sy);
    }
    if (t < end) {
      at(end, sx, sy);
      DrawPoly(false, sx, sy);
    }
    EndPoly();
  }

  void FillPolygon(const QPolygonF& poly) {
    const QRectF box = poly.boundingRect();
    if (poly.isEmpty() || !Finite(box.left(), box.top(), box.right(), box.bottom())) return;
    if (!Pay(std::int64_t(poly.size()) + std::int64_t(box.width() * box.height() / kFillPixelsPerPrimitive),
             kViewerFillUnits))
      return;
    g_.setBrush(color_);
    g_.drawPolygon(poly);
    g_.setBrush(Qt::NoBrush);
  }

  void DispSolid(const double* xy) {
    QPolygonF poly;
    int all = 15;
    for (int i = 0; i < 4; ++i) {
      double sx, sy;
      Map(xy[2 * i], xy[2 * i + 1], sx, sy);
      all &= p_.Bit4(sx, sy);
      poly << QPointF(sx, sy);
    }
    if (all) return;
    FillPolygon(ClipPolygon(poly));
  }

  void DispHatch(const TArrayDPoint& list) {
    if (!Charge(std::int64_t(list.size()))) return;
    QPolygonF poly;
    bool inside = false;
    for (const TDPoint& q : list) {
      double sx, sy;
      Map(q.X, q.Y, sx, sy);
      if (!p_.Bit4(sx, sy)) inside = true;
      poly << QPointF(sx, sy);
    }
    if (!inside) return;
    FillPolygon(ClipPolygon(poly));
  }

  // Filled polygons meet the client box here, so no far pixel coordinate reaches the raster.
  // One with a vertex that is no number comes back empty: it is left out
  // before it is paid for.
  QPolygonF ClipPolygon(const QPolygonF& poly) const {
    for (const QPointF& p : poly)
      if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return {};
    QRectF box(QPointF(p_.clipLeft_, p_.clipTop_), QPointF(p_.clipRight_, p_.clipBottom_));
    QRectF bounds = poly.boundingRect();
    if (box.contains(bounds)) return poly;
    return poly.intersected(QPolygonF(box));
  }

  void DispSpline(const TArrayDPoint& list, const PlanePlace& place, bool closed) {
    std::size_t n = list.size();
    if (n < 2) return;
    if (closed && n < 3) closed = false;
    // Working copy, placed, with the neighbours of the first and last spans.
    std::vector<TDPoint> w;
    w.reserve(n + 5);
    if (closed) w.push_back(place(list[n - 2])), w.push_back(place(list[n - 1]));
    else w.push_back(place(list[0]));
    for (const TDPoint& p : list) w.push_back(place(p));
    if (closed) w.push_back(w[2]), w.push_back(w[3]), w.push_back(w[4]);
    else w.push_back(w.back());
    std::size_t first = closed ? 2 : 1, spans = closed ? n : n - 1;
    double sx, sy;
    Map(w[first].X, w[first].Y, sx, sy);
    DrawPoly(true, sx, sy);
    for (std::size_t s = 0; s < spans; ++s) {
      if (!Charge(1)) return;
      const TDPoint &p0 = w[first + s - 1], &p1 = w[first + s], &p2 = w[first + s + 1], &p3 = w[first + s + 2];
      // The span keeps within 0.3 of its chord's length of the chord's box
      // (its control points do): one wholly beyond a side of the client box
      // is passed by its end alone.
      const double fromX = sx, fromY = sy;
      Map(p2.X, p2.Y, sx, sy);
      const double grow = 0.3 * (std::fabs(p2.X - p1.X) + std::fabs(p2.Y - p1.Y)) * k_ + 1;
      if (std::max(fromX, sx) + grow < p_.clipLeft_ || std::min(fromX, sx) - grow > p_.clipRight_ ||
          std::max(fromY, sy) + grow < p_.clipTop_ || std::min(fromY, sy) - grow > p_.clipBottom_) {
        DrawPoly(false, sx, sy);
        continue;
      }
      double d = 0.3 * PlaneLength(p2.X - p1.X, p2.Y - p1.Y);
      double l1 = PlaneLength(p2.X - p0.X, p2.Y - p0.Y), l2 = PlaneLength(p1.X - p3.X, p1.Y - p3.Y);
      double c1x = p1.X, c1y = p1.Y, c2x = p2.X, c2y = p2.Y;
      if (l1 > 0) c1x += (p2.X - p0.X) * d / l1, c1y += (p2.Y - p0.Y) * d / l1;
      if (l2 > 0) c2x += (p1.X - p3.X) * d / l2, c2y += (p1.Y - p3.Y) * d / l2;
      // About a step a pixel of the span's control polygon, at most 20: a
      // span within a pixel is its chord.
      const double reach = (PlaneLength(c1x - p1.X, c1y - p1.Y) + PlaneLength(c2x - c1x, c2y - c1y) +
                            PlaneLength(p2.X - c2x, p2.Y - c2y)) * k_;
      const int steps = reach < kSpanSteps ? std::max(1, int(std::ceil(reach))) : kSpanSteps;
      if (!Charge(steps)) return;
      for (int i = 1; i <= steps; ++i) {
        double t = double(i) / steps, u = 1 - t;
        double bx = u * u * u * p1.X + 3 * u * u * t * c1x + 3 * u * t * t * c2x + t * t * t * p2.X;
        double by = u * u * u * p1.Y + 3 * u * u * t * c1y + 3 * u * t * t * c2y + t * t * t * p2.Y;
        Map(bx, by, sx, sy);
        DrawPoly(false, sx, sy);
      }
      if (Spent()) return;
    }
    EndPoly();
  }

  void DispText(double x, double y, double angle, double height, const std::string& text) {
    if (text.empty() || !std::isfinite(angle)) return;
    angle = NearAngle(angle);
    double sx, sy;
    Map(x, y, sx, sy);
    double h = height * k_, w = TextBytes(text) * h * 0.5;
    // Screen y runs downward: the box's corners turn the other way.
    double ux = std::cos(angle), uy = -std::sin(angle), vx = std::cos(angle + kPi / 2), vy = -std::sin(angle + kPi / 2);
    double cx[4] = {sx, sx + h * vx, sx + h * vx + w * ux, sx + w * ux};
    double cy[4] = {sy, sy + h * vy, sy + h * vy + w * uy, sy + w * uy};
    int all = 15;
    for (int i = 0; i < 4; ++i) all &= p_.Bit4(cx[i], cy[i]);
    if (all) return;
    double fontHeight = RoundAway(height * p_.Scale / kMmPerPixel);
    if (fontHeight >= 4 && fontHeight <= 1000) {
      QFont font(QStringLiteral("IPAGothic"));
      font.setPixelSize(int(fontHeight));
      font.setFixedPitch(true);
      font.setStyleHint(QFont::TypeWriter);
      g_.save();
      g_.setFont(font);
      g_.setPen(color_);
      g_.setClipRect(QRectF(QPointF(p_.clipLeft_, p_.clipTop_), QPointF(p_.clipRight_, p_.clipBottom_)));
      g_.translate(sx, sy);
      double a = angle < 0 ? angle + kTwoPi : angle;
      g_.rotate(-RoundAway(a / kDeg * 10) / 10.0);
      if (Pay(std::int64_t(text.size()), kViewerFontUnits)) g_.drawText(QPointF(0, 0), FromSjis(text));
      g_.restore();
      return;
    }
    Qt::PenStyle old = pen_.style();
    pen_.setStyle(Qt::DashDotDotLine);
    g_.setPen(pen_);
    for (int i = 0; i < 4; ++i) DrawLine(cx[i], cy[i], cx[(i + 1) % 4], cy[(i + 1) % 4]);
    DrawLine(cx[0], cy[0], cx[2], cy[2]);
    DrawLine(cx[1], cy[1], cx[3], cy[3]);
    pen_.setStyle(old);
    g_.setPen(pen_);
  }

  // ---- arrows and dimensions ----

  // The head of an arrow at tip (x, y); (ux, uy) runs from its base to the tip.
  void Head(double x, double y, double ux, double uy, int arrow, double tickAngle) {
    double L = p_.ArrowLength, hw = p_.ArrowHalfWidth;
    double bx = x - L * ux, by = y - L * uy;
    double c1x = bx - hw * uy, c1y = by + hw * ux, c2x = bx + hw * uy, c2y = by - hw * ux;
    switch (arrow) {
      case 4:
      case 7: DispCircle(x, y, 0.6 * p_.DimScale()); break;
      case 6: {
        double s[6];
        Map(x, y, s[0], s[1]);
        Map(c1x, c1y, s[2], s[3]);
        Map(c2x, c2y, s[4], s[5]);
        if (p_.Bit4(s[0], s[1]) & p_.Bit4(s[2], s[3]) & p_.Bit4(s[4], s[5])) break;
        FillPolygon(ClipPolygon(QPolygonF({QPointF(s[0], s[1]), QPointF(s[2], s[3]), QPointF(s[4], s[5])})));
        break;
      }
      case 9:
      case 11:
        DispLine(c1x, c1y, x, y);
        DispLine(c2x, c2y, x, y);
        if (arrow == 11) DispLine(c1x, c1y, c2x, c2y);
        break;
      case 10: {
        double h = L / 2;
        DispLine(x + h * std::cos(tickAngle), y + h * std::sin(tickAngle), x + h * std::cos(tickAngle + kPi),
                 y + h * std::sin(tickAngle + kPi));
        break;
      }
      default: break;
    }
  }

  void DispArrow(double x1, double y1, double x2, double y2, int arrow) {
    double ux = -1, uy = 0;
    double len = std::hypot(x2 - x1, y2 - y1);
    if (len >= kViewerMinLength) ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    Head(x2, y2, ux, uy, arrow, std::acos(std::clamp(ux, -1.0, 1.0)) + kPi / 4);
    DispLine(x1, y1, x2, y2);
  }

  static bool DimVector(double x1, double y1, double x2, double y2, double& angle) {
    angle = PseudoAngleToRadian(DirectionToPseudoAngle(x1, y1, x2, y2));
    if (angle >= kTwoPi) angle -= kTwoPi;
    if (angle > kPi / 2 && angle <= 3 * kPi / 2) {
      angle -= kPi;
      return false;
    }
    return true;
  }

  double DispDblArrow(double x1, double y1, double x2, double y2, double tx, double ty, double textLength,
                      int arrow1, int arrow2) {
    if (std::hypot(tx - x1, ty - y1) > std::hypot(tx - x2, ty - y2)) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(arrow1, arrow2);
    }
    double d = 0;
    bool f = DimVector(x1, y1, x2, y2, d);
    double len = std::hypot(x2 - x1, y2 - y1);
    double ux = -1, uy = 0;
    if (len >= kViewerMinLength) ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    double t = len >= kViewerMinLength ? ((tx - x1) * (x2 - x1) + (ty - y1) * (y2 - y1)) / (len * len) : 0.5;
    double tick = d + kPi / 4;
    if (t >= 0 && t <= 1) {
      DispLine(x1, y1, x2, y2);
      Head(x1, y1, -ux, -uy, arrow1, tick);
      Head(x2, y2, ux, uy, arrow2, tick);
    } else {
      double extra = f ? 0 : textLength;
      if (t < 0) {
        double a = std::hypot(tx - x1, ty - y1) + extra;
        DispLine(x1 - a * ux, y1 - a * uy, x2 + p_.DimLineRun * ux, y2 + p_.DimLineRun * uy);
      } else {
        double b = std::hypot(tx - x2, ty - y2) + extra;
        DispLine(x1 - p_.DimLineRun * ux, y1 - p_.DimLineRun * uy, x2 + b * ux, y2 + b * uy);
      }
      Head(x1, y1, ux, uy, arrow1, tick);
      Head(x2, y2, -ux, -uy, arrow2, tick);
    }
    return d;
  }

  double DimTextHeight() const { return 3.2 * p_.DimScale(); }

  void DimText(double x, double y, double d, const std::string& text) {
    DispText(x + p_.TextLift * std::cos(d + kPi / 2), y + p_.TextLift * std::sin(d + kPi / 2), d, DimTextHeight(),
             text);
  }

  void DispDim(double x0, double y0, double x1, double y1, double x2, double y2, double angle, int a1, int a2,
               const std::string& text) {
    if (!std::isfinite(angle)) return;
    angle = NearAngle(angle);
    double ex = std::cos(angle), ey = std::sin(angle);
    double fx[2], fy[2];
    double px[2] = {x1, x2}, py[2] = {y1, y2};
    for (int i = 0; i < 2; ++i) {
      double t = (x0 - px[i]) * ex + (y0 - py[i]) * ey;
      fx[i] = px[i] + t * ex;
      fy[i] = py[i] + t * ey;
      if (std::fabs(t) > kViewerMinLength) {
        double s = t > 0 ? 1 : -1;
        DispLine(px[i] + s * p_.ExtGap * ex, py[i] + s * p_.ExtGap * ey, fx[i] + s * p_.ExtOver * ex,
                 fy[i] + s * p_.ExtOver * ey);
      }
    }
    double d = DispDblArrow(fx[0], fy[0], fx[1], fy[1], x0, y0, TextBytes(text) * p_.TextPitch, a1, a2);
    DimText(x0, y0, d, text);
  }

  void DispDimPie(double x0, double y0, double cx, double cy, double r, int a1, int a2, const std::string& text) {
    double ux = 1, uy = 0, len = std::hypot(x0 - cx, y0 - cy);
    if (len >= kViewerMinLength) ux = (x0 - cx) / len, uy = (y0 - cy) / len;
    double d = DispDblArrow(cx + r * ux, cy + r * uy, cx - r * ux, cy - r * uy, x0, y0,
                            TextBytes(text) * p_.TextPitch, a1, a2);
    DimText(x0, y0, d, text);
  }

  void DispDimR(double x0, double y0, double cx, double cy, double r, double offset, int arrow,
                const std::string& text) {
    if (x0 == cx && y0 == cy) x0 += 1;
    double len = std::hypot(x0 - cx, y0 - cy), ux = (x0 - cx) / len, uy = (y0 - cy) / len;
    double sx = cx, sy = cy;
    if (offset > 0) sx += offset * ux, sy += offset * uy;
    double ex = cx + r * ux, ey = cy + r * uy;
    double d = 0;
    bool f = DimVector(sx, sy, ex, ey, d);
    if (r < len) {
      DispLine(sx, sy, ex, ey);
      double l = f ? TextBytes(text) * p_.TextPitch : 0;
      DispArrow(x0 + l * ux, y0 + l * uy, ex, ey, arrow);
    } else {
      DispArrow(sx, sy, ex, ey, arrow);
    }
    DimText(x0, y0, d, text);
  }

  void DispDimRin(double x0, double y0, double cx, double cy, double r, int arrow, const std::string& text) {
    if (x0 == cx && y0 == cy) x0 += 1;
    double len = std::hypot(cx - x0, cy - y0), ux = (cx - x0) / len, uy = (cy - y0) / len;
    double ex = cx + r * ux, ey = cy + r * uy;
    double d = 0;
    bool f = DimVector(ex, ey, cx, cy, d);
    double l = f ? TextBytes(text) * p_.TextPitch : 0;
    DispArrow(x0 - l * ux, y0 - l * uy, ex, ey, arrow);
    DimText(x0, y0, d, text);
  }

  void DispDimCf(double x0, double y0, double x1, double y1, double x2, double y2, int arrow,
                 const std::string& text) {
    double len = std::hypot(x2 - x1, y2 - y1);
    if (len < kViewerMinLength) {
      // No line to measure against: the text alone.
      DimText(x0, y0, 0, text);
      return;
    }
    double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    double t = (x0 - x1) * ux + (y0 - y1) * uy;
    double ix = x1 + t * ux, iy = y1 + t * uy;
    if (std::hypot(x0 - ix, y0 - iy) < kViewerMinLength) x0 += 0.1 * -uy, y0 += 0.1 * ux;
    double d = 0;
    bool f = DimVector(ix, iy, x0, y0, d);
    if (f) {
      double vl = std::hypot(x0 - ix, y0 - iy), vx = (x0 - ix) / vl, vy = (y0 - iy) / vl;
      double l = TextBytes(text) * p_.TextPitch;
      DispArrow(x0 + l * vx, y0 + l * vy, ix, iy, arrow);
    } else {
      DispArrow(x0, y0, ix, iy, arrow);
    }
    if (t < 0)
      DispLine(x1 - p_.ExtGap * ux, y1 - p_.ExtGap * uy, ix - p_.ExtOver * ux, iy - p_.ExtOver * uy);
    else if (t > len)
      DispLine(x2 + p_.ExtGap * ux, y2 + p_.ExtGap * uy, ix + p_.ExtOver * ux, iy + p_.ExtOver * uy);
    DimText(x0, y0, d, text);
  }

  void ArcLine(double cx, double cy, double r, double a, double b) {
    if (a > b) a -= kTwoPi;
    DispArc(cx, cy, r, a, b);
  }

  void DispArcArrow(double cx, double cy, double start, double end, double px, double py, double halfText,
                    int a1, int a2) {
    double r = std::hypot(px - cx, py - cy);
    if (r < 0.01) r = 0.00005;
    ArcLine(cx, cy, r, start, end);
    double sx = cx + r * std::cos(start), sy = cy + r * std::sin(start);
    double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
    // Tangents along the arc's run at its two ends.
    double tsx = -std::sin(start), tsy = std::cos(start), tex = -std::sin(end), tey = std::cos(end);
    if (PseudoAngleInArc(cx, cy, start, end, px, py)) {
      Head(sx, sy, -tsx, -tsy, a1, start - kPi / 4);
      Head(ex, ey, tex, tey, a2, end - kPi / 4);
      return;
    }
    double alpha = std::atan(p_.DimLineRun / r), beta = std::atan(halfText / r);
    double thetaP = std::atan2(py - cy, px - cx);
    if (std::hypot(px - sx, py - sy) >= std::hypot(px - ex, py - ey)) {
      ArcLine(cx, cy, r, start - alpha, start);
      ArcLine(cx, cy, r, end, thetaP + beta);
    } else {
      ArcLine(cx, cy, r, thetaP - beta, start);
      ArcLine(cx, cy, r, end, end + alpha);
    }
    Head(sx, sy, tsx, tsy, a1, start - kPi / 4);
    Head(ex, ey, -tex, -tey, a2, end - kPi / 4);
  }

  void DispDimAngl(double x0, double y0, double cx, double cy, double start, double end, double leg1,
                   double leg2, int a1, int a2, const std::string& text) {
    // Each angle is a leg's direction: taken into its own turn on its own.
    if (!std::isfinite(start) || !std::isfinite(end)) return;
    start = NearAngle(start);
    end = NearAngle(end);
    double r = std::hypot(x0 - cx, y0 - cy);
    if (r < kViewerMinLength) {
      double mid = (start + end) / 2;
      x0 += 0.1 * std::cos(mid), y0 += 0.1 * std::sin(mid);
      r = std::hypot(x0 - cx, y0 - cy);
    }
    double theta = std::atan2(y0 - cy, x0 - cx);
    if (theta < 0) theta += kTwoPi;
    double half = TextBytes(text) * p_.TextPitch * 0.5;
    DispArcArrow(cx, cy, start, end, x0, y0, half, a1, a2);
    double legs[2] = {leg1, leg2}, angles[2] = {start, end};
    for (int i = 0; i < 2; ++i) {
      if (std::fabs(legs[i] - r) <= 0.2) continue;
      double from = legs[i] > r ? legs[i] - p_.ExtGap : legs[i] + p_.ExtGap;
      double to = legs[i] >= r ? r - p_.ExtOver : r + p_.ExtOver;
      double c = std::cos(angles[i]), s = std::sin(angles[i]);
      DispLine(cx + from * c, cy + from * s, cx + to * c, cy + to * s);
    }
    double ct = std::cos(theta), st = std::sin(theta);
    if (theta < kPi) {
      double a = theta - kPi / 2;
      double bx = x0 + p_.DimScale() * ct + half * std::cos(theta + kPi / 2);
      double by = y0 + p_.DimScale() * st + half * std::sin(theta + kPi / 2);
      DispText(bx, by, a, DimTextHeight(), text);
    } else {
      double a = theta - 3 * kPi / 2;
      double bx = x0 - 2 * p_.DimScale() * ct + half * std::cos(theta - kPi / 2);
      double by = y0 - 2 * p_.DimScale() * st + half * std::sin(theta - kPi / 2);
      DispText(bx, by, a, DimTextHeight(), text);
    }
  }

  void DispTxArrow(double x1, double y1, double x2, double y2, int arrow, const std::string& text) {
    DispArrow(x1, y1, x2, y2, arrow);
    if (text.empty()) return;
    double l = TextBytes(text) * p_.TextPitch;
    double endX = x2 <= x1 ? x1 + l : x1 - l;
    DispLine(x1, y1, endX, y1);
    DispText(std::min(x1, endX), y1 + p_.TextLift, 0, DimTextHeight(), text);
  }

  void DispBaln(double cx, double cy, double tx, double ty, double r, int arrow, const std::string& text) {
    double len = std::hypot(tx - cx, ty - cy), ux = 1, uy = 0;
    if (len > 0) ux = (tx - cx) / len, uy = (ty - cy) / len;
    DispArrow(cx + r * ux, cy + r * uy, tx, ty, arrow);
    if (!text.empty()) {
      double h = 2.8 * r / TextBytes(text);
      DispText(cx - 0.7 * r, cy - h / 2, 0, h, text);
    }
    DispCircle(cx, cy, r);
  }

  void Grid() {
    double pitch = p_.gridPitch_ = 10.0 / p_.Scale;
    double lx, ty, rx, by;
    p_.GridPos(int(p_.clipLeft_), int(p_.clipTop_), lx, ty);
    p_.GridPos(int(p_.clipRight_), int(p_.clipBottom_), rx, by);
    pen_.setStyle(Qt::SolidLine);
    pen_.setColor(p_.GridColor);
    g_.setPen(pen_);
    // Bounded: a grid of more lines than pixels would only hide the drawing.
    int limit = 4 * (p_.width() + p_.height()) + 16;
    int n = 0;
    for (double x = lx - pitch; x < rx + pitch && n < limit && Charge(1); x += pitch, ++n)
      DispLine(x, ty + pitch, x, by - pitch);
    n = 0;
    for (double y = by - pitch; y < ty + pitch && n < limit && Charge(1); y += pitch, ++n)
      DispLine(lx - pitch, y, rx + pitch, y);
  }

  void Entities() {
    const auto& pts = p_.points_;
    // Each entity looked at costs a unit, shown or not.
    for (std::int32_t i = 0; i < p_.count_ && Charge(1); ++i) {
      const TDrawBase& e = p_.entities_[std::size_t(i)];
      SetStyle(e.Style, e.Color == kWhite && lightGround_ ? whiteInk_ : TCADPanel::GetRGB(e.Color));
      auto X = [&](int k) { return pts[std::size_t(e.P[k])].X; };
      auto Y = [&](int k) { return pts[std::size_t(e.P[k])].Y; };
      switch (e.Kind) {
        case etPoint: DispPoint(X(0), Y(0)); break;
        case etLine: DispLine(X(0), Y(0), X(1), Y(1)); break;
        case etCircle: DispCircle(X(0), Y(0), e.V[0]); break;
        case etArc: DispArc(X(0), Y(0), e.V[0], e.V[1], e.V[2]); break;
        case etElps: DispElps(X(0), Y(0), e.V[0], e.V[1], e.V[2], e.V[3], e.V[4]); break;
        case etSolid: {
          double xy[8] = {X(0), Y(0), X(1), Y(1), X(2), Y(2), X(3), Y(3)};
          DispSolid(xy);
          break;
        }
        case etHatch: DispHatch(p_.lists_[std::size_t(e.P[0])]); break;
        case etSpln: DispSpline(p_.lists_[std::size_t(e.P[0])], p_.SplinePlace(i), e.B[0] != 0); break;
        case etDim: DispDim(X(0), Y(0), X(1), Y(1), X(2), Y(2), e.V[0], e.B[0], e.B[1], e.Text); break;
        case etDimPie: DispDimPie(X(0), Y(0), X(1), Y(1), e.V[0], e.B[0], e.B[1], e.Text); break;
        case etDimR: DispDimR(X(0), Y(0), X(1), Y(1), e.V[0], e.V[1], e.B[0], e.Text); break;
        case etDimRin: DispDimRin(X(0), Y(0), X(1), Y(1), e.V[0], e.B[0], e.Text); break;
        case etDimAngl:
          DispDimAngl(X(0), Y(0), X(1), Y(1), e.V[0], e.V[1], e.V[2], e.V[3], e.B[0], e.B[1], e.Text);
          break;
        case etDimCf: DispDimCf(X(0), Y(0), X(1), Y(1), X(2), Y(2), e.B[0], e.Text); break;
        case etText: DispText(X(0), Y(0), e.V[0], e.V[1], e.Text); break;
        case etArrow: DispTxArrow(X(0), Y(0), X(1), Y(1), e.B[0], e.Text); break;
        case etSecAr1: DispArrow(X(0), Y(0), X(1), Y(1), e.B[0]); break;
        case etSecAr2:
          DispLine(X(0), Y(0), X(2), Y(2));
          DispArrow(X(2), Y(2), X(1), Y(1), e.B[0]);
          break;
        case etSecAr3:
          DispLine(X(0), Y(0), X(3), Y(3));
          DispLine(X(3), Y(3), X(2), Y(2));
          DispArrow(X(2), Y(2), X(1), Y(1), e.B[0]);
          break;
        case etBaln: DispBaln(X(0), Y(0), X(1), Y(1), e.V[0], e.B[0], e.Text); break;
        default: break;
      }
    }
  }

 private:
  // The colour index of white, which a light ground would hide: painted in
  // the colour of the line pen an import gives white where WhiteConvert is on
  // (AutoPenLine), or black where that is light too. What the panel holds
  // keeps its white.
  static constexpr int kWhite = 8;
  static bool Light(const QColor& c) { return qGray(c.rgb()) >= 192; }

  TCADPanel& p_;
  QPainter& g_;
  QPen pen_;
  QColor color_;
  bool lightGround_ = true;
  QColor whiteInk_;
  double k_ = 1;
  double lastX_ = 0, lastY_ = 0;
  double waitX_ = 0, waitY_ = 0;  // the point DrawPoly holds back, when waiting_
  bool waiting_ = false;
  std::int64_t left_ = 0, spent_ = 0, painted_ = 0;
  bool cut_ = false;
};

// ---- TCADPanel: mapping ----

void TCADPanel::DispPos(double x, double y, double& sx, double& sy) const {
  SyncSize();
  double k = Scale / kMmPerPixel;
  sx = RoundAway(x * k + centreX_ + ViewOffsetX);
  sy = RoundAway(-y * k + centreY_ + ViewOffsetY);
}

void TCADPanel::RealPos(int px, int py, double& x, double& y) const {
  SyncSize();
  double k = Scale / kMmPerPixel;
  x = (px - centreX_ - ViewOffsetX) / k;
  y = (centreY_ + ViewOffsetY - py) / k;
}

void TCADPanel::GridPos(int px, int py, double& x, double& y) const {
  RealPos(px, py, x, y);
  x = gridPitch_ * std::nearbyint(x / gridPitch_);
  y = gridPitch_ * std::nearbyint(y / gridPitch_);
}

int TCADPanel::Bit4(double sx, double sy) const {
  SyncSize();
  int c = 0;
  if (sx < clipLeft_) c |= 1;
  if (sx > clipRight_) c |= 2;
  if (sy < clipTop_) c |= 4;
  if (sy > clipBottom_) c |= 8;
  return c;
}

double TCADPanel::CircleStep(double r) {
  double deg = r < 16 ? 20 : r < 100 ? 10 : r < 600 ? 5 : r < 1280 ? 2 : r < 6400 ? 1 : r < 12800 ? 0.5 : 0.25;
  return deg * kDeg;
}

bool TCADPanel::ScaleCalc(double newScale) {
  if (!(newScale >= kViewerMinScale && newScale <= kViewerMaxScale)) {
    Beep();
    return false;
  }
  double x, y;
  RealPos(centreX_, centreY_, x, y);
  Scale = newScale;
  ViewOffsetX = ViewOffsetY = 0;
  double sx, sy;
  DispPos(x, y, sx, sy);
  ViewOffsetX = std::int32_t(centreX_ - RoundAway(sx - 0));
  ViewOffsetY = std::int32_t(centreY_ - RoundAway(sy - 0));
  return true;
}

void TCADPanel::AutoScale() {
  SyncSize();
  if (count_ == 0) return;
  // The box starts empty: one starting at 1e7 would stretch to take in that
  // corner too, and a survey drawing lying wholly beyond it would shrink to
  // nothing in the view.
  double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
  auto add = [&](double x, double y) {
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  };
  for (std::int32_t i = 0; i < count_; ++i) {
    const TDrawBase& e = entities_[std::size_t(i)];
    auto X = [&](int k) { return points_[std::size_t(e.P[k])].X; };
    auto Y = [&](int k) { return points_[std::size_t(e.P[k])].Y; };
    switch (e.Kind) {
      case etPoint:
        add(X(0) - 1, Y(0) - 1);
        add(X(0) + 1, Y(0) + 1);
        break;
      case etLine:
        add(X(0), Y(0));
        add(X(1), Y(1));
        break;
      case etCircle:
        add(X(0) - e.V[0], Y(0) - e.V[0]);
        add(X(0) + e.V[0], Y(0) + e.V[0]);
        break;
      case etArc: {
        double cx = X(0), cy = Y(0), r = e.V[0], s = e.V[1], en = e.V[2];
        // An arc whose angles are no numbers does not count, as it draws nothing.
        if (!NearRange(s, en)) break;
        add(cx + r * std::cos(s), cy + r * std::sin(s));
        add(cx + r * std::cos(en), cy + r * std::sin(en));
        // The quadrant 1 to 4 of an angle in its own turn, taken in one step
        // however many turns away it lies; 360° ends the fourth. The angle is
        // near (NearRange), so its degrees are finite and the index in range.
        auto quadrant = [](double a) {
          double d = a / kDeg;
          d = AngleIntoOneTurn(d, 360, 360);
          if (d < 0) d += 360;
          else if (d == 0 && a > 0) d = 360;
          return std::clamp(int(d / 90 + 1), 1, 4);
        };
        int qs = quadrant(s), qe = quadrant(en);
        if (qs == qe && en - s > kPi) {
          add(cx - r, cy - r);
          add(cx + r, cy + r);
          break;
        }
        // Extremes met going counter-clockwise from Start's quadrant to End's.
        const double ex[4][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};  // end of quadrant 1..4
        for (int q = qs, guard = 0; q != qe && guard < 4; q = q % 4 + 1, ++guard)
          add(cx + r * ex[q - 1][0], cy + r * ex[q - 1][1]);
        break;
      }
      case etElps:
        add(X(0) - e.V[1], Y(0) - e.V[2]);
        add(X(0) + e.V[1], Y(0) + e.V[2]);
        break;
      case etSolid:
        for (int k = 0; k < 4; ++k) add(X(k), Y(k));
        break;
      case etHatch:
        for (const TDPoint& q : lists_[std::size_t(e.P[0])]) add(q.X, q.Y);
        break;
      case etSpln: {
        const PlanePlace place = SplinePlace(i);
        for (const TDPoint& q : lists_[std::size_t(e.P[0])]) {
          const TDPoint p = place(q);
          add(p.X, p.Y);
        }
        break;
      }
      case etText:
        add(X(0), Y(0));
        add(X(0) + TextBytes(e.Text) * e.V[1] * 0.5, Y(0) + e.V[1]);
        break;
      default: break;
    }
  }
  if (minX > maxX || minY > maxY) return;
  double dx = maxX - minX, dy = maxY - minY;
  double W = (clipRight_ - clipLeft_) * kMmPerPixel, H = (clipBottom_ - clipTop_) * kMmPerPixel;
  double s = (dy / H >= dx / W) ? H / dy : W / dx;
  s *= 0.95;
  double bx = (minX + maxX) / 2, by = (minY + maxY) / 2;
  if (s >= kViewerMinScale && s <= kViewerMaxScale) Scale = s;
  // The offsets follow the computed scale even when it was refused.
  double ox = RoundAway(-bx * s / kMmPerPixel), oy = RoundAway(by * s / kMmPerPixel - 2);
  if (std::isfinite(ox) && std::fabs(ox) < 2e9) ViewOffsetX = std::int32_t(ox);
  if (std::isfinite(oy) && std::fabs(oy) < 2e9) ViewOffsetY = std::int32_t(oy);
}

void TCADPanel::AutoScaleToPaint() {
  AutoScale();
  Paint();
}

void TCADPanel::Paint() { repaint(); }

void TCADPanel::Render(QPainter& painter) {
  if (synced_ != size()) Resize();
  painter.fillRect(rect(), Color);
  painter.setPen(QColor(255, 255, 255));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.drawLine(0, 0, 0, height() - 1);
  painter.setPen(QColor(128, 128, 128));
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  ViewerPainter v(*this, painter);
  if (ShowGrid) v.Grid();
  v.Entities();
  painted_ = v.Painted();
  paintWork_ = v.Work();
  paintCut_ = v.Cut();
}

bool TCADPanel::SaveToBmp(const QString& fileName) {
  QImage image(size(), QImage::Format_RGB32);
  QPainter painter(&image);
  Render(painter);
  painter.end();
  return image.save(fileName, "BMP");
}

// ---- events ----

void TCADPanel::SyncSize() const {
  if (synced_ == size()) return;
  synced_ = size();
  clipLeft_ = clipTop_ = 2 * kViewerBevelWidth;
  clipRight_ = width() - 2 * kViewerBevelWidth;
  clipBottom_ = height() - 2 * kViewerBevelWidth;
  centreX_ = width() / 2;
  centreY_ = height() / 2 + 2;
}

void TCADPanel::Resize() {
  SyncSize();
  if (!MouseAction) AutoScale();
}

void TCADPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Render(painter);
}

void TCADPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  synced_ = QSize();
  Resize();
}

bool TCADPanel::DoMouseWheel(Qt::KeyboardModifiers, int wheelDelta, QPoint globalPos) {
  if (MouseAction) {
    if (wheelToggle_ == 0) {
      wheelToggle_ = 1;
    } else {
      QPoint pos = mapFromGlobal(globalPos);
      if (pos.x() < 0 || pos.y() < 0 || pos.x() > width() || pos.y() > height()) return false;
      double newScale = wheelDelta > 0 ? Scale * 1.5 : Scale / 1.5;
      bool refused = wheelDelta > 0 ? Scale > kViewerMaxScale : Scale < kViewerMinScale;
      if (refused) {
        Beep();
      } else {
        // The drawing point under the cursor stays where it is.
        int dx = centreX_ - pos.x(), dy = centreY_ - pos.y();
        ViewOffsetX += dx;
        ViewOffsetY += dy;
        ScaleCalc(newScale);
        ViewOffsetX -= dx;
        ViewOffsetY -= dy;
      }
      Paint();
      wheelToggle_ = 0;
    }
  }
  bool handled = false;
  emit MouseWheelNotified(wheelDelta, handled);
  return handled;
}

void TCADPanel::MouseDown(Qt::MouseButton button, int x, int y) {
  if (!MouseAction) return;
  if (!hasFocus()) setFocus();
  if (button == Qt::MiddleButton) {
    panLastX_ = x;
    panLastY_ = y;
    panning_ = true;
    setCursor(Qt::SizeAllCursor);
  }
}

void TCADPanel::MouseMove(Qt::MouseButtons buttons, int x, int y) {
  if (!MouseAction) return;
  double rx, ry;
  RealPos(x, y, rx, ry);
  hint_ = QString::asprintf("X%.2f Y%.2f", rx, ry);
  setToolTip(hint_);
  if ((buttons & Qt::MiddleButton) && panning_) {
    ViewOffsetX += x - panLastX_;
    ViewOffsetY += y - panLastY_;
    Paint();
    panLastX_ = x;
    panLastY_ = y;
  }
}

void TCADPanel::MouseUp(Qt::MouseButton button) {
  if (!MouseAction) return;
  if (button == Qt::MiddleButton) {
    panning_ = false;
    unsetCursor();
  }
}

void TCADPanel::mousePressEvent(QMouseEvent* event) {
  MouseDown(event->button(), int(event->position().x()), int(event->position().y()));
}

void TCADPanel::mouseMoveEvent(QMouseEvent* event) {
  MouseMove(event->buttons(), int(event->position().x()), int(event->position().y()));
}

void TCADPanel::mouseReleaseEvent(QMouseEvent* event) { MouseUp(event->button()); }

void TCADPanel::wheelEvent(QWheelEvent* event) {
  int delta = event->angleDelta().y();
  if (delta == 0) {
    event->ignore();
    return;
  }
  DoMouseWheel(event->modifiers(), delta, event->globalPosition().toPoint());
  event->accept();
}

void TCADPanel::contextMenuEvent(QContextMenuEvent* event) { popup_->exec(event->globalPos()); }

}  // namespace korvo

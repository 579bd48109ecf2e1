#include "core/view/DrawCanvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QVector>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace korvo {

namespace {

// One-pixel pen patterns in pixels (on, off, ...), the classic cosmetic ones.
QVector<qreal> DashPattern(TPenStyle s) {
  switch (s) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// Whether pixel number phase of a one-pixel line in style s is set.
bool PatternOn(TPenStyle s, long long phase) {
  static constexpr char kDash[] = "111111111111111111000000";
  static constexpr char kDot[] = "111000";
  static constexpr char kDashDot[] = "111111111000000111000000";
  static constexpr char kDashDotDot[] = "111111111000111000111000";
  switch (s) {
    case psDash: return kDash[phase % 24] == '1';
    case psDot: return kDot[phase % 6] == '1';
    case psDashDot: return kDashDot[phase % 24] == '1';
    case psDashDotDot: return kDashDotDot[phase % 24] == '1';
    default: return true;
  }
}

// The parametric angle (degrees) of the point of an ellipse with half axes a, b
// that lies on the ray from its centre at screen offset (dx, dy).
double RayAngle(double dx, double dy, double a, double b) {
  const double theta = std::atan2(-dy, dx);  // y grows downwards on screen
  const double t = std::atan2(a * std::sin(theta), b * std::cos(theta));
  return t * 180.0 / std::numbers::pi;
}

}  // namespace

DrawCanvas::DrawCanvas(QImage* image) : image_(image) {
  font_.setStyleStrategy(QFont::NoAntialias);
}

DrawCanvas::~DrawCanvas() { End(); }

void DrawCanvas::SetTarget(QImage* image) {
  if (image == image_) return;
  End();
  image_ = image;
}

void DrawCanvas::End() {
  if (painter_.isActive()) painter_.end();
}

bool DrawCanvas::Sync() {
  if (!image_ || image_->isNull()) {
    End();
    return false;
  }
  // A plain copy shares the pixels: give the image its own before writing.
  if (!image_->isDetached()) image_->detach();
  // The painter works on a view of the image's pixels, so that the image can be
  // reassigned or resized at any time: the view then follows it.
  if (image_->constBits() != viewBits_ || image_->size() != viewSize_ ||
      image_->bytesPerLine() != viewStride_ || image_->format() != view_.format()) {
    End();
    view_ = QImage(image_->bits(), image_->width(), image_->height(),
                   image_->bytesPerLine(), image_->format());
    viewBits_ = view_.bits();
    viewSize_ = view_.size();
    viewStride_ = view_.bytesPerLine();
    viewDepth32_ = view_.depth() == 32;
  }
  return true;
}

QPainter* DrawCanvas::Painter() {
  if (!Sync()) return nullptr;
  if (!painter_.isActive()) {
    if (!painter_.begin(&view_)) return nullptr;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    penDirty_ = brushDirty_ = modeDirty_ = true;
  }
  if (penDirty_) ApplyPen();
  if (brushDirty_) ApplyBrush();
  if (modeDirty_) ApplyMode();
  return &painter_;
}

QRgb* DrawCanvas::Bits(int& stride) {
  if (!Sync() || !viewDepth32_) return nullptr;
  stride = static_cast<int>(viewStride_ / 4);
  return reinterpret_cast<QRgb*>(viewBits_);
}

void DrawCanvas::ThinLine(QPoint from, QPoint to, bool withEnd) {
  int stride = 0;
  QRgb* bits = Bits(stride);
  ThinLineOn(bits, stride, from, to, withEnd);
}

void DrawCanvas::ThinLineOn(QRgb* bits, int stride, QPoint from, QPoint to, bool withEnd) {
  const long long dx = static_cast<long long>(to.x()) - from.x();
  const long long dy = static_cast<long long>(to.y()) - from.y();
  const long long n = std::max(std::llabs(dx), std::llabs(dy));
  const long long phase = stylePhase_;
  stylePhase_ = static_cast<int>((phase + n) % (24 * 6));
  if (!bits) {
    if (QPainter* p = Painter()) p->drawLine(from, to);
    return;
  }
  const int w = viewSize_.width(), h = viewSize_.height();
  long long last = withEnd ? n : n - 1;
  long long first = 0;
  if (last < first) return;
  const bool inside = static_cast<unsigned>(from.x()) < static_cast<unsigned>(w) &&
                      static_cast<unsigned>(from.y()) < static_cast<unsigned>(h) &&
                      static_cast<unsigned>(to.x()) < static_cast<unsigned>(w) &&
                      static_cast<unsigned>(to.y()) < static_cast<unsigned>(h);
  // Steps whose pixel can fall inside the image (plus a margin of one pixel):
  // a line far outside costs nothing.
  if (n > 0 && !inside) {
    double t0 = 0, t1 = 1;
    auto clip = [&](double p0, double d, double lo, double hi) {
      if (d == 0) {
        if (p0 < lo || p0 > hi) t0 = 2;
        return;
      }
      double a = (lo - p0) / d, b = (hi - p0) / d;
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
    };
    clip(from.x(), static_cast<double>(dx), -1.0, w);
    clip(from.y(), static_cast<double>(dy), -1.0, h);
    if (t0 > t1) return;
    first = std::max(first, static_cast<long long>(std::floor(t0 * n)) - 1);
    last = std::min(last, static_cast<long long>(std::ceil(t1 * n)) + 1);
  }
  const QRgb colour = penRgb_;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long major0 = xMajor ? from.x() : from.y();
  const long long minor0 = xMajor ? from.y() : from.x();
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const long long d = xMajor ? std::llabs(dy) : std::llabs(dx);
  const long long majorSize = xMajor ? w : h, minorSize = xMajor ? h : w;
  // Bresenham with the error term started at n / 2, entered at step first.
  long long major = major0 + majorStep * first;
  long long minor = minor0, rest = 0;
  if (n > 0) {
    const long long e = first * d + n / 2;
    minor += minorStep * (e / n);
    rest = e % n;
  }
  auto step = [&] {
    major += majorStep;
    rest += d;
    if (rest >= n) {
      rest -= n;
      minor += minorStep;
    }
  };
  // Both coordinates move one way, so the pixels inside the image are one
  // run: the steps before it are passed over, the major coordinate's bound
  // ends it, and the minor one is looked at only when it moves.
  long long i = first;
  while (i <= last && !(major >= 0 && major < majorSize && minor >= 0 && minor < minorSize)) {
    step();
    ++i;
  }
  if (i > last) return;
  last = std::min(last, i + (majorStep > 0 ? majorSize - 1 - major : major));
  QRgb* px = bits + (xMajor ? minor * stride + major : major * stride + minor);
  const long long majorDelta = xMajor ? majorStep : majorStep * static_cast<long long>(stride);
  const long long minorDelta = xMajor ? minorStep * static_cast<long long>(stride) : minorStep;
  auto run = [&](auto put) {
    for (; i <= last; ++i) {
      put(*px, i);
      px += majorDelta;
      rest += d;
      if (rest >= n) {
        rest -= n;
        minor += minorStep;
        if (minor < 0 || minor >= minorSize) return;
        px += minorDelta;
      }
    }
  };
  auto paint = [&](auto on) {
    switch (mode_) {
      case pmXor:
        run([&](QRgb& p, long long k) {
          if (on(k)) p = (p ^ colour) | 0xFF000000u;
        });
        break;
      case pmNotXor:
        run([&](QRgb& p, long long k) {
          if (on(k)) p = ~(p ^ colour) | 0xFF000000u;
        });
        break;
      default:
        run([&](QRgb& p, long long k) {
          if (on(k)) p = colour;
        });
        break;
    }
  };
  const TPenStyle style = penStyle_;
  if (style == psDash || style == psDot || style == psDashDot || style == psDashDotDot)
    paint([&](long long k) { return PatternOn(style, phase + k); });
  else
    paint([](long long) { return true; });
}

void DrawCanvas::ApplyPen() {
  penDirty_ = false;
  if (penStyle_ == psClear) {
    painter_.setPen(Qt::NoPen);
    return;
  }
  QPen pen(ToQColor(penColor_));
  if (penWidth_ <= 1) {
    // Flat ends leave out the last pixel of a line.
    pen.setWidth(1);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const QVector<qreal> dashes = DashPattern(penStyle_);
    if (!dashes.isEmpty()) pen.setDashPattern(dashes);
  } else {
    pen.setWidth(penWidth_);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
  }
  painter_.setPen(pen);
}

void DrawCanvas::ApplyBrush() {
  brushDirty_ = false;
  if (brushStyle_ == bsClear)
    painter_.setBrush(Qt::NoBrush);
  else
    painter_.setBrush(ToQColor(brushColor_));
}

void DrawCanvas::ApplyMode() {
  modeDirty_ = false;
  switch (mode_) {
    case pmXor: painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case pmNotXor: painter_.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    default: painter_.setCompositionMode(QPainter::CompositionMode_SourceOver); break;
  }
}

void DrawCanvas::SetPenColor(TColor c) {
  penErasing_ = false;
  if (c == penColor_) return;
  penDirty_ = true;
  penColor_ = c;
  penRgb_ = ToQColor(c).rgb();
}

void DrawCanvas::SetPenWidth(int w) {
  if (w < 1) w = 1;
  if (w != penWidth_) penDirty_ = true;
  penWidth_ = w;
}

void DrawCanvas::SetPenStyle(TPenStyle s) {
  if (s != penStyle_) penDirty_ = true;
  penStyle_ = s;
}

void DrawCanvas::SetPenMode(TPenMode m) {
  if (m != mode_) modeDirty_ = true;
  mode_ = m;
}

void DrawCanvas::SetBrushColor(TColor c) {
  if (c != brushColor_) brushDirty_ = true;
  brushColor_ = c;
}

void DrawCanvas::SetBrushStyle(TBrushStyle s) {
  if (s != brushStyle_) brushDirty_ = true;
  brushStyle_ = s;
}

void DrawCanvas::SetFont(const QString& family, int pixelHeight) {
  font_.setFamily(family);
  font_.setPixelSize(pixelHeight < 1 ? 1 : pixelHeight);
}

bool DrawCanvas::StepPen(QPoint to, QPoint& from) {
  from = penPos_;
  penPos_ = to;
  if (from == to || penStyle_ == psClear) return false;  // no length: no pixel
  if (penErasing_) NoteErased(from.x(), from.y(), to.x(), to.y(), penWidth_ + 1);
  return true;
}

void DrawCanvas::LineTo(int x, int y) {
  QPoint from;
  if (!StepPen(QPoint(x, y), from)) return;
  if (penWidth_ <= 1) {
    ThinLine(from, penPos_, false);
    return;
  }
  if (!image_) return;
  // What lies far outside is cut off first: the rasteriser takes only
  // moderate coordinates.
  const double margin = penWidth_ + 2;
  double ax = from.x(), ay = from.y(), bx = x, by = y;
  double t0 = 0, t1 = 1;
  auto clip = [&](double p0, double d, double lo, double hi) {
    if (d == 0) {
      if (p0 < lo || p0 > hi) t0 = 2;
      return;
    }
    double a = (lo - p0) / d, b = (hi - p0) / d;
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  };
  clip(ax, bx - ax, -margin, image_->width() + margin);
  clip(ay, by - ay, -margin, image_->height() + margin);
  if (t0 > t1) return;
  const bool cut = t0 > 0 || t1 < 1;
  if (cut) {
    const double dx = bx - ax, dy = by - ay;
    bx = ax + t1 * dx, by = ay + t1 * dy;
    ax += t0 * dx, ay += t0 * dy;
  }
  if (penWidth_ == 2 && mode_ == pmCopy) {
    const QPoint a = cut ? QPoint(int(std::lround(ax)), int(std::lround(ay))) : from;
    const QPoint b = cut ? QPoint(int(std::lround(bx)), int(std::lround(by))) : penPos_;
    if (ThickLine(a, b)) return;
  }
  if (QPainter* p = Painter()) {
    if (cut)
      p->drawLine(QLineF(ax, ay, bx, by));
    else
      p->drawLine(from, penPos_);
  }
}

void DrawCanvas::LinesTo(std::span<const QPoint> points) {
  // A one-pixel pen on the image's own pixels looks them up once for the run.
  int stride = 0;
  QRgb* bits = penWidth_ <= 1 && penStyle_ != psClear ? Bits(stride) : nullptr;
  if (!bits) {
    for (const QPoint& to : points) LineTo(to.x(), to.y());
    return;
  }
  for (const QPoint& to : points) {
    QPoint from;
    if (StepPen(to, from)) ThinLineOn(bits, stride, from, to, false);
  }
}

bool DrawCanvas::ThickLine(QPoint from, QPoint to) {
  int stride = 0;
  QRgb* bits = Bits(stride);
  if (!bits) return false;
  // Each pixel of the line with the one to its left, above and above left: the
  // same pixels as a two-pixel pen with round ends, at a fraction of the cost.
  const QRgb colour = penRgb_;
  const int w = image_->width(), h = image_->height();
  auto put = [&](int px, int py) {
    if (static_cast<unsigned>(px) < static_cast<unsigned>(w) &&
        static_cast<unsigned>(py) < static_cast<unsigned>(h))
      bits[static_cast<long long>(py) * stride + px] = colour;
  };
  const int dx = std::abs(to.x() - from.x()), dy = std::abs(to.y() - from.y());
  const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
  int x = from.x(), y = from.y(), err = dx - dy;
  for (;;) {
    put(x, y);
    put(x - 1, y);
    put(x, y - 1);
    put(x - 1, y - 1);
    if (x == to.x() && y == to.y()) break;
    const int e2 = 2 * err;
    if (e2 > -dy) err -= dy, x += sx;
    if (e2 < dx) err += dx, y += sy;
  }
  return true;
}

void DrawCanvas::Rectangle(int x1, int y1, int x2, int y2) {
  QPainter* p = Painter();
  if (!p) return;
  const QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized();
  if (r.width() < 1 || r.height() < 1) return;
  const bool pen = penStyle_ != psClear;
  if (pen && penErasing_) NoteErased(x1, y1, x2, y2, penWidth_);
  // Interior and outline are disjoint, so the XOR modes touch each pixel once.
  if (brushStyle_ == bsSolid) {
    const int inset = pen ? (penWidth_ <= 1 ? 1 : penWidth_ / 2 + 1) : 0;
    const QRect inner = r.adjusted(inset, inset, -inset, -inset);
    if (inner.width() > 0 && inner.height() > 0)
      p->fillRect(inner, ToQColor(brushColor_));
  }
  if (pen) {
    if (penWidth_ <= 1) {
      // Four half-open runs around the border, no corner drawn twice.
      const QPoint a = r.topLeft(), b = r.topRight(), c = r.bottomRight(), d = r.bottomLeft();
      if (r.width() == 1 || r.height() == 1) {
        ThinLine(a, c, true);
      } else {
        ThinLine(a, b, false);
        ThinLine(b, c, false);
        ThinLine(c, d, false);
        ThinLine(d, a, false);
      }
    } else {
      p->save();
      p->setBrush(Qt::NoBrush);
      p->drawRect(r);
      p->restore();
    }
  }
}

void DrawCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  QPainter* p = Painter();
  if (!p) return;
  const QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized();
  if (r.width() < 1 || r.height() < 1) return;
  if (penStyle_ != psClear && penErasing_) NoteErased(x1, y1, x2, y2, penWidth_);
  p->drawEllipse(QRectF(r.x(), r.y(), r.width() - 1, r.height() - 1));
}

void DrawCanvas::FillRect(const QRect& r) {
  QPainter* p = Painter();
  if (!p || brushStyle_ == bsClear) return;
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->fillRect(r.normalized(), ToQColor(brushColor_));
  modeDirty_ = true;
}

namespace {

// The pixels of a circle of radius r about (cx, cy) (either may be a half
// pixel), each once, counter-clockwise as seen on the screen from angle 0. Each
// octant steps along its faster axis and rounds the other coordinate.
void CirclePixels(double cx, double cy, double r, std::vector<QPoint>& out) {
  out.clear();
  const double diag = r / std::numbers::sqrt2;
  auto other = [r](double t) { return std::sqrt(std::max(0.0, r * r - t * t)); };
  auto round = [](double v) {  // half up, without a library call
    const double t = v + 0.5;
    const int i = static_cast<int>(t);
    return i > t ? i - 1 : i;
  };
  // Rounding in two octants that meet can leave a one-pixel hole where they
  // join (centres half a pixel apart in x and y): such holes are bridged.
  auto bridge = [&out](QPoint to) {
    QPoint q = out.back();
    while (std::abs(to.x() - q.x()) > 1 || std::abs(to.y() - q.y()) > 1) {
      q += QPoint((to.x() > q.x()) - (to.x() < q.x()), (to.y() > q.y()) - (to.y() < q.y()));
      out.push_back(q);
    }
  };
  auto add = [&out, &round, &bridge](double x, double y) {
    const QPoint p(round(x), round(y));
    if (!out.empty() && out.back() == p) return;
    if (!out.empty()) bridge(p);
    out.push_back(p);
  };
  // Integer pixel coordinates q with (q - centre) * sign in [lo, hi], in the
  // order given by step.
  auto range = [](double centre, double lo, double hi, bool loOpen, bool hiOpen, int step,
                  auto&& f) {
    long long a = static_cast<long long>(std::ceil(centre + lo));
    long long b = static_cast<long long>(std::floor(centre + hi));
    if (loOpen && a - centre <= lo) ++a;
    if (hiOpen && b - centre >= hi) --b;
    if (step > 0)
      for (long long q = a; q <= b; ++q) f(static_cast<double>(q));
    else
      for (long long q = b; q >= a; --q) f(static_cast<double>(q));
  };
  // Screen y grows downwards: v = cy - y is the height above the centre.
  range(-cy, 0, diag, false, true, +1, [&](double ny) { add(cx + other(ny + cy), -ny); });  // 0-45
  range(cx, 0, diag, true, false, -1, [&](double x) { add(x, cy - other(x - cx)); });       // 45-90
  range(cx, -diag, 0, true, false, -1, [&](double x) { add(x, cy - other(x - cx)); });      // 90-135
  range(cy, -diag, 0, false, true, +1, [&](double y) { add(cx - other(cy - y), y); });      // 135-180
  range(cy, 0, diag, false, true, +1, [&](double y) { add(cx - other(cy - y), y); });       // 180-225
  range(cx, -diag, 0, false, true, +1, [&](double x) { add(x, cy + other(x - cx)); });      // 225-270
  range(cx, 0, diag, false, true, +1, [&](double x) { add(x, cy + other(x - cx)); });       // 270-315
  range(-cy, -diag, 0, false, true, +1, [&](double ny) { add(cx + other(ny + cy), -ny); }); // 315-360
  while (out.size() > 1 && out.back() == out.front()) out.pop_back();
  if (out.empty()) {
    add(cx, cy);  // a circle in a box of one pixel
    return;
  }
  bridge(out.front());
}

}  // namespace

void DrawCanvas::ThinCircleArc(double cx, double cy, double r, double start, double end,
                               bool whole) {
  int stride = 0;
  QRgb* bits = Bits(stride);
  if (!bits) return;
  CirclePixels(cx, cy, r, arcPixels_);
  const auto n = static_cast<long long>(arcPixels_.size());
  if (n == 0) return;
  auto angleAt = [&](long long i) {
    const double a = std::atan2(cy - arcPixels_[i].y(), arcPixels_[i].x() - cx);
    return a < 0 ? a + 2 * std::numbers::pi : a;
  };
  // The pixels run counter-clockwise from angle 0: find the ends by bisection.
  auto firstFrom = [&](double a) {
    long long lo = 0, hi = n;
    while (lo < hi) {
      const long long mid = (lo + hi) / 2;
      if (angleAt(mid) < a) lo = mid + 1; else hi = mid;
    }
    return lo;
  };
  const long long from = firstFrom(start);
  long long count = n;
  if (!whole) {
    const long long to = firstFrom(end);  // one past the last pixel of the arc
    count = end >= start ? to - from : n - from + to;
    if (count <= 0) return;
  }
  const long long first = from % n;
  const QRgb colour = penRgb_;
  const unsigned w = static_cast<unsigned>(image_->width()), h = static_cast<unsigned>(image_->height());
  const bool solid = penStyle_ == psSolid;
  long long i = first;
  for (long long k = 0; k < count; ++k, ++i) {
    if (i == n) i = 0;
    const QPoint p = arcPixels_[i];
    if (static_cast<unsigned>(p.x()) >= w || static_cast<unsigned>(p.y()) >= h) continue;
    if (!solid && !PatternOn(penStyle_, k)) continue;
    QRgb& px = bits[static_cast<long long>(p.y()) * stride + p.x()];
    switch (mode_) {
      case pmXor: px = (px ^ colour) | 0xFF000000u; break;
      case pmNotXor: px = ~(px ^ colour) | 0xFF000000u; break;
      default: px = colour; break;
    }
  }
}

void DrawCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  const QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).normalized();
  if (penStyle_ == psClear || r.width() < 1) return;
  if (penErasing_) NoteErased(x1, y1, x2, y2, penWidth_);
  if (penWidth_ <= 1 && std::abs(r.width() - r.height()) <= 1 && image_ && image_->depth() == 32) {
    // A one-pixel circle arc (boxes of circles truncated to whole pixels may
    // differ by one in width and height): written directly, fast and each
    // pixel once.
    const double cx = r.x() + (r.width() - 1) / 2.0, cy = r.y() + (r.height() - 1) / 2.0;
    const double radius = (r.width() + r.height() - 2) / 4.0;
    auto ray = [&](int x, int y) {
      const double a = std::atan2(cy - y, x - cx);
      return a < 0 ? a + 2 * std::numbers::pi : a;
    };
    const double start = ray(x3, y3), end = ray(x4, y4);
    ThinCircleArc(cx, cy, radius, start, end, start == end);
    return;
  }
  QPainter* p = Painter();
  if (!p) return;
  const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2 - 1, y2 - 1)).normalized();
  const double a = box.width() / 2, b = box.height() / 2;
  const QPointF c = box.center();
  const double start = RayAngle(x3 - c.x(), y3 - c.y(), a, b);
  const double end = RayAngle(x4 - c.x(), y4 - c.y(), a, b);
  int start16 = static_cast<int>(std::lround(start * 16));
  int span16 = static_cast<int>(std::lround(end * 16)) - start16;
  while (span16 <= 0) span16 += 360 * 16;  // equal rays: the whole ellipse
  if (start16 < 0) start16 += 360 * 16;
  p->drawArc(box, start16, span16);
}

TColor DrawCanvas::Pixel(int x, int y) const {
  if (!image_ || !image_->valid(x, y)) return 0;
  return ToTColor(image_->pixel(x, y));
}

void DrawCanvas::SetPixel(int x, int y, TColor c) {
  if (!image_ || !image_->valid(x, y)) return;
  QPainter* p = Painter();
  if (!p) return;
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->fillRect(QRect(x, y, 1, 1), ToQColor(c));
  modeDirty_ = true;
}

void DrawCanvas::TextOut(int x, int y, const QString& text) {
  QPainter* p = Painter();
  if (!p || text.isEmpty()) return;
  const QFontMetrics fm(font_);
  int baseline = y + fm.ascent();
  if (align_ == taBottom) baseline = y - fm.descent();
  if (align_ == taBaseline) baseline = y;
  p->save();
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  if (brushStyle_ == bsSolid)
    p->fillRect(QRect(x, baseline - fm.ascent(), fm.horizontalAdvance(text), fm.height()),
                ToQColor(brushColor_));
  if (fontErasing_)
    NoteErased(x, baseline - fm.ascent(), x + fm.horizontalAdvance(text), baseline + fm.descent(), 1);
  p->setFont(font_);
  p->setPen(ToQColor(fontColor_));
  p->drawText(QPoint(x, baseline), text);
  p->restore();
}

void DrawCanvas::NoteErased(int x1, int y1, int x2, int y2, int margin) {
  if (mode_ != pmCopy) return;
  // Far-off corners are held where the box's sums cannot overflow.
  static constexpr int kFar = 1 << 24;
  auto held = [](int v) { return std::clamp(v, -kFar, kFar); };
  erased_ |= QRect(QPoint(held(std::min(x1, x2)) - margin, held(std::min(y1, y2)) - margin),
                   QPoint(held(std::max(x1, x2)) + margin, held(std::max(y1, y2)) + margin));
}

QRect DrawCanvas::TakeErasedArea() {
  QRect r;
  std::swap(r, erased_);
  return r;
}

void DrawCanvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect) {
  QPainter* p = Painter();
  if (!p) return;
  p->setCompositionMode(QPainter::CompositionMode_Source);
  p->drawImage(dest, source, sourceRect);
  modeDirty_ = true;
}

}  // namespace korvo

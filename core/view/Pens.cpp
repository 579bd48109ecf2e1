#include "core/view/Pens.h"

#include "core/Child.h"
#include "core/geometry/ChordRuns.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/Settings.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace korvo {

namespace {

// The pens and the fixed entries; the setting colours (16, 20-27) come from
// ApplyPaletteSettings and 17-19, 28, 29 and 32 stay 0.
constexpr TColor kFixedPalette[kPaletteSize] = {
    0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0xFFFFFF,  // pens 0-7
    0x8000C0, 0x4080C0, 0x0080FF, 0x80C080, 0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080,  // pens 8-15
    0,        0,        0,        0,                                                 // 16-19
    0,        0,        0,        0,        0,        0,        0,        0,         // 20-27
    0,        0,        0xFF00FF, 0x0000FF, 0,        0xFF00FF, 0x00FFFF, 0x008000,  // 28-35
};

}  // namespace

std::array<TColor, kPaletteSize> Palette = std::to_array(kFixedPalette);

void SetFixedPaletteColors() {
  for (int i = 0; i < kPaletteSize; ++i)
    if (i < 16 || kFixedPalette[i] != 0) Palette[i] = kFixedPalette[i];
}

int PenLinetype = ltSolid;
int DashPhase = 0;
bool PenDown = false;
std::int64_t PolylineVertices = 0;

namespace {

constexpr double kDegree = kPi / 180;

// The remembered previous vertex of PolylineToScreen.
double polylineX = 0, polylineY = 0;

// Any mask run is at most 30 steps, so the dash walker can leave out the steps
// this far outside the canvas without changing a visible pixel.
constexpr long long kWalkMargin = 64;

// Angular step of a polyline circle or arc of radius r (pixels): chords stay a
// few pixels long.
double PolylineStep(double r) {
  if (r < 3200) return 2 * kDegree;
  if (r < 6400) return 1 * kDegree;
  if (r < 12800) return 0.5 * kDegree;
  if (r < 25600) return 0.25 * kDegree;
  return 0.125 * kDegree;
}

// One turn in the finest step.
constexpr int kMaxSweepSteps = 2880;

// The cosine and sine of start, start + step, start + 2 step, ... by rotation,
// one sine and cosine per polyline rather than per vertex.
struct Rotor {
  Rotor(double start, double step)
      : c(std::cos(start)), s(std::sin(start)), dc(std::cos(step)), ds(std::sin(step)) {}
  void Next() {
    const double nc = c * dc - s * ds;
    s = s * dc + c * ds;
    c = nc;
  }
  double c, s;
  const double dc, ds;
};

bool MaskBit(std::uint32_t mask, long long phase) {
  return (mask >> (31 - static_cast<int>(phase & 31))) & 1u;
}

// Walks the pixels from the canvas pen position to (X, Y), drawing the set runs
// of the line type's mask as canvas lines.
void DashedLine(DrawCanvas& canvas, int X, int Y) {
  const std::uint32_t mask = DashMask(PenLinetype);
  const QPoint from = canvas.PenPos();
  const long long x0 = from.x(), y0 = from.y();
  const int sx = x0 < X ? 1 : -1, sy = y0 < Y ? 1 : -1;
  const long long dx = std::llabs(X - x0), dy = std::llabs(Y - y0);
  const bool xDrives = dx > dy;
  const long long n = xDrives ? dx : dy;      // steps
  const long long d = xDrives ? dy : dx;      // error increment
  const long long half = n >> 1;

  // The steps whose pixels can matter: those near the canvas.
  long long first = 0, last = n - 1;
  const QImage* image = canvas.Target();
  if (n > 0 && image) {
    double t0 = 0, t1 = 1;
    auto clip = [&](double p0, double p1, double hi) {
      const double lo = -kWalkMargin, top = hi + kWalkMargin, dp = p1 - p0;
      if (dp == 0) {
        if (p0 < lo || p0 > top) t0 = 2;
        return;
      }
      double a = (lo - p0) / dp, b = (top - p0) / dp;
      if (a > b) std::swap(a, b);
      t0 = std::max(t0, a);
      t1 = std::min(t1, b);
    };
    clip(static_cast<double>(x0), X, image->width());
    clip(static_cast<double>(y0), Y, image->height());
    if (t0 > t1) {
      first = n;  // nothing near the canvas
    } else {
      first = std::max<long long>(0, static_cast<long long>(t0 * n) - kWalkMargin);
      last = std::min<long long>(n - 1, static_cast<long long>(t1 * n) + kWalkMargin);
    }
  } else if (!image) {
    first = n;
  }

  const long long phase0 = DashPhase;
  DashPhase = static_cast<int>((phase0 + n) & 0x3FFFFFFF);
  if (n == 0) {
    canvas.MoveTo(X, Y);
    return;
  }
  if (first > last) {
    // Far from the canvas throughout: only the state matters.
    PenDown = MaskBit(mask, phase0 + n - 1);
    canvas.MoveTo(X, Y);
    return;
  }
  if (first > 0) PenDown = false;  // the run before lies outside
  for (long long i = first; i <= last; ++i) {
    // Bresenham's error after i steps: e = half + i d, less one n per minor step.
    const long long e = half + i * d;
    const long long minor = e > 0 ? (e - 1) / n : 0;
    const long long px = xDrives ? x0 + sx * i : x0 + sx * minor;
    const long long py = xDrives ? y0 + sy * minor : y0 + sy * i;
    const long long phase = phase0 + i;
    const bool b = MaskBit(mask, phase), next = MaskBit(mask, phase + 1);
    if (!b) {
      PenDown = false;
    } else if (!PenDown) {
      canvas.MoveTo(static_cast<int>(px), static_cast<int>(py));
      PenDown = true;
    } else if (!next) {
      canvas.LineTo(static_cast<int>(px), static_cast<int>(py));
    }
  }
  if (last < n - 1) {
    // The rest lies far outside.
    PenDown = MaskBit(mask, phase0 + n - 1);
    canvas.MoveTo(X, Y);
  } else if (PenDown) {
    canvas.LineTo(X, Y);
  } else {
    canvas.MoveTo(X, Y);
  }
}

}  // namespace

void ApplyPaletteSettings() {
  Palette[pcTemp] = TempColor;
  Palette[pcScreen] = ScreenColor;
  Palette[pcGrid] = GridColor;
  Palette[pcTitle] = TitleColor;
  Palette[pcTrap] = TrapColor;
  Palette[pcHit] = HitColor;
  Palette[pcXor] = XorColor;
  Palette[pcBackPage] = BackPageColor;
  Palette[pcSeek] = SeekColor;
}

std::uint32_t DashMask(int linetype) {
  switch (linetype) {
    case ltDashed: return 0xFFF0FFF0u;
    case ltDotted: return 0xF0F0F0F0u;
    case ltChain: return 0xFFF0F0FFu;
    case ltDoubleChain: return 0xFFF0F0F0u;
    default: return 0xFFFFFFFCu;
  }
}

TPenStyle LinetypePenStyle(int linetype) {
  switch (linetype) {
    case ltDashed: return psDash;
    case ltDotted: return psDot;
    case ltChain: return psDashDot;
    case ltDoubleChain: return psDashDotDot;
    default: return psSolid;
  }
}

void SelectPen(DrawCanvas& canvas, int linetype, int paletteIndex, int widthFlag) {
  PenLinetype = linetype;
  if (paletteIndex < 0 || paletteIndex >= kPaletteSize) paletteIndex = 0;
  if (linetype == ltConstruction) {
    canvas.SetPenWidth(1);
    const bool own = paletteIndex == pcScreen || paletteIndex == pcTrap || paletteIndex == pcHit ||
                     paletteIndex == pcBackPage;
    canvas.SetPenColor(Palette[own ? paletteIndex : pcTemp]);
    if (paletteIndex == pcScreen) canvas.SetPenErasing();
    return;
  }
  canvas.SetPenWidth(std::clamp(widthFlag, 0, 3) + 1);
  canvas.SetPenColor(Palette[paletteIndex]);
  canvas.SetFontColor(Palette[paletteIndex]);
  if (paletteIndex == pcScreen) {
    canvas.SetPenErasing();
    canvas.SetFontErasing();
  }
}

void MoveToScreen(DrawCanvas& canvas, double x, double y) {
  canvas.MoveTo(TruncPixel(x), TruncPixel(y));
  DashPhase = 0;
  PenDown = false;
}

namespace {

// A wide pen with a pattern is walked pixel by pixel by DashedLine; every other
// pen is the canvas's own, in the style CanvasLineStyle gives.
bool WalksPattern(const DrawCanvas& canvas) { return canvas.PenWidth() != 1 && PenLinetype != ltSolid; }
TPenStyle CanvasLineStyle(const DrawCanvas& canvas) {
  return canvas.PenWidth() == 1 ? LinetypePenStyle(PenLinetype) : psSolid;
}

}  // namespace

void LineToScreen(DrawCanvas& canvas, double x, double y) {
  const int X = TruncPixel(x), Y = TruncPixel(y);
  if (WalksPattern(canvas)) {
    DashedLine(canvas, X, Y);
    return;
  }
  canvas.SetPenStyle(CanvasLineStyle(canvas));
  canvas.LineTo(X, Y);
}

bool PaintClippedSegment(DrawCanvas& canvas, const ScreenRect& w, double x1, double y1,
                         double x2, double y2) {
  // Each pass puts the moving end on a border and clears at least one bit, so
  // the loop ends; the bound only guards against NaN.
  for (int pass = 0; pass < 8; ++pass) {
    std::uint32_t c1 = ClipOutcode(w, x1, y1), c2 = ClipOutcode(w, x2, y2);
    if (c1 == 0 && c2 == 0) {
      MoveToScreen(canvas, x1, y1);
      LineToScreen(canvas, x2, y2);
      return true;
    }
    if (c1 & c2) return false;
    if (c2 == 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      std::swap(c1, c2);
    }
    if (c2 & ocXMin) {
      y2 += (y1 - y2) * (w.Left - x2) / (x1 - x2);
      x2 = w.Left;
    } else if (c2 & ocXMax) {
      y2 += (y1 - y2) * (w.Right - x2) / (x1 - x2);
      x2 = w.Right;
    } else if (c2 & ocYMin) {
      x2 += (x1 - x2) * (w.Top - y2) / (y1 - y2);
      y2 = w.Top;
    } else {
      x2 += (x1 - x2) * (w.Bottom - y2) / (y1 - y2);
      y2 = w.Bottom;
    }
  }
  return false;
}

bool PolylineToScreen(DrawCanvas& canvas, const ScreenRect& w, bool start, double x, double y) {
  ++PolylineVertices;
  bool drawn = false;
  if (start) {
    MoveToScreen(canvas, x, y);
  } else if (ClipOutcode(w, polylineX, polylineY) & ClipOutcode(w, x, y)) {
    MoveToScreen(canvas, x, y);
  } else {
    LineToScreen(canvas, x, y);
    drawn = true;
  }
  polylineX = x;
  polylineY = y;
  return drawn;
}

void PolylineToScreen(DrawCanvas& canvas, const ScreenRect& w, std::span<const ScreenPoint> points) {
  if (points.empty()) return;
  // A pattern walked pixel by pixel goes from vertex to vertex.
  if (WalksPattern(canvas)) {
    for (std::size_t i = 0; i < points.size(); ++i) PolylineToScreen(canvas, w, i == 0, points[i].x, points[i].y);
    return;
  }
  // A curve of sub-pixel spans puts many vertices on one pixel: the canvas
  // sees only the last of a run of moves and the lines that leave the pixel
  // the pen is on, which is all that changes a pixel or the pen.
  const TPenStyle style = CanvasLineStyle(canvas);
  static std::vector<QPoint> lines;
  lines.clear();
  bool moving = false;
  QPoint pen;
  std::uint32_t previous = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const std::uint32_t code = ClipOutcode(w, points[i].x, points[i].y);
    const QPoint to(TruncPixel(points[i].x), TruncPixel(points[i].y));
    if (i == 0 || (previous & code)) {
      moving = true;
      pen = to;
    } else if (moving || to != pen) {
      if (moving) {
        if (!lines.empty()) canvas.LinesTo(lines), lines.clear();
        canvas.MoveTo(pen.x(), pen.y());
        canvas.SetPenStyle(style);
        moving = false;
      }
      if (to != pen) lines.push_back(to), pen = to;
    }
    previous = code;
  }
  if (!lines.empty()) canvas.LinesTo(lines);
  if (moving) canvas.MoveTo(pen.x(), pen.y());
  DashPhase = 0;
  PenDown = false;
  polylineX = points.back().x;
  polylineY = points.back().y;
}

namespace {

// A circle this large in pixels is stepped only where its chords may meet
// the window (ChordRuns), each vertex worked out on its own: one far larger
// than the window then costs what crosses it, not its every chord.
constexpr double kFarRadius = 25600;

template <class Vertex>
bool PaintFarVertices(DrawCanvas& canvas, const ScreenRect& w, double lo, double hi, double start, double stop,
                      double step, long long last, const Vertex& vertex) {
  bool drawn = false;
  ChordRuns(lo, hi, start, stop, step, last, [&](long long from, long long to) {
    for (long long j = from; j <= to; ++j) {
      const auto [x, y] = vertex(j);
      drawn |= PolylineToScreen(canvas, w, j == from, x, y);
    }
  });
  return drawn;
}

// Whether the chords a curve is drawn with, none spanning more than step,
// pass wholly around the window, whatever its radius: a pixel a chord lights
// lies within its ends' rounding and the pen's width of it, and a canvas arc
// keeps as near its circle, so none of the window's would be lit.
bool PassesAroundWindow(const DrawCanvas& canvas, const ScreenRect& w, double cx, double cy, double r,
                        double step) {
  return ChordsPassAroundBox(w.Left, w.Top, w.Right, w.Bottom, cx, cy, r, step, 2 + canvas.PenWidth());
}

}  // namespace

bool PaintScreenCircle(DrawCanvas& canvas, const ScreenRect& w, double cx, double cy, double r) {
  if (cx + r < w.Left || cx - r > w.Right || cy + r < w.Top || cy - r > w.Bottom) return false;
  const double step = PolylineStep(r);
  if (PassesAroundWindow(canvas, w, cx, cy, r, step)) return false;
  if (r < 2000 && canvas.PenWidth() == 1 && PenLinetype < ltThick) {
    canvas.SetPenStyle(LinetypePenStyle(PenLinetype));
    const int px = TruncPixel(cx + r), py = TruncPixel(cy);
    canvas.Arc(TruncPixel(cx - r), TruncPixel(cy - r), TruncPixel(cx + r + 0.5),
               TruncPixel(cy + r + 0.5), px, py, px, py);
    return true;
  }
  double lo = 0, hi = 0;
  if (r >= kFarRadius && BoxAngles(w.Left, w.Top, w.Right, w.Bottom, cx, cy, lo, hi)) {
    const int n = StepsBelow(kTwoPi, step, kMaxSweepSteps);
    return PaintFarVertices(canvas, w, lo, hi, 0, kTwoPi, step, n + 1, [&](long long j) {
      const double t = j > n ? kTwoPi : double(j) * step;
      return std::pair{cx + r * std::cos(t), cy - r * std::sin(t)};
    });
  }
  bool drawn = false;
  PolylineToScreen(canvas, w, true, cx + r, cy);
  Rotor turn(0, step);
  for (double a = step; a < kTwoPi; a += step) {
    turn.Next();
    drawn |= PolylineToScreen(canvas, w, false, cx + r * turn.c, cy - r * turn.s);
  }
  drawn |= PolylineToScreen(canvas, w, false, cx + r * std::cos(kTwoPi), cy - r * std::sin(kTwoPi));
  return drawn;
}

ScreenRect ScreenArcBox(double cx, double cy, double r, double start, double end) {
  const double sx = cx + r * std::cos(start), sy = cy - r * std::sin(start);
  const double ex = cx + r * std::cos(end), ey = cy - r * std::sin(end);
  ScreenRect box{std::min(sx, ex), std::min(sy, ey), std::max(sx, ex), std::max(sy, ey)};
  // Every quarter point of the circle that the counter-clockwise sweep from
  // start to end passes, whatever turn the stored angles are in.
  double sweep = end - start;
  if (!(sweep >= 0)) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;  // ran backwards: the canvas way
  for (int k = 0; k < 4; ++k) {
    double t = std::fmod(k * (kPi / 2) - start, kTwoPi);
    if (t < 0) t += kTwoPi;
    if (sweep >= kTwoPi || t <= sweep) {
      switch (k) {
        case 0: box.Right = std::max(box.Right, cx + r); break;
        case 1: box.Top = std::min(box.Top, cy - r); break;
        case 2: box.Left = std::min(box.Left, cx - r); break;
        default: box.Bottom = std::max(box.Bottom, cy + r); break;
      }
    }
  }
  return box;
}

bool PaintScreenArc(DrawCanvas& canvas, const ScreenRect& w, double cx, double cy, double r,
                    double start, double end) {
  // A damaged record's angles that are no numbers draw nothing.
  if (!std::isfinite(start) || !std::isfinite(end)) return false;
  // The sweep runs counter-clockwise from start to end within one turn.
  if (!(end >= start)) end = start + (std::fmod(end - start, kTwoPi) + kTwoPi);
  if (end - start > kTwoPi) end = start + kTwoPi;
  const ScreenRect box = ScreenArcBox(cx, cy, r, start, end);
  if (box.Right < w.Left || box.Left > w.Right || box.Bottom < w.Top || box.Top > w.Bottom)
    return false;
  const double sx = cx + r * std::cos(start), sy = cy - r * std::sin(start);
  const double ex = cx + r * std::cos(end), ey = cy - r * std::sin(end);
  const double step = r < 16 ? 10 * kDegree : PolylineStep(r);
  const bool onCanvas = r >= 16 && r < 160 && canvas.PenWidth() == 1 && PenLinetype < ltThick;
  // A short arc on the canvas is one chord.
  const double chord = onCanvas && end - start < 0.087 ? std::max(step, end - start) : step;
  if (PassesAroundWindow(canvas, w, cx, cy, r, chord)) return false;
  if (onCanvas) {
    canvas.SetPenStyle(LinetypePenStyle(PenLinetype));
    if (std::fabs(end - start) < 0.087) {
      MoveToScreen(canvas, sx, sy);
      LineToScreen(canvas, ex, ey);
    } else {
      canvas.Arc(TruncPixel(cx - r), TruncPixel(cy - r), TruncPixel(cx + r + 0.5),
                 TruncPixel(cy + r + 0.5), TruncPixel(sx), TruncPixel(sy), TruncPixel(ex),
                 TruncPixel(ey));
    }
    return true;
  }
  const int steps = StepsBelow(end - start, step, kMaxSweepSteps);
  double lo = 0, hi = 0;
  if (r >= kFarRadius && BoxAngles(w.Left, w.Top, w.Right, w.Bottom, cx, cy, lo, hi)) {
    return PaintFarVertices(canvas, w, lo, hi, start, end, step, steps + 1, [&](long long j) {
      if (j == 0) return std::pair{sx, sy};
      if (j > steps) return std::pair{ex, ey};
      const double t = start + double(j) * step;
      return std::pair{cx + r * std::cos(t), cy - r * std::sin(t)};
    });
  }
  bool drawn = false;
  PolylineToScreen(canvas, w, true, sx, sy);
  Rotor turn(start, step);
  for (int k = 0; k < steps; ++k) {
    turn.Next();
    drawn |= PolylineToScreen(canvas, w, false, cx + r * turn.c, cy - r * turn.s);
  }
  drawn |= PolylineToScreen(canvas, w, false, ex, ey);
  return drawn;
}

void ScaleDimSizes(double (&sizes)[7], double factor) {
  sizes[0] = ArrowWidth * factor;
  sizes[1] = ArrowHeight * factor;
  sizes[2] = DimOutLen * factor;
  sizes[3] = DimOverLen * factor;
  sizes[4] = DimSpace * factor;
  sizes[5] = DimTextShift * factor;
  sizes[6] = 3.2 * factor;
}

// ---- the same on a drawing window's canvas and clip window ----

void SelectPen(TChildForm* form, int linetype, int paletteIndex, int widthFlag) {
  SelectPen(*form->DrawCanvas, linetype, paletteIndex, widthFlag);
}

void MoveToScreen(TChildForm* form, double x, double y) { MoveToScreen(*form->DrawCanvas, x, y); }

void LineToScreen(TChildForm* form, double x, double y) { LineToScreen(*form->DrawCanvas, x, y); }

std::uint32_t ClipOutcode(const TChildForm* form, double x, double y) {
  return ClipOutcode(form->ViewWindow, x, y);
}

bool PaintClippedSegment(TChildForm* form, double x1, double y1, double x2, double y2) {
  return PaintClippedSegment(*form->DrawCanvas, form->ViewWindow, x1, y1, x2, y2);
}

bool PolylineToScreen(TChildForm* form, bool start, double x, double y) {
  return PolylineToScreen(*form->DrawCanvas, form->ViewWindow, start, x, y);
}

bool PaintScreenCircle(TChildForm* form, double cx, double cy, double r) {
  return PaintScreenCircle(*form->DrawCanvas, form->ViewWindow, cx, cy, r);
}

bool PaintScreenArc(TChildForm* form, double cx, double cy, double r, double start, double end) {
  return PaintScreenArc(*form->DrawCanvas, form->ViewWindow, cx, cy, r, start, end);
}

void ScaleDimSizes(TChildForm* form, double factor) { ScaleDimSizes(form->ScaledDimSizes, factor); }

}  // namespace korvo

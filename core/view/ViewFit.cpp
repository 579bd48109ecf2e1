#include "core/view/ViewFit.h"

#include "core/Child.h"
#include "core/geometry/ArcExtent.h"
#include "core/geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvo {

namespace {

struct Box {
  double minX, minY, maxX, maxY;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
};

// The angle swept counter-clockwise from start to end: an end stored below
// its start still runs on through zero.
double Sweep(double start, double end) {
  double sweep = end - start;
  if (sweep < 0) sweep = std::fmod(sweep, kTwoPi) + kTwoPi;
  return sweep;
}

// An ellipse (centre, rotation, semi-axes, parameter angles start to end):
// its end points and the points of its sweep where x or y is extreme.
void AddEllipse(Box& box, const ElementData& d) {
  const double cx = d.Double(0), cy = d.Double(1), rot = d.Double(2), a = d.Double(3), b = d.Double(4);
  const double start = d.Double(5), end = d.Double(6);
  const double c = std::cos(rot), s = std::sin(rot);
  auto add = [&](double t) { box.Add(cx + a * std::cos(t) * c - b * std::sin(t) * s, cy + a * std::cos(t) * s + b * std::sin(t) * c); };
  add(start);
  add(end);
  const double tx = std::atan2(-b * s, a * c);
  const double ty = std::atan2(b * c, a * s);
  const double sweep = Sweep(start, end);
  for (double e : {tx, tx + kPi, ty, ty + kPi})
    if (OnSweep(e, start, sweep)) add(e);
}

void AddElement(Box& box, const ElementHeader& h, const ElementData& d) {
  int kind = h.Kind();
  switch (kind) {
    case ekPoint:
    case ekSymbol: box.Add(d.Double(0), d.Double(1)); break;
    case ekLine:
      box.Add(d.Double(0), d.Double(1));
      box.Add(d.Double(2), d.Double(3));
      break;
    case ekCircle: {
      double r = d.Double(2);
      box.Add(d.Double(0) - r, d.Double(1) - r);
      box.Add(d.Double(0) + r, d.Double(1) + r);
      break;
    }
    case ekArc: {
      const double start = d.Double(3);
      ForArcExtentPoints(d.Double(0), d.Double(1), d.Double(2), start, Sweep(start, d.Double(4)),
                         [&](double x, double y) { box.Add(x, y); });
      break;
    }
    case ekEllipse: AddEllipse(box, d); break;
    case ekCurve:
      for (int i = 0; i < std::min(h.Count(), kCurvePointsPerRecord); ++i) box.Add(d.CurveX(i), d.CurveY(i));
      break;
    case ekHatch:
      for (int i = 0; i < std::min(h.Count(), kHatchSegmentsPerRecord); ++i) {
        box.Add(d.HatchX1(i), d.HatchY1(i));
        box.Add(d.HatchX2(i), d.HatchY2(i));
      }
      break;
    default:
      if (IsDimensionKind(kind) || IsAnnotationKind(kind)) box.Add(d.Float(0), d.Float(1));
      break;
  }
}

std::int32_t ToPixelOffset(double v) {
  constexpr double lim = 1e9;
  if (!std::isfinite(v)) return 0;
  return std::int32_t(std::clamp(v, -lim, lim));
}

}  // namespace

void FitPaperView(TChildForm* window) {
  const PageRecord& page = window->Pages[window->CurrentPage];
  PaperSizeMm paper = PaperDimensions[std::min<int>(page.Paper, paA4)];
  double w = paper.Width + 2.5;
  double h = paper.Height + 2.5;
  if (page.Orientation == orPortrait) std::swap(w, h);
  double drawScale = page.DrawScale > 0 && std::isfinite(page.DrawScale) ? page.DrawScale : 1.0;
  Box box{page.OriginX, page.OriginY, page.OriginX + w / drawScale, page.OriginY + h / drawScale};
  if (!std::isfinite(box.minX) || !std::isfinite(box.minY)) box = {0.0, 0.0, w, h};

  // The shown elements' own box beside: where the view cannot take in the
  // paper and them at the least scale, it shows them.
  Box figures{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (std::int32_t i = 0; i < window->ElementCount; ++i) {
    if (window->ElementStates[i] & esDeleted) continue;
    const ElementHeader& hd = window->ElementHeaders[i];
    if (!window->PageShown[hd.Page()]) continue;
    AddElement(figures, hd, window->ElementRecords[i]);
  }
  if (figures.minX <= figures.maxX) {
    box.Add(figures.minX, figures.minY);
    box.Add(figures.maxX, figures.maxY);
  }

  double dx = box.maxX - box.minX;
  double dy = box.maxY - box.minY;
  double viewW = (window->ViewWindow.Right - window->ViewWindow.Left) * 0.28;
  double viewH = (window->ViewWindow.Bottom - window->ViewWindow.Top) * 0.28;
  double scale = 0.98 * std::min(viewW / dx, viewH / dy);
  if (!std::isfinite(scale)) scale = 1.0;
  const bool tooLarge = scale < 0.00001;
  scale = std::clamp(scale, 0.00001, 10000.0);
  // A drawing far from its paper would otherwise leave both out of view,
  // centred on the empty stretch between them.
  const Box& centred = tooLarge && figures.minX <= figures.maxX ? figures : box;
  double bx = (centred.minX + centred.maxX) * 0.5;
  double by = (centred.minY + centred.maxY) * 0.5;
  window->ViewOffsetX = ToPixelOffset(-bx * scale * PixelsPerMm);
  window->ViewOffsetY = ToPixelOffset(by * scale * PixelsPerMm - 2);
  window->ViewScale = scale;
  ShowScale(window, scale);
}

}  // namespace korvo

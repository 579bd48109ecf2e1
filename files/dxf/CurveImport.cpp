#include "files/dxf/CurveImport.h"

#include "core/geometry/Nurbs.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/view/FigureEmitter.h"

#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

// What the element may stray from the samples: the samples themselves stray
// up to kSplineSampleGap from the spline.
constexpr double kElementGap = kImportTolerance - kSplineSampleGap;

// The square of a point's gap from a segment: compared with the square of
// the limit, as every gap here is, without a root taken for each.
double SegmentGap2(double ax, double ay, double bx, double by, double px, double py) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double s = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  s = std::clamp(s, 0.0, 1.0);
  const double gx = ax + s * dx - px, gy = ay + s * dy - py;
  return gx * gx + gy * gy;
}

constexpr double kElementGap2 = kElementGap * kElementGap;

// Whether a point lies within kElementGap of the polyline through the
// points first..last (at(i) gives point i). Its chords are tried outward
// from the one at the share of the way where the point most likely lies, so
// that a point near the polyline is settled at once.
template <class At>
bool NearPolyline(const At& at, std::size_t first, std::size_t last, double x, double y, double share) {
  if (first == last) {
    const PlanePoint q = at(first);
    return (q.X - x) * (q.X - x) + (q.Y - y) * (q.Y - y) <= kElementGap2;
  }
  const std::size_t chords = last - first;
  const std::size_t start = first + std::min(chords - 1, std::size_t(std::clamp(share, 0.0, 1.0) * double(chords)));
  auto near = [&](std::size_t i) {
    const PlanePoint a = at(i), b = at(i + 1);
    return SegmentGap2(a.X, a.Y, b.X, b.Y, x, y) <= kElementGap2;
  };
  for (std::size_t step = 0;; ++step) {
    const bool before = start >= first + step, after = step > 0 && start + step < last;
    if (!before && !after) return false;
    if ((before && near(start - step)) || (after && near(start + step))) return true;
  }
}

// The samples at n points spread evenly along the spline's length; false
// when there are too few samples for n distinct ones.
bool Pick(const std::vector<PlanePoint>& p, const std::vector<double>& along, int n, std::vector<std::size_t>& at) {
  at.clear();
  const double total = along.back();
  std::size_t i = 0;
  for (int k = 0; k < n; ++k) {
    const double want = total * k / (n - 1);
    while (i + 1 < p.size() && along[i + 1] <= want) ++i;
    std::size_t pick = i;
    if (i + 1 < p.size() && along[i + 1] - want < want - along[i]) pick = i + 1;
    if (k == n - 1) pick = p.size() - 1;
    if (!at.empty() && pick <= at.back()) pick = at.back() + 1;
    if (pick >= p.size()) return false;
    at.push_back(pick);
  }
  return at.back() == p.size() - 1;
}

// Whether the painters' curve through the picked samples (as the store keeps
// them, in single precision) follows the samples within kElementGap, both ways.
bool CurveFollows(const std::vector<PlanePoint>& p, const std::vector<std::size_t>& at, std::vector<float>& x,
                  std::vector<float>& y) {
  const int n = int(at.size());
  x.resize(std::size_t(n));
  y.resize(std::size_t(n));
  for (int k = 0; k < n; ++k) {
    x[std::size_t(k)] = float(p[at[std::size_t(k)]].X);
    y[std::size_t(k)] = float(p[at[std::size_t(k)]].Y);
  }
  static float outX[kMaxCurveOutput], outY[kMaxCurveOutput];
  CurveSplinePoints(x.data(), y.data(), n, outX, outY, nullptr, nullptr, kCurveChordsPerSpan);
  for (int span = 0; span + 1 < n; ++span) {
    const std::size_t first = at[std::size_t(span)], last = at[std::size_t(span) + 1];
    const int from = span * kCurveChordsPerSpan, to = from + kCurveChordsPerSpan;
    const auto sample = [&](std::size_t i) { return p[i]; };
    const auto chordEnd = [&](std::size_t k) { return PlanePoint{outX[k], outY[k]}; };
    for (int k = from; k <= to; ++k)
      if (!NearPolyline(sample, first, last, outX[k], outY[k], double(k - from) / kCurveChordsPerSpan)) return false;
    for (std::size_t i = first; i <= last; ++i)
      if (!NearPolyline(chordEnd, std::size_t(from), std::size_t(to), p[i].X, p[i].Y,
                        double(i - first) / double(last - first)))
        return false;
  }
  return true;
}

}  // namespace

bool AppendSampledSpline(TDrawing* drawing, const std::vector<PlanePoint>& samples) {
  std::vector<PlanePoint> p;
  for (const PlanePoint& q : samples)
    if (std::isfinite(q.X) && std::isfinite(q.Y) && (p.empty() || q.X != p.back().X || q.Y != p.back().Y))
      p.push_back(q);
  if (p.size() < 2) return true;
  std::vector<double> along(p.size(), 0.0);
  for (std::size_t i = 1; i < p.size(); ++i) {
    const double dx = p[i].X - p[i - 1].X, dy = p[i].Y - p[i - 1].Y;
    along[i] = along[i - 1] + std::sqrt(dx * dx + dy * dy);
  }
  if (p.size() > 2) {
    std::vector<std::size_t> at;
    std::vector<float> x, y;
    for (int n : {4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 160, kMaxCurvePoints}) {
      if (!Pick(p, along, n, at) || !CurveFollows(p, at, x, y)) continue;
      const std::int32_t records = (n + kCurvePointsPerRecord - 1) / kCurvePointsPerRecord;
      if (StoreRoom(drawing) < records) return false;
      AppendCurve(drawing, false, x.data(), y.data(), n);
      return true;
    }
  }
  // Lines: from each kept sample to the farthest one whose chord keeps the
  // samples between within the element's share of the tolerance.
  std::size_t from = 0;
  while (from + 1 < p.size()) {
    std::size_t to = from + 1;
    while (to + 1 < p.size()) {
      bool fits = true;
      for (std::size_t i = from + 1; i <= to && fits; ++i)
        fits = SegmentGap2(p[from].X, p[from].Y, p[to + 1].X, p[to + 1].Y, p[i].X, p[i].Y) <= kElementGap2;
      if (!fits) break;
      ++to;
    }
    if (StoreFull(drawing)) return false;
    AppendLine(drawing, false, p[from].X, p[from].Y, p[to].X, p[to].Y);
    from = to;
  }
  return true;
}

}  // namespace korvo

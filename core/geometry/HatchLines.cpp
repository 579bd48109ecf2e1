#include "core/geometry/HatchLines.h"

#include "core/geometry/Geometry.h"

#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

constexpr double kFar = 99999.0;
constexpr double kSampleStep = 0.087;  // radians between the sampled points of circles and arcs
constexpr double kVertexGap = 0.00005;

struct Crossing {
  double x, y, d;  // d: distance from the scan line's start A
};

// The extent of an element along the pitch direction (nx, ny).
void Extent(const HatchBoundary& b, double nx, double ny, double& lo, double& hi) {
  if (b.kind == 1) {
    const double a = b.v[0] * nx + b.v[1] * ny, c = b.v[2] * nx + b.v[3] * ny;
    lo = std::min(a, c);
    hi = std::max(a, c);
  } else {
    const double c = b.v[0] * nx + b.v[1] * ny;
    lo = c - std::fabs(b.v[2]);
    hi = c + std::fabs(b.v[2]);
  }
}

// Whether the crossing lies on the closed segment. The crossing of a scan
// line through a vertex, computed from each of the two segments meeting
// there, may fall a rounding error beyond either end: both must count, so
// that the pair of crossings moves the scan line off the vertex.
bool OnClosedSegment(double x1, double y1, double x2, double y2, double px, double py) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double length2 = dx * dx + dy * dy;
  if (length2 < GeomTolerance) return ProjectsOnSegment(x1, y1, x2, y2, px, py);
  const double t = ((px - x1) * dx + (py - y1) * dy) / length2;
  constexpr double kSlack = 1e-9;
  return t >= -kSlack && t <= 1.0 + kSlack;
}

// The crossings of one element with the scan line A-B.
void Cross(const HatchBoundary& b, double ax, double ay, double bx, double by, std::vector<Crossing>& out) {
  if (b.kind == 1) {
    double x = 0, y = 0;
    if (IntersectLineLine(b.v[0], b.v[1], b.v[2], b.v[3], ax, ay, bx, by, x, y) == 1 &&
        OnClosedSegment(b.v[0], b.v[1], b.v[2], b.v[3], x, y))
      out.push_back({x, y, 0});
    return;
  }
  double xa = 0, ya = 0, xb = 0, yb = 0;
  const int n = IntersectLineCircle(ax, ay, bx, by, b.v[0], b.v[1], b.v[2], xa, ya, xb, yb);
  const auto take = [&](double x, double y) {
    if (b.kind == 2 || PseudoAngleOnArc(b.v[0], b.v[1], b.v[3], b.v[4], x, y)) out.push_back({x, y, 0});
  };
  if (n >= 1) take(xa, ya);
  if (n == 2) take(xb, yb);
}

}  // namespace

HatchStatus GenerateHatchLines(const std::vector<HatchBoundary>& boundary, double angleDeg, double pitch,
                               std::vector<HatchSegment>& out) {
  out.clear();
  std::vector<const HatchBoundary*> items;
  for (const HatchBoundary& b : boundary)
    if (b.kind >= 1 && b.kind <= 3) items.push_back(&b);
  if (items.empty()) return hsOk;

  const double t = DegToRadian(angleDeg);
  const double ex = kFar * std::cos(t - kPi / 2), ey = kFar * std::sin(t - kPi / 2);

  // The boundary point nearest to the far point; a later one only when strictly nearer.
  bool haveNearest = false;
  double nx0 = 0, ny0 = 0, nearest = 0;
  const auto consider = [&](double x, double y) {
    const double d = PointDistance(x, y, ex, ey);
    if (!haveNearest || d < nearest) {
      haveNearest = true;
      nearest = d;
      nx0 = x;
      ny0 = y;
    }
  };
  for (const HatchBoundary* b : items) {
    if (b->kind == 1) {
      consider(b->v[0], b->v[1]);
      consider(b->v[2], b->v[3]);
      continue;
    }
    const double from = b->kind == 2 ? 0.0 : b->v[3];
    const double to = b->kind == 2 ? kTwoPi : b->v[4];
    for (double a = from; a < to; a += kSampleStep)
      consider(b->v[0] + b->v[2] * std::cos(a), b->v[1] + b->v[2] * std::sin(a));
  }

  const double ux = std::cos(t), uy = std::sin(t);
  const double nx = std::cos(t + kPi / 2), ny = std::sin(t + kPi / 2);
  const double px = pitch * nx, py = pitch * ny;
  double sx = nx0 + px, sy = ny0 + py;

  // Elements in the order their extent begins along the pitch direction, so
  // that each scan line looks only at the elements it can meet. The order of
  // the crossings does not depend on it: they are sorted by distance, and two
  // at the same distance move the scan line.
  struct Band {
    double lo, hi;
    const HatchBoundary* b;
  };
  std::vector<Band> bands;
  bands.reserve(items.size());
  for (const HatchBoundary* b : items) {
    double lo = 0, hi = 0;
    Extent(*b, nx, ny, lo, hi);
    bands.push_back({lo, hi, b});
  }
  std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.lo < b.lo; });
  std::size_t next = 0;
  std::vector<const Band*> active;

  std::vector<Crossing> crossings;
  for (;;) {
    const double ax = sx + kFar * ux, ay = sy + kFar * uy;
    const double bx = sx - kFar * ux, by = sy - kFar * uy;
    const double level = sx * nx + sy * ny;
    const double margin = 1e-9 * (std::fabs(level) + 1.0) + 1e-6;
    while (next < bands.size() && bands[next].lo <= level + margin) active.push_back(&bands[next++]);
    std::erase_if(active, [&](const Band* b) { return b->hi < level - margin; });

    crossings.clear();
    for (const Band* b : active) {
      Cross(*b->b, ax, ay, bx, by, crossings);
      if (int(crossings.size()) >= kHatchCrossingLimit) {
        out.clear();
        return hsTooManyCrossings;
      }
    }
    if (crossings.empty()) break;
    for (Crossing& c : crossings) c.d = PointDistance(ax, ay, c.x, c.y);
    std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.d < b.d; });
    bool shift = crossings.size() % 2 != 0;
    for (std::size_t k = 1; k < crossings.size() && !shift; ++k)
      if (PointDistance(crossings[k - 1].x, crossings[k - 1].y, crossings[k].x, crossings[k].y) < kVertexGap)
        shift = true;
    if (shift) {
      sx += 0.01 * px;
      sy += 0.01 * py;
      continue;
    }
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      if (int(out.size()) + 1 >= kHatchSegmentLimit) {
        out.clear();
        return hsTooManySegments;
      }
      out.push_back({float(crossings[k].x), float(crossings[k].y), float(crossings[k + 1].x), float(crossings[k + 1].y)});
    }
    sx += px;
    sy += py;
  }
  return hsOk;
}

}  // namespace korvo

#include "core/geometry/CornerGeometry.h"

#include "core/geometry/Geometry.h"

#include <cmath>

namespace korvo {

namespace {

// Two points of a crossing: two crossings in the kernel's order, a touch twice,
// false for none or a result that is no number.
struct Pair {
  double x[2] = {}, y[2] = {};
};

bool Finite(int n, const Pair& p) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p.x[i]) || !std::isfinite(p.y[i])) return false;
  return true;
}

bool TwoOf(int n, Pair& p) {
  if (n < 1 || !Finite(n, p)) return false;
  if (n == 1) p.x[1] = p.x[0], p.y[1] = p.y[0];
  return true;
}

bool LineAround(double x1, double y1, double x2, double y2, double tx, double ty, double d, Pair& p) {
  return TwoOf(IntersectLineCircle(x1, y1, x2, y2, tx, ty, d, p.x[0], p.y[0], p.x[1], p.y[1]), p);
}

bool CircleAround(double cx, double cy, double r, double tx, double ty, double d, Pair& p) {
  return TwoOf(IntersectCircleCircleStrict(cx, cy, r, tx, ty, d, p.x[0], p.y[0], p.x[1], p.y[1]), p);
}

// The four segments from each of a to each of b, a1 b1, a1 b2, a2 b1, a2 b2.
void AddAll(ChamferTable& table, const Pair& a, const Pair& b) {
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k) table.Add(a.x[i], a.y[i], b.x[k], b.y[k]);
}

// The line-circle segments, each from the line to the circle unless reversed.
void LineCircleSegments(ChamferTable& table, double x1, double y1, double x2, double y2, double cx, double cy,
                        double r, double d, bool reversed) {
  Pair t;
  const int n = IntersectLineCircle(x1, y1, x2, y2, cx, cy, r, t.x[0], t.y[0], t.x[1], t.y[1]);
  if (n < 1 || !Finite(n, t)) return;
  auto add = [&](double lx, double ly, double kx, double ky) {
    if (reversed)
      table.Add(kx, ky, lx, ly);
    else
      table.Add(lx, ly, kx, ky);
  };
  if (n == 1) {
    // Touching: the line's direction is taken with the centre on its right.
    if (SignedLineDistance(x1, y1, x2, y2, cx, cy) > 0) std::swap(x1, x2), std::swap(y1, y2);
    Pair l, c;
    if (!LineAround(x1, y1, x2, y2, t.x[0], t.y[0], d, l) || !CircleAround(cx, cy, r, t.x[0], t.y[0], d, c)) return;
    add(l.x[0], l.y[0], c.x[0], c.y[0]);
    add(l.x[1], l.y[1], c.x[1], c.y[1]);
    return;
  }
  for (int i = 0; i < 2; ++i) {
    Pair l, c;
    if (!LineAround(x1, y1, x2, y2, t.x[i], t.y[i], d, l) || !CircleAround(cx, cy, r, t.x[i], t.y[i], d, c)) continue;
    for (int a = 0; a < 2; ++a)
      for (int b = 0; b < 2; ++b) add(l.x[a], l.y[a], c.x[b], c.y[b]);
  }
}

}  // namespace

void ChamferTable::Add(double x1, double y1, double x2, double y2) {
  if (Count >= kCapacity) return;
  Entries[Count++] = ChamferCandidate{x1, y1, x2, y2, (x1 + x2) / 2, (y1 + y2) / 2, 0.0};
}

void ChamferCandidatesLineLine(ChamferTable& table, double ax1, double ay1, double ax2, double ay2, double bx1,
                               double by1, double bx2, double by2, double d) {
  double vx = 0, vy = 0;
  if (IntersectLineLine(ax1, ay1, ax2, ay2, bx1, by1, bx2, by2, vx, vy) == 0 || !std::isfinite(vx) ||
      !std::isfinite(vy))
    return;
  Pair a, b;
  if (!LineAround(ax1, ay1, ax2, ay2, vx, vy, d, a) || !LineAround(bx1, by1, bx2, by2, vx, vy, d, b)) return;
  AddAll(table, a, b);
}

void ChamferCandidatesLineCircle(ChamferTable& table, double x1, double y1, double x2, double y2, double cx,
                                 double cy, double r, double d) {
  LineCircleSegments(table, x1, y1, x2, y2, cx, cy, r, d, false);
}

void ChamferCandidatesCircleLine(ChamferTable& table, double x1, double y1, double x2, double y2, double cx,
                                 double cy, double r, double d) {
  LineCircleSegments(table, x1, y1, x2, y2, cx, cy, r, d, true);
}

void ChamferCandidatesCircleCircle(ChamferTable& table, double ax, double ay, double ar, double bx, double by,
                                   double br, double d) {
  Pair t;
  const int n = IntersectCircleCircleStrict(ax, ay, ar, bx, by, br, t.x[0], t.y[0], t.x[1], t.y[1]);
  if (n < 1 || !Finite(n, t)) return;
  for (int i = 0; i < n; ++i) {
    Pair a, b;
    if (!CircleAround(ax, ay, ar, t.x[i], t.y[i], d, a) || !CircleAround(bx, by, br, t.x[i], t.y[i], d, b)) continue;
    if (n == 1) {
      table.Add(a.x[0], a.y[0], b.x[1], b.y[1]);
      table.Add(a.x[1], a.y[1], b.x[0], b.y[0]);
    } else {
      AddAll(table, a, b);
    }
  }
}

void LineCircleMeetPoint(double x1, double y1, double x2, double y2, double cx, double cy, double r, double rx,
                         double ry, double& x, double& y) {
  Pair t;
  const int n = IntersectLineCircle(x1, y1, x2, y2, cx, cy, r, t.x[0], t.y[0], t.x[1], t.y[1]);
  if (n == 2 && Finite(2, t)) {
    NearerPoint(t.x[0], t.y[0], t.x[1], t.y[1], rx, ry, x, y);
  } else if (n == 1 && Finite(1, t)) {
    x = t.x[0];
    y = t.y[0];
  } else {
    double a = 0, b = 0, c = 0;
    LineEquation(x1, y1, x2, y2, a, b, c);
    const double s = a * cx + b * cy + c;
    x = cx - s * a;
    y = cy - s * b;
  }
}

void CircleCircleMeetPoint(double ax, double ay, double ar, double bx, double by, double br, double rx, double ry,
                           double& x, double& y) {
  Pair t;
  const int n = IntersectCircleCircleStrict(ax, ay, ar, bx, by, br, t.x[0], t.y[0], t.x[1], t.y[1]);
  if (n == 2 && Finite(2, t)) {
    NearerPoint(t.x[0], t.y[0], t.x[1], t.y[1], rx, ry, x, y);
    return;
  }
  if (n == 1 && Finite(1, t)) {
    x = t.x[0];
    y = t.y[0];
    return;
  }
  double ux = 0, uy = 0;
  const double D = UnitVector(ax, ay, bx, by, ux, uy);
  if (D > ar + br) {
    const double k = ar + (D - ar - br) / 2;
    x = ax + k * ux;
    y = ay + k * uy;
    return;
  }
  const double h = (std::fabs(ar - br) - D) / 2;
  if (ar <= br) {
    x = ax - (ar + h) * ux;
    y = ay - (ar + h) * uy;
  } else {
    x = bx + (br + h) * ux;
    y = by + (br + h) * uy;
  }
}

void PointBeyond(double ax, double ay, double bx, double by, double t, double& x, double& y) {
  double ux = 0, uy = 0;
  UnitVector(ax, ay, bx, by, ux, uy);
  x = bx + t * ux;
  y = by + t * uy;
}

}  // namespace korvo

/*
 * Centres of circles of a given radius tangent to two lines, circles or points, the circles
 * tangent to three lines, circles found by a grid of numeric starts, and lines tangent to circles.
 * Each solver appends its candidates to a fixed-capacity table whose Add silently drops entries
 * past kCapacity, so later candidates are lost once it is full. Solvers add nothing for
 * coincident, parallel or impossible inputs, and SortByDistance reorders a table once its Distance
 * values are set.
 */
#include "core/geometry/Tangents.h"

#include "core/geometry/Geometry.h"

#include <algorithm>
#include <cmath>

namespace korvo {

void TangentCircleTable::Add(double x, double y, double radius) {
  // A full table ignores the entry without reporting it; Distance starts at 0.
  if (Count >= kCapacity) return;
  Entries[Count++] = {x, y, radius, 0.0};
}

void TangentLineTable::Add(double x1, double y1, double x2, double y2) {
  if (Count >= kCapacity) return;
  Entries[Count++] = {x1, y1, x2, y2, 0.0};
}

void TangentCentresLineLine(TangentCircleTable& table, double x1, double y1, double x2, double y2, double x3,
                            double y3, double x4, double y4, double r) {
  double a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
  LineEquation(x1, y1, x2, y2, a1, b1, c1);
  LineEquation(x3, y3, x4, y4, a2, b2, c2);
  // Zero when the lines are parallel: no centre stands at a fixed value from both.
  const double det = a2 * b1 - a1 * b2;
  if (std::fabs(det) < GeomTolerance) return;
  const double w = 1.0 / det;
  // Each pair is the value the centre takes in the first and in the second line's equation; the
  // four sign pairs give the four corners between two crossing lines.
  const double sides[4][2] = {{-r, -r}, {r, r}, {-r, r}, {r, -r}};
  for (const auto& s : sides) {
    const double e1 = c1 - s[0], e2 = c2 - s[1];
    // Cramer's rule on a1 x + b1 y + c1 = s[0] and a2 x + b2 y + c2 = s[1], written with det as
    // its negative.
    table.Add((b2 * e1 - b1 * e2) * w, (a1 * e2 - a2 * e1) * w);
  }
}

void OffsetLineCircleCentres(TangentCircleTable& table, int side, double rho, double a, double b, double m,
                             double cx, double cy, double r) {
  // h runs from the circle's centre to the line offset by side * r; q is the squared half chord of
  // the rho circle on that line. Example: line y = 0 (a = 0, b = 1, c = 0), centre (0, 2), r = 1,
  // rho = 3, side = 1: m = 2, h = -1, q = 8, centres (±2.83, 1).
  const double h = side * r - m;
  const double q = rho * rho - h * h;
  // A line that only touches the rho circle or misses it gives no centre.
  if (q <= GeomTolerance) return;
  const double s = std::sqrt(q);
  const double bx = cx + h * a, by = cy + h * b;
  const double tx = b, ty = -a;
  // The order turns with the side, so that the candidates run the same way round.
  const double first = side > 0 ? s : -s;
  table.Add(bx + first * tx, by + first * ty);
  table.Add(bx - first * tx, by - first * ty);
}

void TangentCentresLineCircle(TangentCircleTable& table, double x1, double y1, double x2, double y2, double cx,
                              double cy, double R, double r) {
  double a = 0, b = 0, c = 0;
  LineEquation(x1, y1, x2, y2, a, b, c);
  const double m = a * cx + b * cy + c;
  // Each side of the line, tangent outside the circle (r + R) and inside it or around it (|r -
  // R|).
  const double calls[4][2] = {{1, r + R}, {-1, r + R}, {1, std::fabs(r - R)}, {-1, std::fabs(r - R)}};
  for (const auto& k : calls) OffsetLineCircleCentres(table, int(k[0]), k[1], a, b, m, cx, cy, r);
}

void CentresAtDistances(TangentCircleTable& table, double c1x, double c1y, double ex, double ey, long double l,
                        long double rho1, long double rho2) {
  // l is the squared centre distance, not the distance; f is the base point's share of the way
  // from c1 to c2. Example: c1 (0, 0), c2 (4, 0), rho 2 and 2: l = 16, g = 16, f = 0.5, d = 0, so
  // one centre at (2, 0).
  const long double g = l + rho1 * rho1 - rho2 * rho2;
  const long double d = 4 * rho1 * rho1 * l - g * g;
  // A slightly negative d from rounding still counts as the touching case below.
  if (d <= -5e-10L) return;
  const long double f = g / (2 * l);
  const long double bx = c1x + f * ex, by = c1y + f * ey;
  if (d < GeomTolerance) {
    table.Add(double(bx), double(by));
    return;
  }
  // Half the chord, scaled by 1 / (2l) because (ex, ey) is not a unit vector.
  const long double s = std::sqrt(d) / (2 * l);
  table.Add(double(bx - s * ey), double(by + s * ex));
  table.Add(double(bx + s * ey), double(by - s * ex));
}

void TangentCentresCircleCircle(TangentCircleTable& table, double c1x, double c1y, double R1, double c2x,
                                double c2y, double R2, double r) {
  const double ex = c2x - c1x, ey = c2y - c1y;
  const long double l = static_cast<long double>(ex) * ex + static_cast<long double>(ey) * ey;
  // Concentric circles give no centres.
  if (l < GeomTolerance) return;
  // Outside both, inside both, and outside one while inside the other.
  const double pairs[4][2] = {{r + R1, r + R2}, {R1 - r, R2 - r}, {r - R1, r + R2}, {r + R1, r - R2}};
  for (const auto& p : pairs) CentresAtDistances(table, c1x, c1y, ex, ey, l, p[0], p[1]);
}

void TangentCentresPointLine(TangentCircleTable& table, double px, double py, double x1, double y1, double x2,
                             double y2, double r) {
  double a = 0, b = 0, c = 0;
  LineEquation(x1, y1, x2, y2, a, b, c);
  double d = a * px + b * py + c;
  if (std::fabs(d) < GeomTolerance) return;
  double nx = a, ny = b;
  // The normal turned towards the point, so the centre lies on the point's side of the line.
  if (d < 0) {
    nx = -nx;
    ny = -ny;
    d = -d;
  }
  // t is how far the centre's line sits from the point along the normal; q is the squared offset
  // along the line. Example: line y = 0, point (0, 1), r = 1: t = 0, q = 1, centres (1, 1) and
  // (-1, 1).
  const double t = d - r;
  const double q = r * r - t * t;
  // A point more than 2r from the line is out of reach.
  if (q < -GeomTolerance) return;
  const double fx = px - t * nx, fy = py - t * ny;
  if (q < GeomTolerance) {
    table.Add(fx, fy);
    return;
  }
  const double s = std::sqrt(q);
  table.Add(fx + s * ny, fy - s * nx);
  table.Add(fx - s * ny, fy + s * nx);
}

bool TangentCentresPointCircle(TangentCircleTable& table, double px, double py, double cx, double cy, double R,
                               double r) {
  const double ex = cx - px, ey = cy - py;
  const double l = ex * ex + ey * ey;
  // False only when the point is the circle's centre.
  if (l < GeomTolerance) return false;
  const double d = PointDistance(cx, cy, px, py);
  // A point on the circle reports success without adding any centre.
  if (std::fabs(d - R) < GeomTolerance) return true;
  // The centres at distance r from the point and rho from the circle's centre.
  auto centres = [&](double rho, bool tested) {
    const double g = l + r * r - rho * rho;
    const double disc = 4 * r * r * l - g * g;
    const double bx = px + g / (2 * l) * ex, by = py + g / (2 * l) * ey;
    if (tested && disc < -GeomTolerance) return;
    if (tested && disc < GeomTolerance) {
      table.Add(bx, by);
      return;
    }
    const double s = std::sqrt(std::max(disc, 0.0)) / (2 * l);
    table.Add(bx - s * ey, by + s * ex);
    table.Add(bx + s * ey, by - s * ex);
  };
  // A point inside the circle needs a circle inside it; a near one only touches from outside; once
  // 2r reaches d + R both kinds are taken, untested and with a negative discriminant clamped to 0.
  if (d < R) {
    centres(std::fabs(r - R), true);
  } else if (2 * r < d + R) {
    centres(r + R, true);
  } else {
    centres(r - R, false);
    centres(r + R, false);
  }
  return true;
}

void TangentCentresPointPoint(TangentCircleTable& table, double p1x, double p1y, double p2x, double p2y,
                              double r) {
  double xa = 0, ya = 0, xb = 0, yb = 0;
  // Only two distinct meets give centres; a touch or miss gives none.
  if (IntersectCircleCircleStrict(p1x, p1y, r, p2x, p2y, r, xa, ya, xb, yb) != 2) return;
  table.Add(xa, ya);
  table.Add(xb, yb);
}

namespace {

struct Line3 {
  double x1, y1, x2, y2, a, b, c;
};

bool Parallel(const Line3& p, const Line3& q) { return std::fabs(p.a * q.b - q.a * p.b) < GeomTolerance; }

// Between the parallel lines i and j, touching line k.
int BetweenParallels(TangentCircleTable& table, const Line3& i, const Line3& j, const Line3& k) {
  // Half the signed distance from line i to a point of line j: the middle line sits there and the
  // radius is its size.
  const double h = -0.5 * SignedLineDistance(i.x1, i.y1, i.x2, i.y2, j.x1, j.y1);
  if (std::fabs(h) < GeomTolerance) return tlParallelTooClose;
  double ux = 0, uy = 0;
  UnitVector(i.x1, i.y1, i.x2, i.y2, ux, uy);
  double am = 0, bm = 0, cm = 0;
  LineEquation(i.x1 + h * uy, i.y1 - h * ux, i.x2 + h * uy, i.y2 - h * ux, am, bm, cm);
  const double r = std::fabs(h);
  // Not zero: a line k parallel to both returned tlAllParallel before.
  const double d = am * k.b - k.a * bm;
  for (const double side : {-r, r}) {
    const double ck = k.c - side;
    table.Add((bm * ck - k.b * cm) / d, (k.a * cm - am * ck) / d, r);
  }
  return tlSolved;
}

}  // namespace

int TangentCirclesThreeLines(TangentCircleTable& table, const double (&lines)[3][4]) {
  Line3 l[3];
  for (int n = 0; n < 3; ++n) {
    l[n] = {lines[n][0], lines[n][1], lines[n][2], lines[n][3], 0, 0, 0};
    LineEquation(l[n].x1, l[n].y1, l[n].x2, l[n].y2, l[n].a, l[n].b, l[n].c);
  }
  const bool p12 = Parallel(l[0], l[1]), p23 = Parallel(l[1], l[2]), p31 = Parallel(l[2], l[0]);
  // All three parallel is tested first, so BetweenParallels always gets a k that crosses the pair.
  if (p12 && p23 && p31) return tlAllParallel;
  if (p12) return BetweenParallels(table, l[0], l[1], l[2]);
  if (p23) return BetweenParallels(table, l[1], l[2], l[0]);
  if (p31) return BetweenParallels(table, l[2], l[0], l[1]);

  auto meet = [](const Line3& p, const Line3& q, double& x, double& y) {
    return IntersectLineLine(p.x1, p.y1, p.x2, p.y2, q.x1, q.y1, q.x2, q.y2, x, y) != 0 && std::isfinite(x) &&
           std::isfinite(y);
  };
  double v12x = 0, v12y = 0, v23x = 0, v23y = 0, v31x = 0, v31y = 0;
  if (!meet(l[0], l[1], v12x, v12y) || !meet(l[1], l[2], v23x, v23y) || !meet(l[2], l[0], v31x, v31y))
    return tlNoTriangle;
  // s1 lies on the first line (between v31 and v12), s2 on the second, s3 on the third.
  const double s1 = PointDistance(v31x, v31y, v12x, v12y);
  const double s2 = PointDistance(v12x, v12y, v23x, v23y);
  const double s3 = PointDistance(v23x, v23y, v31x, v31y);
  if (s1 < GeomTolerance || s2 < GeomTolerance || s3 < GeomTolerance) return tlNoTriangle;
  const double p = s1 + s2 + s3;
  // The incentre weights each corner by the length of the side opposite it.
  const double ix = (s3 * v12x + s1 * v23x + s2 * v31x) / p;
  const double iy = (s3 * v12y + s1 * v23y + s2 * v31y) / p;
  const double h = p / 2;
  // Heron's rule: area over the half perimeter.
  const double ri = std::sqrt(std::max(0.0, (h - s3) * (h - s1) * (h - s2) / h));
  // The outer bisector at a corner stands square to the direction from the incentre.
  struct Bisector {
    double x1, y1, x2, y2;
  };
  auto outer = [&](double vx, double vy) {
    double ux = 0, uy = 0;
    UnitVector(ix, iy, vx, vy, ux, uy);
    // A second point 100 units along the outer bisector, enough to give IntersectLineLine a
    // direction.
    return Bisector{vx, vy, vx + 100 * uy, vy - 100 * ux};
  };
  const Bisector b12 = outer(v12x, v12y), b23 = outer(v23x, v23y), b31 = outer(v31x, v31y);
  const Bisector pairs[3][2] = {{b12, b23}, {b23, b31}, {b31, b12}};
  // Gathered apart so that a failed meet returns before the caller's table gains any circle.
  TangentCircleTable found;
  for (const auto& pr : pairs) {
    double x = 0, y = 0;
    if (IntersectLineLine(pr[0].x1, pr[0].y1, pr[0].x2, pr[0].y2, pr[1].x1, pr[1].y1, pr[1].x2, pr[1].y2, x, y) ==
            0 ||
        !std::isfinite(x) || !std::isfinite(y))
      return tlNoTriangle;
    // An excentre's radius is its distance to any of the three lines; the first is used.
    found.Add(x, y, std::fabs(SignedLineDistance(l[0].x1, l[0].y1, l[0].x2, l[0].y2, x, y)));
  }
  found.Add(ix, iy, ri);
  for (int n = 0; n < found.Count; ++n) {
    const TangentCircleCandidate& c = found.Entries[n];
    table.Add(c.CentreX, c.CentreY, c.Radius);
  }
  return tlSolved;
}

void TangentCirclesSearch(TangentCircleTable& table, const SolverCurve (&curves)[3], const double (*circles)[3],
                          int circleCount) {
  // Candidates within 0.005 in x, y and radius count as one circle.
  constexpr double kSame = 0.005;
  auto same = [](double x, double y, double r, double cx, double cy, double cr) {
    return std::fabs(x - cx) <= kSame && std::fabs(y - cy) <= kSame && std::fabs(r - cr) <= kSame;
  };
  // kArc3GridCount cubed starts, each tried by the numeric solver.
  for (int i = 0; i < kArc3GridCount; ++i) {
    for (int j = 0; j < kArc3GridCount; ++j) {
      for (int k = 0; k < kArc3GridCount; ++k) {
        Arc3Solution s;
        if (SolveArc3FromStart(curves[0], curves[1], curves[2], kArc3GridFirst + i * kArc3GridStep,
                               kArc3GridFirst + j * kArc3GridStep, kArc3GridFirst + k * kArc3GridStep,
                               s) != arc3Converged)
          continue;
        bool known = false;
        for (int n = 0; n < circleCount && !known; ++n)
          known = same(s.cx, s.cy, s.radius, circles[n][0], circles[n][1], circles[n][2]);
        for (int n = 0; n < table.Count && !known; ++n) {
          const TangentCircleCandidate& c = table.Entries[n];
          known = same(s.cx, s.cy, s.radius, c.CentreX, c.CentreY, c.Radius);
        }
        if (!known) table.Add(s.cx, s.cy, s.radius);
      }
    }
  }
}

void TangentLinesFromPoint(TangentLineTable& table, double px, double py, double cx, double cy, double r) {
  const double dx = cx - px, dy = cy - py;
  // d is the squared distance to the centre; q the squared length of each tangent.
  const double d = dx * dx + dy * dy;
  if (d < GeomTolerance) return;
  const double q = d - r * r;
  if (q < -GeomTolerance) return;
  if (q < GeomTolerance) {
    // On the circle d is about r squared, so each end lies about 100 units from the point, square
    // to the radius.
    const double k = 100 * r / d;
    table.Add(px - k * dy, py + k * dx, px + k * dy, py - k * dx);
    return;
  }
  const double s = std::sqrt(q), w = 1.0 / d;
  // Each line runs from the point to its touch point. Example: point (0, 0), centre (2, 0), r = 1:
  // q = 3, touch points (1.5, ±0.866).
  for (const double t : {r, -r})
    table.Add(px, py, cx + t * (-dy * s - t * dx) * w, cy + t * (dx * s - t * dy) * w);
}

void CommonTangentLine(TangentLineTable& table, double c1x, double c1y, double r1, double c2x, double c2y,
                       double r2) {
  const double ex = c1x - c2x, ey = c1y - c2y;
  const double d = ex * ex + ey * ey;
  if (d < GeomTolerance) return;
  const double delta = r1 - r2;
  const double q = d - delta * delta;
  // One circle inside the other, or touching inside, has no such tangent.
  if (q <= GeomTolerance) return;
  const double s = std::sqrt(q);
  // A unit normal: its squared length is (delta² + q) / d = 1. Only one of the tangent lines is
  // given, its touch points at each centre plus that radius times the normal.
  const double nx = (-delta * ex - s * ey) / d, ny = (-delta * ey + s * ex) / d;
  table.Add(c1x + r1 * nx, c1y + r1 * ny, c2x + r2 * nx, c2y + r2 * ny);
}

void SortByDistance(TangentCircleTable& table) {
  // Stable, so candidates with equal distances keep the order their solver added them.
  std::stable_sort(table.Entries, table.Entries + table.Count,
                   [](const TangentCircleCandidate& a, const TangentCircleCandidate& b) { return a.Distance < b.Distance; });
}

void SortByDistance(TangentLineTable& table) {
  std::stable_sort(table.Entries, table.Entries + table.Count,
                   [](const TangentLineCandidate& a, const TangentLineCandidate& b) { return a.Distance < b.Distance; });
}

}  // namespace korvo

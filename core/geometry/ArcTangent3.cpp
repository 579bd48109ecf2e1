#include "core/geometry/ArcTangent3.h"

#include <cmath>
#include <limits>
#include <utility>

namespace korvo {

namespace {

constexpr int kMaxIterations = 20;
constexpr double kTangencyTolerance = 0.001;
constexpr double kPivotTolerance = 1e-14;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPointRadius = 0.00000005;
// Start points closer than this count as one; start circles beyond the limit
// (nearly collinear points) are no useful start.
constexpr double kStartPointDistance = 1e-6;
constexpr double kStartRadiusLimit = 1e6;

using Evaluator = SolverVector (*)(const SolverCurve&, double);

// Indexed by SolverCurveKind.
constexpr Evaluator kPointAt[3] = {LinePointAt, ArcPointAt, LinePointAt};
constexpr Evaluator kTangentAt[3] = {LineTangentAt, ArcTangentAt, LineTangentAt};
constexpr Evaluator kSecondDerivAt[3] = {LineSecondDerivAt, ArcSecondDerivAt, LineSecondDerivAt};

SolverVector Dispatch(const Evaluator (&table)[3], const SolverCurve& c, double t) {
  if (c.kind < skLine || c.kind > skLine2) return {};
  return table[c.kind](c, t);
}

double ArcAngle(const SolverCurve& c, double t) { return c.a0 + (c.a1 - c.a0) * t; }

}  // namespace

SolverVector LinePointAt(const SolverCurve& c, double t) {
  return {c.x + t * c.ux, c.y + t * c.uy, c.z + t * c.uz};
}

SolverVector ArcPointAt(const SolverCurve& c, double t) {
  const double a = ArcAngle(c, t);
  const double cs = std::cos(a), sn = std::sin(a);
  return {c.x + c.radius * (cs * c.ux + sn * c.vx), c.y + c.radius * (cs * c.uy + sn * c.vy),
          c.z + c.radius * (cs * c.uz + sn * c.vz)};
}

SolverVector LineTangentAt(const SolverCurve& c, double) { return {c.ux, c.uy, c.uz}; }

SolverVector ArcTangentAt(const SolverCurve& c, double t) {
  const double a = ArcAngle(c, t);
  const double k = (c.a1 - c.a0) * c.radius;
  const double cs = std::cos(a), sn = std::sin(a);
  return {k * (-sn * c.ux + cs * c.vx), k * (-sn * c.uy + cs * c.vy), k * (-sn * c.uz + cs * c.vz)};
}

SolverVector LineSecondDerivAt(const SolverCurve&, double) { return {}; }

SolverVector ArcSecondDerivAt(const SolverCurve& c, double t) {
  const double a = ArcAngle(c, t);
  const double span = c.a1 - c.a0;
  const double k = span * span * c.radius;
  const double cs = std::cos(a), sn = std::sin(a);
  return {k * (-cs * c.ux - sn * c.vx), k * (-cs * c.uy - sn * c.vy), k * (-cs * c.uz - sn * c.vz)};
}

SolverVector CurvePointAt(const SolverCurve& c, double t) { return Dispatch(kPointAt, c, t); }
SolverVector CurveTangentAt(const SolverCurve& c, double t) { return Dispatch(kTangentAt, c, t); }
SolverVector CurveSecondDerivAt(const SolverCurve& c, double t) {
  return Dispatch(kSecondDerivAt, c, t);
}

SolverCurve SolverLine(double x1, double y1, double x2, double y2) {
  SolverCurve c;
  c.kind = skLine2;
  c.x = x1;
  c.y = y1;
  c.ux = x2 - x1;
  c.uy = y2 - y1;
  return c;
}

SolverCurve SolverCircle(double cx, double cy, double r) {
  SolverCurve c;
  c.kind = skArc;
  c.x = cx;
  c.y = cy;
  c.ux = 1;
  c.vy = 1;
  c.radius = r;
  c.a0 = 0;
  c.a1 = kTwoPi - 0.005;
  return c;
}

SolverCurve SolverPoint(double x, double y) { return SolverCircle(x, y, kPointRadius); }

int VrCreArc3CrvNw(const SolverCurve& c1, const SolverCurve& c2, const SolverCurve& c3,
                   double& radius, double& cx, double& cy, double& t1, double& t2, double& t3,
                   double tolerance, int& status) {
  const SolverCurve* curves[3] = {&c1, &c2, &c3};
  // Unknowns in the order r, cx, cy, t1, t2, t3.
  double u[6] = {radius, cx, cy, t1, t2, t3};
  auto finish = [&](int s, const double* values) {
    radius = values[0];
    cx = values[1];
    cy = values[2];
    t1 = values[3];
    t2 = values[4];
    t3 = values[5];
    status = s;
    return s;
  };
  const double start[6] = {radius, cx, cy, t1, t2, t3};
  auto allFinite = [](const double* v, int n) {
    for (int i = 0; i < n; ++i)
      if (!std::isfinite(v[i])) return false;
    return true;
  };
  if (!allFinite(u, 6)) return finish(arc3NotConverged, start);

  for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
    SolverVector p[3], d[3], s[3];
    double f[3], g[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = CurvePointAt(*curves[k], u[3 + k]);
      d[k] = CurveTangentAt(*curves[k], u[3 + k]);
      s[k] = CurveSecondDerivAt(*curves[k], u[3 + k]);
      const double ex = p[k].x - u[1];
      const double ey = p[k].y - u[2];
      f[k] = u[0] * u[0] - (ex * ex + ey * ey);
      g[k] = ex * d[k].x + ey * d[k].y;
    }
    if (!allFinite(f, 3) || !allFinite(g, 3)) return finish(arc3NotConverged, start);

    bool converged = true;
    for (int k = 0; k < 3; ++k)
      if (!(std::fabs(f[k]) < tolerance) || !(std::fabs(g[k]) < kTangencyTolerance))
        converged = false;
    if (converged) {
      int result = arc3OffElement;
      if (u[3] >= 0 && u[3] <= 1 && u[4] >= 0 && u[4] <= 1 && u[5] >= 0 && u[5] <= 1)
        result = arc3Converged;
      if (u[0] <= 0) result = arc3NegativeRadius;
      return finish(result, u);
    }

    double m[6][7] = {};
    for (int k = 0; k < 3; ++k) {
      const double ex = p[k].x - u[1];
      const double ey = p[k].y - u[2];
      double* rowF = m[k];
      rowF[0] = 2 * u[0];
      rowF[1] = 2 * ex;
      rowF[2] = 2 * ey;
      rowF[3 + k] = -2 * g[k];
      rowF[6] = -f[k];
      double* rowG = m[3 + k];
      rowG[1] = -d[k].x;
      rowG[2] = -d[k].y;
      rowG[3 + k] = d[k].x * d[k].x + d[k].y * d[k].y + ex * s[k].x + ey * s[k].y;
      rowG[6] = -g[k];
    }
    double determinant = 0;
    if (SolveGaussJordan(&m[0][0], 6, 7, determinant, kPivotTolerance) != 0)
      return finish(arc3LinearStepFailed, u);
    for (int i = 0; i < 6; ++i) u[i] += m[i][6];
    if (!allFinite(u, 6)) return finish(arc3NotConverged, start);
  }
  return finish(arc3NotConverged, u);
}

int SolveArc3FromStart(const SolverCurve& c1, const SolverCurve& c2, const SolverCurve& c3,
                       double t1, double t2, double t3, Arc3Solution& solution) {
  const SolverVector p1 = CurvePointAt(c1, t1);
  const SolverVector p2 = CurvePointAt(c2, t2);
  const SolverVector p3 = CurvePointAt(c3, t3);
  double cx, cy, r;
  if (!CircleFrom3Points(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, cx, cy, r, kStartPointDistance) ||
      !std::isfinite(cx) || !std::isfinite(cy) || !(r > kStartPointDistance && r < kStartRadiusLimit)) {
    cx = (p1.x + p2.x + p3.x) / 3.0;
    cy = (p1.y + p2.y + p3.y) / 3.0;
    r = kArc3StartRadius;
  }
  solution = Arc3Solution{r, cx, cy, t1, t2, t3, arc3NotConverged};
  return VrCreArc3CrvNw(c1, c2, c3, solution.radius, solution.cx, solution.cy, solution.t1,
                        solution.t2, solution.t3, kArc3Tolerance, solution.status);
}

int SolveGaussJordan(double* a, int rows, int columns, double& determinant, double tolerance) {
  const double tol = std::fabs(tolerance);
  double det = 1.0;
  int result = 0;
  auto at = [&](int r, int c) -> double& { return a[r * columns + c]; };
  for (int k = 0; k < rows; ++k) {
    int pivotRow = k;
    double largest = std::fabs(at(k, k));
    for (int p = k + 1; p < rows; ++p) {
      if (std::fabs(at(p, k)) > largest) {
        largest = std::fabs(at(p, k));
        pivotRow = p;
      }
    }
    if (!(largest >= tol)) return -1;
    if (pivotRow != k) {
      for (int c = 0; c < columns; ++c) std::swap(at(k, c), at(pivotRow, c));
      det = -det;
    }
    const double pivot = at(k, k);
    det *= pivot;
    if (std::fabs(det) > std::numeric_limits<double>::max()) {
      result = 1;
      det = 0.0;
    }
    for (int c = k; c < columns; ++c) at(k, c) /= pivot;
    for (int i = 0; i < rows; ++i) {
      if (i == k) continue;
      const double factor = at(i, k);
      if (factor == 0.0) continue;
      for (int c = 0; c < columns; ++c) at(i, c) -= at(k, c) * factor;
    }
  }
  determinant = det;
  return result;
}

int Solve2x2(double a1, double b1, double c1, double a2, double b2, double c2, double& x,
             double& y, double tolerance) {
  const double det = a1 * b2 - b1 * a2;
  if (!(std::fabs(det) >= tolerance)) return 0;
  x = -(b2 * c1 - b1 * c2) / det;
  y = -(a1 * c2 - a2 * c1) / det;
  return 1;
}

int CircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                      double& cx, double& cy, double& r, double distance) {
  double x, y;
  if (Solve2x2(2 * (x2 - x1), 2 * (y2 - y1), (x1 * x1 + y1 * y1) - (x2 * x2 + y2 * y2),
               2 * (x3 - x1), 2 * (y3 - y1), (x1 * x1 + y1 * y1) - (x3 * x3 + y3 * y3), x, y,
               1e-15)) {
    cx = x;
    cy = y;
    r = std::hypot(x1 - x, y1 - y);
    return 1;
  }
  auto sq = [](double dx, double dy) { return dx * dx + dy * dy; };
  const double d12 = sq(x2 - x1, y2 - y1);
  const double d13 = sq(x3 - x1, y3 - y1);
  const double d23 = sq(x3 - x2, y3 - y2);
  const double e = distance * distance;
  if (d12 <= e && d13 <= e && d23 <= e) {
    x = (x1 + x2 + x3) / 3.0;
    y = (y1 + y2 + y3) / 3.0;
  } else if (d12 <= e) {
    x = (x1 + x3) / 2.0;
    y = (y1 + y3) / 2.0;
  } else if (d13 <= e) {
    x = (x1 + x2) / 2.0;
    y = (y1 + y2) / 2.0;
  } else if (d23 <= e) {
    x = (x1 + x3) / 2.0;
    y = (y1 + y3) / 2.0;
  } else {
    return 0;
  }
  cx = x;
  cy = y;
  r = std::hypot(x1 - x, y1 - y);
  return 1;
}

}  // namespace korvo

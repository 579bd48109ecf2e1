#pragma once
// The circle tangent to three curves (lines, arcs), found by a Newton iteration
// over six unknowns: radius, centre x and y, and one parameter per curve naming
// its point of tangency. Also a Gauss-Jordan solver for the linear step and the
// circle through three points.

#include <cstdint>

namespace korvo {

enum SolverCurveKind : std::int32_t {
  skLine = 0,
  skArc = 1,
  skLine2 = 2,  // a second line kind, same formulas as skLine
};

// A curve with parameter t over [0, 1] on the element: a line is origin + t u;
// an arc is centre + radius (cos a u + sin a v), a = a0 + (a1 - a0) t.
// Three-dimensional; the solver uses x and y only.
struct SolverCurve {
  std::int32_t kind = skLine;
  double x = 0, y = 0, z = 0;     // origin or centre
  double ux = 0, uy = 0, uz = 0;  // line direction (end minus start) or arc's first axis
  double vx = 0, vy = 0, vz = 0;  // arc's second axis
  double radius = 0;
  double a0 = 0, a1 = 0;
};

struct SolverVector {
  double x = 0, y = 0, z = 0;
};

SolverVector LinePointAt(const SolverCurve& c, double t);
SolverVector ArcPointAt(const SolverCurve& c, double t);
SolverVector LineTangentAt(const SolverCurve& c, double t);
SolverVector ArcTangentAt(const SolverCurve& c, double t);
SolverVector LineSecondDerivAt(const SolverCurve& c, double t);
SolverVector ArcSecondDerivAt(const SolverCurve& c, double t);

// Point, first and second derivative by t, selected by the curve's kind.
SolverVector CurvePointAt(const SolverCurve& c, double t);
SolverVector CurveTangentAt(const SolverCurve& c, double t);
SolverVector CurveSecondDerivAt(const SolverCurve& c, double t);

// Curves as the tangent-circle search builds them from elements: a line runs
// from its first to its second end; circles and arcs are whole circles; a point
// is a circle of radius 5e-8.
SolverCurve SolverLine(double x1, double y1, double x2, double y2);
SolverCurve SolverCircle(double cx, double cy, double r);
SolverCurve SolverPoint(double x, double y);

// Status values of VrCreArc3CrvNw.
enum : int {
  arc3Converged = 0,         // radius > 0, every parameter within [0, 1]
  arc3OffElement = 1,        // radius > 0, some tangent point off its element
  arc3NotConverged = -1,     // no convergence in 20 iterations, or a non-finite iterate
  arc3LinearStepFailed = -2,
  arc3NegativeRadius = -3,
};

// Newton iteration from the given values (in/out) for at most 20 iterations.
// Converged when |F| < tolerance and |G| < 0.001 for all three curves. The
// in/out values hold the last iterate on return; when an iterate stops being
// finite the attempt ends with arc3NotConverged and they hold the values they
// came in with, so that nothing unusable reaches a later call.
int VrCreArc3CrvNw(const SolverCurve& c1, const SolverCurve& c2, const SolverCurve& c3,
                   double& radius, double& cx, double& cy, double& t1, double& t2, double& t3,
                   double tolerance, int& status);

// The tangent-circle search solves from a grid of curve parameters: -0.01,
// 0.04, ... 0.99 (21 values) for each curve, with this tolerance.
inline constexpr double kArc3Tolerance = 0.00001;
inline constexpr double kArc3GridFirst = -0.01;
inline constexpr double kArc3GridStep = 0.05;
inline constexpr int kArc3GridCount = 21;
// Start radius when the three start points give no usable circle.
inline constexpr double kArc3StartRadius = 10.0;

struct Arc3Solution {
  double radius = 0, cx = 0, cy = 0, t1 = 0, t2 = 0, t3 = 0;
  int status = arc3NotConverged;
};

// One solve of the search. Every solve starts from its own values, never from
// what an earlier solve left: the curve parameters given, and the circle
// through the three curve points at them (or, when those give none, a circle
// of kArc3StartRadius around their centroid), so the start is near the curves
// wherever they lie in the drawing.
int SolveArc3FromStart(const SolverCurve& c1, const SolverCurve& c2, const SolverCurve& c3,
                       double t1, double t2, double t3, Arc3Solution& solution);

// Gauss-Jordan elimination with partial pivoting on a row-major rows x columns
// matrix; the columns beyond the rows-th are right-hand sides and receive the
// solutions. 0 solved, 1 solved with an overflowing determinant (reported as 0),
// -1 singular (pivot below |tolerance|; determinant left untouched).
int SolveGaussJordan(double* a, int rows, int columns, double& determinant, double tolerance);

// a1 x + b1 y + c1 = 0, a2 x + b2 y + c2 = 0 by Cramer's rule: 1, or 0 with the
// outputs untouched when |det| is below the tolerance.
int Solve2x2(double a1, double b1, double c1, double a2, double b2, double c2, double& x,
             double& y, double tolerance);

// The circle through three points: 1, or 0 for three distinct collinear points.
// Points closer than the distance count as one.
int CircleFrom3Points(double x1, double y1, double x2, double y2, double x3, double y3,
                      double& cx, double& cy, double& r, double distance);

}  // namespace korvo

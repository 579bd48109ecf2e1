#pragma once
// Rational B-spline curves in the plane, as exchange files store them: a
// degree, a knot vector, control points and optional weights. Evaluation,
// the cubic through fit points that drawing programs build when a file keeps
// fit points only, and chords that stay within a tolerance of the curve.
//
// B-splines are affine-invariant: a curve placed by an affine map is the
// curve of its mapped control points (weights unchanged), so callers map the
// control points and evaluate after, and a tolerance holds where it is meant.

#include "core/geometry/FigurePoints.h"
#include "core/geometry/WorkMeter.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace korvo {

struct Nurbs {
  int degree = 3;
  std::vector<double> knots;        // control count + degree + 1, not decreasing
  std::vector<PlanePoint> control;
  std::vector<double> weights;      // empty, or one (positive) per control point
};

// The highest degree a curve is evaluated at.
inline constexpr int kMostNurbsDegree = 20;

// Whether the curve can be evaluated: degree 1-20, enough control points,
// as many knots as they need, all finite, knots not decreasing, a domain of
// some length, weights positive.
bool NurbsUsable(const Nurbs& curve);

// The parameter range the curve is drawn over: knots[degree] to
// knots[count]; for a clamped curve its whole knot vector.
double NurbsStart(const Nurbs& curve);
double NurbsEnd(const Nurbs& curve);

// The point at parameter t (clamped into the domain). The curve must be usable.
PlanePoint NurbsAt(const Nurbs& curve, double t);

// The cubic through the fit points with chord-length parameters, as drawing
// programs build a spline kept as fit points: the end tangents given
// (directions; their length does not matter) or, without them, estimated
// from five points at each end. Nothing for fewer than two distinct points.
std::optional<Nurbs> NurbsThroughPoints(const std::vector<PlanePoint>& fit, const PlanePoint* startTangent,
                                        const PlanePoint* endTangent);

// A spline as exchange files keep it: control points with knots and
// weights, and fit points with the end tangents when the file has them. The
// fit points' and tangents' heights above the plane count too: the cubic is
// built through the points in space and drawn as its projection.
struct SplineData {
  int degree = 3;
  std::vector<double> knots, weights;
  std::vector<PlanePoint> control, fit;
  std::vector<double> fitZ;  // empty: all 0
  std::optional<PlanePoint> startTangent, endTangent;
  double startTangentZ = 0, endTangentZ = 0;
};

// The cubic through the data's fit points in space (chord-length parameters
// and end tangents estimated from five points each, as ezdxf does), seen in
// the plane; the end tangents given only when both are.
std::optional<Nurbs> NurbsThroughPoints(const SplineData& data);

// The curve the data draw: the control points when they make a usable curve
// (knots that do not match their count, as some writers leave them, replaced
// by clamped uniform ones; weights that do not, dropped; weights scaled to at
// most 1, none that is positive below the least normal double), else the cubic
// through the fit points with both end tangents when both are given. Nothing
// when neither gives a curve.
std::optional<Nurbs> SplineCurve(const SplineData& data);

// The clamped uniform knots of a curve of the degree through that many
// control points (more than the degree): the degree + 1 zeros and ones at its
// ends, the inner knots evenly between.
std::vector<double> ClampedUniformKnots(int degree, std::size_t controls);

// The chords imports sample a spline by, first: the rest of their tolerance
// goes to the element they make of it.
inline constexpr double kSplineSampleGap = 0.001;

// The share of its size within which a large spline is sampled: a curve
// scaled up costs no more samples, and its element (fitted within the rest of
// the import's share of its size) no more records. A tenth of that share, as
// the absolute gap is of the absolute tolerance: coarser samples leave the
// element too little to be fitted as a few curves.
inline constexpr double kSplineRelativeGap = 1e-6;

// The chord error a spline is sampled within for a tolerance asked: that
// tolerance, or kSplineRelativeGap of its extent (its control points' width
// or height, the larger) where that is more.
inline double SplineSampleGap(double tolerance, double extent) {
  return std::max(tolerance, kSplineRelativeGap * extent);
}

// The most samples one curve takes, whatever the meter has left: beyond it a
// curve is drawn coarser rather than held in more memory.
inline constexpr std::size_t kMostCurveSamples = 1000000;

// Points along the curve from its start to its end, each chord within
// SplineSampleGap(tolerance, ...) of the curve, at most maxPoints and as many pieces looked at
// as twice that (then the tolerance may not be met). The ends are the curve's
// ends; points where the curve overflows the doubles are left out. A curve
// whose control points span 1e150 or more is as large as the points at its
// knot spans' breaks span (a far control point of a weight next to nothing
// pulls it little), and its chord when they too span that much. The curve
// must be usable. gapExtent, where given, is the extent the relative gap is
// of instead of the control points' (a placed copy's, in the curve's own
// lengths), but for a hull that large.
// Every point worked out is charged to the meter before it is made (the
// knot spans' breaks at once, then each piece's as it is looked at, at
// CurvePointWork of the degree), and each piece kept to look at later: a
// curve the meter cannot pay for gives nothing and leaves the meter stopped.
std::vector<PlanePoint> NurbsPolyline(const Nurbs& curve, double tolerance, WorkMeter& meter,
                                      std::size_t maxPoints = kMostCurveSamples, double gapExtent = -1);

}  // namespace korvo

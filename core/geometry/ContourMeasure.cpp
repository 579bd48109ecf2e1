#include "core/geometry/ContourMeasure.h"

#include "core/geometry/ContourGeometry.h"
#include "core/geometry/Geometry.h"

#include <cmath>
#include <vector>

namespace korvo {

namespace {

void ArcPoint(const ContourSegment& s, double a, double& x, double& y) {
  x = s.d1 + s.d3 * std::cos(a);
  y = s.d2 + s.d3 * std::sin(a);
}

void TurnCounterClockwise(Contour& contour) {
  if (ContourSignedArea(contour) < 0) ReverseContour(contour);
}

}  // namespace

double SegmentArea(double t, double r) { return (t - std::sin(t)) * r * r * 0.5; }

double ContourSignedArea(const Contour& contour) {
  const std::size_t n = contour.size();
  if (n == 0) return 0;
  std::vector<double> xs(n), ys(n);
  double arcs = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const ContourSegment& s = contour[i];
    ContourTravelEnd(s, xs[i], ys[i]);
    if (s.kind == csArcCcw) arcs += SegmentArea(s.d5 - s.d4, s.d3);
    if (s.kind == csArcCw) arcs -= SegmentArea(s.d5 - s.d4, s.d3);
  }
  // y relative to the last vertex keeps the products small.
  const double y0 = ys[n - 1];
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t p = i == 0 ? n - 1 : i - 1;
    sum += (xs[p] - xs[i]) * ((ys[p] - y0) + (ys[i] - y0));
  }
  return 0.5 * sum + arcs;
}

double ContourArea(Contour& contour) {
  TurnCounterClockwise(contour);
  return ContourSignedArea(contour);
}

double ContourLength(const Contour& contour) {
  double sum = 0;
  for (const ContourSegment& s : contour) {
    if (s.kind == csLine)
      sum += PointDistance(s.d1, s.d2, s.d3, s.d4);
    else if (s.kind == csArcCw || s.kind == csArcCcw)
      sum += RadianToDeg(std::fabs(s.d5 - s.d4)) * s.d3 * kPi / 180.0;
  }
  return sum;
}

CentroidStatus ContourCentroid(Contour& contour, double& cx, double& cy) {
  TurnCounterClockwise(contour);
  std::vector<double> xs, ys;
  bool full = false;
  const auto add = [&](double x, double y) {
    if (int(xs.size()) >= kCentroidPointLimit) {
      full = true;
      return;
    }
    xs.push_back(x);
    ys.push_back(y);
  };
  for (const ContourSegment& s : contour) {
    double x = 0, y = 0;
    // An arc's steps counted once, one to spare for rounding: far from zero
    // a step may not move the angle at all. Past the limit the points are too many.
    int steps = StepsBelow(s.d5 - s.d4, kCentroidArcStep, kCentroidPointLimit) + 1;
    if (s.kind == csLine) {
      add(s.d3, s.d4);
    } else if (s.kind == csArcCw) {
      for (double a = s.d5 - kCentroidArcStep; steps-- > 0 && a > s.d4; a -= kCentroidArcStep) {
        ArcPoint(s, a, x, y);
        add(x, y);
      }
      ArcPoint(s, s.d4, x, y);
      add(x, y);
    } else if (s.kind == csArcCcw) {
      for (double a = s.d4 + kCentroidArcStep; steps-- > 0 && a < s.d5; a += kCentroidArcStep) {
        ArcPoint(s, a, x, y);
        add(x, y);
      }
      ArcPoint(s, s.d5, x, y);
      add(x, y);
    }
  }
  if (full || int(xs.size()) >= kCentroidPointLimit) return ctTooManyPoints;
  const std::size_t n = xs.size();
  if (n < 3) return ctDegenerate;
  const double xl = xs[n - 1], yl = ys[n - 1];
  double area = 0, sx = 0, sy = 0;
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double c = (xs[i - 1] - xl) * (ys[i] - yl) - (xs[i] - xl) * (ys[i - 1] - yl);
    area += c;
    sx += c * (xs[i - 1] + xs[i]);
    sy += c * (ys[i - 1] + ys[i]);
  }
  if (area < 0.00005) return ctDegenerate;
  cx = (sx / area + xl) * 0.3333333333;
  cy = (sy / area + yl) * 0.3333333333;
  return ctOk;
}

}  // namespace korvo

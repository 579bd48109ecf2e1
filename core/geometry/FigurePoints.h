#pragma once
// Points on figures that several commands construct: the point of an ellipse
// at a parameter, and the points that divide a polyline into parts of equal
// length.

#include <vector>

namespace korvo {

// The point of the ellipse (centre, rotation of its first axis, semi-axes a
// and b) at parameter t.
void EllipsePoint(double cx, double cy, double rotation, double a, double b, double t, double& x,
                  double& y);

struct PlanePoint {
  double X, Y;
};

// The parts - 1 inner points that cut the polyline of n points into parts of
// equal length along it; none when parts < 2, n < 2 or the polyline has no
// length.
std::vector<PlanePoint> DividePolyline(const float* x, const float* y, int n, int parts);

}  // namespace korvo

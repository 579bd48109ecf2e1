#include "core/geometry/FigurePoints.h"

#include <algorithm>
#include <cmath>

namespace korvo {

void EllipsePoint(double cx, double cy, double rotation, double a, double b, double t, double& x,
                  double& y) {
  const double u = a * std::cos(t), v = b * std::sin(t);
  const double cr = std::cos(rotation), sr = std::sin(rotation);
  x = cx + u * cr - v * sr;
  y = cy + u * sr + v * cr;
}

std::vector<PlanePoint> DividePolyline(const float* x, const float* y, int n, int parts) {
  std::vector<PlanePoint> out;
  if (parts < 2 || n < 2) return out;
  double total = 0.0;
  for (int i = 1; i < n; ++i) total += std::hypot(double(x[i]) - x[i - 1], double(y[i]) - y[i - 1]);
  if (!(total > 0.0)) return out;
  const double step = total / parts;
  // Walk the pieces once; done is the length up to the start of piece i.
  double done = 0.0;
  int i = 1;
  for (int k = 1; k < parts; ++k) {
    const double at = k * step;
    double piece = std::hypot(double(x[i]) - x[i - 1], double(y[i]) - y[i - 1]);
    while (i < n - 1 && done + piece < at) {
      done += piece;
      ++i;
      piece = std::hypot(double(x[i]) - x[i - 1], double(y[i]) - y[i - 1]);
    }
    const double f = piece > 0.0 ? std::min(1.0, (at - done) / piece) : 0.0;
    out.push_back({x[i - 1] + f * (double(x[i]) - x[i - 1]), y[i - 1] + f * (double(y[i]) - y[i - 1])});
  }
  return out;
}

}  // namespace korvo

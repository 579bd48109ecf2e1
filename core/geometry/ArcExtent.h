#pragma once
// The points that bound an arc: its two ends and each quadrant point of its
// circle that the arc passes. A box over these is the arc's extent.

#include "core/geometry/Geometry.h"

#include <cmath>

namespace korvo {

// Whether the direction a lies on the sweep (radians, counter-clockwise) from
// start, whatever turn a and start are given in; a sweep of a turn or more
// holds every direction.
inline bool OnSweep(double a, double start, double sweep) {
  if (!(sweep < kTwoPi)) return true;
  double t = std::fmod(a - start, kTwoPi);
  if (t < 0) t += kTwoPi;
  return t <= sweep;
}

// Calls add(x, y) for the ends of the arc of radius r about (cx, cy) from
// start through sweep, and for each quadrant point on it.
template <class Add>
void ForArcExtentPoints(double cx, double cy, double r, double start, double sweep, Add&& add) {
  add(cx + r * std::cos(start), cy + r * std::sin(start));
  add(cx + r * std::cos(start + sweep), cy + r * std::sin(start + sweep));
  static constexpr double kQuadrants[4][3] = {{0.0, 1.0, 0.0}, {kPi / 2, 0.0, 1.0}, {kPi, -1.0, 0.0},
                                              {3 * kPi / 2, 0.0, -1.0}};
  for (const auto& q : kQuadrants)
    if (OnSweep(q[0], start, sweep)) add(cx + r * q[1], cy + r * q[2]);
}

}  // namespace korvo

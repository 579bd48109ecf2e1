#pragma once
// The chords of a circle that may meet a box. Seen from a centre beside the
// box, the box spans less than half a turn, and a chord of the circle meets
// it only where the chord's angles overlap that span: a painter that steps
// only through those pays for what crosses its window, not for every chord
// of a circle far larger than it.

#include "core/geometry/Geometry.h"

#include <algorithm>
#include <cmath>

namespace korvo {

// The angles t (a point at cx + r cos t, cy - r sin t: y grows downwards)
// within which a circle about (cx, cy) may meet the box, lo <= t <= hi;
// false where the centre lies in the box (every angle may).
inline bool BoxAngles(double left, double top, double right, double bottom, double cx, double cy, double& lo,
                      double& hi) {
  if (cx >= left && cx <= right && cy >= top && cy <= bottom) return false;
  const auto angle = [&](double x, double y) { return std::atan2(cy - y, x - cx); };
  const double mid = angle((left + right) / 2, (top + bottom) / 2);
  lo = hi = 0;
  for (const double x : {left, right})
    for (const double y : {top, bottom}) {
      const double d = std::remainder(angle(x, y) - mid, kTwoPi);
      lo = std::min(lo, d), hi = std::max(hi, d);
    }
  lo += mid, hi += mid;
  return std::isfinite(lo) && std::isfinite(hi);
}

// Whether the chords of a circle, none spanning more than step, pass wholly
// around the box and more than margin beyond it, wherever its centre lies: a
// chord comes no nearer the centre than r cos(step / 2), and the box reaches
// no farther than its farthest corner.
inline bool ChordsPassAroundBox(double left, double top, double right, double bottom, double cx, double cy, double r,
                                double step, double margin = 1) {
  const double far = std::hypot(std::max(std::fabs(cx - left), std::fabs(right - cx)),
                                std::max(std::fabs(cy - top), std::fabs(bottom - cy)));
  return r * std::cos(step / 2) > far + margin;
}

// Calls run(from, to) for each run of the vertices 0 to last of a curve,
// vertex j at angle start + j step (the last may stand at stop), whose
// chords may meet the box seen within lo..hi, a vertex to spare on each
// side: the vertices beyond lie outside the box, and so do their chords.
// The curve spans at most two turns from a start of moderate size (the
// callers' curves); other curves take one run of every vertex.
template <class Run>
void ChordRuns(double lo, double hi, double start, double stop, double step, long long last, const Run& run) {
  if (!(std::fabs(start) < 1e6 && std::fabs(stop) < 1e6 && stop - start <= 2 * kTwoPi && step > 0)) {
    run(0LL, last);
    return;
  }
  const long long first = (long long)std::ceil((start - hi) / kTwoPi);
  for (long long k = first; k <= first + 3; ++k) {
    const double a = std::max(start, lo + double(k) * kTwoPi), b = std::min(stop, hi + double(k) * kTwoPi);
    if (a > b) continue;
    const long long from = std::max(0LL, (long long)std::floor((a - start) / step) - 1);
    const long long to = std::min(last, (long long)std::ceil((b - start) / step) + 1);
    if (from <= to) run(from, to);
  }
}

}  // namespace korvo

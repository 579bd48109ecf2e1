#pragma once
// The segments of a hatching: parallel scan lines at an angle and a pitch
// across a set of boundary lines, circles and arcs, paired even-odd, so that
// islands inside the outer boundary stay empty.

#include <cstdint>
#include <vector>

namespace korvo {

// One boundary element: kind 1 line (x1, y1, x2, y2), 2 circle (cx, cy, r),
// 3 arc (cx, cy, r, start, end); other kinds are passed over.
struct HatchBoundary {
  std::uint8_t kind = 0;
  double v[5] = {};
};

struct HatchSegment {
  float x1, y1, x2, y2;
};

enum HatchStatus : int {
  hsOk = 0,
  hsTooManyCrossings = 1,  // 32 crossings on one scan line
  hsTooManySegments = 2,   // the 1000th segment
};

inline constexpr int kHatchCrossingLimit = 32;
inline constexpr int kHatchSegmentLimit = 1000;

// Scan lines in direction angle (degrees) start one pitch beyond the boundary
// point nearest to a far point 90 degrees clockwise of that direction and
// advance by the pitch (> 0) until one meets nothing. A scan line through a
// vertex, or with an odd number of crossings, is moved on by a hundredth of
// the pitch. The segments run from each pair's crossing farther along the
// hatching direction to the nearer one. On a failure out holds nothing.
HatchStatus GenerateHatchLines(const std::vector<HatchBoundary>& boundary, double angleDeg, double pitch,
                               std::vector<HatchSegment>& out);

}  // namespace korvo

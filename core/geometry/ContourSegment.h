#pragma once
// A contour: an ordered chain of lines and arcs that meet end to end, each
// segment oriented in the direction of travel.

#include <cstdint>
#include <vector>

namespace korvo {

enum ContourSegmentKind : std::uint8_t {
  csRemoved = 0,  // marked for removal during clean-up
  csLine = 1,
  csArcCw = 2,
  csArcCcw = 3,
  csCircle = 4,   // a whole circle (d1, d2 centre, d3 radius); only the script's contour pick writes it
};

// Direction of travel:
//   csLine   from (d1, d2) to (d3, d4);
//   csArcCw  clockwise from its end angle d5 to its start angle d4;
//   csArcCcw counter-clockwise from d4 to d5.
// Arcs hold centre d1, d2, radius d3 and angles in radians with d4 <= d5.
struct ContourSegment {
  std::uint8_t kind = csRemoved;
  std::int32_t element = -1;  // element the segment came from (the offset does not keep it)
  std::int32_t link = -1;     // leader note found on the segment, or -1
  double d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0;
};

using Contour = std::vector<ContourSegment>;

// Capacity of the program's contour buffer; the tracer stops at 9999 segments.
inline constexpr int kContourBufferSize = 12000;
// Longest list the offset, the crossing test and the split work on.
inline constexpr int kContourWorkLimit = 10000;

// The program's one contour buffer: the last traced (or offset) contour. Its
// size is the segment count. User-interface thread only.
inline Contour ContourSegments;

}  // namespace korvo

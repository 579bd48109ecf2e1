#pragma once
// Storing the new lines of a drafting command as one undo step.

#include "core/input/CommandSteps.h"

#include <cstdint>
#include <span>

namespace korvo {

class TChildForm;

struct LineSegment {
  double X1, Y1, X2, Y2;
};

// Appends one line on the current page with the current attributes and closes
// its undo step. The index, or -1 when nothing was stored (too short, or the
// store is full, which has been told).
std::int32_t StoreLine(TChildForm* window, double x1, double y1, double x2, double y2);
// Appends several lines as one undo step; lines too short are dropped.
void StoreLines(TChildForm* window, std::span<const LineSegment> lines);

}  // namespace korvo

#pragma once
// Step patterns that the drafting commands share: the point step and the value
// step with what they accept, the point an event of a point step gives, and
// storing new lines as one undo step.

#include "core/Command.h"

#include <cstdint>
#include <span>

namespace korvo {

class TChildForm;

// A point step picks points, lines, circles, arcs, symbols and ellipses, and
// takes typed coordinates, right clicks and intersection snaps.
inline constexpr std::int32_t kPointStepFilter = pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse;
inline constexpr std::int32_t kPointStepFlags = ifCoordinate | ifRightClick | ifIntersection;

void SetPointStep(TChildForm* window);
// No picks, one number in the input line.
void SetValueStep(TChildForm* window);

// The point of a point-step event: the cursor for ceValue, cePoint and
// ceIntersection, the picked element's snap point for ceElement. False for any
// other event (the caller beeps).
bool TakePoint(TChildForm* window, int event, double& x, double& y);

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

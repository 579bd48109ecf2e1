#pragma once
// The step patterns of the annotation commands: the point step and the value
// step with what they accept, and the point an event of a point step gives.
// The same patterns as the drafting commands' (the annotation library sits
// beside that library, not above it).

#include "core/Command.h"

#include <cstdint>

namespace korvo {

class TChildForm;

// In a namespace of their own: the drafting commands' helpers of the same
// names may be linked into the same program.
namespace annotation {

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

}  // namespace annotation
}  // namespace korvo

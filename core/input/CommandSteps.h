#pragma once
// Step patterns every command library shares: the point step and the value
// step with what they accept, and the point an event of a point step gives.

#include "core/input/Command.h"

#include <cstdint>
#include <string_view>

namespace korvo {

class TChildForm;

// A point step picks points, lines, circles, arcs, symbols and ellipses, and
// takes typed coordinates, right clicks and intersection snaps.
inline constexpr std::int32_t kPointStepFilter = pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse;
inline constexpr std::int32_t kPointStepFlags = ifCoordinate | ifRightClick | ifIntersection;

void SetPointStep(TChildForm* window);
// No picks, one number in the input line.
void SetValueStep(TChildForm* window);
// Prompts for one element of the filter's kinds; nothing typed is taken.
void SetElementStep(TChildForm* window, std::string_view prompt, std::int32_t filter);

// The point of a point-step event: the cursor for ceValue, cePoint and
// ceIntersection, the picked element's snap point for ceElement. False for any
// other event (the caller beeps).
bool TakePoint(TChildForm* window, int event, double& x, double& y);

// A change of one element in place as its own undo step: Begin journals and
// erases it before the caller changes it; End draws it again in its own pen
// (what shows decides whether it can be picked).
void BeginElementChange(TChildForm* window, std::int32_t index);
void EndElementChange(TChildForm* window, std::int32_t index);

}  // namespace korvo

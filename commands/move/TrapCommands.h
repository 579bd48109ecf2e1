#pragma once
// The trap commands of the Move page: trap by a window, by a traced contour or
// one element at a time, release the trap and delete the trapped elements.

#include "core/geometry/ContourSegment.h"
#include "core/input/WindowScan.h"

#include <cstdint>

namespace korvo {

class TChildForm;

void CmdTrapWindow(TChildForm* form, int event);   // 1792
void CmdTrapContour(TChildForm* form, int event);  // 1793
void CmdTrapToggle(TChildForm* form, int event);   // 1794
void CmdTrapRelease(TChildForm* form, int event);  // 1795
void CmdTrapDelete(TChildForm* form, int event);   // 1796

// Traps the displayed, live elements of the current page that reach into the
// window, drawing them in the trap colour; the number of elements trapped.
std::int32_t TrapWindow(TChildForm* form, const WorldWindow& w);

void RegisterTrapCommands();

}  // namespace korvo

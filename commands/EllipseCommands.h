#pragma once
// The ellipse commands of the Circle page: placing an ellipse from its centre,
// two diameters and a placement angle, setting an ellipse's placement angle,
// and breaking an ellipse or elliptic arc into lines.
//
// The last diameters, angles, the explosion count and the picked ellipse live
// in this module for the whole run and are shared by all drawing windows.

#include <cstdint>

namespace korvo {

class TChildForm;

// Installs the commands by their codes (518-520).
void RegisterEllipseCommands();

void CmdEllipse(TChildForm* form, int event);         // 518
void CmdRotateEllipse(TChildForm* form, int event);   // 519
void CmdExplodeEllipse(TChildForm* form, int event);  // 520

// Replaces the ellipse by pieces lines from its start to its end parameter, in
// its line type and pen and the current line width: the ellipse is deleted
// and erased, the lines drawn, all as one undo step. False, after the capacity
// warning and with nothing changed, when the lines do not all fit.
bool ExplodeEllipse(TChildForm* form, std::int32_t index, int pieces);

}  // namespace korvo

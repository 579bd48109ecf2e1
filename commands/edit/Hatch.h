#pragma once
// Hatching: a closed boundary of lines, circles and arcs, traced from a
// picked element (a circle is a boundary by itself), with islands the user
// adds, filled with parallel segments at an angle and a pitch and stored as
// one hatching element.

namespace korvo {

class TChildForm;

// The last accepted angle (degrees) and pitch, offered again.
extern double LastHatchAngle;
extern double LastHatchPitch;

// Installs the command by its code (1545).
void RegisterHatchCommand();

void CmdHatch(TChildForm* form, int event);  // 1545

}  // namespace korvo

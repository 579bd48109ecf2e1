#pragma once
// The curve commands of the Line page: a curve through points entered one by
// one (numbered on the screen, Backspace takes the last back, End stores it),
// and the breaking of a curve into the lines of its spline.
//
// The resolution of the breaking and the picked curve live in this module for
// the whole run and are shared by all drawing windows; the points being
// entered are the repaint's CurvePointX/Y.

#include <cstdint>

namespace korvo {

class TChildForm;

// Installs the commands by their codes (267, 268).
void RegisterCurveCommands();

void CmdCurve(TChildForm* form, int event);         // 267
void CmdCurveToLines(TChildForm* form, int event);  // 268

// Replaces the curve chain that starts at first by the lines of its spline,
// pieces lines between neighbouring points, in the current attributes: the
// curve is deleted and erased, the lines drawn, all as one undo step. False,
// after the capacity warning and with nothing changed, when the lines do not
// all fit.
bool CurveToLines(TChildForm* form, std::int32_t first, int pieces);

}  // namespace korvo

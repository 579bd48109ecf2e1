#pragma once
// The line commands of the Line page: two-point, horizontal/vertical lines,
// rectangles, centre-line crosses, centre lines of circles, lines at an
// absolute or relative angle, parallel and perpendicular lines, angle
// bisectors, and moving a line's end. Each is one state machine driven by
// DispatchCommand while its code runs.
//
// The inputs entered so far (start point, centre-line length and factor,
// relative angle, bisector lines, the moving end) live in this module for the
// whole run and are shared by all drawing windows; a restarted command keeps
// them and offers them again where a step shows its last value.

#include <cstdint>

namespace korvo {

class TChildForm;

// Installs the commands by their codes (256-264, 266, 269).
void RegisterLineCommands();

void CmdLine2Points(TChildForm* form, int event);        // 256
void CmdOrthoLine(TChildForm* form, int event);          // 257
void CmdRectangle(TChildForm* form, int event);          // 258
void CmdCenterLine(TChildForm* form, int event);         // 259
void CmdCircleCenterLines(TChildForm* form, int event);  // 260
void CmdAngleLine(TChildForm* form, int event);          // 261
void CmdRelativeAngleLine(TChildForm* form, int event);  // 262
void CmdParallelLine(TChildForm* form, int event);       // 263
void CmdPerpendicularLine(TChildForm* form, int event);  // 264
void CmdBisectorLine(TChildForm* form, int event);       // 266
void CmdMoveLineEnd(TChildForm* form, int event);        // 269

// The start point a picked element gives a line of direction RubberBandAngle:
// a point's, symbol's or ellipse's position; a line's nearer end (midpoint
// with Shift); for a circle or arc the point where the line touches it, of the
// two the one nearer the cursor (centre with Shift). Other kinds leave x and y
// unchanged.
void AngleLineSnapPoint(TChildForm* form, double& x, double& y);

}  // namespace korvo

#pragma once
// The circle and arc commands of the Circle page: a circle from its centre and
// a radius (typed, or given by a point or an element it touches), the circle
// through three points, the arc of two ends and a radius, the arc through
// three points, and turning an arc into a circle or a circle into an arc
// (ellipses too, by their parameter range).
//
// The points entered so far, the candidates of the two-point arc and the
// angles of the circle-to-arc change live in this module for the whole run
// and are shared by all drawing windows.

namespace korvo {

class TChildForm;

// The radius the circle, two-point arc and tangent circle commands share and
// offer again (10 at start).
extern double CircleRadius;

// Installs the commands by their codes (512, 515-517, 521, 522).
void RegisterCircleCommands();

void CmdCircleCenterRadius(TChildForm* form, int event);  // 512
void CmdCircle3Points(TChildForm* form, int event);       // 515
void CmdArcEndsRadius(TChildForm* form, int event);       // 516
void CmdArc3Points(TChildForm* form, int event);          // 517
void CmdArcToCircle(TChildForm* form, int event);         // 521
void CmdCircleToArc(TChildForm* form, int event);         // 522

}  // namespace korvo

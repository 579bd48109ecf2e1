#pragma once
// The dimension commands of the Dim page. The linear ones (x distance, y
// distance, true distance) take two picks into the program-wide PickPair and a
// placement point; chamfer, radius, diameter, angle and arc length dimension
// one picked feature; coordinate and datum dimensions measure point after
// point from a reference kept while the command runs; the others change
// existing dimensions (Inside form, shortened leader, moved or aligned text,
// edited texts). Commands that add restart for the next dimension.

#include <cstdint>

namespace korvo {

class TChildForm;

void CmdDimHorizontal(TChildForm* form, int event);  // 1024
void CmdDimVertical(TChildForm* form, int event);    // 1025
void CmdDimDistance(TChildForm* form, int event);    // 1026
void CmdDimChamfer(TChildForm* form, int event);        // 1027
void CmdDimRadius(TChildForm* form, int event);         // 1028
void CmdDimRadiusInside(TChildForm* form, int event);   // 1029
void CmdDimRadiusShorten(TChildForm* form, int event);  // 1030
void CmdDimDiameter(TChildForm* form, int event);       // 1031
void CmdDimAngle(TChildForm* form, int event);          // 1032
void CmdDimCoordinate(TChildForm* form, int event);     // 1033
void CmdDimDatum(TChildForm* form, int event);          // 1034
// CmdDimAuto (1035) is in DimAuto.h.
void CmdDimMove(TChildForm* form, int event);           // 1036
void CmdDimAlign(TChildForm* form, int event);          // 1037
void CmdDimEdit(TChildForm* form, int event);           // 1038
void CmdDimArcLength(TChildForm* form, int event);      // 1039

// Installs the commands by their codes.
void RegisterDimCommands();

}  // namespace korvo

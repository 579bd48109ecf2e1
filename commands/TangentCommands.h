#pragma once
// The tangent commands: on the Circle page a circle of a typed radius touching
// or passing through two operands and a circle touching three elements; on
// the Line page a line touching one or two circles. Where several solutions
// exist they are shown and a click near one stores it.
//
// The operands, the picked elements and the candidate tables live in this
// module for the whole run and are shared by all drawing windows; the radius
// is the one the circle commands share.

namespace korvo {

class TChildForm;

// Installs the commands by their codes (265, 513, 514).
void RegisterTangentCommands();

void CmdTangentLine(TChildForm* form, int event);          // 265
void CmdCircleTangentRadius(TChildForm* form, int event);  // 513
void CmdCircleTangent3(TChildForm* form, int event);       // 514

}  // namespace korvo

#pragma once
// The point commands of the Point page: a point at a position, at an offset
// from a base point, at the crossing of two elements, at an element's defining
// points and at its division points; deleting or highlighting every point of
// the page. Points are construction aids that the snapping of other commands
// picks.
//
// The base point, the first element of a crossing and the division count live
// in this module for the whole run and are shared by all drawing windows.

namespace korvo {

class TChildForm;

// Installs the commands by their codes (0-6).
void RegisterPointCommands();

void CmdPoint(TChildForm* form, int event);              // 0
void CmdPointRelative(TChildForm* form, int event);      // 1
void CmdPointIntersection(TChildForm* form, int event);  // 2
void CmdPointDefinition(TChildForm* form, int event);    // 3
void CmdPointDivide(TChildForm* form, int event);        // 4
void CmdPointDeleteAll(TChildForm* form, int event);     // 5
void CmdPointHighlight(TChildForm* form, int event);     // 6

}  // namespace korvo

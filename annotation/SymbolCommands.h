#pragma once
// The Symbol page's placement and editing commands: symbols placed from their
// files, inserts moved, scaled, rotated and turned by 180 degrees, a symbol
// placed where another stands on the other pages, every insert of a symbol on
// the current page replaced by another, and an insert exploded into lines,
// circles and arcs.
//
// The last placement angle, scale and rotation are kept for the run, shared
// by all drawing windows, and offered again as the last value.

#include <string>

namespace korvo {

class TChildForm;

extern double SymbolPlaceAngle;   // radians, 0 at start
extern double SymbolChangeScale;  // 1 at start
extern double SymbolChangeAngle;  // radians, 0 at start

// A symbol file chosen in the file dialog (a UTF-8 path) as the name an insert
// keeps: relative to SymbolFolder, '\' between folders, the case as chosen,
// in Shift-JIS. False, with the name unchanged, for a file outside the folder.
bool NormalizeSymbolName(std::string& name);

void CmdSymbolPlace(TChildForm* form, int event);    // 768
void CmdSymbolMove(TChildForm* form, int event);     // 769
void CmdSymbolScale(TChildForm* form, int event);    // 770
void CmdSymbolRotate(TChildForm* form, int event);   // 771
void CmdSymbolFlip(TChildForm* form, int event);     // 772
void CmdSymbolQuote(TChildForm* form, int event);    // 773
void CmdSymbolReplace(TChildForm* form, int event);  // 774
void CmdSymbolExplode(TChildForm* form, int event);  // 775

// Installs the eight commands by their codes.
void RegisterSymbolPlacementCommands();

}  // namespace korvo

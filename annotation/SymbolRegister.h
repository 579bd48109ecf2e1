#pragma once
// Symbol registration (Symbol page, code 776): the lines, circles, arcs and
// notes of the current page that reach into a window are written into a
// symbol file relative to an origin, the notes as line strokes of the stroke
// font.

#include <string>

namespace korvo {

class TChildForm;

// The symbol path last registered; the placement commands share it as their
// current symbol name.
extern std::string CurrentSymbolName;

void CmdSymbolRegister(TChildForm* form, int event);

// Installs the Symbol page's commands (placement and editing, registration) by their codes.
void RegisterSymbolCommands();

}  // namespace korvo

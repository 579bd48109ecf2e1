#pragma once
// Chamfer and fillet: two lines, circles or arcs (arcs as full circles) joined
// by a segment of a given size or an arc of a given radius. Every solution is
// shown, a click chooses one by its side, both elements are trimmed to it and
// the new line or arc is added, all as one undo step.

namespace korvo {

class TChildForm;

// The sizes offered again (10 at start).
extern double LastChamferSize;
extern double LastFilletRadius;

// Installs the commands by their codes (1540, 1541).
void RegisterCornerCommands();

void CmdChamfer(TChildForm* form, int event);  // 1540
void CmdFillet(TChildForm* form, int event);   // 1541

}  // namespace korvo

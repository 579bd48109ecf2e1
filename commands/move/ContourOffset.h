#pragma once
// The contour offset: a parallel copy of a closed contour, on the side the
// user picked it from, at a typed distance, added as new lines and arcs.

namespace korvo {

class TChildForm;

// The last accepted distance, offered again (10 at start).
extern double ContourOffsetDistance;

// Installs the command by its code (1803).
void RegisterContourOffsetCommand();

void CmdContourOffset(TChildForm* form, int event);  // 1803

}  // namespace korvo

#pragma once
// Cut, copy and paste of drawing elements through the work file WORK/WORP.KV4
// below the program folder: shared by every drawing window and kept after
// the program ends. Each entry is an element record's header, its body with
// the points relative to the base point, and its texts.

#include <cstdint>
#include <string>

namespace korvo {

class TChildForm;

// The work file's path.
std::string ClipWorkFile();

// The runners of the sub-functions cut (7), copy (8) and paste (9).
void CmdCut(TChildForm* form, int event);
void CmdCopy(TChildForm* form, int event);
void CmdPaste(TChildForm* form, int event);

void RegisterClipSubFunctions();

}  // namespace korvo

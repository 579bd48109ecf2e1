#pragma once
// The title frame commands of the Edit page: placing the current page's frame
// by moving the page's origin, and saving the current page as a title frame
// file.

namespace korvo {

class TChildForm;

// Installs the commands by their codes (1550, 1551).
void RegisterTitleFrameCommands();

void CmdMoveTitleFrame(TChildForm* form, int event);  // 1550
void CmdSaveTitleFrame(TChildForm* form, int event);  // 1551

}  // namespace korvo

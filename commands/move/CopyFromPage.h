#pragma once
// Copies from another page of the same drawing onto the current page: one
// picked element, or every element of a contour traced there.

namespace korvo {

class TChildForm;

void CmdCopyFromPage(TChildForm* form, int event);         // 1804
void CmdContourCopyFromPage(TChildForm* form, int event);  // 1805

void RegisterCopyFromPageCommands();

}  // namespace korvo

#pragma once
// The Edit page's attribute changes: pens, line types and the slant of texts
// of existing elements, each change one undo step.

namespace korvo {

class TChildForm;

void CmdReplacePen(TChildForm* form, int event);           // 1542
void CmdSlantText(TChildForm* form, int event);            // 1546
void CmdChangeLinetype(TChildForm* form, int event);       // 1547
void CmdChangePen(TChildForm* form, int event);            // 1548
void CmdChangePenByLinetype(TChildForm* form, int event);  // 1549

void RegisterAttributeCommands();

}  // namespace korvo

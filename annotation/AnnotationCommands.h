#pragma once
// The start of the annotation library: its commands by code, and the
// dimension and annotation painters they draw with.

namespace korvo {

// Installs the Dim page's linear dimension commands (1024-1026), the Text
// page's commands (1280-1293) and the annotation painters.
void RegisterAnnotationCommands();

}  // namespace korvo

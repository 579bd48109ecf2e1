#pragma once
// The linear dimension commands of the Dim page: the x distance, the y
// distance and the true distance between two picked elements or snapped
// points. Each takes two picks into the program-wide PickPair, then a
// placement point, adds a linear dimension and restarts for the next one.

#include <cstdint>

namespace korvo {

class TChildForm;

void CmdDimHorizontal(TChildForm* form, int event);  // 1024
void CmdDimVertical(TChildForm* form, int event);    // 1025
void CmdDimDistance(TChildForm* form, int event);    // 1026

// Installs the three commands by their codes.
void RegisterDimCommands();

}  // namespace korvo

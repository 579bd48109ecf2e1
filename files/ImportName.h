#pragma once
// The caption of a drawing window that an import makes: the DRAW folder below
// the program folder, the chosen file's name in upper case cut before its
// first ".", and ".DG4". It never names an existing file or an open window:
// NAME_2.DG4, NAME_3.DG4 ... follow, so that an overwrite save cannot replace
// another drawing.

#include <string>
#include <vector>

namespace korvo {

// chosenPath: the imported file (UTF-8); taken: the captions of the open windows.
std::string ImportDrawingName(const std::string& chosenPath, const std::vector<std::string>& taken);

}  // namespace korvo

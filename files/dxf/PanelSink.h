#pragma once
// The CAD-import walk into a viewer panel, as the DWG open dialog previews a
// file: each figure in the colour of the pen the import gives it, its line
// style and its layer, as a drawing of that import would preview.

#include "files/cadkit/CadKit.h"

#include <cstdint>

namespace korvo {

class TCADPanel;

// Adds the document's figures to the panel, at most capacity of them, the
// walk's work bounded as an import's into a store of that capacity.
void WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, std::int32_t capacity);

}  // namespace korvo

#pragma once
// DXF import through the viewer: the viewer panel's entities become elements
// of a drawing, with the DXF layers spread over pages when asked (the pages
// of ImportLayers, shared with the CAD-kit import).

#include "files/import/ImportLayers.h"
#include "files/import/ImportNotice.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

class TCADPanel;
class TChildForm;
class TDrawing;

// Adds every panel entity as an element of the drawing (points, lines,
// circles, arcs, solids as four lines, texts as notes), less the extents
// corner, on the pages of their layers (layersToPages) or on page 0.
// Stops when the store is full. True when every entity found room. Records
// of a kind no element takes are counted into leftOut by their DXF type, and
// so is what the notes that land tell of their texts (CountNoteText): a note
// whose text the full text pool refuses lands without it. converter (korvo
// --convert): such a note stops the read as at a full store, and the layers
// past the pages' limit land as LayersPast::SparePage has them, those of the
// panel's OffLayers hidden.
bool ConvertPanelRecords(TDrawing* drawing, const TCADPanel& panel, bool layersToPages,
                         ImportLeftOut* leftOut = nullptr, bool converter = false);

// The elements ConvertPanelRecords needs of a store, its texts' room
// included, where every record makes one element at most (points, lines,
// circles, arcs, ellipses, texts); 0 where a record may make more (splines
// make many, solids four).
std::int64_t PanelRecordsNeed(const TCADPanel& panel);

// The room of the store a viewer read whose records go on into a drawing
// window pays into (0: no bound): one past the drawing's capacity tells
// ConvertPanelRecords that it is full, and the rest would only be read to be
// refused.
std::int32_t PanelRecordsForImport();

// ConvertPanelRecords into a drawing window, then page 0, the paper fitted
// into the view, a repaint and the page list.
bool ImportPanelRecords(TChildForm* window, const TCADPanel& panel, bool layersToPages,
                        ImportLeftOut* leftOut = nullptr);

}  // namespace korvo

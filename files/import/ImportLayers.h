#pragma once
// The pages an import spreads a file's layers over: the table of imported
// layer names is the program's one, shared by DXF読込み and the CAD-kit import.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace korvo {

class TDrawing;

// Slot n holds the layer name (Shift-JIS) of page n; at most 255 are used.
extern std::string ImportLayerNames[256];
extern std::int32_t ImportLayerCount;
inline constexpr int kImportLayerLimit = 255;
// The layers met past the limit, which got no page of their own.
extern std::set<std::string> ImportLayersOver;

// Where the figures of a layer past the limit land. The window's imports
// leave them on the page of the figure before them; the converter keeps
// each one's layer state: those of a shown layer land on the spare page
// (kImportLayerLimit), which shows, those of a hidden one are left out.
enum class LayersPast { PageBefore, SparePage };

// Forgets the layers of an earlier import.
void ClearImportLayers();

// Makes the layer's page the current page, setting up a page for a layer met
// for the first time; an empty name changes nothing. False where the figure
// is to be left out: a hidden layer's past the limit (LayersPast::SparePage).
bool LayerPage(TDrawing* drawing, std::string_view layer, LayersPast past = LayersPast::PageBefore,
               bool hidden = false);

}  // namespace korvo

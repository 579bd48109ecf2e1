#pragma once
// The CAD-import walk into a viewer panel: as the DWG open dialog previews a
// file (each figure in the colour of the pen the import gives it, its line
// style and its layer, as a drawing of that import would preview), or as the
// viewer reads a DXF file.

#include "files/cadkit/CadKit.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace korvo {

class TCADPanel;

// How the panel takes the walk's figures; the defaults are the import's preview.
struct PanelSinkSettings {
  // Colour indexes through DxfColorIndex, a dimension's figures in the
  // dimension's colour, instead of the pens the import gives.
  bool dxfColors = false;
  bool solids = false;      // solids filled instead of their outlines
  bool dxfTexts = false;    // texts through ConvertDxfText instead of full width
  bool thickLines = true;   // a line with thickness drawn thick
  bool lineWeights = false;  // a figure of a thick line weight (CadVisit::ThickWeight) drawn thick too
  bool trueColors = false;   // with dxfColors, a true colour in the pen RgbToPen gives it
  bool leaveOffLayers = false;  // the figures of a layer the file turns off left out, counted
  // What the figures may add to the store, in bytes of entities, points and
  // texts; 0: the capacity bounds them.
  std::size_t storeBytes = 0;
  // The capacity counts only the records that make a drawing's elements
  // (PanelRecordLands): the records go on into a drawing.
  bool landing = false;
};

// A corner component of the extents that DXF読込み subtracts from the panel's
// records: one outside the bounds of a real extent counts as 0.
double ExtentOffset(double v);

// Whether ConvertPanelRecords makes an element of the viewer's record i:
// records of kinds no element takes, lines shorter and circles and arcs
// smaller than the store keeps make none.
bool PanelRecordLands(const TCADPanel& panel, std::int32_t i);

// How a walk into the panel ended.
struct PanelWalkEnd {
  bool full = false;  // the panel reached its capacity or its bytes
  bool cut = false;   // the walk ran out of work first
};

// Adds the document's figures to the panel, at most capacity of them, the
// walk's work bounded by the file as an import's.
PanelWalkEnd WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, std::int32_t capacity,
                           const PanelSinkSettings& settings = {});

// Whom a DXF read is for. The viewer and DXF読込み take colour indexes alone
// and leave lines thin. korvo --convert keeps lines with thickness, and
// figures of a thick line weight, thick, gives a true colour the pen RgbToPen
// picks, and either keeps the figures of the layers the file turns off, for
// their pages to be hidden (ConverterLayers), or leaves them out, counted
// (Converter: one page).
enum class DxfRead { Viewer, Converter, ConverterLayers };

// Reads a DXF file into the panel as the viewer reads it, through the one
// decoder and walk: colour indexes, solids and texts as the viewer takes them,
// the layer table in its order, the layers it turns off and the extents
// corner, within the viewer's store bytes (at least 256 MB, 32 times the
// file's size). Returns the error text: the line where damage was met (what
// came before stays), kDxfTooMuch, or empty. A read whose records go on into
// a drawing stops past `records` of those that land there (0: no such bound).
std::string ReadDxfThroughWalk(TCADPanel& panel, const std::string& path, std::int32_t records = 0,
                               DxfRead read = DxfRead::Viewer);

}  // namespace korvo

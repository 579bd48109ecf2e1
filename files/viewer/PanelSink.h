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
  bool lineWeights = false;  // a figure of kThickLineWeight or more drawn thick too
  // What the figures may add to the store, in bytes of entities, points and
  // texts; 0: the capacity bounds them.
  std::size_t storeBytes = 0;
  // The capacity counts only the records that make a drawing's elements
  // (PanelRecordLands): the records go on into a drawing.
  bool landing = false;
};

// The least line weight (hundredths of a millimetre) of a thick line: the
// thick lines of a drawing are 0.5 or 0.7 mm, its thin ones 0.35 mm or less.
inline constexpr int kThickLineWeight = 50;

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
  bool cut = false;   // the work that lands nothing passed what the file's bytes pay for
};

// Adds the document's figures to the panel, at most capacity of them, the
// walk's work bounded by the file as an import's.
PanelWalkEnd WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, std::int32_t capacity,
                           const PanelSinkSettings& settings = {});

// Reads a DXF file into the panel as the viewer reads it, through the one
// decoder and walk: colour indexes, solids and texts as the viewer takes them,
// the layer table in its order and the extents corner, within the viewer's
// store bytes (at least 256 MB, 32 times the file's size). Returns the error
// text: the line where damage was met (what came before stays), kDxfTooMuch
// for a full store, kWorkBound for work past the file's bytes' pay, or empty. A read whose records go on into a drawing stops past `records`
// of those that land there (0: no such bound). thickLines: lines with
// thickness, and figures of a thick line weight, keep their width, which the
// viewer does not draw and DXF読込み does not take.
std::string ReadDxfThroughWalk(TCADPanel& panel, const std::string& path, std::int32_t records = 0,
                               bool thickLines = false);

}  // namespace korvo

#pragma once
// The CAD-import walk into a viewer panel: as the DWG open dialog previews a
// file (each figure in the colour of the pen the import gives it, its line
// style and its layer, as a drawing of that import would preview), or as the
// viewer reads a DXF file.

#include "core/geometry/WorkMeter.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadWalk.h"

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
  cadkit::LeaveHidden leaveHidden = cadkit::LeaveHidden::None;  // the figures the file hides left out, counted
};

// A corner component of the extents that DXF読込み subtracts from the panel's
// records: one outside the bounds of a real extent counts as 0.
double ExtentOffset(double v);

// How a walk into the panel ended.
struct PanelWalkEnd {
  bool full = false;  // the store's room was spent
  bool cut = false;   // the work that lands nothing passed what the file's bytes pay for
};

// Adds the document's figures to the panel, each paid to the meter before
// the panel keeps it: a record the store the read feeds would take lands in
// its room as what the store takes of it (a spline's copy as its figure's
// elements), giving back its making; one it would refuse is work that lands
// nothing, paid by the file's bytes. A spline's copies share its samples,
// each placing them. The walk's visits bring its meter where it has one.
PanelWalkEnd WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, WorkMeter& meter,
                           const PanelSinkSettings& settings = {});
// The same in a meter of its own: a store of room elements, the document's bytes.
PanelWalkEnd WalkIntoPanel(const cadkit::CadDocument& doc, TCADPanel& panel, std::int64_t room,
                           const PanelSinkSettings& settings = {});

// Whom a DXF read is for. The viewer and DXF読込み take colour indexes alone
// and leave lines thin. korvo --convert keeps lines with thickness, and
// figures of a thick line weight, thick, gives a true colour the pen RgbToPen
// picks, and either keeps the figures of the layers the file hides (off or
// frozen), for their pages to be hidden (ConverterLayers), or leaves them out,
// counted (Converter: one page); a figure a reference on a frozen layer
// places is left out, counted, in both.
enum class DxfRead { Viewer, Converter, ConverterLayers };

// Reads a DXF file into the panel as the viewer reads it, through the one
// decoder and walk: colour indexes, solids and texts as the viewer takes them,
// the layer table in its order, the layers it turns off and the extents
// corner, paid into a store of `room` elements (0: the window's store
// setting), the store the read feeds. Returns the error text: the line where
// damage was met (what came before stays), kDxfTooMuch for a full store,
// kWorkBound for work past the file's bytes' pay, or empty.
std::string ReadDxfThroughWalk(TCADPanel& panel, const std::string& path, std::int64_t room = 0,
                               DxfRead read = DxfRead::Viewer);

}  // namespace korvo

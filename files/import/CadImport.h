#pragma once
// DXF and DWG import through the CAD-import layer: every entity the layer
// visits becomes elements of a drawing, on one page or a page per layer.

#include "files/cadkit/CadKit.h"
#include "files/import/CadWalk.h"
#include "files/import/ImportNotice.h"

#include <cstdint>
#include <string>

namespace korvo {

class TChildForm;
class TDrawing;

// Pen of an entity colour (0x00BBGGRR, low 24 bits used); AutoPenLine for a
// colour the pen table lacks.
int RgbToPen(std::uint32_t color);

// Lowers an arc's angles (degrees) together by whole turns until neither
// exceeds 360, with the result of subtracting 360 one turn at a time, in a
// few steps however large they are. False for an angle that is not finite.
bool LowerArcAngles(double& start, double& end);

// The pen of an entity colour as the imports set it: RgbToPen, with black
// and white taken as the automatic pen when the settings say so.
int ImportPen(std::uint32_t color);

// Turns one visited entity into elements of the drawing. False when the
// store had no room for it (or for part of it). An entity of a kind no
// element takes is counted into leftOut by its type name. A note whose text
// the full text pool refuses lands without it, counted, as the window's
// imports keep it; korvo --convert's import (converter) stops there instead,
// and draws the figures of a thick line weight thick.
bool ImportCadEntity(TDrawing* drawing, const cadkit::CadIterate& it, const cadkit::CadVisit& visit,
                     bool layersToPages, ImportLeftOut* leftOut = nullptr, bool converter = false);

// The outcome of an import: not read (reason says why), read in part, or read.
struct CadImportResult {
  bool read = false;
  bool partial = false;   // the reader passed over damage, the store filled or the walk was cut
  std::string reason;     // UTF-8
  ImportLeftOut leftOut;  // what no element took
  bool cut = false;       // the walk or the reader ran out of work before the store filled
};

// Adds a loaded document's entities to the drawing (page 0 set up as a new
// import's unless layers go to pages). The current attributes are kept. A
// full store, or else a walk that ran out of work, is told unless tell is
// false (a preview). korvo --convert's import (converter) also draws the
// figures of a thick line weight thick, stops at a text the full text pool
// refuses, and leaves out, counted, the figures the file hides (a layer off
// or frozen, a reference on a frozen layer), but for those of hidden layers
// where layers go to pages, whose pages the converter hides.
CadImportResult ImportCadDocument(TDrawing* drawing, const cadkit::CadDocument& doc, bool layersToPages,
                                  bool tell = true, bool converter = false);

// Loads the file, then ImportCadDocument.
CadImportResult ImportCadInto(TDrawing* drawing, const std::string& path, bool layersToPages);

// A loaded document into a drawing window, then page 0, the paper fitted, a
// repaint and the page list. The commands load first, so that a file that
// cannot be read makes no window.
CadImportResult ImportCadPicture(TChildForm* window, const cadkit::CadDocument& doc, bool layersToPages);
CadImportResult ImportCadPicture(TChildForm* window, const std::string& path, bool layersToPages);

}  // namespace korvo

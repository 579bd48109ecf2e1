#pragma once
// The CAD-import walk: a loaded document visited entity by entity in drawing
// order with block references and dimension blocks expanded. Each visited
// entity comes with the composite transformation of the references it sits
// in, their accumulated rotation, and its effective layer, colour and line
// style. Its work is charged to a meter (WorkMeter): what lands is paid by
// the store it lands in, what lands nothing by the file's bytes.

#include "core/geometry/WorkMeter.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/CadText.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvo {
class CurveShapes;
}

namespace korvo::cadkit {

// The iteration parameters: three rows of linear coefficients and a
// translation row, and the rotation (degrees) the references add to angles.
struct CadIterate {
  double matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  double rotation = 0;
  // The uniform scale of the matrix in the drawing plane (the root of the
  // absolute determinant of its 2 x 2 part); sizes are multiplied by it.
  double Scale2D() const;
  bool Mirrored() const;
  // Whether the matrix keeps shapes in the drawing plane (scales both axes
  // alike, mirrored or not): a circle stays a circle.
  bool Similar() const;
};

CadPoint TransformCadPoint(const CadIterate& it, const CadPoint& p);

// The lines of the multi-line texts a walk laid out, as LayOutMText places
// them, less those without characters, kept by entity for the whole read:
// the copies of a block's text take them again instead of laying it out once
// a copy, which for a text of many empty lines was most of an import's time.
// A placement moves the lines whole, so every copy takes the same.
class MTextLayouts {
 public:
  // The layout of the entity's text, made and its memory charged to the
  // meter where no copy made it yet; null when the meter stopped.
  const std::vector<MTextLine>* Lines(const void* source, const std::string& text, int attachment, double height,
                                      double lineSpacing, WorkMeter& meter);

 private:
  struct Layout {
    std::string text;
    int attachment = 0;
    double height = 0, lineSpacing = 0;
    std::vector<MTextLine> lines;
  };
  // An entity the walk makes for a visit (an attribute shown) may stand
  // where another stood: its layout is known by its text and values too.
  std::unordered_map<const void*, Layout> kept_;
};

// The least line weight (hundredths of a millimetre) of a thick line: the
// thick lines of a drawing are 0.5 or 0.7 mm, its thin ones 0.35 mm or less.
inline constexpr int kThickLineWeight = 50;

// What the callback gets beside the entity: the effective values.
struct CadVisit {
  explicit CadVisit(WorkMeter& walkMeter) : meter(walkMeter) {}
  const CadEntity* entity = nullptr;
  // Effective layer name ("0" inside a block takes the reference's), a view
  // of the document's string, which outlives the walk.
  std::string_view layer;
  std::uint32_t color = 0;  // 0x00BBGGRR after BYLAYER and BYBLOCK
  // The colour index it came from, true colours aside: 1-255, 0 for BYBLOCK
  // outside any block, 256 (BYLAYER) where a layer the table lacks gave it.
  int colorIndex = 0;
  // The colour index of the dimension whose block it draws (as colorIndex), or -1.
  int dimensionColorIndex = -1;
  // Whether color came from a true colour (the entity's, its layer's or its reference's).
  bool trueColor = false;
  // Hundredths of a millimetre after BYLAYER and BYBLOCK (0-211), or
  // kDefaultLineWeight where none is given.
  std::uint8_t lineWeight = kDefaultLineWeight;
  bool layerOff = false;            // its effective layer is one the file hides (off or frozen)
  // A reference or dimension on a frozen layer placed it: hidden whatever its own layer.
  bool placedFrozen = false;
  bool Hidden() const { return layerOff || placedFrozen; }
  bool ThickWeight() const { return lineWeight <= 211 && lineWeight >= kThickLineWeight; }
  int style = 0;                    // line style code 0-4 of the line type name
  MTextLayouts* layouts = nullptr;  // the walk's, for the sink's multi-line texts
  WorkMeter& meter;                 // the walk's: what the sink samples, copies and lands is charged to it
  CurveShapes* curves = nullptr;    // the walk's, for the copies of a block's curves
};

// Which of the figures a file hides a read leaves out (counted as
// kHiddenLayerKind): none (the window's imports draw them); those a frozen
// reference hides on a layer that shows (where the file's layers become
// pages, the hidden layers' pages hidden); or all of them (on one page).
enum class LeaveHidden { None, PlacedOnShownLayers, All };
inline bool LeftOutHidden(const CadVisit& v, LeaveHidden leave) {
  return leave == LeaveHidden::All ? v.Hidden() : leave == LeaveHidden::PlacedOnShownLayers && v.placedFrozen && !v.layerOff;
}

// Returns false to stop the walk.
using CadCallback = std::function<bool(const CadIterate&, const CadVisit&)>;

// How a walk ended beside what the callback saw.
struct CadWalkEnd {
  WorkMeter::Stop stop = WorkMeter::Stop::None;  // which payer stopped it, if one did
  int selfInserts = 0;  // references to a block inside itself, not expanded
  // The work that lands nothing ran out before the end.
  bool cut() const { return stop == WorkMeter::Stop::OverWork; }
};

// Walks the document's drawable entities in order, expanding references; an
// entity of class Other with a type name comes too, for the import to count,
// and a figure of figures as the figures MakeFigures made of it. A hatch's
// pattern is clipped at its first visit. A block referenced inside itself,
// at any depth, is expanded once: the reference inside it is passed over and
// counted.
// Every visit inside a reference, every cell of a reference's array and every
// figure copied into a placement is charged to the meter before it is made;
// model space, visited once as the file gives it, is paid by the file's own
// bytes. What the sink lands it lands through visit.meter; each visit of a
// figure begins one, whose work its landing gives back (WorkMeter::BeginFigure),
// and a reference's visit and its cells are charged ahead to the first figure
// they place. Every row and column of an array is placed, as far as the meter
// pays.
CadWalkEnd Iterate(const CadDocument& doc, const CadCallback& callback, WorkMeter& meter);

}  // namespace korvo::cadkit

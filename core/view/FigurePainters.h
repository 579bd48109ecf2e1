#pragma once
// The painters of the figure kinds (point, line, circle, arc, symbol, ellipse,
// curve, hatching) and the small marks, in drawing coordinates, and
// DrawElement, which draws or erases one element. The figures come from the
// figure emitter into the window's screen sink. Every painter returns
// whether the element counts as visible (a drawn part of a line, circle, arc or
// hatching; the reference point of the other kinds); callers that keep
// esDisplayed store that result, and only displayed elements can be picked.
//
// Painters draw into the window's back buffer. DrawElement, PaintSnapMark and
// the rubber bands also schedule the window's screen update; a caller that
// draws with the other painters directly calls the window's update() after.

#include "core/model/ElementRecords.h"
#include "core/view/FigureEmitter.h"

#include <cstdint>
#include <span>

namespace korvo {

class TChildForm;

// Draws element index in copy mode with Palette entry paletteIndex (its own
// pen to draw, pcScreen to erase, pcTrap, pcHit, pcBackPage); curves and
// hatching from their first slot draw the whole chain. False for a kind
// without a painter.
bool DrawElement(TChildForm* form, std::int32_t index, int paletteIndex);

// The painter of the element's kind with the pen already selected. A symbol
// selects its pens itself in paletteIndex. Curves and hatching draw the chain
// from index and set index to its last slot.
PaintResult PaintElementKind(TChildForm* form, std::int32_t& index, int paletteIndex);

// The painters of dimensions (kinds 16-31) and annotations (32-47) install
// themselves here; until then those kinds have no painter. The pen is
// selected; the result as for PaintElementKind.
using AnnotationPainterFunction = PaintResult (*)(TChildForm* form, const ElementHeader& header,
                                                  const ElementData& record);
extern AnnotationPainterFunction AnnotationPainter;

// The 5 x 4 pixel point mark; false outside the window.
bool PaintPointMark(TChildForm* form, double x, double y);
// The 3 x 3 reference mark of texts, dimensions, ellipses and curves; false when
// the window's ShowRefMarks is clear or the point lies outside the window.
bool PaintRefMark(TChildForm* form, double x, double y);
// PaintRefMark of each point in turn; true when any was drawn.
bool PaintRefMarks(TChildForm* form, std::span<const float> x, std::span<const float> y);
// The 3 x 3 mark of a placed symbol's insertion point, shown whatever
// ShowRefMarks says; false outside the window.
bool PaintInsertionMark(TChildForm* form, double x, double y);
// The red square of side 4 that answers a mouse press.
void PaintSnapMark(TChildForm* form, double x, double y);
bool PaintWorldLine(TChildForm* form, double x1, double y1, double x2, double y2);
// Axis-parallel rectangle from two corners (a single segment when they share x or y).
void PaintWorldRectangle(TChildForm* form, double x1, double y1, double x2, double y2);
bool PaintCircle(TChildForm* form, double cx, double cy, double r);
bool PaintArc(TChildForm* form, double cx, double cy, double r, double start, double end);
// A placed symbol from its file (the pool text nameIndex resolved in the symbol
// folder), its parts in paletteIndex with their own line types and widths. A
// missing or foreign file shows the name instead. Visible when the insertion
// point lies in the window.
bool PaintSymbol(TChildForm* form, std::int32_t nameIndex, int paletteIndex, double x, double y,
                 double angle, double scale);
// Parameter angles start to end in 5-degree chords; visible by its centre's reference mark.
bool PaintEllipse(TChildForm* form, double cx, double cy, double rotation, double a, double b,
                  double start, double end);
// The chain that starts at index; index is set to its last slot.
bool PaintCurve(TChildForm* form, std::int32_t& index);
bool PaintHatching(TChildForm* form, std::int32_t& index);

}  // namespace korvo

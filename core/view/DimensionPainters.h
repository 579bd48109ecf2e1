#pragma once
// The painters of the dimension kinds 16-24: extension lines, dimension lines
// and arcs with open arrowheads, leaders, and the dimension text with its
// tolerances. The layout is computed in drawing units into a GeometrySink (the
// screen, a recording, the hard-copy outputs); the Paint functions draw it on a
// drawing window with the pen the caller selected. Every painter's result is
// the main text's: true when the text's start lies inside the window.

#include "core/model/ElementRecords.h"

#include <cstdint>

namespace korvo {

class GeometrySink;
class TChildForm;
class TDrawing;

// The sizes of a dimension layout, in drawing units.
struct DimLayout {
  double ArrowLength;     // arrowhead length
  double ArrowHalfWidth;  // arrowhead half-width
  double OutLen;          // dimension line beyond an arrow when the text lies outside
  double OverLen;         // extension line beyond the dimension line
  double Gap;             // gap between the object and an extension line
  double TextShift;       // gap between the dimension line and the text
  double Pitch;           // character pitch and height of the main text
  double DimScale;        // the page's dimension scale
  double ArcRunOut;       // angle dimension arc beyond its far arrow: OutLen on screen
  // Tolerances are drawn only when both are set (print); otherwise when either is.
  bool BothTolerances = false;
  // An angle dimension's leg gets an extension line when its length differs
  // from the arc radius by more than this; it starts Gap off the leg's end,
  // or at the end itself when LegFromEnd.
  double LegThreshold = 0.2;
  bool LegFromEnd = false;
  // The angle dimension's extra arcs are brought into one turn first.
  bool NormalizeArcs = true;
  // A datum dimension's tolerance column counts bytes rather than characters.
  bool DatumColumnInBytes = false;
};

// The layout sizes of a drawing window: its ScaledDimSizes and the current
// page's DimScale.
DimLayout ScreenDimLayout(const TChildForm* form);

// An open arrow with its tip at (x2, y2) and the shaft from (x1, y1); the
// shaft's result.
bool LayoutArrowhead(GeometrySink& sink, const DimLayout& layout, double x1, double y1, double x2,
                     double y2);
// Lays out a dimension element (kinds 16-24; its header gives the Slant,
// Inside and direction bits) with the texts of the window's pool. False for
// other kinds and for an automatic dimension of an unknown direction.
bool LayoutDimension(GeometrySink& sink, const DimLayout& layout, const TDrawing* texts,
                     const ElementHeader& header, const ElementData& record);

// ---- on a drawing window, with the pen already selected ----
bool PaintArrowhead(TChildForm* form, double x1, double y1, double x2, double y2);
// The straight dimension line between A and B with its arrows for a text at T
// of length len; returns the text angle.
double PaintDimLine(TChildForm* form, double ax, double ay, double bx, double by, double tx,
                    double ty, double len);
// The dimension arc around V from a1 to a2 through T with its arrows; half is
// half the text length.
void PaintDimArcLine(TChildForm* form, double vx, double vy, double a1, double a2, double tx,
                     double ty, double half);
bool PaintDimLinear(TChildForm* form, bool slant, const ElementData& record);
bool PaintDimChamfer(TChildForm* form, bool slant, const ElementData& record);
bool PaintDimRadius(TChildForm* form, bool slant, bool inside, const ElementData& record);
bool PaintDimDiameter(TChildForm* form, bool slant, const ElementData& record);
bool PaintDimAngle(TChildForm* form, bool slant, const ElementData& record);
bool PaintDimCoordinate(TChildForm* form, bool slant, const ElementData& record);
bool PaintDimAuto(TChildForm* form, bool slant, int direction, const ElementData& record);
bool PaintDimDatumX(TChildForm* form, bool slant, const ElementData& record);
bool PaintDimDatumY(TChildForm* form, bool slant, const ElementData& record);

// Draws dimension element index with its kind's painter and stores the result
// in its esDisplayed bit (the other state bits stay). Other kinds: nothing.
void PaintDimension(TChildForm* form, std::int32_t index);

}  // namespace korvo

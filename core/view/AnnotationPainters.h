#pragma once
// The painters of the annotation kinds 32-37 (note, leader note, arrows with
// none, one or two bends, balloon), the current page's paper outline with its
// title frame, and the local-origin axis mark. Like the dimension painters,
// annotations are laid out in drawing units into a GeometrySink; the Paint
// functions draw them on a drawing window with the pen the caller selected.

#include "core/model/ElementRecords.h"

namespace korvo {

class GeometrySink;
class TChildForm;
class TDrawing;
struct DimLayout;

// Lays out an annotation element (kinds 32-37) with the texts of the window's
// pool; false for other kinds. Notes, leader notes and balloons give their
// text's (balloon: its circle's) result, the arrows whether their tail lies in
// what the sink shows.
bool LayoutAnnotation(GeometrySink& sink, const DimLayout& layout, const TDrawing* texts,
                      const ElementHeader& header, const ElementData& record);

bool PaintNote(TChildForm* form, bool slant, const ElementData& record);
bool PaintLeaderNote(TChildForm* form, bool slant, const ElementData& record);
bool PaintArrow(TChildForm* form, const ElementData& record);
bool PaintBentArrow(TChildForm* form, const ElementData& record);
bool PaintDoubleBentArrow(TChildForm* form, const ElementData& record);
bool PaintBalloon(TChildForm* form, bool slant, const ElementData& record);

// The current page's paper outline (dotted) and title frame in Palette entry
// paletteIndex (pcTitle to draw, pcScreen to erase).
void PaintTitleFrame(TChildForm* form, int paletteIndex);

// The local-origin mark: a y arrow (green) and an x arrow (blue), 30 pixels
// long; erase draws both in the screen colour.
void PaintAxisMark(TChildForm* form, bool erase);

// Installs the dimension and annotation painters, the title frame and axis
// mark layers of the repaint and the element trackers into the display.
// Called once at start, before the first drawing window paints.
void InstallAnnotationPainters();

}  // namespace korvo

#pragma once
// The paper outline and title frame of a page as sink geometry, shared by the
// screen and every printed output.

#include "core/model/ElementRecords.h"
#include "core/model/TitleFrame.h"

namespace korvo {

class GeometrySink;

// The pen of the frame's notes: the screen draws them solid and normal, the
// printed outputs in the pen their own record selects, as every other record.
enum TitleNotePen { tnSolidNormal, tnOwnPen };

// Lays out a page's paper outline (dotted; none for a paper outside A0-A4)
// and, when given, its frame at the page's origin and drawing scale. Note
// heights are handed on divided by dimScale, the scale the sink multiplies
// texts by.
void LayoutTitleFrame(GeometrySink& sink, const PageRecord& page, double dimScale,
                      const TitleFrame* frame, TitleNotePen notePen = tnSolidNormal);

}  // namespace korvo

/*
 * Sends a page's dotted paper outline and its title frame records to a geometry sink. Frame
 * coordinates and radii are scaled by 1/DrawScale, like the paper size, and placed at the page
 * origin. Notes take their pen from notePen, while other records use their own line type and
 * width.
 */
#include "core/view/TitleFrameLayout.h"

#include "core/view/GeometrySink.h"
#include "core/view/Pens.h"
#include "core/view/ViewFit.h"

namespace korvo {

void LayoutTitleFrame(GeometrySink& sink, const PageRecord& page, double dimScale,
                      const TitleFrame* frame, TitleNotePen notePen) {
  const double ox = page.OriginX, oy = page.OriginY, s = page.DrawScale;
  if (page.Paper <= paA4) {
    const PaperSizeMm paper = PaperDimensions[page.Paper];
    const bool portrait = page.Orientation == orPortrait;
    // Portrait swaps the landscape size: A4 portrait at DrawScale 2 gives 210/2 by 297/2, a 105 by
    // 148.5 rectangle.
    const double w = (portrait ? paper.Height : paper.Width) / s;
    const double h = (portrait ? paper.Width : paper.Height) / s;
    sink.Pen(ltDotted, 0);
    sink.Rectangle(ox, oy, ox + w, oy + h);
  }
  if (!frame) return;
  const double f = 1 / s;
  for (const TitleFrameItem& item : frame->items) {
    const ElementHeader& h = item.header;
    const double* v = item.v;
    // The thick line type of a frame is a solid line of the thick width.
    const bool thickType = h.LineType() == ltThick;
    const int linetype = thickType ? ltSolid : h.LineType();
    const int widthFlag = thickType || h.Thick() ? 1 : 0;
    sink.ItemPen(h.Pen());
    if (h.Kind() == ekNote) {
      if (item.text.empty()) continue;
      if (notePen == tnOwnPen)
        sink.Pen(linetype, widthFlag);
      else
        sink.Pen(ltSolid, 0);
      // The angle v[2] passes as stored. The height v[3] is divided by s to follow the paper
      // scale, and by dimScale because the sink multiplies text heights by it again.
      sink.Text(h.Slant(), item.text, ox + f * v[0], oy + f * v[1], v[2], v[3] / dimScale / s);
      continue;
    }
    sink.Pen(linetype, widthFlag);
    switch (h.Kind()) {
      case ekLine: sink.Segment(ox + f * v[0], oy + f * v[1], ox + f * v[2], oy + f * v[3]); break;
      case ekCircle: sink.Circle(ox + f * v[0], oy + f * v[1], f * v[2]); break;
      case ekArc: sink.Arc(ox + f * v[0], oy + f * v[1], f * v[2], v[3], v[4]); break;
      default: break;
    }
  }
}

}  // namespace korvo

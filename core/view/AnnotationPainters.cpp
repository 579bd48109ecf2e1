/*
 * Lays out the annotation kinds from their element records into a GeometrySink and reports whether
 * each one shows. Points are read as pairs of float slots and texts as pool indices of the window.
 * PaintDimOrNote is installed as the display's annotation painter; it sends dimension kinds to
 * LayoutDimension and note and arrow kinds to LayoutAnnotation, each through a ScreenSink in
 * palette entry 0 with the window's screen layout. InstallAnnotationPainters also hooks the title
 * frame and axis mark into the repaint layer and registers the element trackers.
 */
#include "core/view/AnnotationPainters.h"

#include "core/Child.h"
#include "core/view/DimensionPainters.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/input/ElementTrackers.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/view/GeometrySink.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/input/RubberBand.h"
#include "core/model/TitleFrame.h"
#include "core/view/TitleFrameLayout.h"
#include "core/view/ViewMapping.h"

namespace korvo {

namespace {

// Slot pairs (0,1), (2,3) and so on are points in drawing units. arrow(tail, tip) draws an
// arrowhead from the point at slot tail to the one at slot tip. A note's slots 2 and 3 go to Text
// in the places where the other callers pass the angle and size.
bool LayoutKind(GeometrySink& sink, const DimLayout& layout, const TDrawing* texts, int kind,
                bool slant, const ElementData& r) {
  auto x = [&](int slot) { return static_cast<double>(r.Float(slot)); };
  auto arrow = [&](int tail, int tip) {
    return LayoutArrowhead(sink, layout, x(tail), x(tail + 1), x(tip), x(tip + 1));
  };
  switch (kind) {
    case ekNote:
      sink.RefMark(x(0), x(1));
      return sink.Text(slant, GetPoolText(texts, r.Int(4)), x(0), x(1), x(2), x(3));
    case ekLeaderNote: {
      arrow(0, 2);
      const std::string& text = GetPoolText(texts, r.Int(4));
      // The underline is as long as the text's characters at the layout's pitch and starts at the
      // leader's tail. Example: with tx 10, the tip at x 5 and len 12, it runs from 10 to 22 and
      // the text starts at 10; with the tip at x 15, it runs from 10 to -2 and the text starts at
      // -2.
      const double len = TextCharCount(text) * layout.Pitch, tx = x(0), ty = x(1);
      // The underline runs away from the tip.
      const double start = x(2) <= tx ? tx : tx - len;
      sink.Segment(tx, ty, x(2) <= tx ? tx + len : tx - len, ty);
      return sink.Text(slant, text, start, ty + layout.TextShift, 0, 3.2);
    }
    case ekArrow:
      arrow(0, 2);
      return sink.Inside(x(0), x(1));
    // The tail at slots 0-1 joins the bend at slots 4-5, and the head runs from that bend to the
    // tip at slots 2-3.
    case ekArrow2:
      arrow(4, 2);
      sink.Segment(x(0), x(1), x(4), x(5));
      return sink.Inside(x(0), x(1));
    // Path: tail, then the bend at slots 6-7, then the bend at slots 4-5, then the tip.
    case ekArrow3:
      arrow(4, 2);
      sink.Segment(x(4), x(5), x(6), x(7));
      sink.Segment(x(0), x(1), x(6), x(7));
      return sink.Inside(x(0), x(1));
    case ekBalloon: {
      const double cx = x(0), cy = x(1), radius = x(4);
      double ux, uy;
      // The head starts on the circle, along the direction from the centre to the target, so it
      // never crosses the balloon.
      UnitVector(cx, cy, x(2), x(3), ux, uy);
      LayoutArrowhead(sink, layout, cx + radius * ux, cy + radius * uy, x(2), x(3));
      sink.RefMark(cx, cy);
      const std::string& text = GetPoolText(texts, r.Int(5));
      // The text row spans 0.8 of the diameter whatever the page's scale; an
      // empty text has no row.
      if (const int n = TextCharCount(text); n > 0) {
        // Example: radius 10 and a four-character text give a row 16 wide of characters 4 high,
        // starting at (cx-8, cy-2).
        const double w = 1.6 * radius, h = w / n;
        sink.Text(slant, text, cx - w / 2, cy - h / 2, 0, h / layout.DimScale);
      }
      return sink.Circle(cx, cy, radius);
    }
    default: return false;
  }
}

bool PaintKind(TChildForm* form, int kind, bool slant, const ElementData& r) {
  ScreenSink sink(form, 0);
  return LayoutKind(sink, ScreenDimLayout(form), form, kind, slant, r);
}

// The display's painter of kinds 16-47.
PaintResult PaintDimOrNote(TChildForm* form, const ElementHeader& header, const ElementData& record) {
  const int kind = header.Kind();
  // Kinds outside both ranges give prNoPainter without drawing anything.
  const bool known = (kind >= ekDimLinear && kind <= ekDimDatumY) || (kind >= ekNote && kind <= ekBalloon);
  if (!known) return prNoPainter;
  ScreenSink sink(form, 0);
  const DimLayout layout = ScreenDimLayout(form);
  const bool visible = IsDimensionKind(kind) ? LayoutDimension(sink, layout, form, header, record)
                                             : LayoutAnnotation(sink, layout, form, header, record);
  return visible ? prVisible : prInvisible;
}

}  // namespace

bool LayoutAnnotation(GeometrySink& sink, const DimLayout& layout, const TDrawing* texts,
                      const ElementHeader& header, const ElementData& record) {
  return LayoutKind(sink, layout, texts, header.Kind(), header.Slant(), record);
}

bool PaintNote(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekNote, slant, record);
}
bool PaintLeaderNote(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekLeaderNote, slant, record);
}
bool PaintArrow(TChildForm* form, const ElementData& record) { return PaintKind(form, ekArrow, false, record); }
bool PaintBentArrow(TChildForm* form, const ElementData& record) {
  return PaintKind(form, ekArrow2, false, record);
}
bool PaintDoubleBentArrow(TChildForm* form, const ElementData& record) {
  return PaintKind(form, ekArrow3, false, record);
}
bool PaintBalloon(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekBalloon, slant, record);
}

void PaintTitleFrame(TChildForm* form, int paletteIndex) {
  const PageRecord& page = form->Pages[form->CurrentPage];
  form->DrawCanvas->SetPenMode(pmCopy);
  std::shared_ptr<const TitleFrame> frame;
  // A page whose title index is -1 passes no frame to LayoutTitleFrame.
  if (page.TitleIndex != -1) frame = CachedTitleFrame(GetPoolText(form, page.TitleIndex));
  ScreenSink sink(form, paletteIndex);
  LayoutTitleFrame(sink, page, page.DimScale, frame.get());
}

void PaintAxisMark(TChildForm* form, bool erase) {
  double sx, sy;
  // The offsets are screen pixels from the origin's screen position, and the y arrow uses negative
  // y offsets. Each arrow is a 17-pixel shaft, a head reaching 30 and a stroke closing the head's
  // base.
  WorldToScreen(form, form->LocalOriginX, form->LocalOriginY, sx, sy);
  auto seg = [&](double x1, double y1, double x2, double y2) {
    PaintClippedSegment(form, sx + x1, sy + y1, sx + x2, sy + y2);
  };
  // Drawing uses palette entries 2 and 3; erase replaces both with pcScreen.
  SelectPen(form, ltSolid, erase ? int(pcScreen) : 2, 0);
  seg(0, 0, 0, -17);
  seg(-3, -17, 0, -30);
  seg(3, -17, 0, -30);
  seg(-3, -17, 3, -17);
  SelectPen(form, ltSolid, erase ? int(pcScreen) : 3, 0);
  seg(0, 0, 17, 0);
  seg(17, -3, 30, 0);
  seg(17, 3, 30, 0);
  seg(17, -3, 17, 3);
}

void InstallAnnotationPainters() {
  AnnotationPainter = PaintDimOrNote;
  RepaintLayer.PaintTitleFrame = PaintTitleFrame;
  RepaintLayer.PaintAxisMark = PaintAxisMark;
  SetElementTracker(rbDimension, TrackDimension);
  SetElementTracker(rbNote, TrackNote);
  SetElementTracker(rbArrowHead, TrackArrowHead);
}

}  // namespace korvo

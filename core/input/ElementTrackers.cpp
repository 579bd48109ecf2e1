/*
 * Rubber-band trackers for dimensions, notes and arrow heads. On rfStart, a tracker copies the
 * element's header and record into its own band. Each later call can erase the copy drawn last and
 * draw it again with an anchor pair of float slots moved to (x, y). Drawing is in NotXor mode, so
 * drawing the same copy twice removes it. The element itself is never touched.
 */
#include "core/input/ElementTrackers.h"

#include "core/view/AnnotationPainters.h"
#include "core/Child.h"
#include "core/view/DimensionPainters.h"
#include "core/view/GeometrySink.h"
#include "core/view/Pens.h"
#include "core/input/RubberBand.h"

namespace korvo {

namespace {

// The copy an element tracker keeps drawing.
struct ElementBand {
  ElementHeader header{};
  ElementData record{};
  bool valid = false;
};

// There is one band per tracker, kept between calls, so an rfErase draws exactly what the previous
// rfDraw drew.
ElementBand dimensionBand, noteBand, tipBand;

void DrawCopy(TChildForm* form, const ElementBand& band) {
  if (!band.valid) return;
  ScreenSink sink(form, pcXor);
  const DimLayout layout = ScreenDimLayout(form);
  if (IsDimensionKind(band.header.Kind()))
    LayoutDimension(sink, layout, form, band.header, band.record);
  else
    LayoutAnnotation(sink, layout, form, band.header, band.record);
}

// accepts: whether the tracker takes an element of the kind.
template <typename Accepts>
void TrackElement(TChildForm* form, ElementBand& band, std::int32_t mode, int anchorSlot, int flags,
                  double x, double y, std::int32_t index, Accepts accepts) {
  // In NotXor mode, a second drawing of the same figure restores the pixels under it.
  form->DrawCanvas->SetPenMode(pmNotXor);
  SelectPen(form, ltSolid, pcXor, 0);
  if (flags & rfStart) {
    form->RubberBandMode = mode;
    // An index out of range, or a kind the tracker rejects, leaves the band invalid. DrawCopy then
    // draws nothing until the next rfStart.
    band.valid = index >= 0 && index < form->ElementCount && accepts(form->ElementHeaders[index].Kind());
    if (band.valid) {
      band.header = form->ElementHeaders[index];
      band.record = form->ElementRecords[index];
    }
  }
  // The erase must run before the anchor changes, or it would draw a different figure and leave
  // the old one on screen.
  if (flags & rfErase) DrawCopy(form, band);
  if (flags & rfDraw) {
    // Only the band's copy moves. For example, with anchorSlot 2, slots 2 and 3 take x and y.
    band.record.SetFloat(anchorSlot, static_cast<float>(x));
    band.record.SetFloat(anchorSlot + 1, static_cast<float>(y));
    DrawCopy(form, band);
  }
}

}  // namespace

void TrackDimension(TChildForm* form, int flags, double x, double y, std::int32_t index) {
  TrackElement(form, dimensionBand, rbDimension, 0, flags, x, y, index,
               [](int kind) { return kind >= ekDimLinear && kind <= ekDimDatumY; });
}

void TrackNote(TChildForm* form, int flags, double x, double y, std::int32_t index) {
  TrackElement(form, noteBand, rbNote, 0, flags, x, y, index,
               [](int kind) { return kind >= ekNote && kind <= ekBalloon; });
}

// The arrow head tracker moves the pair at slots 2 and 3, not the one at 0 and 1.
void TrackArrowHead(TChildForm* form, int flags, double x, double y, std::int32_t index) {
  // A plain note has no tip: its band shows nothing.
  TrackElement(form, tipBand, rbArrowHead, 2, flags, x, y, index,
               [](int kind) { return kind >= ekLeaderNote && kind <= ekBalloon; });
}

}  // namespace korvo

/*
 * Hard-copy outputs choose their elements here. SheetTakes judges one element against the page and
 * filter. WalkSheetElements goes through the store in order, skipping rejected elements together
 * with their chains. WalkSheet builds on that walk: for each taken element it asks the pen
 * callback for a sink, sets that sink's pen and hands the element to EmitElement.
 */
#include "core/view/SheetWalk.h"

#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "core/view/Repaint.h"

namespace korvo {

namespace {

// Whether the walk takes the element at index (its first slot for a chain).
bool SheetTakes(const TDrawing* drawing, const SheetFilter& filter, int page, std::int32_t index) {
  const ElementHeader& h = drawing->ElementHeaders[index];
  // A page of -1 matches every page; a deleted element is never taken.
  if ((page >= 0 && h.Page() != page) || (drawing->ElementStates[index] & esDeleted)) return false;
  if (filter.ShownPagesOnly && !drawing->PageShown[h.Page()]) return false;
  const int kind = h.Kind();
  // The display switch is consulted only when the filter follows it; the family flag always
  // applies.
  if (IsDimensionKind(kind)) return filter.Dimensions && (!filter.DisplaySwitches || DimShowChecked);
  if (IsAnnotationKind(kind)) return filter.Annotations && (!filter.DisplaySwitches || TextShowChecked);
  // Kinds that are neither figures, dimensions nor annotations are always taken.
  if (!IsFigureKind(kind)) return true;
  // A construction figure is dropped only when its kind's bit is in ConstructionKinds, so
  // kPlotSheet still takes a construction curve.
  return filter.Figures && !(h.LineType() == ltConstruction && (filter.ConstructionKinds & KindBit(kind)));
}

}  // namespace

void WalkSheetElements(const TDrawing* drawing, const SheetFilter& filter, int page,
                       const std::function<void(std::int32_t& index)>& visit) {
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i) {
    const ElementHeader& h = drawing->ElementHeaders[i];
    if (!SheetTakes(drawing, filter, page, i)) {
      // A left-out curve or hatching is left out with its whole chain.
      if (h.Kind() == ekCurve || h.Kind() == ekHatch) i = ChainEnd(drawing, i);
      continue;
    }
    // The visit gets i by reference, so it can move on to the end of a chain it took whole.
    visit(i);
  }
}

void WalkSheet(const TDrawing* drawing, const SheetFilter& filter, int page, const FigureParams& params,
               const DimLayout* layout, const SheetPen& pen) {
  WalkSheetElements(drawing, filter, page, [&](std::int32_t& i) {
    const ElementHeader& h = drawing->ElementHeaders[i];
    // The sink is chosen first, so the pen set next goes to that sink.
    GeometrySink& sink = pen(h);
    if (IsFigureKind(h.Kind()))
      sink.Pen(h.LineType(), h.Thick() ? 1 : 0);
    else
      sink.Pen(ltSolid, 0);
    EmitElement(sink, params, layout, drawing, i);
  });
}

}  // namespace korvo

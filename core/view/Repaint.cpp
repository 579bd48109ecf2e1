#include "core/view/Repaint.h"

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/input/RubberBand.h"
#include "core/view/StrokeFont.h"
#include "core/view/ViewMapping.h"

#include <QApplication>
#include <QCursor>
#include <cstdio>

namespace korvo {

bool DimShowChecked = true;
bool TextShowChecked = true;
bool BackColorDown = false;

std::int32_t CurvePointCount = 0;
double CurvePointX[kCurvePointCapacity] = {};
double CurvePointY[kCurvePointCapacity] = {};

RepaintLayers RepaintLayer;

namespace {

// True when the element is a dimension or annotation hidden by the view menu.
bool HiddenByMenu(int kind) {
  return (IsDimensionKind(kind) && !DimShowChecked) || (IsAnnotationKind(kind) && !TextShowChecked);
}

// Draws one element (a whole chain from its first slot) with the pen of the
// repaint and records esDisplayed; returns the last slot it covered.
std::int32_t PaintOne(TChildForm* form, std::int32_t i, int paletteIndex, int symbolPalette) {
  const ElementHeader& h = form->ElementHeaders[i];
  const int kind = h.Kind();
  ElementState& state = form->ElementStates[i];
  if (HiddenByMenu(kind)) {
    state &= ~esDisplayed;
    return i;
  }
  const int thick = h.Thick() ? 1 : 0;
  if (IsFigureKind(kind)) {
    const std::uint32_t mark = state & esContourMask;
    if ((kind == ekLine || kind == ekArc) && mark == esContourPath)
      SelectPen(form, ltSolid, pcSeek, thick);
    else if ((kind == ekLine || kind == ekArc) && mark == esContourBranch)
      SelectPen(form, ltSolid, pcHit, thick);
    else
      SelectPen(form, h.LineType(), paletteIndex, thick);
  } else {
    SelectPen(form, ltSolid, paletteIndex, 0);
  }
  std::int32_t last = i;
  const PaintResult result = PaintElementKind(form, last, kind == ekSymbol ? symbolPalette : paletteIndex);
  if (result == prVisible)
    state |= esDisplayed;
  else if (result == prInvisible)
    state &= ~esDisplayed;
  return last;
}

// The last slot of the element at i (a chain for curves and hatching).
std::int32_t ElementEnd(const TChildForm* form, std::int32_t i) {
  const int kind = form->ElementHeaders[i].Kind();
  return kind == ekCurve || kind == ekHatch ? ChainEnd(form, i) : i;
}

}  // namespace

void RepaintDrawing(TChildForm* form, bool direct) {
  if (direct) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  const SymbolReadScope symbolFiles;
  const std::int32_t current = form->CurrentPage;
  ScaleDimSizes(form, form->Pages[current].DimScale);

  DrawCanvas& canvas = *form->DrawCanvas;
  canvas.SetPenMode(pmCopy);
  canvas.SetBrushStyle(bsSolid);
  canvas.SetBrushColor(Palette[pcScreen]);
  canvas.SetTextAlign(taBottom);
  canvas.FillRect(QRect(0, 0, form->BackBuffer.width(), form->BackBuffer.height()));

  if (RepaintLayer.PaintTitleFrame) RepaintLayer.PaintTitleFrame(form, pcTitle);
  if (form->GridShown) PaintGrid(form);

  const std::int32_t count = form->ElementCount;
  const ElementHeader* headers = form->ElementHeaders.get();
  const ElementState* states = form->ElementStates.get();
  // Other shown pages first, in the other-page colour (or their own).
  for (std::int32_t i = 0; i < count; ++i) {
    const int page = headers[i].Page();
    if (page == current || !form->PageShown[page] || (states[i] & esDeleted)) {
      i = ElementEnd(form, i);
      continue;
    }
    const int pen = BackColorDown ? headers[i].Pen() : pcBackPage;
    i = PaintOne(form, i, pen, pcBackPage);
  }
  // The current page over them.
  if (form->PageShown[current]) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (headers[i].Page() != current || i == form->ExcludedElement || (states[i] & esDeleted)) {
        i = ElementEnd(form, i);
        continue;
      }
      const int pen = (states[i] & esTrapped) ? int(pcTrap) : headers[i].Pen();
      i = PaintOne(form, i, pen, pen);
    }
  }

  if (form->LocalOriginSet && RepaintLayer.PaintAxisMark) RepaintLayer.PaintAxisMark(form, false);
  for (std::int32_t k = 1; k <= CurvePointCount && k <= kCurvePointCapacity; ++k) {
    char label[16];
    std::snprintf(label, sizeof label, "%i", int(k));
    PaintLabelText(form, 12, pcPointLabel, CurvePointX[k - 1], CurvePointY[k - 1], label);
  }
  RedrawRubberBand(form);
  if (form->FeedbackCount != 0 && RepaintLayer.DrawFeedback) RepaintLayer.DrawFeedback(form);

  canvas.SetPenMode(pmCopy);
  if (direct) QApplication::restoreOverrideCursor();
  form->update();
}

}  // namespace korvo

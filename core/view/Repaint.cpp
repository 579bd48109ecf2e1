#include "core/view/Repaint.h"

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/FigureEmitter.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/input/RubberBand.h"
#include "core/view/StrokeFont.h"
#include "core/view/ViewMapping.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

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

// The drawing units an area of pixels covers, widened by what a figure's pen
// and marks reach beyond its geometry.
struct WorldBox {
  double left, bottom, right, top;
};
WorldBox AreaBox(const TChildForm* form, const QRect& area) {
  constexpr int kReach = 6;
  WorldBox box{};
  ScreenToWorld(form, area.left() - kReach, area.bottom() + 1 + kReach, box.left, box.bottom);
  ScreenToWorld(form, area.right() + 1 + kReach, area.top() - kReach, box.right, box.top);
  return box;
}

// How far a text of the stroke font reaches from its start, with room for
// slant and turn.
double TextReach(const TChildForm* form, const std::string& text, double height) {
  return double(text.size() + 2) * 2 * std::fabs(height * form->Pages[form->CurrentPage].DimScale);
}

// False when the element surely draws nothing inside the box: points, lines,
// circles, arcs, symbols and notes by their reach; the other kinds are always
// drawn.
bool MayMeet(const TChildForm* form, std::int32_t i, const WorldBox& box) {
  const ElementData& d = form->ElementRecords[i];
  double x0, y0, x1, y1;
  auto around = [&](double x, double y, double r) {
    x0 = x - r, x1 = x + r;
    y0 = y - r, y1 = y + r;
  };
  switch (form->ElementHeaders[i].Kind()) {
    case ekPoint:
      x0 = x1 = d.Double(0);
      y0 = y1 = d.Double(1);
      break;
    case ekLine:
      x0 = std::min(d.Double(0), d.Double(2));
      x1 = std::max(d.Double(0), d.Double(2));
      y0 = std::min(d.Double(1), d.Double(3));
      y1 = std::max(d.Double(1), d.Double(3));
      break;
    case ekCircle:
    case ekArc: around(d.Double(0), d.Double(1), std::fabs(d.Double(2))); break;
    case ekSymbol: {
      const std::int32_t name = d.Int(kSymbolNameSlot);
      const double reach = SymbolReach(form, name);
      // Without parts the name shows, one unit high.
      around(d.Double(0), d.Double(1),
             reach >= 0 ? reach * std::fabs(d.Double(3)) : TextReach(form, GetPoolText(form, name), 1.0));
      break;
    }
    case ekNote:
      around(d.Float(0), d.Float(1), TextReach(form, GetPoolText(form, d.Int(4)), d.Float(3)));
      break;
    default: return true;
  }
  // Comparisons with NaN are false: such an element is drawn, as the full repaint draws it.
  return !(x1 < box.left || x0 > box.right || y1 < box.bottom || y0 > box.top);
}

// The layers of the window in their order, into the back buffer: everything
// when area is null, else the background of the area and what may show in
// it (the caller keeps the pixels outside the area).
void PaintLayers(TChildForm* form, const QRect* area) {
  const SymbolReadScope symbolFiles;
  const std::int32_t current = form->CurrentPage;
  ScaleDimSizes(form, form->Pages[current].DimScale);

  DrawCanvas& canvas = *form->DrawCanvas;
  canvas.SetPenMode(pmCopy);
  canvas.SetBrushStyle(bsSolid);
  canvas.SetBrushColor(Palette[pcScreen]);
  canvas.SetTextAlign(taBottom);
  canvas.FillRect(area ? *area : QRect(0, 0, form->BackBuffer.width(), form->BackBuffer.height()));
  const WorldBox box = area ? AreaBox(form, *area) : WorldBox{};

  if (RepaintLayer.PaintTitleFrame) RepaintLayer.PaintTitleFrame(form, pcTitle);
  if (form->GridShown) PaintGrid(form);

  const std::int32_t count = form->ElementCount;
  const ElementHeader* headers = form->ElementHeaders.get();
  const ElementState* states = form->ElementStates.get();
  // Other shown pages first, in the other-page colour (or their own).
  for (std::int32_t i = 0; i < count; ++i) {
    const int page = headers[i].Page();
    if (page == current || !form->PageShown[page] || (states[i] & esDeleted) ||
        (area && !MayMeet(form, i, box))) {
      i = ElementEnd(form, i);
      continue;
    }
    const int pen = BackColorDown ? headers[i].Pen() : pcBackPage;
    i = PaintOne(form, i, pen, pcBackPage);
  }
  // The current page over them.
  if (form->PageShown[current]) {
    for (std::int32_t i = 0; i < count; ++i) {
      if (headers[i].Page() != current || i == form->ExcludedElement || (states[i] & esDeleted) ||
          (area && !MayMeet(form, i, box))) {
        i = ElementEnd(form, i);
        continue;
      }
      const int pen = (states[i] & esTrapped) ? int(pcTrap) : headers[i].Pen();
      i = PaintOne(form, i, pen, pen);
    }
  }

  if (RepaintLayer.PaintHeldContours) RepaintLayer.PaintHeldContours(form);
  if (form->LocalOriginSet && RepaintLayer.PaintAxisMark) RepaintLayer.PaintAxisMark(form, false);
  for (int k = 0; k < CurvePointCount && k < kCurvePointCapacity; ++k) PaintCurvePointLabel(form, k, pcPointLabel);
  if (!area) {
    RedrawRubberBand(form);
  } else if (SubFunction != 0) {
    // The band's last image again, as it still shows outside the area.
    if (form->WindowBandMode == kWindowBand) TrackWindow(form, rfErase, CursorX, CursorY);
  } else {
    TrackRubberBand(form, rfErase, CursorX, CursorY);
  }
  if (form->FeedbackCount != 0 && RepaintLayer.DrawFeedback) RepaintLayer.DrawFeedback(form);
  canvas.SetPenMode(pmCopy);
}

}  // namespace

void RepaintDrawing(TChildForm* form, bool direct) {
  if (direct) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  PaintLayers(form, nullptr);
  // Whatever was wiped before is drawn anew.
  form->DrawCanvas->TakeErasedArea();
  if (direct) QApplication::restoreOverrideCursor();
  form->update();
}

void PaintCurvePointLabel(TChildForm* form, int k, int paletteIndex) {
  if (k < 0 || k >= kCurvePointCapacity) return;
  PaintLabelText(form, 12, paletteIndex, CurvePointX[k], CurvePointY[k], std::to_string(k + 1));
}

void EndCurvePoints(TChildForm* form) {
  for (int k = 0; k < CurvePointCount && k < kCurvePointCapacity; ++k) PaintCurvePointLabel(form, k, pcScreen);
  CurvePointCount = 0;
}

void RestoreErasedArea(TChildForm* form) {
  DrawCanvas& canvas = *form->DrawCanvas;
  QImage& buffer = form->BackBuffer;
  const QRect area = canvas.TakeErasedArea() & buffer.rect();
  if (area.isEmpty() || buffer.depth() != 32) return;
  // The layers are drawn whole, as they overlap there, and the pixels outside
  // the area are put back afterwards.
  canvas.End();
  const QImage kept = buffer.copy();
  PaintLayers(form, &area);
  canvas.TakeErasedArea();  // a layer drawn in the screen colour wipes nothing new
  canvas.End();
  const int width = buffer.width();
  const qsizetype left = qsizetype(area.left()) * 4, right = qsizetype(area.right() + 1) * 4;
  const qsizetype line = qsizetype(width) * 4;
  for (int y = 0; y < buffer.height(); ++y) {
    uchar* to = buffer.scanLine(y);
    const uchar* from = kept.constScanLine(y);
    if (y < area.top() || y > area.bottom()) {
      std::memcpy(to, from, line);
    } else {
      std::memcpy(to, from, left);
      std::memcpy(to + right, from + right, line - right);
    }
  }
}

}  // namespace korvo

/*
 * Turns figures and marks given in drawing coordinates into pixels on a window's canvas. Marks and
 * lines map their points to the screen and hand them to the clipped segment, circle and arc
 * painters. Symbols, ellipses, curves and hatching build a ScreenSink and pass it to the figure
 * emitter, which calls back into these painters. PaintElementKind dispatches on an element's kind
 * and sends dimension and annotation kinds to the installed AnnotationPainter. DrawElement sets
 * copy mode and the pen before dispatching, then schedules the window update.
 */
#include "core/view/FigurePainters.h"

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/view/GeometrySink.h"
#include "core/view/Pens.h"
#include "core/view/StrokeFont.h"
#include "core/view/ViewMapping.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace korvo {

// Stays null until a dimension or annotation painter installs itself; until then PaintElementKind
// returns prNoPainter for those kinds.
AnnotationPainterFunction AnnotationPainter = nullptr;

namespace {

// The truncated screen pixel of a drawing point and whether it lies in the window.
bool ScreenPixel(const ScreenMapping& map, const ScreenRect& window, double x, double y, int& px, int& py) {
  double sx, sy;
  map(x, y, sx, sy);
  px = TruncPixel(sx);
  py = TruncPixel(sy);
  // px and py are filled even when false is returned, and the window test uses the unrounded
  // screen position, not the truncated pixel.
  return ClipOutcode(window, sx, sy) == 0;
}
bool ScreenPixel(TChildForm* form, double x, double y, int& px, int& py) {
  return ScreenPixel(ScreenMapping(form), form->ViewWindow, x, y, px, py);
}

// The 3 x 3 square around a pixel, each side leaving out its end pixel so that
// the closed outline sets every pixel once (XOR images come out whole).
void PaintSquare(DrawCanvas& canvas, int px, int py) {
  canvas.SetPenStyle(psSolid);
  canvas.MoveTo(px - 1, py - 1);
  // The sides run through three corners and end back at (px - 1, py - 1), where MoveTo started, so
  // the outline closes; for (10, 10) the corners are (11, 9), (11, 11), (9, 11) and (9, 9).
  const QPoint sides[] = {{px + 1, py - 1}, {px + 1, py + 1}, {px - 1, py + 1}, {px - 1, py - 1}};
  canvas.LinesTo(sides);
}

}  // namespace

bool PaintPointMark(TChildForm* form, double x, double y) {
  int px, py;
  if (!ScreenPixel(form, x, y, px, py)) return false;
  // The bounding box spans px - 2 to px + 1 across and py - 1 to py + 2 down; for pixel (10, 10)
  // that is 8..11 and 9..12.
  form->DrawCanvas->Arc(px - 2, py + 2, px + 1, py - 1, px, py, px, py);
  return true;
}

bool PaintRefMark(TChildForm* form, double x, double y) {
  if (!form->ShowRefMarks) return false;
  int px, py;
  if (!ScreenPixel(form, x, y, px, py)) return false;
  PaintSquare(*form->DrawCanvas, px, py);
  return true;
}

bool PaintRefMarks(TChildForm* form, std::span<const float> x, std::span<const float> y) {
  if (!form->ShowRefMarks) return false;
  DrawCanvas& canvas = *form->DrawCanvas;
  const ScreenMapping map(form);
  // Points closer than a pixel put their marks on one square: in copy mode
  // drawing it again changes nothing, in an XOR mode it would take it away.
  const bool again = canvas.PenMode() != pmCopy;
  bool visible = false;
  QPoint last;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    int px, py;
    if (!ScreenPixel(map, form->ViewWindow, x[i], y[i], px, py)) continue;
    const QPoint at(px, py);
    // Only a repeat of the immediately previous drawn pixel is skipped, so a point that returns to
    // an earlier pixel after another one is drawn again.
    if (visible && at == last && !again) continue;
    PaintSquare(canvas, at.x(), at.y());
    visible = true;
    last = at;
  }
  return visible;
}

bool PaintInsertionMark(TChildForm* form, double x, double y) {
  int px, py;
  if (!ScreenPixel(form, x, y, px, py)) return false;
  PaintSquare(*form->DrawCanvas, px, py);
  return true;
}

void PaintSnapMark(TChildForm* form, double x, double y) {
  int px, py;
  if (!ScreenPixel(form, x, y, px, py)) return;
  DrawCanvas& canvas = *form->DrawCanvas;
  // Overrides mode, style and colour on the shared canvas, and a later painter that does not
  // reselect its pen draws with them.
  canvas.SetPenMode(pmCopy);
  canvas.SetPenStyle(psSolid);
  canvas.SetPenColor(0x0000FF);
  // A square with corners at px ± 2 and py ± 2, closed by returning to its first corner.
  canvas.MoveTo(px - 2, py - 2);
  canvas.LineTo(px + 2, py - 2);
  canvas.LineTo(px + 2, py + 2);
  canvas.LineTo(px - 2, py + 2);
  canvas.LineTo(px - 2, py - 2);
  // Unlike the mark painters, this one schedules the screen update itself.
  form->update();
}

bool PaintWorldLine(TChildForm* form, double x1, double y1, double x2, double y2) {
  double sx1, sy1, sx2, sy2;
  WorldToScreen(form, x1, y1, sx1, sy1);
  WorldToScreen(form, x2, y2, sx2, sy2);
  // Both ends are mapped unclipped; the segment painter clips them to the view window and reports
  // whether any part remained.
  return PaintClippedSegment(form, sx1, sy1, sx2, sy2);
}

void PaintWorldRectangle(TChildForm* form, double x1, double y1, double x2, double y2) {
  double ax, ay, bx, by;
  WorldToScreen(form, x1, y1, ax, ay);
  WorldToScreen(form, x2, y2, bx, by);
  // With equal x or y the four sides would fall onto one line, so that line is drawn once instead
  // of overlapping itself.
  if (ax != bx && ay != by) {
    PaintClippedSegment(form, ax, ay, bx, ay);
    PaintClippedSegment(form, bx, ay, bx, by);
    PaintClippedSegment(form, ax, by, bx, by);
    PaintClippedSegment(form, ax, ay, ax, by);
  } else {
    PaintClippedSegment(form, ax, ay, bx, by);
  }
}

bool PaintCircle(TChildForm* form, double cx, double cy, double r) {
  double sx, sy;
  WorldToScreen(form, cx, cy, sx, sy);
  // The radius in drawing units becomes pixels through PixelsPerMm times the view scale; r 10 at
  // scale 2 with 4 pixels per mm gives 80.
  return PaintScreenCircle(form, sx, sy, r * PixelsPerMm * form->ViewScale);
}

bool PaintArc(TChildForm* form, double cx, double cy, double r, double start, double end) {
  double sx, sy;
  WorldToScreen(form, cx, cy, sx, sy);
  return PaintScreenArc(form, sx, sy, r * PixelsPerMm * form->ViewScale, start, end);
}

bool PaintSymbol(TChildForm* form, std::int32_t nameIndex, int paletteIndex, double x, double y,
                 double angle, double scale) {
  // Passing the palette index into the sink lets the symbol select its parts' pens itself.
  ScreenSink sink(form, paletteIndex);
  return EmitSymbol(sink, kScreenFigures, form, nameIndex, x, y, angle, scale);
}

bool PaintEllipse(TChildForm* form, double cx, double cy, double rotation, double a, double b,
                  double start, double end) {
  ScreenSink sink(form, 0);
  return EmitEllipse(sink, kScreenFigures, cx, cy, rotation, a, b, start, end);
}

bool PaintCurve(TChildForm* form, std::int32_t& index) {
  ScreenSink sink(form, 0);
  // index goes by reference so the emitter can leave it on the chain's last slot.
  return EmitCurve(sink, kScreenFigures, form, index);
}

bool PaintHatching(TChildForm* form, std::int32_t& index) {
  ScreenSink sink(form, 0);
  return EmitHatching(sink, form, index);
}

PaintResult PaintElementKind(TChildForm* form, std::int32_t& index, int paletteIndex) {
  // index is not range-checked here; DrawElement checks it before calling.
  const ElementHeader& h = form->ElementHeaders[index];
  if (IsFigureKind(h.Kind())) {
    ScreenSink sink(form, paletteIndex);
    return EmitElement(sink, kScreenFigures, nullptr, form, index);
  }
  if ((IsDimensionKind(h.Kind()) || IsAnnotationKind(h.Kind())) && AnnotationPainter)
    return AnnotationPainter(form, h, form->ElementRecords[index]);
  return prNoPainter;
}

bool DrawElement(TChildForm* form, std::int32_t index, int paletteIndex) {
  if (index < 0 || index >= form->ElementCount) return false;
  form->DrawCanvas->SetPenMode(pmCopy);
  const ElementHeader& h = form->ElementHeaders[index];
  // Figures use their own line type and thick flag, while the other kinds start in a solid pen of
  // normal width.
  if (IsFigureKind(h.Kind()))
    SelectPen(form, h.LineType(), paletteIndex, h.Thick() ? 1 : 0);
  else
    SelectPen(form, ltSolid, paletteIndex, 0);
  // Working on a copy lets the painter move it to the chain's last slot while index stays as
  // given.
  std::int32_t chain = index;
  // Only prVisible counts as visible, yet the update is scheduled whatever the result.
  const bool visible = PaintElementKind(form, chain, paletteIndex) == prVisible;
  form->update();
  return visible;
}

}  // namespace korvo

/*
 * Binds the abstract geometry sink to a drawing window. Each ScreenSink call forwards to the
 * window's painter of the same shape, using the window's canvas, its view window and the palette
 * index given at construction. The default RefMarks loops over RefMark, while the screen sink
 * replaces it with the batch painter that skips repeated pixels. The two layout builders derive
 * the hard-copy and export dimension layouts from the screen one by overriding a few fields.
 */
#include "core/view/GeometrySink.h"

#include "core/Child.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/view/StrokeFont.h"
#include "core/view/ViewMapping.h"

#include <vector>

namespace korvo {

void ScreenSink::Pen(int linetype, int widthFlag) { SelectPen(form_, linetype, palette_, widthFlag); }

bool ScreenSink::Segment(double x1, double y1, double x2, double y2) {
  return PaintWorldLine(form_, x1, y1, x2, y2);
}

bool ScreenSink::Arc(double cx, double cy, double r, double start, double end) {
  return PaintArc(form_, cx, cy, r, start, end);
}

bool ScreenSink::Circle(double cx, double cy, double r) { return PaintCircle(form_, cx, cy, r); }

void ScreenSink::Polyline(std::span<const SinkPoint> points) {
  // The static buffer keeps its capacity between calls, so the many chord polylines of ellipses
  // and curves do not allocate each time.
  static std::vector<ScreenPoint> screen;
  screen.resize(points.size());
  const ScreenMapping map(form_);
  for (std::size_t i = 0; i < points.size(); ++i) map(points[i].x, points[i].y, screen[i].x, screen[i].y);
  // An empty point list returns at once inside PolylineToScreen.
  PolylineToScreen(*form_->DrawCanvas, form_->ViewWindow, screen);
}

void ScreenSink::Rectangle(double x1, double y1, double x2, double y2) {
  PaintWorldRectangle(form_, x1, y1, x2, y2);
}

bool ScreenSink::Text(bool slant, std::string_view text, double x, double y, double angle,
                      double height) {
  return PaintText(form_, slant, text, x, y, angle, height);
}

bool GeometrySink::RefMarks(std::span<const float> x, std::span<const float> y) {
  bool visible = false;
  // |= rather than || keeps calling RefMark after one point has been shown, so every point gets
  // its mark.
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) visible |= RefMark(x[i], y[i]);
  return visible;
}

bool ScreenSink::RefMark(double x, double y) { return PaintRefMark(form_, x, y); }

bool ScreenSink::RefMarks(std::span<const float> x, std::span<const float> y) {
  return PaintRefMarks(form_, x, y);
}

bool ScreenSink::PointMark(double x, double y) { return PaintPointMark(form_, x, y); }

bool ScreenSink::InsertionMark(double x, double y) { return PaintInsertionMark(form_, x, y); }

bool ScreenSink::Inside(double x, double y) {
  double sx, sy;
  WorldToScreen(form_, x, y, sx, sy);
  // Inside means an outcode of 0 for the unrounded screen position.
  return ClipOutcode(form_, sx, sy) == 0;
}

DimLayout HardCopyDimLayout(const TChildForm* form, double pageDimScale) {
  // Starting from the window's own layout keeps its scaled sizes in hard copies.
  DimLayout layout = ScreenDimLayout(form);
  layout.DimScale = pageDimScale;
  layout.ArcRunOut = layout.OverLen;
  layout.BothTolerances = true;
  return layout;
}

DimLayout ExportDimLayout(const TChildForm* form, double dimScale) {
  DimLayout layout = HardCopyDimLayout(form, dimScale);
  // Exports build on the hard-copy layout, so its page dimension scale and run-on arc carry over.
  layout.LegThreshold = 0.1;
  layout.LegFromEnd = true;
  layout.NormalizeArcs = false;
  layout.DatumColumnInBytes = true;
  return layout;
}

}  // namespace korvo

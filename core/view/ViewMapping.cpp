/*
 * Converts between drawing points and window pixels through one origin, the centre plus the pan
 * offset, and one factor, PixelsPerMm times ViewScale. SetViewZoom and PaintGrid are built on
 * these conversions, so each sees the same origin.
 */
#include "core/view/ViewMapping.h"

#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

// The pixel of the drawing origin, summed in 64 bits.
std::int64_t OriginX(const TChildForm* form) {
  // Widening before the add keeps centre plus offset from overflowing, even at kMaxViewOffset.
  return std::int64_t(form->ViewCentreX) + form->ViewOffsetX;
}
std::int64_t OriginY(const TChildForm* form) {
  return std::int64_t(form->ViewCentreY) + form->ViewOffsetY;
}

}  // namespace

ScreenMapping::ScreenMapping(const TChildForm* form)
    : k_(ViewFactor(form)), originX_(double(OriginX(form))), originY_(double(OriginY(form))) {}

double ViewFactor(const TChildForm* form) { return PixelsPerMm * form->ViewScale; }

void ScreenToWorld(const TChildForm* form, std::int32_t px, std::int32_t py, double& x, double& y) {
  const double k = ViewFactor(form);
  x = double(std::int64_t(px) - OriginX(form)) / k;
  y = double(OriginY(form) - std::int64_t(py)) / k;
}

void ScreenToGridPoint(const TChildForm* form, std::int32_t px, std::int32_t py, double& x,
                       double& y) {
  const double k = ViewFactor(form);
  const double pitch = form->GridPitch;
  x = RoundToInt(double(std::int64_t(px) - OriginX(form)) / k / pitch) * pitch;
  // The pixel offset is rounded before it is negated, so y points upwards. At ViewScale 1, pitch
  // 10 and origin row 300, pixel row 229 gives -71 / 3.571 / 10 = -1.988, which rounds to -2, so y
  // = 20.
  y = -RoundToInt(double(std::int64_t(py) - OriginY(form)) / k / pitch) * pitch;
}

void WorldToScreenExact(const TChildForm* form, double x, double y, double& sx, double& sy) {
  ScreenMapping{form}.Exact(x, y, sx, sy);
}

void WorldToScreen(const TChildForm* form, double x, double y, double& sx, double& sy) {
  ScreenMapping{form}(x, y, sx, sy);
}

std::int32_t ClampViewOffset(double offset) {
  if (std::isnan(offset)) return 0;
  return std::int32_t(std::clamp(offset, -kMaxViewOffset, kMaxViewOffset));
}

bool SetViewZoom(TChildForm* form, double scale) {
  // The negated range test rejects a NaN scale too.
  if (!(scale >= kMinViewScale && scale <= kMaxViewScale)) {
    Beep();
    return false;
  }
  double wx, wy;
  // Example: centre 400, offset -100, scale 1 to 2. The centre point is 28 mm right of the origin
  // and lands at 500.5 after the zoom. The offset becomes 400 - 600.5, truncated to -200, so 28 mm
  // maps to 200 + 200 = 400 again.
  ScreenToWorld(form, form->ViewCentreX, form->ViewCentreY, wx, wy);
  form->ViewScale = scale;
  double sx, sy;
  WorldToScreen(form, wx, wy, sx, sy);
  form->ViewOffsetX = ClampViewOffset(form->ViewCentreX - (sx - form->ViewOffsetX));
  form->ViewOffsetY = ClampViewOffset(form->ViewCentreY - (sy - form->ViewOffsetY));
  return true;
}

void PaintGrid(TChildForm* form) {
  const ScreenRect& w = form->ViewWindow;
  double gx, gy, x0, y0, x1, y1;
  ScreenToGridPoint(form, TruncPixel(w.Left), TruncPixel(w.Top), gx, gy);
  WorldToScreenExact(form, gx, gy, x0, y0);
  ScreenToGridPoint(form, TruncPixel(w.Right), TruncPixel(w.Bottom), gx, gy);
  WorldToScreenExact(form, gx, gy, x1, y1);
  const double step = PixelsPerMm * form->ViewScale * form->GridPitch;
  if (!(step >= 3)) return;
  // A snapped corner may lie up to half a step outside the window. These steps move it inside,
  // then one step outward again while a further dot still fits.
  if (x0 < w.Left) x0 += step;
  if (y0 < w.Top) y0 += step;
  if (x1 > w.Right) x1 -= step;
  if (y1 > w.Bottom) y1 -= step;
  if (x0 - step > w.Left) x0 -= step;
  if (y0 - step > w.Top) y0 -= step;
  if (x1 + step < w.Right) x1 += step;
  if (y1 + step < w.Bottom) y1 += step;
  // The 0.1 lets the loops' strict test still reach the last corner despite rounding in the
  // repeated additions of step.
  x1 += 0.1;
  y1 += 0.1;
  // The corners lie within a step of the window, so the rows and columns are
  // bounded by its size; the bound only guards against a grid rounded away.
  const double maxRows = (w.Bottom - w.Top) / 3 + 3, maxColumns = (w.Right - w.Left) / 3 + 3;
  DrawCanvas& canvas = *form->DrawCanvas;
  canvas.SetPenColor(Palette[pcGrid]);
  canvas.SetPenWidth(1);
  int rows = 0;
  for (double y = y0; y < y1 && rows < maxRows; y += step, ++rows) {
    const int py = TruncPixel(y);
    int columns = 0;
    for (double x = x0; x < x1 && columns < maxColumns; x += step, ++columns) {
      const int px = TruncPixel(x);
      canvas.MoveTo(px, py);
      canvas.LineTo(px, py + 1);
    }
  }
}

}  // namespace korvo

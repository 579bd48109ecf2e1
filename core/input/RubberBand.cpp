#include "core/input/RubberBand.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"

#include <cmath>

namespace korvo {

namespace {

// Anchor and last image of a tracker.
struct Band {
  double ax = 0, ay = 0;  // anchor
  double lx = 0, ly = 0;  // cursor point of the last image
  double r = 0;           // radius of the last circle image
};

Band lineBand, orthoBand, rectangleBand, angleBand, centreBand, radiusBand, windowBand;

struct Circle3Band {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double cx = 0, cy = 0, r = 0;  // the last circle drawn
  bool noImage = true;           // the last draw showed nothing
} circle3Band;

struct SymbolBand {
  std::int32_t index = -1;
  double lx = 0, ly = 0;
} symbolBand;

ElementTrackerFunction elementTrackers[3] = {nullptr, nullptr, nullptr};  // modes 8-10

void BandPen(TChildForm* form) {
  form->DrawCanvas->SetPenMode(pmNotXor);
  SelectPen(form, ltSolid, pcXor, 0);
}

// The common frame of the two-point trackers: image(anchor, point) draws the
// shape for a cursor point.
template <typename Image>
void TrackAnchored(TChildForm* form, Band& band, std::int32_t mode, int flags, double x, double y,
                   Image image) {
  BandPen(form);
  if (flags & rfStart) {
    form->RubberBandMode = mode;
    band.ax = x;
    band.ay = y;
    band.lx = x;
    band.ly = y;
  }
  if (flags & rfErase) image(band.lx, band.ly);
  if (flags & rfDraw) {
    band.lx = x;
    band.ly = y;
    image(x, y);
  }
  form->update();
}

void PaintSymbolBand(TChildForm* form) {
  const std::int32_t i = symbolBand.index;
  if (i < 0 || i >= form->ElementCount || form->ElementHeaders[i].Kind() != ekSymbol) return;
  const ElementData& d = form->ElementRecords[i];
  PaintSymbol(form, d.Int(kSymbolNameSlot), pcXor, symbolBand.lx, symbolBand.ly, d.Double(2),
              d.Double(3));
}

}  // namespace

void TrackLine(TChildForm* form, int flags, double x, double y) {
  Band& b = lineBand;
  TrackAnchored(form, b, rbLine, flags, x, y,
                [&](double px, double py) { PaintWorldLine(form, b.ax, b.ay, px, py); });
}

void TrackOrthoLine(TChildForm* form, int flags, double x, double y) {
  Band& b = orthoBand;
  TrackAnchored(form, b, rbOrthoLine, flags, x, y, [&](double px, double py) {
    if (std::fabs(b.ax - px) > std::fabs(b.ay - py))
      PaintWorldLine(form, b.ax, b.ay, px, b.ay);
    else
      PaintWorldLine(form, b.ax, b.ay, b.ax, py);
  });
}

void TrackRectangle(TChildForm* form, int flags, double x, double y) {
  Band& b = rectangleBand;
  TrackAnchored(form, b, rbRectangle, flags, x, y,
                [&](double px, double py) { PaintWorldRectangle(form, b.ax, b.ay, px, py); });
}

void TrackAngleLine(TChildForm* form, int flags, double x, double y) {
  Band& b = angleBand;
  TrackAnchored(form, b, rbAngleLine, flags, x, y, [&](double px, double py) {
    const double a = form->RubberBandAngle;
    double fx = b.ax, fy = b.ay;
    IntersectLineLine(b.ax, b.ay, b.ax + 100 * std::cos(a), b.ay + 100 * std::sin(a), px, py,
                      px + 100 * std::cos(a + kPi / 2), py + 100 * std::sin(a + kPi / 2), fx, fy);
    PaintWorldLine(form, b.ax, b.ay, fx, fy);
  });
}

void TrackCircleCentre(TChildForm* form, int flags, double x, double y) {
  Band& b = centreBand;
  TrackAnchored(form, b, rbCircleCentre, flags, x, y, [&](double px, double py) {
    PaintCircle(form, b.ax, b.ay, PointDistance(b.ax, b.ay, px, py));
  });
}

void TrackCircleRadius(TChildForm* form, int flags, double x, double y, double radius) {
  Band& b = radiusBand;
  if (flags & rfStart) b.r = radius;
  TrackAnchored(form, b, rbCircleRadius, flags, x, y,
                [&](double px, double py) { PaintCircle(form, px, py, b.r); });
}

void TrackCircle3Points(TChildForm* form, int flags, double x, double y) {
  Circle3Band& b = circle3Band;
  BandPen(form);
  if (flags & rfStart) {
    // Only the first point is known: the second is taken as the same point,
    // which gives no circle until rfSecondPoint, and no image exists yet.
    form->RubberBandMode = rbCircle3Points;
    b.x1 = b.x2 = x;
    b.y1 = b.y2 = y;
    b.noImage = true;
  }
  if (flags & rfSecondPoint) {
    form->RubberBandMode = rbCircle3Points;
    b.x2 = x;
    b.y2 = y;
  }
  if ((flags & rfErase) && !b.noImage) PaintCircle(form, b.cx, b.cy, b.r);
  if (flags & rfDraw) {
    double cx, cy, r;
    b.noImage = !SolveCircle3Points(form, cx, cy, b.x1, b.y1, b.x2, b.y2, x, y, r);
    if (!b.noImage) {
      b.cx = cx;
      b.cy = cy;
      b.r = r;
      PaintCircle(form, cx, cy, r);
    }
  }
  form->update();
}

void TrackSymbol(TChildForm* form, int flags, double x, double y, std::int32_t index) {
  form->DrawCanvas->SetPenMode(pmNotXor);
  if (flags & rfStart) {
    form->RubberBandMode = rbSymbol;
    symbolBand.index = index;
    symbolBand.lx = x;
    symbolBand.ly = y;
  }
  if (flags & rfErase) PaintSymbolBand(form);
  if (flags & rfDraw) {
    symbolBand.lx = x;
    symbolBand.ly = y;
    PaintSymbolBand(form);
  }
  form->update();
}

void TrackNothing(TChildForm* form, int flags, double, double) {
  if (flags & rfStart) form->RubberBandMode = rbNothing;
}

void TrackWindow(TChildForm* form, int flags, double x, double y) {
  Band& b = windowBand;
  const std::int32_t mode = form->RubberBandMode;
  TrackAnchored(form, b, mode, flags, x, y,
                [&](double px, double py) { PaintWorldRectangle(form, b.ax, b.ay, px, py); });
  if (flags & rfStart) form->WindowBandMode = kWindowBand;
}

void SetElementTracker(std::int32_t mode, ElementTrackerFunction tracker) {
  if (mode >= rbDimension && mode <= rbArrowHead) elementTrackers[mode - rbDimension] = tracker;
}

void TrackRubberBand(TChildForm* form, int flags, double x, double y) {
  switch (form->RubberBandMode) {
    case rbLine: TrackLine(form, flags, x, y); break;
    case rbOrthoLine: TrackOrthoLine(form, flags, x, y); break;
    case rbRectangle: TrackRectangle(form, flags, x, y); break;
    case rbAngleLine: TrackAngleLine(form, flags, x, y); break;
    case rbCircleCentre: TrackCircleCentre(form, flags, x, y); break;
    case rbCircleRadius: TrackCircleRadius(form, flags, x, y); break;
    case rbCircle3Points: TrackCircle3Points(form, flags, x, y); break;
    case rbDimension:
    case rbNote:
    case rbArrowHead:
      if (ElementTrackerFunction t = elementTrackers[form->RubberBandMode - rbDimension])
        t(form, flags, x, y, -1);
      break;
    case rbSymbol: TrackSymbol(form, flags, x, y); break;
    case rbNothing: TrackNothing(form, flags, x, y); break;
    default: break;
  }
}

void EraseRubberBand(TChildForm* form) {
  TrackRubberBand(form, rfErase, CursorX, CursorY);
  form->DrawCanvas->SetPenMode(pmCopy);
  form->RubberBandMode = rbNone;
}

void HideRubberBand(TChildForm* form) {
  TrackRubberBand(form, rfErase, CursorX, CursorY);
  form->SavedRubberBandMode = form->RubberBandMode;
  form->RubberBandMode = rbNone;
}

void RestoreRubberBand(TChildForm* form) {
  form->RubberBandMode = form->SavedRubberBandMode;
  if (form->RubberBandMode == rbArrowHead)
    TrackRubberBand(form, rfErase, CursorX, CursorY);
  else if (form->RubberBandMode != rbCircleRadius)
    TrackRubberBand(form, rfDraw, CursorX, CursorY);
  form->SavedRubberBandMode = rbNone;
}

void ClearWindowBand(TChildForm* form) { form->WindowBandMode = 0; }

void RedrawRubberBand(TChildForm* form) {
  if (SubFunction != 0) {
    if (form->WindowBandMode == kWindowBand) TrackWindow(form, rfDraw, CursorX, CursorY);
    return;
  }
  if (form->RubberBandMode == rbArrowHead)
    TrackRubberBand(form, rfErase, CursorX, CursorY);
  else
    TrackRubberBand(form, rfDraw, CursorX, CursorY);
}

bool SolveCircle3Points(TChildForm*, double& cx, double& cy, double x1, double y1, double x2,
                        double y2, double x3, double y3, double& r) {
  const long double a = (long double)x2 - x1, b = (long double)y2 - y1;
  const long double c = (long double)x3 - x1, d = (long double)y3 - y1;
  const long double det = a * d - c * b;
  if (!(std::fabs(det) >= 0.00005L)) return false;
  const long double k = 0.5L / det;
  const long double s2 = a * a + b * b, s3 = c * c + d * d;
  const long double ux = (s2 * d - s3 * b) * k, uy = (a * s3 - c * s2) * k;
  cx = double(x1 + ux);
  cy = double(y1 + uy);
  r = double(std::sqrt(ux * ux + uy * uy));
  return true;
}

}  // namespace korvo

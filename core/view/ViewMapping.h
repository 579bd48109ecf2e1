#pragma once
// The one mapping between drawing units (millimetres, y upwards) and the
// pixels of a drawing window (y downwards), and the grid dots.
//
// The drawing origin lies at the window centre shifted by the pan offset:
//   sx = x k + (ViewCentreX + ViewOffsetX),  sy = -y k + (ViewCentreY + ViewOffsetY)
// with k = PixelsPerMm x ViewScale. Pixel sums are formed in 64 bits, so no
// pan offset or scale within the legal range can overflow them.

#include "core/view/ViewFit.h"  // PixelsPerMm

#include <cstdint>

namespace korvo {

class TChildForm;

// Legal range of ViewScale.
inline constexpr double kMinViewScale = 0.00001;
inline constexpr double kMaxViewScale = 10000.0;
// Pan offsets are held within this many pixels, so that pixel sums of other
// code in 32 bits (centre plus offset) cannot overflow either.
inline constexpr double kMaxViewOffset = 1e9;

// Pixels per drawing unit of the window's present scale.
double ViewFactor(const TChildForm* form);

// The exact drawing point of a pixel (left clicks).
void ScreenToWorld(const TChildForm* form, std::int32_t px, std::int32_t py, double& x, double& y);
// The drawing point of a pixel rounded to the grid; a point half-way between
// two grid lines goes to the one farther from the drawing origin (mouse moves).
void ScreenToGridPoint(const TChildForm* form, std::int32_t px, std::int32_t py, double& x,
                       double& y);
// The screen point of a drawing point, unrounded.
void WorldToScreenExact(const TChildForm* form, double x, double y, double& sx, double& sy);
// The screen point with 0.5 added away from zero, so that the truncating
// primitives put it on the nearest pixel. Every painter uses this form.
void WorldToScreen(const TChildForm* form, double x, double y, double& sx, double& sy);

// WorldToScreen with the window's scale and origin read once, for the many
// vertices of one figure.
class ScreenMapping {
 public:
  explicit ScreenMapping(const TChildForm* form);
  void Exact(double x, double y, double& sx, double& sy) const {
    sx = x * k_ + originX_;
    sy = -y * k_ + originY_;
  }
  void operator()(double x, double y, double& sx, double& sy) const {
    Exact(x, y, sx, sy);
    sx = sx >= 0 ? sx + 0.5 : sx - 0.5;
    sy = sy >= 0 ? sy + 0.5 : sy - 0.5;
  }

 private:
  double k_, originX_, originY_;
};

// A pan offset in pixels as the window keeps it: truncated and held within
// kMaxViewOffset (0 for a value that is not a number).
std::int32_t ClampViewOffset(double offset);

// Changes ViewScale keeping the drawing point under the window centre in place.
// A scale outside 0.00001-10000 beeps, changes nothing and gives false. The
// caller records the view and repaints.
bool SetViewZoom(TChildForm* form, double scale);

// Draws the grid dots over the window in the grid colour; nothing when the dots
// would be closer than 3 pixels.
void PaintGrid(TChildForm* form);

}  // namespace korvo

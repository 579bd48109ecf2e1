#pragma once
// Colours, line types and the screen primitives every painter draws through.
// Coordinates here are screen pixels held as doubles (x to the right, y
// downwards); they are truncated to whole pixels only when they reach the
// canvas.

#include "core/Color.h"
#include "core/Helpers.h"
#include "core/model/ElementRecords.h"
#include "core/view/DrawCanvas.h"

#include <array>
#include <cstdint>
#include <span>

namespace korvo {

class TChildForm;

inline constexpr int kPaletteSize = 36;

// The program-wide colour table. Entries 0-15 are the pens; the named entries
// below are copied from the colour settings by ApplyPaletteSettings.
extern std::array<TColor, kPaletteSize> Palette;

enum PaletteColor : int {
  pcTemp = 16,
  pcScreen = 20,
  pcGrid = 21,
  pcTitle = 22,
  pcTrap = 23,
  pcHit = 24,
  pcXor = 25,
  pcBackPage = 26,
  pcSeek = 27,
  pcPointLabel = 33,
};

// Copies the colour settings into the reserved entries; the next repaint uses them.
void ApplyPaletteSettings();
// Sets the pens 0-15 and the fixed entries (30, 31, 33, 34, 35) to their colours.
void SetFixedPaletteColors();

// On/off pattern of pens wider than one pixel, one bit per pixel step from
// bit 31 downwards (ltSolid draws without one).
std::uint32_t DashMask(int linetype);
// The canvas style of a one-pixel pen of the line type.
TPenStyle LinetypePenStyle(int linetype);

// Pen state shared by all drawing windows (only the user-interface thread draws).
extern int PenLinetype;
extern int DashPhase;
extern bool PenDown;
// The vertices PolylineToScreen has taken one by one: the work a repaint's
// stepped curves cost.
extern std::int64_t PolylineVertices;

// The painters' clip window in pixels.
struct ScreenRect {
  double Left;
  double Top;
  double Right;
  double Bottom;
};

// A pixel coordinate as the canvas takes it: truncated, and held within a
// range that no later arithmetic can overflow.
inline int TruncPixel(double v) {
  constexpr double kLimit = 1 << 30;
  if (!(v > -kLimit)) return v != v ? 0 : -(1 << 30);  // NaN draws at 0
  if (v > kLimit) return 1 << 30;
  return static_cast<int>(v);
}

// Sets the pen for a line type, palette entry and width flag (0 normal, 1
// thick, up to 3 from symbol files). Construction lines are always one pixel
// in the construction colour, unless drawn in one of the erase or highlight
// colours. Pen style and mode are left as they are.
void SelectPen(DrawCanvas& canvas, int linetype, int paletteIndex, int widthFlag);

void MoveToScreen(DrawCanvas& canvas, double x, double y);
// Draws to (x, y) in the current line type; wide pens are dashed pixel by
// pixel, continuing the pattern of the previous call.
void LineToScreen(DrawCanvas& canvas, double x, double y);

// OutcodeBit set of (x, y) against the window; a point on the border is inside.
inline std::uint32_t ClipOutcode(const ScreenRect& w, double x, double y) {
  std::uint32_t code = 0;
  if (x < w.Left) code |= ocXMin;
  if (x > w.Right) code |= ocXMax;
  if (y < w.Top) code |= ocYMin;
  if (y > w.Bottom) code |= ocYMax;
  return code;
}
// Draws the part of the segment inside the window; false when none is.
bool PaintClippedSegment(DrawCanvas& canvas, const ScreenRect& window, double x1, double y1,
                         double x2, double y2);
// One vertex of a polyline (start = true for the first); true when a segment was drawn.
bool PolylineToScreen(DrawCanvas& canvas, const ScreenRect& window, bool start, double x,
                      double y);
struct ScreenPoint {
  double x, y;
};
// A whole polyline, as PolylineToScreen draws it vertex by vertex.
void PolylineToScreen(DrawCanvas& canvas, const ScreenRect& window, std::span<const ScreenPoint> points);
bool PaintScreenCircle(DrawCanvas& canvas, const ScreenRect& window, double cx, double cy,
                       double r);
// Counter-clockwise from start to end (radians, y upwards: the point at angle a
// is (cx + r cos a, cy - r sin a)).
bool PaintScreenArc(DrawCanvas& canvas, const ScreenRect& window, double cx, double cy,
                    double r, double start, double end);

// Screen box of an arc: the end points and every extreme of the circle the arc
// passes. Left, top, right, bottom.
ScreenRect ScreenArcBox(double cx, double cy, double r, double start, double end);

// The dimension layout sizes of a window: arrowhead length and half-width,
// dimension-line extension, extension-line overshoot, object gap, text gap and
// text height 3.2, each times factor.
void ScaleDimSizes(double (&sizes)[7], double factor);

// The primitives on a drawing window: its canvas and its ViewWindow.
void SelectPen(TChildForm* form, int linetype, int paletteIndex, int widthFlag);
void MoveToScreen(TChildForm* form, double x, double y);
void LineToScreen(TChildForm* form, double x, double y);
std::uint32_t ClipOutcode(const TChildForm* form, double x, double y);
bool PaintClippedSegment(TChildForm* form, double x1, double y1, double x2, double y2);
bool PolylineToScreen(TChildForm* form, bool start, double x, double y);
bool PaintScreenCircle(TChildForm* form, double cx, double cy, double r);
bool PaintScreenArc(TChildForm* form, double cx, double cy, double r, double start, double end);
// Fills the window's ScaledDimSizes.
void ScaleDimSizes(TChildForm* form, double factor);

}  // namespace korvo

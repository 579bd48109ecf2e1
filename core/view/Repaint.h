#pragma once
// The full repaint of a drawing window: background, paper outline and title
// frame, grid, the other shown pages, the current page, the local-origin mark,
// the labels of curve points being entered, the active rubber band and the pick
// feedback. It is the only place that brings every element's esDisplayed up to
// date, which decides what can be picked and trapped.

#include <cstdint>

namespace korvo {

class TChildForm;

// Repaints the window into its back buffer and shows it. direct = true shows
// the busy cursor meanwhile (view changes and commands); false is the quiet
// form of the paint and resize path.
void RepaintDrawing(TChildForm* form, bool direct);

// Erasing draws an element in the screen colour, which also wipes the pixels
// of whatever else lay there. This draws the window's layers again inside the
// box of everything wiped since the last repaint (the canvas gathers it), so
// that what still exists shows whole; nothing when nothing was wiped. The
// window runs it before it shows its back buffer and after each command step
// and each undo or redo step: one repaint of the area per step, whoever erased.
void RestoreErasedArea(TChildForm* form);

// The main window's display switches, set by the shell from its controls: the
// check marks of the dimension and annotation items of the view menu, and the
// tool button that draws other pages in their own colours.
extern bool DimShowChecked;
extern bool TextShowChecked;
extern bool BackColorDown;

// The points of a curve being entered (the curve command fills them); the
// repaint labels them 1, 2, 3 ...
inline constexpr int kCurvePointCapacity = 200;
extern std::int32_t CurvePointCount;
extern double CurvePointX[kCurvePointCapacity];
extern double CurvePointY[kCurvePointCapacity];
// The number of entry k (from 0) beside its point, in a palette entry.
void PaintCurvePointLabel(TChildForm* form, int k, int paletteIndex);
// No curve is being entered any more: the labels of its points are wiped (the
// area repaint brings back what lay beneath) and the count goes to zero.
void EndCurvePoints(TChildForm* form);

// What the repaint draws of the layers whose owners install them at start;
// unset parts draw nothing.
struct RepaintLayers {
  // Paper outline and title frame of the current page in a palette entry.
  void (*PaintTitleFrame)(TChildForm* form, int paletteIndex) = nullptr;
  // The local-origin axis mark.
  void (*PaintAxisMark)(TChildForm* form, bool erase) = nullptr;
  // The pick feedback shapes (FeedbackCount of them).
  void (*DrawFeedback)(TChildForm* form) = nullptr;
  // The contours the running command holds, in the colour their trace drew.
  void (*PaintHeldContours)(TChildForm* form) = nullptr;
};
extern RepaintLayers RepaintLayer;

}  // namespace korvo

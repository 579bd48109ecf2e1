#pragma once
// Paper sizes and the fit of a drawing window's view to its current page.

namespace korvo {

class TChildForm;

// Pixels per drawing unit at view scale 1.
inline constexpr double PixelsPerMm = 25.0 / 7.0;

// Landscape width and height in millimetres, by Paper (A0-A4); portrait pages swap them.
struct PaperSizeMm {
  double Width;
  double Height;
};
inline constexpr PaperSizeMm PaperDimensions[5] = {
    {1189.0, 841.0}, {841.0, 594.0}, {594.0, 420.0}, {420.0, 297.0}, {297.0, 210.0}};

// Fits the view to the current page's paper and every element on a shown page,
// and shows the new scale. The caller repaints.
void FitPaperView(TChildForm* window);

}  // namespace korvo

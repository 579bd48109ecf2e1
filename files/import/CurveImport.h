#pragma once
// Figures the imports bring in that the program's elements hold only within
// a tolerance: a spline as the program's curve, or as lines where no curve
// through at most kMaxCurvePoints points follows it closely enough.

#include "core/geometry/FigurePoints.h"

#include <vector>

namespace korvo {

class TDrawing;

// How far an imported figure may stray from the file's, in drawing units.
inline constexpr double kImportTolerance = 0.01;

// A spline given by samples whose chords lie within kSplineSampleGap of it,
// already placed, added as one curve element when the curve the painters
// draw through points taken from the samples stays within kImportTolerance of
// the spline, else as lines within it. False when the store had no room (the
// caller tells of it).
bool AppendSampledSpline(TDrawing* drawing, const std::vector<PlanePoint>& samples);

}  // namespace korvo

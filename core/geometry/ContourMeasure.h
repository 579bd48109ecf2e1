#pragma once
// Area and centroid of a closed contour. Both turn the contour to run
// counter-clockwise first, by the sign of its signed area (polygon and arc
// terms), so that the side it was traced from and its size do not matter.

#include "core/geometry/ContourSegment.h"

namespace korvo {

// Area of the circular segment cut off by the chord of an arc of sweep t
// (radians) and radius r.
double SegmentArea(double t, double r);

// Area enclosed by the closed contour: positive when it runs counter-clockwise.
double ContourSignedArea(const Contour& contour);

// Reverses the contour when it runs clockwise; returns its (non-negative) area.
double ContourArea(Contour& contour);

// Length of the contour, open or closed.
double ContourLength(const Contour& contour);

enum CentroidStatus : int {
  ctOk = 0,
  ctTooManyPoints = 1,  // the polygon of the contour reached kCentroidPointLimit
  ctDegenerate = 2,     // no area
};
inline constexpr int kCentroidPointLimit = 10000;
// Arcs become polygon points every 10 degrees.
inline constexpr double kCentroidArcStep = 0.174532925;

// The centroid of the closed contour (turned counter-clockwise as for the area).
CentroidStatus ContourCentroid(Contour& contour, double& cx, double& cy);

}  // namespace korvo

#pragma once
// The geometry of cutting and rounding a corner: the chamfer segments of a
// given size between two lines or circles, in the order the choosing click
// relies on, and the points where two elements meet or come nearest.

namespace korvo {

struct ChamferCandidate {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // the segment, its first point on element 1
  double MidX = 0, MidY = 0, Distance = 0;
};

// At most eight candidates; further ones are dropped.
struct ChamferTable {
  static constexpr int kCapacity = 8;
  ChamferCandidate Entries[kCapacity]{};
  int Count = 0;
  void Add(double x1, double y1, double x2, double y2);
};

// The segments whose ends lie at distance d from the corner on both elements
// (arcs as full circles). Two lines: four, none when parallel. A line and a
// circle (or two circles): two when they touch, eight when they cross, none
// apart; CircleLine gives the LineCircle segments reversed.
void ChamferCandidatesLineLine(ChamferTable& table, double ax1, double ay1, double ax2, double ay2, double bx1,
                               double by1, double bx2, double by2, double d);
void ChamferCandidatesLineCircle(ChamferTable& table, double x1, double y1, double x2, double y2, double cx,
                                 double cy, double r, double d);
void ChamferCandidatesCircleLine(ChamferTable& table, double x1, double y1, double x2, double y2, double cx,
                                 double cy, double r, double d);
void ChamferCandidatesCircleCircle(ChamferTable& table, double ax, double ay, double ar, double bx, double by,
                                   double br, double d);

// Where a line and a circle meet: of two crossings the one nearer the
// reference (ties to the second); none, the foot of the perpendicular from the
// centre onto the line.
void LineCircleMeetPoint(double x1, double y1, double x2, double y2, double cx, double cy, double r, double rx,
                         double ry, double& x, double& y);
// Where two circles meet: of two crossings the one nearer the reference; none,
// the point on the line of centres midway across the gap between them (or,
// nested, across the gap inside the larger).
void CircleCircleMeetPoint(double ax, double ay, double ar, double bx, double by, double br, double rx, double ry,
                           double& x, double& y);
// b + t * unit(a -> b).
void PointBeyond(double ax, double ay, double bx, double by, double t, double& x, double& y);

}  // namespace korvo

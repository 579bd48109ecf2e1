#pragma once
// The geometry kernel: stateless functions on plane coordinates in millimetres.
// Every part of the program computes geometry through these functions and their
// fixed tolerances, so that all of them agree on when two lines are parallel,
// when a circle touches a line and in which order directions follow each other.
//
// Angles are radians, counter-clockwise from +x. Points come back through
// output references (x then y); an output is written only on success paths.

#include <cmath>

namespace korvo {

// One tolerance in five roles: squared length of a degenerate segment, sine of
// the angle of parallel lines, touch band of the intersection discriminants,
// distance of concentric centres and nesting margin of circles, and the axis
// snap of DirectionToPseudoAngle.
inline constexpr double GeomTolerance = 0.00005;
// PointDistance gives exactly 0 below this squared distance.
inline constexpr double ZeroDistanceSq = 1e-10;

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

// A PseudoAngle orders directions without trigonometry: the integer part is the
// quadrant (0 from +x, 1 from +y, 2 from -x, 3 from -y) and the fraction the
// tangent of half the angle inside that quadrant, so it runs from 0.0 (+x)
// through 1.0 (+y), 2.0 (-x), 3.0 (-y) to 4.0 (+x approached from below).

// Rounds half away from zero to a 32-bit integer value (clamped to its range).
double RoundToInt(double x);
double DegToRadian(double degrees);
double RadianToDeg(double radians);

double PointDistance(double x1, double y1, double x2, double y2);
// The length of (dx, dy) as hypot gives it, by a square root where the
// squares neither overflow nor underflow: the loops over millions of a
// spline's samples or spans spend more on hypot than on the rest.
inline double PlaneLength(double dx, double dy) {
  const double s = dx * dx + dy * dy;
  return s < 1e300 && (s > 1e-300 || s == 0) ? std::sqrt(s) : std::hypot(dx, dy);
}
// The squared distance of (px, py) from the segment a-b.
inline double SegmentGap2(double ax, double ay, double bx, double by, double px, double py) {
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  double s = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  s = s < 0 ? 0 : s > 1 ? 1 : s;
  const double ex = ax + s * dx - px, ey = ay + s * dy - py;
  return ex * ex + ey * ey;
}
// Whether (px, py) lies within gap (squared: gap2) of the segment a-b: at most
// gap2 by SegmentGap2, or no number there where noNumberWithin. Beside the
// segment it is told by the cross product, compared with gap2 times the
// squared length where that product neither overflows nor underflows: that
// spares a division in the loops that sample and fit curves.
inline bool SegmentWithin(double ax, double ay, double bx, double by, double px, double py, double gap2,
                          bool noNumberWithin = false) {
  const double dx = bx - ax, dy = by - ay, qx = px - ax, qy = py - ay, along = qx * dx + qy * dy;
  if (along <= 0) return qx * qx + qy * qy <= gap2;
  const double len2 = dx * dx + dy * dy;
  if (along >= len2) return (px - bx) * (px - bx) + (py - by) * (py - by) <= gap2;
  const double room = gap2 * len2;
  if (room < 1e300 && room > 1e-300) {
    const double cross = qx * dy - qy * dx, cross2 = cross * cross;
    return cross2 <= room || (noNumberWithin && std::isnan(cross2));
  }
  const double gap = SegmentGap2(ax, ay, bx, by, px, py);
  return gap <= gap2 || (noNumberWithin && std::isnan(gap));
}
// Length of p2 - p1 and its unit vector; a zero vector gives (0, 0) and 0.00001.
double UnitVector(double x1, double y1, double x2, double y2, double& ux, double& uy);
// The one of p1, p2 nearer to r; a tie gives p2.
void NearerPoint(double x1, double y1, double x2, double y2, double rx, double ry, double& x,
                 double& y);

// Foot parameter tests of p on the segment p1p2; a segment whose squared length
// is below GeomTolerance is degenerate.
bool ProjectsInsideSegment(double x1, double y1, double x2, double y2, double px, double py);
bool ProjectsOnSegment(double x1, double y1, double x2, double y2, double px, double py);
int ProjectionSide(double x1, double y1, double x2, double y2, double px, double py);
double SegmentDistance(double x1, double y1, double x2, double y2, double px, double py);

// Normalised a x + b y + c = 0 of the line p1p2; (a, b) is the left normal.
// The line must not be degenerate.
void LineEquation(double x1, double y1, double x2, double y2, double& a, double& b, double& c);
// Signed distance of p, positive on the left of p1 -> p2.
double SignedLineDistance(double x1, double y1, double x2, double y2, double px, double py);
bool PointSideOfLine(double x1, double y1, double x2, double y2, double px, double py);
void LineFootFromOrigin(double a, double b, double c, double& fx, double& fy, double& dx,
                        double& dy);
int PerpendicularFoot(double x1, double y1, double x2, double y2, double px, double py,
                      double& fx, double& fy);
// The foot of p on the infinite line p1p2, computed two ways whose last bits
// differ: the line commands solve the two line equations, the dimensions step
// back by the signed distance. Each keeps its own so stored values stay as before.
void LineFootSolved(double x1, double y1, double x2, double y2, double px, double py, double& fx, double& fy);
void LineFootProjected(double x1, double y1, double x2, double y2, double px, double py, double& fx,
                       double& fy);


// Intersection of two infinite lines: 1 and the point, 0 when parallel.
int IntersectLineLine(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                      double y4, double& x, double& y);
// 0, 1 (touch, in xa, ya) or 2 points, ordered along p1 -> p2.
int IntersectLineCircle(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                        double& xa, double& ya, double& xb, double& yb);

// The same two intersections refused where a degenerate line (a construction
// from a point to itself) would make a point not a number: false, or 0 points.
bool MeetLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
               double& x, double& y);
int MeetLineCircle(double x1, double y1, double x2, double y2, double cx, double cy, double r, double& xa,
                   double& ya, double& xb, double& yb);
// 0, 1 or 2 points, the first on the left of c1 -> c2. For one circle within
// the other it gives 1 with the nearest-approach point (the touching point when
// they touch from inside); the contour join relies on that.
int IntersectCircleCircle(double cx1, double cy1, double r1, double cx2, double cy2, double r2,
                          double& xa, double& ya, double& xb, double& yb);
// The same for callers that need true crossings: nested circles that do not
// touch give 0.
int IntersectCircleCircleStrict(double cx1, double cy1, double r1, double cx2, double cy2,
                                double r2, double& xa, double& ya, double& xb, double& yb);

double RadianToPseudoAngle(double angle);
double PseudoAngleToRadian(double pseudoAngle);
double DirectionToPseudoAngle(double x1, double y1, double x2, double y2);
void PointOnCircleAt(double cx, double cy, double r, double pseudoAngle, double& x, double& y);

// Whether the direction c -> p lies strictly inside (InArc) or inside including
// the end directions (OnArc) of the arc's angular range.
bool PseudoAngleInArc(double cx, double cy, double start, double end, double px, double py);
bool PseudoAngleOnArc(double cx, double cy, double start, double end, double px, double py);
double ArcDistance(double cx, double cy, double r, double start, double end, double px,
                   double py);
// Settles start <= end and end - start <= 2 pi for inputs within one turn.
void NormalizeArcAngles(double& start, double& end);
// NormalizeArcAngles, then the turns it leaves (angles further apart than one
// turn, or start still above end) taken off start in one go: afterwards
// start <= end <= start + 2 pi, so that doing it again changes nothing. Angles
// beyond a million radians, whose turns cannot be counted off exactly, are
// each taken by their remainder of a turn instead (start in [0, 2 pi)).
// Angles that are not finite stay as they are.
void ArcIntoOneTurn(double& start, double& end);

// An angle further out than `beyond` (in its own unit) taken by its remainder
// of a turn, which fmod gives exactly whatever the angle's size; nearer angles
// stay as they are. `turn` is 360 for degrees. A damaged file's angle may lie
// so many turns out that its degrees overflow or a step added to it changes
// nothing: each caller's `beyond` is where that starts to matter to it.
double AngleIntoOneTurn(double angle, double beyond, double turn = kTwoPi);

// An arc's angles turned into degrees, as the exchange files write them.
// Finite angles whose degrees overflow (a damaged drawing's) are taken into
// one turn first, or the arc would be left out as not finite.
void ArcAnglesInDegrees(double& start, double& end);

// The whole steps k >= 1 with k * step < span, at most limit: loops that walk
// an angle or a curve parameter count their steps over the span, because a
// step added to a huge angle no longer changes it. 0 when span or step is not
// finite or not positive.
int StepsBelow(double span, double step, int limit);

}  // namespace korvo

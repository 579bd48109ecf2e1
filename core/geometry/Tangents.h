#pragma once
// Circles and lines that touch given lines, circles and points: the centres of
// circles of a given radius touching or passing through two operands, the
// lines from a point touching a circle and the lines touching two circles,
// and the circles touching three lines. The candidates come in a fixed order
// that the commands choosing among them and the fillet rely on.

#include "core/geometry/ArcTangent3.h"

#include <cstdint>

namespace korvo {

struct TangentCircleCandidate {
  double CentreX = 0, CentreY = 0, Radius = 0, Distance = 0;
};

// At most eight candidates; further ones are dropped.
struct TangentCircleTable {
  static constexpr int kCapacity = 8;
  TangentCircleCandidate Entries[kCapacity]{};
  int Count = 0;
  void Add(double x, double y, double radius = 0.0);
};

// Centres of circles of radius r touching both lines: right of both, left of
// both, right of 1 and left of 2, left of 1 and right of 2; none when parallel.
void TangentCentresLineLine(TangentCircleTable& table, double x1, double y1, double x2, double y2, double x3,
                            double y3, double x4, double y4, double r);
// The centres at signed distance side x r from the line (a, b, c) whose
// direction is (tx, ty) and at distance rho from the circle's centre, m being
// that centre's signed distance from the line.
void OffsetLineCircleCentres(TangentCircleTable& table, int side, double rho, double a, double b, double m,
                             double cx, double cy, double r);
// Touching the line and the circle: from outside first, then from inside or enclosing it.
void TangentCentresLineCircle(TangentCircleTable& table, double x1, double y1, double x2, double y2, double cx,
                              double cy, double R, double r);
// The points at distance rho1 from c1 and rho2 from c1 + e (l = |e|²), left of
// c1 -> c2 first; one where the two circles touch.
void CentresAtDistances(TangentCircleTable& table, double c1x, double c1y, double ex, double ey, long double l,
                        long double rho1, long double rho2);
// Touching both circles: outside both, inside both, inside the first and
// outside the second, outside the first and inside the second; none when concentric.
void TangentCentresCircleCircle(TangentCircleTable& table, double c1x, double c1y, double R1, double c2x,
                                double c2y, double R2, double r);
// Through the point and touching the line; none for a point on the line.
void TangentCentresPointLine(TangentCircleTable& table, double px, double py, double x1, double y1, double x2,
                             double y2, double r);
// Through the point and touching the circle. False (and no centre) when the
// point lies on the circle's centre, which the caller tells the user.
bool TangentCentresPointCircle(TangentCircleTable& table, double px, double py, double cx, double cy, double R,
                               double r);
// Through both points; none unless the circles of radius r around them truly cross.
void TangentCentresPointPoint(TangentCircleTable& table, double p1x, double p1y, double p2x, double p2y,
                              double r);

// The circles touching three lines: the three excircles and then the incircle
// of their triangle, or the two circles between two parallel lines touching
// the third (right of it first).
enum ThreeLineResult : int {
  tlSolved = 0,
  tlAllParallel = 1,     // "全ての線が平行です。"
  tlParallelTooClose = 2,  // "平行線の距離が少な過ぎます。"
  tlNoTriangle = 3,      // "接円が計算できません。"
};
int TangentCirclesThreeLines(TangentCircleTable& table, const double (&lines)[3][4]);

// The circles touching three curves, by solves started from every point of the
// 21 x 21 x 21 grid of curve parameters, each from its own values. A circle
// within 0.005 (centre x, y and radius) of one of the given circles (the picked
// circles, arcs and points) or of a candidate found before is dropped; at most
// eight are kept.
void TangentCirclesSearch(TangentCircleTable& table, const SolverCurve (&curves)[3], const double (*circles)[3],
                          int circleCount);

struct TangentLineCandidate {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0, Distance = 0;
};

// At most four candidates.
struct TangentLineTable {
  static constexpr int kCapacity = 4;
  TangentLineCandidate Entries[kCapacity]{};
  int Count = 0;
  void Add(double x1, double y1, double x2, double y2);
};

// The lines from the point to where they touch the circle (two), or the
// tangent at a point on the circle, 200 long and centred on it; none from
// inside.
void TangentLinesFromPoint(TangentLineTable& table, double px, double py, double cx, double cy, double r);
// The line touching both circles with signed radii (the signs choose the
// sides), from the first circle to the second; none when it does not exist.
void CommonTangentLine(TangentLineTable& table, double c1x, double c1y, double r1, double c2x, double c2y,
                       double r2);

// Sorts by Distance, ties keeping their order.
void SortByDistance(TangentCircleTable& table);
void SortByDistance(TangentLineTable& table);

}  // namespace korvo

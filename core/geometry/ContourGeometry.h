#pragma once
// Operations on a contour: the parallel offset of a closed contour (with loop
// removal and re-joining of neighbours), the self-crossing test, the
// point-in-contour test and the reversal. All of them work on the contour they
// are given; the program's buffer is ContourSegments (core/ContourSegment.h).
//
// The offset is meant to be called as the contour offset command does:
// SplitFirstSegment, IsContourSelfCrossing, OffsetContour(|d|),
// MergeSplitSegment, so that the contour's joint lies inside one segment.

#include "core/geometry/ContourSegment.h"

namespace korvo {

// What stopped a contour operation. Geometry shows nothing itself: the command
// that called it tells the user, with ContourFailureText.
enum class ContourFailure { None, TooManySegments, OffsetFailed };

// The message for a failure (UTF-8); empty for None.
const char* ContourFailureText(ContourFailure failure);

// Travel start and end point of a line or arc segment.
void ContourTravelStart(const ContourSegment& s, double& x, double& y);
void ContourTravelEnd(const ContourSegment& s, double& x, double& y);

// Intersection of the closed segments I and J, end points included: 1 and the
// point, or 0 (also for parallel segments).
int IntersectSegments(double& x, double& y, double ix1, double iy1, double ix2, double iy2,
                      double jx1, double jy1, double jx2, double jy2);

// The last segment from the end down to i + 2 that crosses segment i, or 0.
// Neighbours are never tested.
int FindContourCrossing(const Contour& list, int i);

// Cuts out every loop: for each segment, the segments between it and a later
// segment that crosses it are removed. True when more than one segment is left.
bool RemoveContourLoops(Contour& list);

// 1 when no two segments of the contour cross, 0 when some do.
int IsContourSelfCrossing(const Contour& contour);

// Join segment k-1 to segment k at their intersection, by the kind of segment k.
void JoinToLine(Contour& list, int k);
void JoinToCwArc(Contour& list, int k);
void JoinToCcwArc(Contour& list, int k);
// Joins every neighbouring pair (the last to the first is not joined) and drops
// segments that become degenerate. True when more than one segment is left.
bool JoinOffsetSegments(Contour& list);

// Appends to list the clockwise corner arc of radius d around the corner S
// from the previous end E to the new start N, when the corner needs one.
void AppendCornerArc(Contour& list, int previousKind, int kind, double d, double cornerX,
                     double cornerY, double previousEndX, double previousEndY, double newStartX,
                     double newStartY);
// One offset step of source by d into list (corners made, loops not yet
// removed). 1, or 0 when the list overflows (TooManySegments).
int BuildOffsetSegments(const Contour& source, Contour& list, double d, ContourFailure& failure);

// Offsets the closed contour by d to the left of its direction of travel, in
// steps small enough to keep each step's loops small. 1 when the contour holds
// the offset; 0 on failure (failure set, unless d is below the tolerance, which
// is no failure to report), the contour then holding the last completed step.
// A result with a point nearer to the original than d (a shape offset past its
// middle, turned inside out) is a failure.
int OffsetContour(Contour& contour, double d, ContourFailure& failure);

// Moves the contour's joint into the middle of segment 0 by cutting it in two
// (the first half goes to the end), and merges the halves back. 1, or 0 with
// the failure set when there is one to report.
int SplitFirstSegment(Contour& contour, ContourFailure& failure);
int MergeSplitSegment(Contour& contour, ContourFailure& failure);

// Whether the point lies inside the closed contour, whatever the contour's
// size; a ray through a vertex is counted once.
bool IsPointInContour(const Contour& contour, double x, double y);

// Reverses the direction of travel. The link fields stay at their indexes.
void ReverseContour(Contour& contour);

}  // namespace korvo

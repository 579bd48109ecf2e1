#pragma once
// Picking and snapping: a left click becomes a picked element, a snapped
// intersection or the characteristic point of an element; an ambiguous click
// offers its candidates one after the other. Also the temporary feedback
// shapes commands show while the user chooses among solutions, and the
// segment-against-rectangle test of window selections.

#include <cstdint>

namespace korvo {

class TChildForm;

// How long a single pick is shown in the hit colour (milliseconds). The
// program waits for real; tests set 0.
extern std::int64_t PickFlashMilliseconds;

// Pick radius: 16 pixels at the window's scale, in drawing units.
double PickRadius(const TChildForm* window);

// True when exactly one element was found (in PickedElement). Several enter
// candidate mode, offering the nearest first; none beeps.
bool PickElement(TChildForm* window, double x, double y);
// Takes the offered candidate into PickedElement and leaves candidate mode.
void AcceptCandidate(TChildForm* window);
// Offers the next candidate; after the last one a beep and the first again.
void NextCandidate(TChildForm* window);
// Esc in candidate mode: as AcceptCandidate, without an event.
void EndCandidates(TChildForm* window);
// Leaves candidate mode, drawing the offered candidate with its own pen (an
// event is dispatched meanwhile).
void DropCandidates(TChildForm* window);

// The colour an element returns to after highlighting: the trap colour when
// trapped, the other-page colour for another page unless the back colour
// button is down, else its own pen.
int NormalColor(const TChildForm* window, std::int32_t index);

// OutcodeBit set of a point against the pick box of the last PickElement or SnapIntersection.
std::uint32_t PickBoxOutcode(const TChildForm* window, double x, double y);

// The characteristic point of PickedElement: a line's nearer end (midpoint
// with Shift), an arc's nearer end (centre with Shift), the point, centre or
// insert point of the other figures. Other kinds leave x and y unchanged.
void ElementSnapPoint(TChildForm* window, double& x, double& y);

// The intersection of the figures nearest the point into CursorX, CursorY;
// false (with a beep) when fewer than two figures are near or none meet.
bool SnapIntersection(TChildForm* window, double x, double y);

// True when any part of the segment lies in the rectangle (top is the larger y).
bool ClipSegment(const TChildForm* window, double left, double top, double right, double bottom,
                 double x1, double y1, double x2, double y2);

void ClearFeedback(TChildForm* window);
// kind 1 line (x1, y1, x2, y2), 2 circle (cx, cy, r); a ninth shape is ignored.
void AddFeedback(TChildForm* window, int kind, double a, double b, double c, double d);
// Draws every shape in NOT-XOR; a second call erases them.
void DrawFeedback(TChildForm* window);

}  // namespace korvo

#pragma once
// Rubber bands: the shape a command's next point would give, drawn in NOT-XOR
// mode in the rubber-band colour so that drawing the same image twice removes
// it without a repaint. Each shape has a tracker; the drawing window keeps the
// active one in RubberBandMode (and the zoom window's band in WindowBandMode).
//
// Protocol: a command draws the first image with rfStart + rfDraw at its
// anchor; every mouse move calls the active tracker with rfErase + rfDraw; the
// command ends it with EraseRubberBand; a modal sub-function hides it and
// restores it afterwards; the full repaint draws it once more after wiping the
// screen. Each tracker keeps its anchor and last image in storage of its own
// (one rubber band exists at a time, on the user-interface thread).

#include <cstdint>

namespace korvo {

class TChildForm;

// The active tracker (TChildForm::RubberBandMode).
enum RubberBandModeValue : std::int32_t {
  rbNone = 0,
  rbLine = 1,
  rbOrthoLine = 2,
  rbRectangle = 3,
  rbAngleLine = 4,
  rbCircleCentre = 5,
  rbCircleRadius = 6,  // no command starts it
  rbCircle3Points = 7,
  rbDimension = 8,
  rbNote = 9,
  rbArrowHead = 10,
  rbSymbol = 11,
  rbNothing = 12,  // its tracker does nothing
};
// TChildForm::WindowBandMode while the zoom window's band shows.
inline constexpr std::int32_t kWindowBand = 3;

// Flags of a tracker call, processed in this order.
enum RubberBandFlag : int {
  rfStart = 1,        // make this tracker active and store the anchor
  rfSecondPoint = 2,  // TrackCircle3Points only: make it active and store the second point
  rfErase = 4,        // draw the last image again, which removes it
  rfDraw = 8,         // draw the image for (x, y) and remember it
};

// Trackers: (x, y) is the cursor in drawing coordinates.
void TrackLine(TChildForm* form, int flags, double x, double y);
// To (x, A.y) when the cursor is farther from the anchor in x than in y, else to (A.x, y).
void TrackOrthoLine(TChildForm* form, int flags, double x, double y);
void TrackRectangle(TChildForm* form, int flags, double x, double y);
// From the anchor to the foot of (x, y) on the line through it at RubberBandAngle.
void TrackAngleLine(TChildForm* form, int flags, double x, double y);
// The circle around the anchor through (x, y).
void TrackCircleCentre(TChildForm* form, int flags, double x, double y);
// The circle of the stored radius around (x, y); rfStart stores radius.
void TrackCircleRadius(TChildForm* form, int flags, double x, double y, double radius = 0.0);
// rfStart stores the first point (nothing drawn), rfSecondPoint the second;
// the image is the circle through both and (x, y), nothing while collinear.
void TrackCircle3Points(TChildForm* form, int flags, double x, double y);
// The symbol element drawn at (x, y) with its own name, angle and scale;
// rfStart takes the element index.
void TrackSymbol(TChildForm* form, int flags, double x, double y, std::int32_t index = -1);
void TrackNothing(TChildForm* form, int flags, double x, double y);
// The zoom window's rectangle; rfStart sets WindowBandMode instead of RubberBandMode.
void TrackWindow(TChildForm* form, int flags, double x, double y);

// The trackers of dimensions (8), annotations (9) and arrow tips (10) belong to
// the annotation painters, which install them here; index is used with rfStart.
using ElementTrackerFunction = void (*)(TChildForm* form, int flags, double x, double y,
                                        std::int32_t index);
void SetElementTracker(std::int32_t mode, ElementTrackerFunction tracker);

// Calls the tracker of the window's RubberBandMode (nothing for rbNone).
void TrackRubberBand(TChildForm* form, int flags, double x, double y);

// Removes the image of the active tracker, sets the pen mode back to copy and
// RubberBandMode to rbNone.
void EraseRubberBand(TChildForm* form);
// Removes the image and keeps the mode in SavedRubberBandMode (a modal
// sub-function starts).
void HideRubberBand(TChildForm* form);
// Brings the saved mode back and draws it at the cursor (the sub-function ends).
void RestoreRubberBand(TChildForm* form);
// Forgets the window band (its image is erased before with TrackWindow and rfErase).
void ClearWindowBand(TChildForm* form);
// Draws the active band once more after a repaint wiped the screen.
void RedrawRubberBand(TChildForm* form);

// The circle through three points: false, with the outputs untouched, when
// twice the triangle's area is below 0.00005 (collinear or coincident points).
bool SolveCircle3Points(TChildForm* form, double& cx, double& cy, double x1, double y1, double x2,
                        double y2, double x3, double y3, double& r);

}  // namespace korvo

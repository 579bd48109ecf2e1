#pragma once
// Contour tracing: from one picked line or arc, the chain of lines and arcs
// that meet it end to end, followed on its own while exactly one element
// continues it and, where several meet, by the user's click on the branch to
// follow. The result is the program's contour buffer ContourSegments, each
// segment oriented in the direction of travel, and ContourTraceResult.
//
// One trace runs at a time for the whole program (user-interface thread).
// A command starts it with SeekContour and then RunContourTrace; the drawing
// window's left clicks and Esc reach the trace through the core's
// ContourTraceHooks, which InstallContourTracer fills.

#include <cstdint>
#include <vector>

namespace korvo {

class TChildForm;

// A candidate of the running trace: kind 1 line, 2 arc, negated once claimed;
// the element and its two end points (an arc's at its start and end angle).
struct ContourSeekEntry {
  std::int8_t kind = 0;
  std::int32_t index = -1;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The candidates of the running trace, in element order.
extern std::vector<ContourSeekEntry> ContourSeekList;

// 0 idle, 1 tracing, 3 waiting for the user to pick a branch.
extern std::int32_t ContourTraceState;
// 0 failed, 1 open, 2 closed.
extern std::int32_t ContourTraceResult;

// At most this many branches are offered at one point.
inline constexpr int kContourBranchLimit = 8;
// A contour that has not closed at this many segments fails.
inline constexpr int kContourTraceLimit = 9999;

// Prepares a trace from a line or arc; the approach point (the pick position)
// ends up on the left of the direction of travel. 1 when ready, 0 after a
// message (an arc picked on its circle), -1 for any other kind.
int SeekContour(TChildForm* window, std::int32_t start, double approachX, double approachY,
                bool markLeaders);
// Runs the trace while the state is 1 or 3 (3: the click at CursorX, CursorY
// chooses the branch). 1 when the trace has ended (state 0, result set, marks
// cleared), 0 when it waits for a branch pick.
int TraceContour(TChildForm* window);
// Appends the chosen entry to the contour: 2 closed, 1 go on, 0 failed.
int AppendContourSegment(TChildForm* window);
// Clears the two contour marks on every slot of the drawing.
void ClearContourMarks(TChildForm* window);
// The first displayed leader note of the current (shown) page whose anchor
// lies within 0.01 of the segment, drawn in the trap colour; -1 for none.
int FindMarkerOnSegment(TChildForm* window, double x1, double y1, double x2, double y2);
// Draws a point (0), line (1), circle (2) or arc (3) with the given pen.
void PaintPrimitive(TChildForm* window, int kind, int paletteIndex, double d1, double d2, double d3,
                    double d4, double d5, int linetype, int widthFlag);

// After a SeekContour that returned non-zero: state 1 and the first run of the
// trace; when it ends at once ceContourDone goes to the running command.
void RunContourTrace(TChildForm* window);
// The step of a command that picked a contour's element: seeks from the pick
// (PickedElement at CursorX, CursorY) and, when ready, moves the command to
// nextStep and runs the trace. False when no trace started (the command
// stays at its step).
bool TracePickedContour(TChildForm* window, std::int32_t nextStep);

// The command is done with what its traces drew: the contours it held show
// as the repaint shows them again.
void ReleaseContours(TChildForm* window);

// Installs the tracer into the drawing windows' left clicks, Esc and ResetCommand.
void InstallContourTracer();

}  // namespace korvo

#pragma once
// The creation commands of the Text page: notes (level or at an entered
// angle), leader notes, arrows with none, one or two bends, balloons, and the
// change of a balloon's diameter. Each restarts after its element, so that one
// annotation follows another.
//
// The last accepted note angle and balloon diameter are kept for the run,
// shared by all drawing windows, and offered again as the last value.

#include <cstdint>

namespace korvo {

class TChildForm;

// Last balloon diameter (10 at start) and last note angle (radians, 0 at start).
extern double BalloonDiameter;
extern double NoteAngle;

// The longest text a note, leader note or balloon takes, in Shift-JIS bytes:
// what the drawing file can carry.
inline constexpr int kMaxNoteTextBytes = 254;

void CmdNote(TChildForm* form, int event);             // 1280
void CmdNoteAngled(TChildForm* form, int event);       // 1281
void CmdLeaderNote(TChildForm* form, int event);       // 1282
void CmdArrow(TChildForm* form, int event);            // 1283
void CmdArrow2(TChildForm* form, int event);           // 1284
void CmdArrow3(TChildForm* form, int event);           // 1285
void CmdBalloon(TChildForm* form, int event);          // 1286
void CmdBalloonDiameter(TChildForm* form, int event);  // 1287

// Where a leader starts on element index for the cursor (cx, cy): a point's,
// symbol's or ellipse's own point; the foot of the cursor on a line's infinite
// line; the point of a circle's or arc's full circle towards the cursor.
// Other kinds leave x and y unchanged.
void LeaderStartPoint(const TChildForm* form, std::int32_t index, double cx, double cy, double& x, double& y);

// Installs the eight commands by their codes.
void RegisterNoteCommands();

}  // namespace korvo

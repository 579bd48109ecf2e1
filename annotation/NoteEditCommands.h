#pragma once
// The Text page's editing commands: the arrow tip of a leader moved, a text
// replaced, the size or angle of notes set, a note or an arrow's free end
// moved, and every note of the page set to the current text size.

#include <QPoint>

namespace korvo {

class TChildForm;

// The last angle typed in CmdNoteChangeAngle, in degrees (0 at start), kept
// for the run even when refused.
extern double NoteChangeAngle;

void CmdArrowMove(TChildForm* form, int event);        // 1288
void CmdNoteChangeText(TChildForm* form, int event);   // 1289
void CmdNoteChangeSize(TChildForm* form, int event);   // 1290
void CmdNoteChangeAngle(TChildForm* form, int event);  // 1291
void CmdNoteRelocate(TChildForm* form, int event);     // 1292
void CmdNoteSizeAll(TChildForm* form, int event);      // 1293

// Where the mouse pointer goes to show a drawing point: its pixel in the
// window, on screen, kept within the window's client area.
QPoint PointerPositionOf(const TChildForm* form, double x, double y);

// Installs the six commands by their codes.
void RegisterNoteEditCommands();

}  // namespace korvo

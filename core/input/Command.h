#pragma once
// The command protocol. Every drawing command is a state machine: one function
// taking the drawing window and an event, driven through DispatchCommand by the
// code of the running command. Modal sub-functions (page manager, grid, plot,
// cut/copy/paste, the view commands) run over a command without ending it.
//
// Commands live in the libraries above the core; they register themselves by
// code at start (RegisterCommand), and so do the sub-functions whose owners
// live there (page manager, plot, cut, copy, paste). A code without a
// registered function does nothing.
//
// Routing of an event: while a script runs it is kept for the script in the
// window's ScriptEvent; otherwise while a sub-function runs it goes to the
// sub-function; otherwise to the running command. Every input event takes
// this road, so that nothing reaches a command underneath a script or a
// sub-function.

#include "core/model/KindFacts.h"

#include <QString>
#include <Qt>
#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

class TChildForm;

enum RibbonPage : int {
  rpPoint = 0,
  rpLine = 1,
  rpCircle = 2,
  rpSymbol = 3,
  rpDim = 4,
  rpText = 5,
  rpEdit = 6,
  rpMove = 7,
  rpCalc = 8,
};

enum CommandEvent : int {
  ceValue = 0,
  cePoint = 1,
  ceElement = 2,
  ceIntersection = 3,
  ceFreeClick = 4,
  ceYes = 5,
  ceNo = 6,
  ceFile = 7,
  ceContourDone = 9,
  ceContourCancel = 10,
  ceEnd = 11,
  ceBackspace = 12,
};

enum InputFlag : std::int32_t {
  ifNumber = 0x1,
  ifCoordinate = 0x2,
  ifRightClick = 0x4,
  ifIntersection = 0x8,
  ifText = 0x10,
  ifYesNo = 0x20,
  ifBackspace = 0x800,
  ifEnd = 0x1000,
  ifQuickText = 0x10000,
  ifSymbolFile = 0x1000000,
};

enum SubFunctionCode : std::int32_t {
  sfPageManager = 1,
  sfGrid = 2,
  sfPlot = 6,
  sfCut = 7,
  sfCopy = 8,
  sfPaste = 9,
  sfViewCenter = 16,
  sfZoomWindow = 17,
  sfLocalOrigin = 18,
};

// ---- command state: one set for the program, following the active window ----
extern std::int32_t CommandCode;      // RibbonPage x 256 + button index
extern std::int32_t CommandStep;      // 0 = start: prompt, filters, then step 1
extern std::int32_t SubFunction;      // SubFunctionCode, 0 none
extern std::int32_t SubFunctionStep;
extern double CursorX, CursorY;       // the current input point, drawing coordinates
extern double InputValue;             // the value typed in the input line
extern std::string InputText;         // the text typed (Shift-JIS), or a chosen file name
inline constexpr std::size_t kInputTextCapacity = 1023;
extern bool AltPending;               // the last key pressed in a drawing window was Alt

// ---- the code table ----
using CommandFunction = void (*)(TChildForm* window, int event);

struct CommandTableEntry {
  std::int32_t Code;
  const char* Name;
};
// Every command code of the ribbon pages with its command's name, by page.
extern const CommandTableEntry CommandTable[];
extern const int CommandTableSize;

// Installs the command of a code of the table; false for a code outside it.
bool RegisterCommand(std::int32_t code, CommandFunction command);
// The registered command of a code, or nullptr.
CommandFunction FindCommand(std::int32_t code);
// Installs the runner of a sub-function owned above the core (page manager 1,
// plot 6, cut 7, copy 8, paste 9); false for any other code.
bool RegisterSubFunction(std::int32_t code, CommandFunction runner);

// What the drawing windows need of the main window beyond the status bar. The
// shell installs its functions at start; the defaults stand in until then.
struct InputShellHooks {
  // The symbol file dialog (KVSOpenDialog), its name field starting with what
  // was typed; the chosen path (UTF-8) or nothing.
  std::optional<std::string> (*ChooseSymbolFile)(const QString& typed) = nullptr;
  // The help file's finder (F1).
  void (*OpenHelp)() = nullptr;
  // The tool selector loses its selection (a sub-function ended).
  void (*ClearToolSelection)() = nullptr;
};
extern InputShellHooks InputShell;

// Call point of the contour trace, built later in the core. Until it is
// installed no trace is ever in progress.
struct ContourTraceHooks {
  // The trace state (0 none, 3 waiting for the user at a branch).
  std::int32_t (*State)() = nullptr;
  // Abandons the trace: state 0, contour marks cleared, what it drew shown as
  // the full repaint shows it.
  void (*Abandon)(TChildForm* window) = nullptr;
  // One left click of the trace at (CursorX, CursorY); true when the trace ended.
  bool (*Trace)(TChildForm* window) = nullptr;
  // An undo or redo step was replayed: no contour stays in the trace colours.
  void (*StepReplayed)(TChildForm* window) = nullptr;
  // Another command starts: what the traces of the last one drew shows as the
  // full repaint shows it.
  void (*CommandEnds)(TChildForm* window) = nullptr;
};
extern ContourTraceHooks ContourTrace;

// ---- modifiers ----
// The Shift, Ctrl and Alt state as the program reads it: the live keyboard, or
// the state a test has set.
Qt::KeyboardModifiers KeyModifiers();
// The modifiers of an input event, unless a test has set the state.
Qt::KeyboardModifiers EventModifiers(Qt::KeyboardModifiers fromEvent);
void SetKeyModifiersForTest(std::optional<Qt::KeyboardModifiers> state);

// ---- the protocol ----
void SetInputFlags(TChildForm* window, std::int32_t flags);
void SetPickFilter(TChildForm* window, std::int32_t filter);

// Starts the command of code, or with -1 restarts the running one.
void ResetCommand(TChildForm* window, std::int32_t code);
// Hands one event to the running command; counts it for the automatic backup.
void DispatchCommand(TChildForm* window, int event);
// Script, then sub-function, then command.
void RouteEvent(TChildForm* window, int event);

void StartSubFunction(TChildForm* window, std::int32_t code);
void RunSubFunction(TChildForm* window, int event);
// Does nothing while no sub-function runs.
void EndSubFunction(TChildForm* window);

// The file the automatic backup of the window goes to: DRAW/BACKUP/ below the
// program folder, named after the drawing file of the caption (".DG4" added
// to a name without that extension).
std::string BackupPath(const TChildForm* window);

}  // namespace korvo

/*
 * Holds the shared command state, the table of command codes by page, and the registries that map
 * codes to command functions and sub-function runners. RouteEvent sends each event to a running
 * script first, then to an active sub-function, and otherwise to DispatchCommand. DispatchCommand
 * runs whatever function is registered for CommandCode. StartSubFunction saves the window's input
 * flags, pick filter and prompt so that EndSubFunction can put them back, and only one
 * sub-function runs at a time. Keyboard modifiers can be overridden so tests can pose a key state.
 */
#include "core/input/Command.h"
#include "core/input/WindowScan.h"

#include "core/Child.h"
#include "core/view/FigurePainters.h"
#include "core/input/GridDlg.h"
#include "core/input/Picking.h"
#include "core/view/Repaint.h"
#include "core/input/RubberBand.h"
#include "core/ScriptLink.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/input/ViewHistory.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <array>

namespace korvo {

// CommandStep restarts at 0 on every ResetCommand. A nonzero SubFunction blocks both ResetCommand
// and StartSubFunction until EndSubFunction clears it.
std::int32_t CommandCode = 0;
std::int32_t CommandStep = 0;
std::int32_t SubFunction = 0;
std::int32_t SubFunctionStep = 0;
double CursorX = 0.0, CursorY = 0.0;
double InputValue = 0.0;
std::string InputText;
bool AltPending = false;

InputShellHooks InputShell;
ContourTraceHooks ContourTrace;

// Each page's codes start at a multiple of 256. For example, CmdFillet is 1541 = 6 × 256 + 5, the
// sixth entry from the Edit page's 1536.
const CommandTableEntry CommandTable[] = {
    // Point page
    {0, "CmdPoint"}, {1, "CmdPointRelative"}, {2, "CmdPointIntersection"}, {3, "CmdPointDefinition"},
    {4, "CmdPointDivide"}, {5, "CmdPointDeleteAll"}, {6, "CmdPointHighlight"},
    // Line page
    {256, "CmdLine2Points"}, {257, "CmdOrthoLine"}, {258, "CmdRectangle"}, {259, "CmdCenterLine"},
    {260, "CmdCircleCenterLines"}, {261, "CmdAngleLine"}, {262, "CmdRelativeAngleLine"},
    {263, "CmdParallelLine"}, {264, "CmdPerpendicularLine"}, {265, "CmdTangentLine"},
    {266, "CmdBisectorLine"}, {267, "CmdCurve"}, {268, "CmdCurveToLines"}, {269, "CmdMoveLineEnd"},
    // Circle page
    {512, "CmdCircleCenterRadius"}, {513, "CmdCircleTangentRadius"}, {514, "CmdCircleTangent3"},
    {515, "CmdCircle3Points"}, {516, "CmdArcEndsRadius"}, {517, "CmdArc3Points"}, {518, "CmdEllipse"},
    {519, "CmdRotateEllipse"}, {520, "CmdExplodeEllipse"}, {521, "CmdArcToCircle"},
    {522, "CmdCircleToArc"},
    // Symbol page
    {768, "CmdSymbolPlace"}, {769, "CmdSymbolMove"}, {770, "CmdSymbolScale"}, {771, "CmdSymbolRotate"},
    {772, "CmdSymbolFlip"}, {773, "CmdSymbolQuote"}, {774, "CmdSymbolReplace"},
    {775, "CmdSymbolExplode"}, {776, "CmdSymbolRegister"},
    // Dim page
    {1024, "CmdDimHorizontal"}, {1025, "CmdDimVertical"}, {1026, "CmdDimDistance"},
    {1027, "CmdDimChamfer"}, {1028, "CmdDimRadius"}, {1029, "CmdDimRadiusInside"},
    {1030, "CmdDimRadiusShorten"}, {1031, "CmdDimDiameter"}, {1032, "CmdDimAngle"},
    {1033, "CmdDimCoordinate"}, {1034, "CmdDimDatum"}, {1035, "CmdDimAuto"}, {1036, "CmdDimMove"},
    {1037, "CmdDimAlign"}, {1038, "CmdDimEdit"}, {1039, "CmdDimArcLength"},
    // Text page
    {1280, "CmdNote"}, {1281, "CmdNoteAngled"}, {1282, "CmdLeaderNote"}, {1283, "CmdArrow"},
    {1284, "CmdArrow2"}, {1285, "CmdArrow3"}, {1286, "CmdBalloon"}, {1287, "CmdBalloonDiameter"},
    {1288, "CmdArrowMove"}, {1289, "CmdNoteChangeText"}, {1290, "CmdNoteChangeSize"},
    {1291, "CmdNoteChangeAngle"}, {1292, "CmdNoteRelocate"}, {1293, "CmdNoteSizeAll"},
    // Edit page
    {1536, "CmdTrim"}, {1537, "CmdTrimContinuous"}, {1538, "CmdBreak"}, {1539, "CmdCorner"},
    {1540, "CmdChamfer"}, {1541, "CmdFillet"}, {1542, "CmdReplacePen"}, {1543, "CmdDelete"},
    {1544, "CmdDeleteRange"}, {1545, "CmdHatch"}, {1546, "CmdSlantText"}, {1547, "CmdChangeLinetype"},
    {1548, "CmdChangePen"}, {1549, "CmdChangePenByLinetype"}, {1550, "CmdMoveTitleFrame"},
    {1551, "CmdSaveTitleFrame"},
    // Move page
    {1792, "CmdTrapWindow"}, {1793, "CmdTrapContour"}, {1794, "CmdTrapToggle"},
    {1795, "CmdTrapRelease"}, {1796, "CmdTrapDelete"}, {1797, "CmdParallelMove"},
    {1798, "CmdBaseMove"}, {1799, "CmdRotateMove"}, {1800, "CmdMirrorMove"}, {1801, "CmdScaling"},
    {1802, "CmdOffset"}, {1803, "CmdContourOffset"}, {1804, "CmdCopyFromPage"},
    {1805, "CmdContourCopyFromPage"},
    // Calc page
    {2048, "CmdAnalyzeElement"}, {2049, "CmdMeasureDistance"}, {2050, "CmdMeasurePerimeter"},
    {2051, "CmdMeasureArea"}, {2052, "CmdMeasureCentroid"}, {2053, "CmdDeleteDuplicates"},
};
// The entry count comes from the array's size, so adding an entry needs no other change.
const int CommandTableSize = int(sizeof CommandTable / sizeof CommandTable[0]);

namespace {

// One slot per code, 256 per page, from page 0 through rpCalc's page.
constexpr int kCodeSpace = (rpCalc + 1) * 256;
std::array<CommandFunction, kCodeSpace> registeredCommands{};

// Runners of the sub-functions owned above the core, by code.
std::array<CommandFunction, 32> subFunctionRunners{};

// While set, both KeyModifiers and EventModifiers return this in place of the real or event state.
std::optional<Qt::KeyboardModifiers> modifierOverride;

// A failed backup is told once; it is told again only after one has succeeded.
bool backupFailureShown = false;

// A linear scan over the table; it gates which codes RegisterCommand accepts.
bool InTable(std::int32_t code) {
  for (const CommandTableEntry& e : CommandTable)
    if (e.Code == code) return true;
  return false;
}

// Checked before ElementHeaders is indexed with a stored element number.
bool ValidIndex(const TChildForm* window, std::int32_t index) {
  return index >= 0 && index < window->ElementCount;
}

// Without a DrawingWriter hook no backup is made. Because of the &&, the writer is not called when
// the backup folder cannot be created.
void WriteBackup(TChildForm* window) {
  if (!DrawingWriter) return;
  std::string path = BackupPath(window);
  bool ok = QDir().mkpath(QString::fromStdString(ProgramFolder + kBackupDir)) && DrawingWriter(window, path);
  if (ok) {
    backupFailureShown = false;
    return;
  }
  // Repeated failures stay silent until a later success clears the flag.
  if (backupFailureShown) return;
  backupFailureShown = true;
  WriteStatusPanel(spPrompt, "保存に失敗しました！ " + path, 0);
}

}  // namespace

// Only codes listed in CommandTable are stored, so every filled slot belongs to a table command.
// Registering a code again replaces its function.
bool RegisterCommand(std::int32_t code, CommandFunction command) {
  if (!InTable(code)) return false;
  registeredCommands[std::size_t(code)] = command;
  return true;
}

// Codes outside the array, and codes never registered, give nullptr, which DispatchCommand treats
// as nothing to run.
CommandFunction FindCommand(std::int32_t code) {
  if (code < 0 || code >= kCodeSpace) return nullptr;
  return registeredCommands[std::size_t(code)];
}

// Only these five sub-functions take an outside runner. Grid, view centre, zoom window and local
// origin are run directly by RunSubFunction.
bool RegisterSubFunction(std::int32_t code, CommandFunction runner) {
  switch (code) {
    case sfPageManager:
    case sfPlot:
    case sfCut:
    case sfCopy:
    case sfPaste: subFunctionRunners[std::size_t(code)] = runner; return true;
    default: return false;
  }
}

Qt::KeyboardModifiers KeyModifiers() {
  if (modifierOverride) return *modifierOverride;
  return QGuiApplication::queryKeyboardModifiers();
}

Qt::KeyboardModifiers EventModifiers(Qt::KeyboardModifiers fromEvent) {
  return modifierOverride ? *modifierOverride : fromEvent;
}

void SetKeyModifiersForTest(std::optional<Qt::KeyboardModifiers> state) { modifierOverride = state; }

void SetInputFlags(TChildForm* window, std::int32_t flags) { window->InputFlags = flags; }
void SetPickFilter(TChildForm* window, std::int32_t filter) { window->PickFilter = filter; }

// A code of -1 keeps the current command and restarts it at step 0; any other code switches to
// that command.
void ResetCommand(TChildForm* window, std::int32_t code) {
  if (SubFunction != 0) {
    Beep();
    return;
  }
  // Each ContourTrace hook may be absent, so each one is tested before it is called.
  if (ContourTrace.State && ContourTrace.State() != 0 && ContourTrace.Abandon) ContourTrace.Abandon(window);
  if (window->FeedbackCount != 0) {
    DrawFeedback(window);
    ClearFeedback(window);
  }
  if (code != -1) {
    // Another command starts: the highlights and contours the last one left
    // between its steps go, so that the screen shows what a repaint shows.
    ReleaseMarked(window);
    if (ContourTrace.CommandEnds) ContourTrace.CommandEnds(window);
    CommandCode = code;
  }
  CommandStep = 0;
  // The curve being entered ends whenever its command does: its numbers go.
  EndCurvePoints(window);
  if (window->RubberBandMode != rbNone) EraseRubberBand(window);
  // The element being moved is shown again, whatever was picked meanwhile.
  if (const std::int32_t moved = window->ExcludedElement; moved != -1) {
    window->ExcludedElement = -1;
    if (ValidIndex(window, moved)) DrawElement(window, moved, window->ElementHeaders[moved].Pen());
  }
  window->SaveDialogArmed = false;
  // The command, new or restarted, receives ceValue at step 0 so that it can set up its first
  // step.
  DispatchCommand(window, ceValue);
}

void DispatchCommand(TChildForm* window, int event) {
  if (window->CandidateMode != 0) DropCandidates(window);
  // The count rises once per dispatch. With AutoSave at 100, the 101st dispatch writes a backup
  // and the count starts again from 0.
  if (++window->EventCount > AutoSave) {
    WriteBackup(window);
    window->EventCount = 0;
  }
  if (CommandFunction command = FindCommand(CommandCode)) command(window, event);
  // Runs after the command, including when no command is registered.
  RestoreErasedArea(window);
}

void RouteEvent(TChildForm* window, int event) {
  // While a script runs, the event is only recorded for it to read and never dispatched.
  if (ScriptHostLink().IsRunning()) {
    // A stop request stays until the script has seen it.
    if (window->ScriptEvent != 255) window->ScriptEvent = event;
    return;
  }
  if (SubFunction != 0) {
    RunSubFunction(window, event);
    return;
  }
  DispatchCommand(window, event);
}

// Codes not listed here are ignored without a beep; a second sub-function while one is active gets
// a beep instead.
void StartSubFunction(TChildForm* window, std::int32_t code) {
  switch (code) {
    case sfPageManager:
    case sfGrid:
    case sfPlot:
    case sfCut:
    case sfCopy:
    case sfPaste:
    case sfViewCenter:
    case sfZoomWindow:
    case sfLocalOrigin: break;
    default: return;
  }
  if (SubFunction != 0) {
    Beep();
    return;
  }
  if (window->RubberBandMode != rbNone) HideRubberBand(window);
  window->SavedInputFlags = window->InputFlags;
  window->SavedPickFilter = window->PickFilter;
  window->SavedPrompt = StatusPanelText(spPrompt);
  SubFunctionStep = 0;
  // SubFunction must be set before RunSubFunction, which chooses its case from this value.
  SubFunction = code;
  RunSubFunction(window, ceValue);
}

void RunSubFunction(TChildForm* window, int event) {
  switch (SubFunction) {
    case sfPageManager:
      // The page manager ends its sub-function first because ResetCommand refuses while
      // SubFunction is nonzero; the -1 then restarts the current command at step 0.
      if (CommandFunction runner = subFunctionRunners[sfPageManager]) runner(window, event);
      EndSubFunction(window);
      ResetCommand(window, -1);
      break;
    case sfGrid: {
      QPoint cursor = QCursor::pos();
      // The dialog opens 20 pixels above the cursor. The grid display and drawing are refreshed
      // only when RunGridDialog returns true.
      if (RunGridDialog(window, QPoint(cursor.x(), cursor.y() - 20))) {
        ShowGridValue(window, window->GridPitch);
        RepaintDrawing(window, true);
      }
      EndSubFunction(window);
      break;
    }
    case sfPlot:
    case sfCut:
    case sfCopy:
    case sfPaste:
      // Their owners end them; without an owner there is nothing to run.
      if (CommandFunction runner = subFunctionRunners[std::size_t(SubFunction)]) {
        runner(window, event);
      } else {
        EndSubFunction(window);
      }
      break;
    case sfViewCenter: CmdViewCenter(window, event); break;
    case sfZoomWindow: CmdZoomWindow(window, event); break;
    case sfLocalOrigin: CmdLocalOrigin(window, event); break;
    default: break;
  }
}

// Does nothing when no sub-function is active. It restores exactly what StartSubFunction saved and
// clears the tool selection through the shell hook.
void EndSubFunction(TChildForm* window) {
  if (SubFunction == 0) return;
  if (window->WindowBandMode == kWindowBand) TrackWindow(window, rfErase, CursorX, CursorY);
  window->InputFlags = window->SavedInputFlags;
  window->PickFilter = window->SavedPickFilter;
  if (window->SavedRubberBandMode != rbNone) RestoreRubberBand(window);
  ClearWindowBand(window);
  SubFunction = 0;
  SubFunctionStep = 0;
  if (InputShell.ClearToolSelection) InputShell.ClearToolSelection();
  SetPrompt(window, window->SavedPrompt);
}

std::string BackupPath(const TChildForm* window) {
  QString caption = window->windowTitle();
  // Takes the later of either slash. When the title has neither, cut is -1 and mid(0) keeps the
  // whole title.
  qsizetype cut = std::max(caption.lastIndexOf('/'), caption.lastIndexOf('\\'));
  QString name = caption.mid(cut + 1);
  if (name.isEmpty()) name = QStringLiteral("UNTITLE1");
  // The check ignores case, so "plan.dg4" stays as it is, while "plan" becomes "plan.DG4".
  if (!name.endsWith(QStringLiteral(".DG4"), Qt::CaseInsensitive)) name += QStringLiteral(".DG4");
  return ProgramFolder + kBackupDir + name.toStdString();
}

}  // namespace korvo

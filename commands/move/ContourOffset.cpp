/*
 * Runs the contour offset as a step machine. A picked line or arc starts a contour trace, and a
 * closed trace leads to a distance prompt. The offset contour is then built from the traced
 * ContourSegments and appended as new lines and arcs in one undo step. The distance is kept in
 * ContourOffsetDistance for the next run.
 */
#include "commands/move/ContourOffset.h"

#include "core/Child.h"
#include "core/input/ContourTrace.h"
#include "core/geometry/ContourGeometry.h"
#include "core/geometry/ContourSegment.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QString>
#include <cmath>

namespace korvo {

double ContourOffsetDistance = 10.0;

namespace {

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// Offsets the traced contour and adds it; false when the contour crosses itself.
// What stopped the offset is said once, here.
bool AddOffsetContour(TChildForm* form) {
  // Works on the shared ContourSegments in place, so the split, offset and merge change the traced
  // contour itself.
  Contour& c = ContourSegments;
  ContourFailure failure = ContourFailure::None;
  // A split giving 0 ends the run, warning only if a failure was set. Returning true keeps the
  // caller from warning of a crossing.
  if (SplitFirstSegment(c, failure) == 0) {
    if (failure != ContourFailure::None) Warn(ContourFailureText(failure));
    return true;
  }
  if (IsContourSelfCrossing(c) == 0) return false;
  bool journaled = false;
  // Lines and arcs are added only when the offset and the merge both return 1 and more than one
  // segment is left.
  if (OffsetContour(c, ContourOffsetDistance, failure) == 1 && MergeSplitSegment(c, failure) == 1 &&
      c.size() > 1) {
    for (const ContourSegment& s : c) {
      std::int32_t index = -1;
      // Segments of any other kind add nothing and pass index −1 to the journal.
      if (s.kind == csLine)
        index = AppendLine(form, true, s.d1, s.d2, s.d3, s.d4);
      else if (s.kind == csArcCw || s.kind == csArcCcw)
        index = AppendArc(form, true, s.d1, s.d2, s.d3, s.d4, s.d5);
      if (JournalElement(form, uaGroupAdded, index)) journaled = true;
    }
  }
  // At most one warning is shown, for whichever step set the failure.
  if (failure != ContourFailure::None) Warn(ContourFailureText(failure));
  if (journaled) CommitUndoStep(form);
  return true;
}

}  // namespace

void CmdContourOffset(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "輪郭オフセット要素を選択して下さい");
      SetPickFilter(form, pfLine | pfArc);
      SetInputFlags(form, 0);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1:
      if (event != ceElement) {
        Beep();
        break;
      }
      TracePickedContour(form, 2);
      break;
    case 2:
      if (event == ceContourCancel) {
        ResetCommand(form, -1);
      } else if (event != ceContourDone) {
        Beep();
      } else if (ContourTraceResult < 2) {
        Warn("輪郭が切れています");
        ResetCommand(form, -1);
      } else {
        SetPrompt(form, "オフセット量を入力して下さい");
        SetPickFilter(form, 0);
        SetInputFlags(form, ifNumber);
        ShowLastValue(form, true, ContourOffsetDistance);
        CommandStep = 5;
      }
      break;
    case 5: {
      if (event != ceValue) {
        Beep();
        break;
      }
      // The magnitude is checked and kept, so −5 offsets by 5; zero passes the check.
      if (std::fabs(InputValue) > 100) {
        Warn("オフセット量が範囲外です");
        break;
      }
      ContourOffsetDistance = std::fabs(InputValue);
      // The wait cursor covers the work and is restored before any crossing warning is shown.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const bool ok = AddOffsetContour(form);
      QApplication::restoreOverrideCursor();
      if (!ok) Warn("輪郭が交差しています");
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void RegisterContourOffsetCommand() { RegisterCommand(1803, CmdContourOffset); }

}  // namespace korvo

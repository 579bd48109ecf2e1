/*
 * Trap commands mark live elements of the current page with esTrapped and draw them in the trap
 * pen, building the set that other Move-page commands act on. Each Cmd function is a step machine
 * driven by the shared CommandStep: step 0 sets the prompt and input kind, later steps take the
 * event, and ResetCommand(form, -1) ends a run. The window command keeps its first corner in
 * file-level cornerX/cornerY between its steps. Release and delete ask a y/n question through
 * AskYesNo and TakeAnswer before doing their work. RegisterTrapCommands binds the five commands to
 * codes 1792 to 1796.
 */
#include "commands/move/TrapCommands.h"

#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/input/ContourTrace.h"
#include "core/input/RubberBand.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "core/view/Pens.h"
#include "platform/Dialogs.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace korvo {

namespace {

// Set in step 1 of CmdTrapWindow and read in step 2; being file-level, it is shared by every
// window.
double cornerX = 0.0, cornerY = 0.0;  // the trap window's first corner

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

bool OnCurrentPage(const TChildForm* form, std::int32_t i) {
  // Deleted elements and elements of other pages fail this test, so release and delete only touch
  // live elements of the page shown.
  return form->ElementHeaders[i].Page() == form->CurrentPage && !(form->ElementStates[i] & esDeleted);
}

void Trap(TChildForm* form, std::int32_t i) {
  form->ElementStates[i] |= esTrapped;
  form->ShowElement(i, pcTrap);
}

void Untrap(TChildForm* form, std::int32_t i) {
  form->ElementStates[i] &= ~esTrapped;
  form->ShowElement(i, form->ElementHeaders[i].Pen());
}

void AskYesNo(TChildForm* form, const char* prompt) {
  SetPrompt(form, prompt);
  SetPickFilter(form, 0);
  SetInputFlags(form, ifYesNo);
  // Step 1 sends the next event to TakeAnswer.
  CommandStep = 1;
}

// The answer of a y/n step: yes does the work; either answer restarts, anything else beeps.
void TakeAnswer(TChildForm* form, int event, void (*yes)(TChildForm*)) {
  if (event != ceYes && event != ceNo) {
    Beep();
    return;
  }
  if (event == ceYes) yes(form);
  ResetCommand(form, -1);
}

void DeleteTrapped(TChildForm* form) {
  bool journalled = false;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    if (!OnCurrentPage(form, i) || !(form->ElementStates[i] & esTrapped)) continue;
    JournalElement(form, uaGroupDeleted, i);
    journalled = true;
    form->HideElement(i);
    // Undo restores a chain from its first record; the rest follow without records of their own.
    const std::int32_t last = ChainEnd(form, i);
    // Every element from i to the chain end loses its trap and becomes deleted, and setting i to
    // last resumes the loop after the chain. For example, with chain 5..7, only 5 gets a record,
    // 5, 6 and 7 are marked deleted, and the next i is 8.
    for (std::int32_t j = i; j <= last; ++j) form->ElementStates[j] = (form->ElementStates[j] & ~esTrapped) | esDeleted;
    i = last;
  }
  // An undo step is committed only when at least one element was journalled; otherwise the user is
  // warned instead.
  if (journalled)
    CommitUndoStep(form);
  else
    Warn("トラップ対象要素が検索出来ません");
  form->update();
}

}  // namespace

std::int32_t TrapWindow(TChildForm* form, const WorldWindow& w) {
  const std::vector<std::int32_t> found = ElementsInWindow(form, w);
  for (std::int32_t i : found) Trap(form, i);
  form->update();
  return std::int32_t(found.size());
}

void CmdTrapWindow(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "トラップ範囲１を入力して下さい");
      SetPointStep(form);
      CommandStep = 1;
      break;
    case 1:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        return;
      }
      cornerX = x;
      cornerY = y;
      SetPrompt(form, "トラップ範囲２を入力して下さい");
      TrackRectangle(form, rfStart | rfDraw, x, y);
      CommandStep = 2;
      break;
    case 2:
      // A second corner within 0.0001 of the first is refused, since such a window would have no
      // real extent.
      if (!TakePoint(form, event, x, y) || PointDistance(cornerX, cornerY, x, y) < 0.0001) {
        Beep();
        return;
      }
      EraseRubberBand(form);
      // The corners are sorted into min and max, so either diagonal works; a window that traps
      // nothing beeps.
      if (TrapWindow(form, WorldWindow{std::min(cornerX, x), std::min(cornerY, y), std::max(cornerX, x), std::max(cornerY, y)}) == 0) Beep();
      ResetCommand(form, -1);
      break;
    default: ResetCommand(form, -1);
  }
}

void CmdTrapContour(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetElementStep(form, "輪郭トラップ開始要素を選択して下さい", pfLine | pfArc | pfCurrentPage);
      CommandStep = 1;
      break;
    case 1:
      if (event != ceElement) {
        Beep();
        return;
      }
      // The trace moves the command on to step 2, where it reports done or cancel.
      TracePickedContour(form, 2);
      break;
    case 2:
      if (event == ceContourDone) {
        if (ContourTraceResult == 0) {
          Warn("輪郭が異常です");
        } else {
          for (const ContourSegment& s : ContourSegments)
            if (s.element >= 0 && s.element < form->ElementCount) Trap(form, s.element);
          form->update();
        }
        ResetCommand(form, -1);
      } else if (event == ceContourCancel) {
        ResetCommand(form, -1);
      } else {
        Beep();
      }
      break;
    default: ResetCommand(form, -1);
  }
}

void CmdTrapToggle(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetElementStep(form, "トラップ変更要素を選択して下さい", 0x1FFF);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = form->PickedElement;
      // The step stays at 1 after a toggle, so elements can be picked one after another until the
      // command is reset.
      if (event != ceElement || i < 0 || i >= form->ElementCount) {
        Beep();
        return;
      }
      if (form->ElementStates[i] & esTrapped)
        Untrap(form, i);
      else
        Trap(form, i);
      form->update();
      break;
    }
    default: ResetCommand(form, -1);
  }
}

void CmdTrapRelease(TChildForm* form, int event) {
  // Returning the void AskYesNo call ends step 0; every later event goes to TakeAnswer.
  if (CommandStep == 0) return AskYesNo(form, "トラップ解除しますか ｙ/ｎ");
  // The lambda captures nothing, so it converts to the function pointer that TakeAnswer takes.
  TakeAnswer(form, event, [](TChildForm* f) {
    for (std::int32_t i = 0; i < f->ElementCount; ++i)
      if (OnCurrentPage(f, i) && (f->ElementStates[i] & esTrapped)) Untrap(f, i);
    f->update();
  });
}

void CmdTrapDelete(TChildForm* form, int event) {
  if (CommandStep == 0) return AskYesNo(form, "トラップ要素削除しますか ｙ/ｎ");
  TakeAnswer(form, event, DeleteTrapped);
}

void RegisterTrapCommands() {
  RegisterCommand(1792, CmdTrapWindow);
  RegisterCommand(1793, CmdTrapContour);
  RegisterCommand(1794, CmdTrapToggle);
  RegisterCommand(1795, CmdTrapRelease);
  RegisterCommand(1796, CmdTrapDelete);
}

}  // namespace korvo

/*
 * Changes the pen, line type, thickness and slant flags of picked elements on the current page.
 * Each command is a two-step handler driven by the shared CommandStep. Step 0 sets the prompt and
 * pick filter; step 1 takes the picked element, which Picked moves back to its chain's first
 * record. ChangeElement hides the element, journals and edits every record up to ChainEnd, redraws
 * it, and returns the last index so that loops skip the chain's other records.
 * RegisterAttributeCommands binds the handlers to their command codes.
 */
#include "commands/edit/AttributeCommands.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>

namespace korvo {

namespace {

constexpr std::int32_t kEveryKind = pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse | pfCurve | pfHatch |
                                    pfDimension | pfAnnotation;
// The pick filter of the line-type commands; it leaves out points, symbols, dimensions and
// annotations.
constexpr std::int32_t kFigures = pfLine | pfCircle | pfArc | pfEllipse | pfCurve | pfHatch;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// Curves and hatches are the kinds refused a construction line type.
bool IsChainKind(int kind) { return kind == ekCurve || kind == ekHatch; }

void AskElement(TChildForm* form, const char* prompt, std::int32_t filter) {
  SetElementStep(form, prompt, filter);
  ShowLastValue(form, false, 0);
  CommandStep = 1;
}

// The first record of the element a pick took, or -1 (with a beep) for any other event.
std::int32_t Picked(TChildForm* form, int event) {
  std::int32_t i = form->PickedElement;
  if (event == ceElement && i >= 0 && i < form->ElementCount) {
    // Walks back while the previous record continues the same kind, so a pick on a middle record
    // of a curve or hatch yields the first record.
    const int kind = form->ElementHeaders[i].Kind();
    while (i > 0 && form->ElementHeaders[i - 1].Continues() && form->ElementHeaders[i - 1].Kind() == kind) --i;
    return i;
  }
  // After the beep, the command stays at its step and waits for another pick.
  Beep();
  return -1;
}

// A negative CurrentPen makes the pen commands warn and return without changing anything, still
// waiting at step 1.
bool PenIsAutomatic() {
  if (CurrentPen >= 0) return false;
  Warn("ペン番号を設定してください。");
  return true;
}

// Journals every record of the element (a chain's all) and lets change set
// each header; the element is erased first and drawn again after.
template <typename Change>
std::int32_t ChangeElement(TChildForm* form, std::int32_t first, Change change) {
  const std::int32_t last = ChainEnd(form, first);
  form->HideElement(first);
  for (std::int32_t j = first; j <= last; ++j) {
    JournalElement(form, uaGroupChanged, j);
    change(form->ElementHeaders[j]);
  }
  RedrawElement(form, first);
  // The chain's last index lets callers skip its remaining records.
  return last;
}

void SetPen(ElementHeader& h) { h.SetPen(CurrentPen); }

// Every live element of the current page whose key matches gets the current pen; one step.
template <typename Key>
void ReplacePens(TChildForm* form, bool figuresOnly, Key key) {
  bool changed = false;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    const ElementHeader& h = form->ElementHeaders[i];
    if (h.Page() == form->CurrentPage && !(form->ElementStates[i] & esDeleted) && h.Pen() != CurrentPen && key(h) &&
        (!figuresOnly || IsFigureKind(h.Kind()))) {
      // Both branches move i to the element's last record, so each chain is tested once, by its
      // first record.
      i = ChangeElement(form, i, SetPen);
      changed = true;
    } else {
      i = ChainEnd(form, i);
    }
  }
  // Nothing changed means no undo step, but the view is updated either way.
  if (changed) CommitUndoStep(form);
  form->update();
}

}  // namespace

void CmdReplacePen(TChildForm* form, int event) {
  if (CommandStep == 0) return AskElement(form, "ペン番号変更参照要素選択して下さい。", kEveryKind | pfCurrentPage);
  const std::int32_t i = Picked(form, event);
  if (i < 0 || PenIsAutomatic()) return;
  // The pen comes from the picked element. Every element with that pen, the picked one included,
  // gets the current pen.
  const int pen = form->ElementHeaders[i].Pen();
  ReplacePens(form, false, [pen](const ElementHeader& h) { return h.Pen() == pen; });
  ResetCommand(form, -1);
}

void CmdChangePenByLinetype(TChildForm* form, int event) {
  if (CommandStep == 0) return AskElement(form, "ペン番号線種別変更要素選択して下さい。", kFigures | pfCurrentPage);
  const std::int32_t i = Picked(form, event);
  if (i < 0 || PenIsAutomatic()) return;
  const int lineType = form->ElementHeaders[i].LineType();
  // Only figures whose line type equals the picked one's are changed; other kinds are skipped even
  // when their line type matches.
  ReplacePens(form, true, [lineType](const ElementHeader& h) { return h.LineType() == lineType; });
  ResetCommand(form, -1);
}

void CmdChangePen(TChildForm* form, int event) {
  if (CommandStep == 0) return AskElement(form, "ペン番号変更要素を選択して下さい。", kEveryKind | pfCurrentPage);
  const std::int32_t i = Picked(form, event);
  if (i < 0 || PenIsAutomatic()) return;
  ChangeElement(form, i, SetPen);
  CommitUndoStep(form);
  form->update();
  ResetCommand(form, -1);
}

void CmdChangeLinetype(TChildForm* form, int event) {
  if (CommandStep == 0) return AskElement(form, "線種変更要素を選択して下さい。", kFigures | pfCurrentPage);
  const std::int32_t i = Picked(form, event);
  if (i < 0) return;
  // Curves and hatches may not become construction lines; the command keeps waiting for another
  // pick.
  if (IsChainKind(form->ElementHeaders[i].Kind()) && CurrentLineType == ltConstruction) {
    MessageBox(QString::fromUtf8("曲線とハッチングは作図線への変更は出来ません。"), MessageCaption, MsgIcon::None,
               MsgButtons::Ok);
    return;
  }
  ChangeElement(form, i, [](ElementHeader& h) {
    // Only the low three bits of CurrentLineType are kept, and bit 0 of CurrentLineWidth sets the
    // thick flag.
    h.SetLineType(CurrentLineType & 7);
    h.SetThick((CurrentLineWidth & 1) != 0);
  });
  CommitUndoStep(form);
  form->update();
  ResetCommand(form, -1);
}

void CmdSlantText(TChildForm* form, int event) {
  if (CommandStep == 0) {
    SetElementStep(form, "スラント文字変更要素を選択して下さい。", pfDimension | pfAnnotation);
    ShowLastValue(form, false, 0);
    CommandStep = 1;
    return;
  }
  const std::int32_t i = Picked(form, event);
  if (i < 0) return;
  const int kind = form->ElementHeaders[i].Kind();
  if (!IsDimensionKind(kind) && !IsAnnotationKind(kind)) {
    Warn("スラント文字できるのは寸法と注記だけです。");
    return;
  }
  // Arrows have no text to slant, so they are refused.
  if (kind == ekArrow || kind == ekArrow2 || kind == ekArrow3) {
    Warn("矢印にはスラントする文字がありません。");
    return;
  }
  // The command stays, so that one text after the other can be toggled.
  ChangeElement(form, i, [](ElementHeader& h) { h.SetSlant(!h.Slant()); });
  CommitUndoStep(form);
  form->update();
}

void RegisterAttributeCommands() {
  RegisterCommand(1542, CmdReplacePen);
  RegisterCommand(1546, CmdSlantText);
  RegisterCommand(1547, CmdChangeLinetype);
  RegisterCommand(1548, CmdChangePen);
  RegisterCommand(1549, CmdChangePenByLinetype);
}

}  // namespace korvo

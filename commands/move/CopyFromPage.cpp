/*
 * Copies elements from other pages of the drawing onto the current page as new records appended to
 * the store, each run journalled as one undo step. One command copies a single picked element,
 * taking a curve or hatching chain whole. The other traces a contour from a picked line or arc and
 * copies the element of each traced segment. Both refuse a starting element that is already on the
 * current page.
 */
#include "commands/move/CopyFromPage.h"

#include "core/Child.h"
#include "core/geometry/ContourSegment.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/input/ContourTrace.h"
#include "core/model/ElementStore.h"
#include "core/model/Trap.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>

namespace korvo {

namespace {

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

bool OnCurrentPage(const TChildForm* form, std::int32_t i) {
  return form->ElementHeaders[i].Page() == form->CurrentPage;
}

// Appends the record of source on the current page, untrapped, and journals it.
std::int32_t AppendCopy(TChildForm* form, std::int32_t source, const ElementData& record, std::uint8_t action) {
  // Appends at the end of the store, and the caller must check for room first. The state is 0: not
  // trapped and not displayed until it is redrawn.
  const std::int32_t v = form->ElementCount;
  form->ElementHeaders[v] = form->ElementHeaders[source];
  form->ElementHeaders[v].SetPage(std::uint8_t(form->CurrentPage));
  form->ElementRecords[v] = record;
  form->ElementStates[v] = 0;
  ++form->ElementCount;
  JournalElement(form, action, v);
  return v;
}

void CopyElement(TChildForm* form, std::int32_t i) {
  const int kind = form->ElementHeaders[i].Kind();
  if (kind == ekCurve || kind == ekHatch) {
    // The whole chain or nothing: a chain cut short would leave a broken element.
    const std::int32_t last = ChainEnd(form, i);
    // The whole chain must fit: a chain of 3 records needs a StoreRoom of at least 3, or nothing
    // is copied.
    if (last - i + 1 > StoreRoom(form)) {
      WarnCapacity(form);
      return;
    }
    const std::int32_t first = form->ElementCount;
    for (std::int32_t j = i; j <= last; ++j) AppendCopy(form, j, form->ElementRecords[j], uaGroupAdded);
    CommitUndoStep(form);
    RedrawElement(form, first);
  } else if (kind <= ekEllipse || IsDimensionKind(kind) || IsAnnotationKind(kind)) {
    // A single record needs a free slot and room in the pool for its texts.
    if (StoreFull(form) || ElementTextCount(form, i) > PoolRoom(form)) {
      WarnCapacity(form);
      return;
    }
    // Figures share their texts (a symbol's name); dimensions and notes get texts of their own.
    const ElementData record =
        kind <= ekEllipse ? form->ElementRecords[i] : DuplicateElementStrings(form, i, form->ElementRecords[i]);
    RedrawElement(form, AppendCopy(form, i, record, uaAdded));
    CommitUndoStep(form);
  }
  form->update();
}

void CopyContour(TChildForm* form) {
  // A trace result of 0, or no segments, means there is no contour to copy.
  if (ContourTraceResult == 0 || ContourSegments.empty()) {
    Warn("輪郭が異常です。");
    return;
  }
  // Only the page of the first segment's element is checked.
  if (OnCurrentPage(form, ContourSegments.front().element)) {
    Warn("実行ページの要素です。");
    return;
  }
  bool journalled = false;
  for (const ContourSegment& s : ContourSegments) {
    // Segments whose element index lies outside the store are skipped.
    if (s.element < 0 || s.element >= form->ElementCount) continue;
    // When the store fills, copying stops; the copies made before stay and are committed.
    if (StoreFull(form)) {
      WarnCapacity(form);
      break;
    }
    RedrawElement(form, AppendCopy(form, s.element, form->ElementRecords[s.element], uaGroupAdded));
    journalled = true;
  }
  if (journalled) CommitUndoStep(form);
  form->update();
}

}  // namespace

void CmdCopyFromPage(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetElementStep(form, "コピー要素を選択して下さい。", 0xFFF);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = form->PickedElement;
      // A pick outside the store beeps, and the step waits.
      if (event != ceElement || i < 0 || i >= form->ElementCount) {
        Beep();
        return;
      }
      // An element of the current page is warned about, and the step stays at 1.
      if (OnCurrentPage(form, i)) {
        Warn("実行ページの要素です。");
        return;
      }
      CopyElement(form, i);
      ResetCommand(form, -1);
      break;
    }
    default: ResetCommand(form, -1);
  }
}

void CmdContourCopyFromPage(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetElementStep(form, "輪郭コピー開始要素を選択して下さい。", pfLine | pfArc);
      CommandStep = 1;
      break;
    case 1:
      if (event != ceElement) {
        Beep();
        return;
      }
      TracePickedContour(form, 2);
      break;
    case 2:
      if (event == ceContourDone) {
        CopyContour(form);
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

void RegisterCopyFromPageCommands() {
  RegisterCommand(1804, CmdCopyFromPage);
  RegisterCommand(1805, CmdContourCopyFromPage);
}

}  // namespace korvo

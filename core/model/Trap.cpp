#include "core/model/Trap.h"

#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

namespace korvo {

bool CopyOnMove = false;

namespace {

// The construction line type: curves and hatching never take it.
constexpr std::int32_t kConstructionLine = 6;

bool TrappedOnCurrentPage(const TDrawing* d, std::int32_t i) {
  ElementState s = d->ElementStates[i];
  return (s & esTrapped) && !(s & esDeleted) && d->ElementHeaders[i].Page() == d->CurrentPage;
}

}  // namespace

void ClearTrap(TDrawing* drawing) {
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i) drawing->ElementStates[i] &= ~esTrapped;
}

ElementData DuplicateElementStrings(TDrawing* drawing, std::int32_t source, const ElementData& record) {
  ElementData out = record;
  const ElementData& from = drawing->ElementRecords[source];
  for (int slot : TextSlots(drawing->ElementHeaders[source].Kind())) {
    std::int32_t index = from.Int(slot);
    // A copy of the text, never the same entry: pool entries are never shared by copies.
    out.SetInt(slot, index < 0 ? -1 : AddPoolText(drawing, GetPoolText(drawing, index)));
  }
  return out;
}

std::int32_t ElementTextCount(const TDrawing* drawing, std::int32_t index) {
  std::int32_t n = 0;
  const ElementData& d = drawing->ElementRecords[index];
  for (int slot : TextSlots(drawing->ElementHeaders[index].Kind()))
    if (!GetPoolText(drawing, d.Int(slot)).empty()) ++n;
  return n;
}

void SetTrapLineType(TDrawing* drawing) {
  bool journalled = false;
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i) {
    if (!TrappedOnCurrentPage(drawing, i)) continue;
    ElementHeader& h = drawing->ElementHeaders[i];
    if (!IsFigureKind(h.Kind())) continue;
    if ((h.Kind() == ekCurve || h.Kind() == ekHatch) && CurrentLineType == kConstructionLine) continue;
    JournalElement(drawing, uaGroupChanged, i);
    journalled = true;
    drawing->HideElement(i);
    h.SetLineType(CurrentLineType & 7);
    h.SetThick((CurrentLineWidth & 1) != 0);
    RedrawElement(drawing, i);
  }
  if (journalled) CommitUndoStep(drawing);
}

void SetTrapPen(TDrawing* drawing) {
  if (CurrentPen < 0) {
    WarningBox(QString::fromUtf8("ペン番号を設定してください。"));
    return;
  }
  bool journalled = false;
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i) {
    if (!TrappedOnCurrentPage(drawing, i)) continue;
    JournalElement(drawing, uaGroupChanged, i);
    journalled = true;
    drawing->ElementHeaders[i].SetPen(CurrentPen);
    RedrawElement(drawing, i);
  }
  if (journalled) CommitUndoStep(drawing);
}

}  // namespace korvo

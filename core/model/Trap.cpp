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

namespace {

// Calls change(first, last) for each element of the current page with a
// trapped record, a curve or hatching once for its whole chain. True when any
// element changed.
template <typename Change>
bool ForEachTrapped(TDrawing* drawing, Change change) {
  bool changed = false;
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i) {
    const std::int32_t last = ChainEnd(drawing, i);
    bool trapped = false;
    for (std::int32_t j = i; j <= last && !trapped; ++j) trapped = TrappedOnCurrentPage(drawing, j);
    if (trapped && !(drawing->ElementStates[i] & esDeleted)) changed |= change(i, last);
    i = last;
  }
  return changed;
}

}  // namespace

// A chain keeps equal attributes on all its records: each one is journalled
// and changed, whichever of them carries the trap.
void SetTrapLineType(TDrawing* drawing) {
  const bool changed = ForEachTrapped(drawing, [drawing](std::int32_t first, std::int32_t last) {
    const int kind = drawing->ElementHeaders[first].Kind();
    if (!IsFigureKind(kind)) return false;
    if ((kind == ekCurve || kind == ekHatch) && CurrentLineType == kConstructionLine) return false;
    drawing->HideElement(first);
    for (std::int32_t j = first; j <= last; ++j) {
      JournalElement(drawing, uaGroupChanged, j);
      drawing->ElementHeaders[j].SetLineType(CurrentLineType & 7);
      drawing->ElementHeaders[j].SetThick((CurrentLineWidth & 1) != 0);
    }
    RedrawElement(drawing, first);
    return true;
  });
  if (changed) CommitUndoStep(drawing);
}

void SetTrapPen(TDrawing* drawing) {
  if (CurrentPen < 0) {
    WarningBox(QString::fromUtf8("ペン番号を設定してください。"));
    return;
  }
  const bool changed = ForEachTrapped(drawing, [drawing](std::int32_t first, std::int32_t last) {
    for (std::int32_t j = first; j <= last; ++j) {
      JournalElement(drawing, uaGroupChanged, j);
      drawing->ElementHeaders[j].SetPen(CurrentPen);
    }
    RedrawElement(drawing, first);
    return true;
  });
  if (changed) CommitUndoStep(drawing);
}

}  // namespace korvo

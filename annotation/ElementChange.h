#pragma once
// How the annotation commands change an element that exists: it is journaled
// as changed, erased, changed and drawn again with its own pen, keeping its
// slot, page, pen and flags. Alone it is an undo step of its own; in a group
// the caller closes one step after the walk.

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/model/UndoJournal.h"

#include <cstdint>

namespace korvo {

// Returns whether the journal record was written.
template <typename Change>
bool ChangeElement(TChildForm* form, std::int32_t index, std::uint8_t action, Change change) {
  const bool journaled = JournalElement(form, action, index);
  DrawElement(form, index, pcScreen);
  change(form->ElementRecords[index]);
  RedrawElement(form, index);
  return journaled;
}

template <typename Change>
void ChangeInPlace(TChildForm* form, std::int32_t index, Change change) {
  if (ChangeElement(form, index, uaChanged, change)) CommitUndoStep(form);
}

}  // namespace korvo

#include "commands/StoreLines.h"

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"

namespace korvo {

std::int32_t StoreLine(TChildForm* window, double x1, double y1, double x2, double y2) {
  const std::int32_t index = AppendLine(window, true, x1, y1, x2, y2);
  if (JournalElement(window, uaAdded, index)) CommitUndoStep(window);
  return index;
}

void StoreLines(TChildForm* window, std::span<const LineSegment> lines) {
  bool journaled = false;
  for (const LineSegment& s : lines) {
    const std::int32_t index = AppendLine(window, true, s.X1, s.Y1, s.X2, s.Y2);
    if (JournalElement(window, uaGroupAdded, index)) journaled = true;
  }
  if (journaled) CommitUndoStep(window);
}

}  // namespace korvo

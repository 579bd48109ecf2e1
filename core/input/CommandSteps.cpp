/*
 * Shared step helpers for command libraries. The Set functions fix what a step accepts through its
 * pick filter and input flags. TakePoint turns a step's event into a point. BeginElementChange and
 * EndElementChange bracket an in-place edit of one element, as its own undo step, with an erase
 * and a redraw.
 */
#include "core/input/CommandSteps.h"

#include "core/Child.h"
#include "core/input/Picking.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"

namespace korvo {

void SetPointStep(TChildForm* window) {
  SetPickFilter(window, kPointStepFilter);
  SetInputFlags(window, kPointStepFlags);
}

void SetValueStep(TChildForm* window) {
  SetPickFilter(window, 0);
  SetInputFlags(window, ifNumber);
}

void SetElementStep(TChildForm* window, std::string_view prompt, std::int32_t filter) {
  SetPrompt(window, prompt);
  SetPickFilter(window, filter);
  SetInputFlags(window, 0);
}

// Typed values and intersection snaps have already left their point in CursorX and CursorY. Only a
// picked element moves the point, to its snap point.
bool TakePoint(TChildForm* window, int event, double& x, double& y) {
  switch (event) {
    case ceValue:
    case cePoint:
    case ceIntersection:
      x = CursorX;
      y = CursorY;
      return true;
    case ceElement:
      x = CursorX;
      y = CursorY;
      ElementSnapPoint(window, x, y);
      return true;
    default: return false;
  }
}

void BeginElementChange(TChildForm* window, std::int32_t index) {
  // The step is committed only when the journal reports that it took the element. The erase comes
  // after the journal, so the journal sees the element before the caller changes it.
  if (JournalElement(window, uaChanged, index)) CommitUndoStep(window);
  DrawElement(window, index, pcScreen);
}

void EndElementChange(TChildForm* window, std::int32_t index) { RedrawElement(window, index); }

}  // namespace korvo

// ContSeek: the contour that starts at the element the user picks. A circle
// is a contour of its own; lines and arcs are traced as the commands trace
// them, with the user's pick at a branch.

#include "script/ScriptHost.h"

#include "core/Child.h"
#include "core/geometry/ContourSegment.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/input/ContourTrace.h"
#include "core/model/ElementSlots.h"

namespace korvo {

std::int32_t ScriptContourSeek(ScriptHost& host, TChildForm* w, std::int32_t& length) {
  std::int32_t id = -1;
  for (;;) {
    if (host.WaitForEvent(pfLine | pfCircle | pfArc, 0, 1u << ceElement) < 0) return 0;
    id = w->PickedElement;
    if (id >= 0 && id < w->ElementCount && w->ElementHeaders[id].Kind() >= ekLine &&
        w->ElementHeaders[id].Kind() <= ekArc)
      break;
  }
  if (w->ElementHeaders[id].Kind() == ekCircle) {
    const CircleSlots c = CircleOf(w->ElementRecords[id]);
    ContourSegment s;
    s.kind = csCircle;
    s.element = id;
    s.d1 = c.Cx;
    s.d2 = c.Cy;
    s.d3 = c.R;
    s.d4 = 0.0;
    s.d5 = kTwoPi;
    ContourSegments.assign(1, s);
    length = 1;
    return 3;
  }
  if (SeekContour(w, id, CursorX, CursorY, false) != 1) return 0;
  ContourTraceState = 1;
  if (TraceContour(w) == 0) {
    // A branch: the user picks the way on, as in the commands; Esc or a stop gives no contour.
    const int e = host.WaitForEvent(w->PickFilter, 0, (1u << ceContourDone) | (1u << ceContourCancel));
    if (e != ceContourDone) {
      if (ContourTraceState != 0 && ContourTrace.Abandon) ContourTrace.Abandon(w);
      return 0;
    }
  }
  if (ContourTraceResult != 0) length = static_cast<std::int32_t>(ContourSegments.size());
  return ContourTraceResult;
}

}  // namespace korvo

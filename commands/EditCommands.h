#pragma once
// The Edit page's commands that change elements in place: trimming and
// extending to a boundary (once, or many targets against one boundary),
// breaking an element in two, making two elements meet at their corner, and
// deleting one element or all in a window.
//
// The picked elements and points live in EditPick, one record for the whole
// program that whichever of these commands runs overwrites.

#include "core/model/ElementRecords.h"

#include <cstdint>

namespace korvo {

class TChildForm;

struct EditPickState {
  std::uint8_t Kind1 = 0;  // the target's kind
  std::uint8_t Kind2 = 0;  // the boundary's or second element's kind (ekPoint for a point)
  std::int32_t Index1 = -1, Index2 = -1;
  double Pick1X = 0, Pick1Y = 0, Pick2X = 0, Pick2Y = 0;
  ElementHeader Header1{}, Header2{};
  // Working copies; a point boundary keeps its x, y in the first two doubles.
  ElementData Data1{}, Data2{};
};
extern EditPickState EditPick;

// Installs the commands by their codes (1536-1539, 1543, 1544).
void RegisterEditCommands();

void CmdTrim(TChildForm* form, int event);            // 1536
void CmdTrimContinuous(TChildForm* form, int event);  // 1537
void CmdBreak(TChildForm* form, int event);           // 1538
void CmdCorner(TChildForm* form, int event);          // 1539
void CmdDelete(TChildForm* form, int event);          // 1543
void CmdDeleteRange(TChildForm* form, int event);     // 1544

// Whether (px, py) lies at least as near to the second end of the part of the
// line shown in the window as to the first; false when none of it shows.
bool NearerVisibleLineEnd(const TChildForm* form, double x1, double y1, double x2, double y2, double px,
                          double py);
// Whether (px, py) lies at least as near to the end as to the start of the
// piece of the arc shown in the window that comes nearest to it.
bool NearerVisibleArcEnd(const TChildForm* form, double cx, double cy, double r, double start, double end,
                         double px, double py);

// Moves one end of line index (record: its state before) to the corner
// (ix, iy): inside the line the part on the pick's side stays, beyond it the
// nearer end moves. A line that would fall below 0.00005 stays as it was.
// Erases, stores and draws; the caller journals.
void TrimLineToCorner(TChildForm* form, std::int32_t index, const ElementData& record, double ix, double iy,
                      double px, double py);
// Moves one end of arc or circle index to the corner's direction: inside the
// arc the piece nearer the pick stays, beyond it the end nearer the reference
// point (rx, ry) moves. Stored as an arc; an arc that would fall below
// 0.00005 rad stays as it was. Erases, stores and draws; the caller journals.
void TrimArcToCorner(TChildForm* form, std::int32_t index, const ElementData& record, double ix, double iy,
                     double rx, double ry, double px, double py);

}  // namespace korvo

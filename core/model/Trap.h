#pragma once
// The trap (selection set) of a drawing lives in the esTrapped bits of its
// element states. These operations clear it, copy an element's texts for a
// copy of the element, and give the trapped elements of the current page the
// current drawing attributes (a curve or hatching on all its records).

#include "core/model/ElementRecords.h"

#include <cstdint>

namespace korvo {

class TDrawing;

// The Move page's transforms leave the trapped elements and make transformed copies.
extern bool CopyOnMove;

// Clears esTrapped on every record of every page, deleted ones included;
// nothing is drawn or journalled.
void ClearTrap(TDrawing* drawing);

// The record given, with each text slot of the source element's kind pointing
// at a new pool entry holding a copy of the source's text there. Empty texts
// and -1 stay -1; a full pool beeps and gives -1.
ElementData DuplicateElementStrings(TDrawing* drawing, std::int32_t source, const ElementData& record);

// Pool entries that copies of the element would take (its non-empty texts).
std::int32_t ElementTextCount(const TDrawing* drawing, std::int32_t index);

// Applies CurrentLineType and CurrentLineWidth to the trapped figures of the
// current page (curves and hatching keep theirs under the construction line
// type), journalled as one undo step. The caller restarts the command.
void SetTrapLineType(TDrawing* drawing);
// Applies CurrentPen to every trapped element of the current page; refused
// with a warning while the pen is automatic.
void SetTrapPen(TDrawing* drawing);

}  // namespace korvo

#pragma once
// The rubber bands that move a dimension's text, an annotation or an arrow
// tip: rfStart copies the element's header and record (the stored element is
// never changed), rfDraw writes the cursor into the copy's anchor slots and
// draws it with its kind's painter in the rubber-band pen, rfErase draws the
// copy as last drawn, which removes it.

#include <cstdint>

namespace korvo {

class TChildForm;

// rbDimension: the dimension with its text position (s0-s1) at the cursor.
void TrackDimension(TChildForm* form, int flags, double x, double y, std::int32_t index = -1);
// rbNote: the annotation with s0-s1 (text position, tail or centre) at the cursor.
void TrackNote(TChildForm* form, int flags, double x, double y, std::int32_t index = -1);
// rbArrowHead: the annotation with its tip (s2-s3) at the cursor; a note draws nothing.
void TrackArrowHead(TChildForm* form, int flags, double x, double y, std::int32_t index = -1);

}  // namespace korvo

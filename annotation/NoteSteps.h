#pragma once
// The step patterns the Text page's commands share, those that make
// annotations and those that change them.

#include <cstdint>

namespace korvo {

class TChildForm;

namespace notes {

// A message box with the program's caption (the text is UTF-8).
void Warn(const char* text);

// A point step with its prompt.
void AskPoint(TChildForm* form, const char* prompt);
// A step that picks an annotation of the current page; nothing typed.
void AskAnnotation(TChildForm* form, const char* prompt);

// The arrow tip of an event of a tip step: where a leader starts on a picked
// element, else the point given. False for an event that gives none.
bool TakeTip(TChildForm* form, int event, double& x, double& y);

bool IsKind(const TChildForm* form, std::int32_t index, std::uint8_t kind);

// The message for a note or leader note text beyond its length.
extern const char* const kNoteLengthMessage;

}  // namespace notes

}  // namespace korvo

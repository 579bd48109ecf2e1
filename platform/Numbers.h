#pragma once
// Decimal numbers typed by the user or read from text files ("C" locale).
// std::from_chars takes "nan" and "inf" and gives them back as numbers; here
// they are no number, and neither is a value beyond the range of a double.

#include <optional>
#include <string_view>

namespace korvo {

// The whole text is one finite number, optionally with a leading '+'; no blanks around it.
std::optional<double> FiniteNumber(std::string_view text);

// The finite number at the start of the text (a leading '+' allowed); 0 when the text starts with none.
double LeadingFiniteNumber(std::string_view text);

}  // namespace korvo

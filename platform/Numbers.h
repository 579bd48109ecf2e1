#pragma once
// Decimal numbers typed by the user or read from text files ("C" locale).
// std::from_chars takes "nan" and "inf" and gives them back as numbers; here
// they are no number, and neither is a value beyond the range of a double.

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvo {

// The whole text is one finite number, optionally with a leading '+'; no blanks around it.
std::optional<double> FiniteNumber(std::string_view text);

// The finite number at the start of the text (a leading '+' allowed); 0 when the text starts with none.
double LeadingFiniteNumber(std::string_view text);

// A plain decimal ("-12.5", ".5", "7."; no blanks, '+' or exponent) of at
// most 19 digits that make an integer of at most 2^53: that integer and the
// power of ten of its point are exact doubles, so one division gives the
// double from_chars gives. False for any other text, which the caller reads
// the slow way. Most numbers of drawing files are of this kind, read here at
// a fraction of the cost of from_chars.
inline bool ReadPlainDecimal(std::string_view text, double& value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool minus = p != end && *p == '-';
  p += minus;
  const char* const first = p;
  std::uint64_t digits = 0;
  unsigned d = 0;
  while (p != end && (d = unsigned(*p) - '0') < 10) digits = digits * 10 + d, ++p;
  std::ptrdiff_t count = p - first, fraction = 0;
  if (p != end && *p == '.') {
    const char* const after = ++p;
    while (p != end && (d = unsigned(*p) - '0') < 10) digits = digits * 10 + d, ++p;
    fraction = p - after;
    count += fraction;
  }
  // Past 19 digits the integer may have wrapped round.
  if (p != end || count == 0 || count > 19 || digits > (std::uint64_t(1) << 53)) return false;
  const double v = double(digits) / kPowers[fraction];
  value = minus ? -v : v;
  return true;
}

}  // namespace korvo

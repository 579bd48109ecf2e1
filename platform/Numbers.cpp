#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace korvo {

namespace {

// The number at the start of the text and the length it takes.
std::optional<double> ReadNumber(std::string_view text, std::size_t& length) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  double v = 0;
  auto [end, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  length = std::size_t(end - text.data());
  return v;
}

}  // namespace

std::optional<double> FiniteNumber(std::string_view text) {
  std::size_t length = 0;
  std::optional<double> v = ReadNumber(text, length);
  if (!v || length != text.size()) return std::nullopt;
  return v;
}

double LeadingFiniteNumber(std::string_view text) {
  std::size_t length = 0;
  return ReadNumber(text, length).value_or(0.0);
}

}  // namespace korvo

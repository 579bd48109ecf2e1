#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <system_error>

namespace korvo {

namespace {

// Whether a decimal (digits, an optional point, an optional exponent) is
// below 1: its first significant digit's place and its exponent tell.
bool BelowOne(const char* p, const char* end) {
  long long place = 0;  // the value is 0.d... times ten to this
  bool significant = false;
  for (; p != end && *p >= '0' && *p <= '9'; ++p)
    if ((significant = significant || *p != '0')) ++place;
  if (p != end && *p == '.')
    for (++p; p != end && *p >= '0' && *p <= '9'; ++p)
      if (!(significant = significant || *p != '0')) --place;
  long long exponent = 0;
  if (p != end && (*p == 'e' || *p == 'E')) {
    const bool minus = ++p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1LL << 40);
    if (minus) exponent = -exponent;
  }
  return place + exponent <= 0;
}

}  // namespace

std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value) {
  std::from_chars_result r = std::from_chars(first, last, value);
  if (r.ec != std::errc::result_out_of_range) return r;
  const bool minus = first != last && *first == '-';
  if (BelowOne(first + minus, r.ptr)) value = minus ? -0.0 : 0.0, r.ec = std::errc();
  return r;
}

namespace {

// The number at the start of the text and the length it takes.
std::optional<double> ReadNumber(std::string_view text, std::size_t& length) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  double v = 0;
  auto [end, ec] = DecimalFromChars(first, last, v);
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

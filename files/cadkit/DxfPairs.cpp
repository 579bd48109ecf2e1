// The group pairs of a DXF text.

#include "files/cadkit/DxfPairs.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace korvo::cadkit {

std::string_view TrimDxfLine(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool DxfPairReader::NextLine(std::string_view& line) {
  if (at_ >= text_.size()) return false;
  const void* nl = std::memchr(text_.data() + at_, '\n', text_.size() - at_);
  const std::size_t end = nl ? std::size_t(static_cast<const char*>(nl) - text_.data()) : text_.size();
  line = text_.substr(at_, end - at_);
  at_ = end + 1;
  ++line_;
  return true;
}

bool DxfPairReader::Next(DxfTextPair& pair) {
  std::string_view code, value;
  int number = 0;
  for (;;) {
    if (!NextLine(code) || !NextLine(value)) return false;
    code = TrimDxfLine(code);
    number = 0;
    std::size_t i = 0;
    for (; i < code.size() && i < 6 && code[i] >= '0' && code[i] <= '9'; ++i) number = number * 10 + (code[i] - '0');
    if (i > 0 && i == code.size()) break;
    if (damagedAtLine_ == 0) damagedAtLine_ = line_ - 1;
  }
  pair.code = number;
  while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  pair.value = value;
  return true;
}

double DxfReal(std::string_view value) {
  // Most values are a plain number and nothing else.
  if (!value.empty()) {
    const char* first = value.data();
    const char* last = first + value.size();
    const char lead = value[0] == '-' && value.size() > 1 ? value[1] : value[0];
    double v = 0;
    if ((lead >= '0' && lead <= '9') || lead == '.') {
      const auto [end, error] = std::from_chars(first, last, v);
      if (error == std::errc() && end == last) return v;
    }
  }
  // The longest start that looks like a number: sign, digits, one point,
  // an exponent after a digit.
  std::string number;
  std::size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) number += value[i++];
  bool digits = false, point = false;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (c >= '0' && c <= '9') {
      digits = true;
      number += c;
    } else if ((c == '.' || c == ',') && !point) {
      point = true;
      number += '.';
    } else {
      break;
    }
  }
  if (digits && i < value.size() && (value[i] == 'e' || value[i] == 'E')) {
    number += value[i++];
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) number += value[i++];
    while (i < value.size() && value[i] >= '0' && value[i] <= '9') number += value[i++];
  }
  if (number.empty()) return 0;
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  if (end != number.c_str() + number.size()) return 0;
  if (std::isinf(v)) return v > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  return v;
}

int DxfInt(std::string_view value) {
  // Read as a long and cut to an int, as the numbers of most files' readers are.
  const std::string copy(value);
  return int(std::strtol(copy.c_str(), nullptr, 10));
}

}  // namespace korvo::cadkit

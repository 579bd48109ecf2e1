// The group pairs of a DXF text.

#include "files/cadkit/DxfPairs.h"

#include "platform/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <algorithm>

namespace korvo::cadkit {

std::string_view TrimDxfLine(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

DxfPairReader::DxfPairReader(const std::string& text) : text_(text) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string_view::npos && text[end] == '\r' && (end + 1 == text.size() || text[end + 1] != '\n'))
    end_ = '\r';
}

bool DxfPairReader::NextLine(std::string_view& line) {
  if (at_ >= text_.size()) return false;
  const void* nl = std::memchr(text_.data() + at_, end_, text_.size() - at_);
  const std::size_t end = nl ? std::size_t(static_cast<const char*>(nl) - text_.data()) : text_.size();
  line = text_.substr(at_, end - at_);
  at_ = end + 1;
  ++line_;
  return true;
}

bool DxfPairReader::Next(DxfTextPair& pair) {
  const char* const end = text_.data() + text_.size();
  std::string_view code, value;
  int number = 0;
  for (;;) {
    if (at_ >= text_.size()) return false;
    // Most code lines are a few digits between blanks: read where they stand,
    // up to the terminating NUL of the text.
    const char* p = text_.data() + at_;
    while (*p == ' ' || *p == '\t') ++p;
    const char* const digits = p;
    unsigned value10 = 0, digit;
    while ((digit = unsigned(static_cast<unsigned char>(*p)) - '0') < 10 && p - digits < 7) value10 = value10 * 10 + digit, ++p;
    const std::ptrdiff_t count = p - digits;
    if (*p == '\r' && end_ == '\n') ++p;
    if (count > 0 && count <= 6 && (p == end || *p == end_)) {
      number = int(value10);
      ++line_;
      at_ = std::size_t(p - text_.data()) + 1;
      if (!NextLine(value)) return false;
      break;
    }
    if (!NextLine(code) || !NextLine(value)) return false;
    code = TrimDxfLine(code);
    number = 0;
    std::size_t i = 0;
    for (; i < code.size() && i < 6 && code[i] >= '0' && code[i] <= '9'; ++i) number = number * 10 + (code[i] - '0');
    if (i > 0 && i == code.size()) break;
    if (damagedAtLine_ == 0) damagedAtLine_ = line_ - 1;
  }
  pair.code = number;
  if (end_ == '\n' && !value.empty() && value.back() == '\r')
    while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  pair.value = value;
  return true;
}

double DxfReal(std::string_view value) {
  // Most values are a plain number and nothing else.
  double plain = 0;
  if (ReadPlainDecimal(value, plain)) return plain;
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
  // Read as a long and cut to an int, as the numbers of most files' readers
  // are; most are a few digits after blanks, read here without a copy.
  std::size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  const bool minus = i < value.size() && value[i] == '-';
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
  const std::size_t first = i;
  long v = 0;
  for (; i < value.size() && i - first < 18 && value[i] >= '0' && value[i] <= '9'; ++i) v = v * 10 + (value[i] - '0');
  if (i > first && (i == value.size() || value[i] < '0' || value[i] > '9'))
    return int(minus ? -v : v);
  const std::string copy(value);
  return int(std::strtol(copy.c_str(), nullptr, 10));
}

namespace {

// Whether a value is a plain decimal without an exponent ("-12.5"), which is
// always a finite number: most are, and need not be worked out to tell.
bool PlainDecimal(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  if (s.empty() || s.size() > 300) return false;
  const std::size_t point = s.find('.');
  const auto digits = [](std::string_view d) {
    return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return point == std::string_view::npos ? digits(s) : digits(s.substr(0, point)) && digits(s.substr(point + 1));
}

// The codes of real numbers.
bool RealCode(int code) {
  const auto in = [&](int low, int high) { return code >= low && code <= high; };
  return in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059);
}

}  // namespace

bool DxfReadableValue(int code, std::string_view value) {
  const auto integer = [](std::string_view s) {
    s = TrimDxfLine(s);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const auto in = [&](int low, int high) { return code >= low && code <= high; };
  if (RealCode(code)) {
    const std::string_view number = TrimDxfLine(value);
    double plain = 0;
    return ReadPlainDecimal(number, plain) || PlainDecimal(number) || FiniteNumber(number).has_value();
  }
  if (in(60, 99) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1071))
    return integer(value);
  return true;
}

void DxfRecord::Clear(std::string_view recordType) {
  type = recordType;
  pairs_.clear();
  meta_.clear();
  partNames_.assign(1, {});
  if (++generation_ == 0) {
    for (Slot& s : slots_) s.generation = 0;
    generation_ = 1;
  }
  part_ = 0;
  body_ = 1;
  embedded_ = extended_ = appData_ = false;
  damagedAt_ = 0;
}

void DxfRecord::Add(int code, std::string_view value, int line) {
  int part = part_;
  if ((code >= 100 && code <= 102) || code == 1001) part = Mark(code, value);
  int previous = -1;
  if (code >= 0 && code < kCodes) {
    Slot& slot = slots_[std::size_t(code)];
    if (slot.generation == generation_) previous = slot.last;
    slot = {generation_, int(pairs_.size())};
  }
  pairs_.push_back({code, value});
  meta_.push_back({line, previous, extended_ || appData_ ? kOutside : part});
}

int DxfRecord::Mark(int code, std::string_view value) {
  if (extended_) return kOutside;
  if (code == 1001) {
    extended_ = true;
  } else if (code == 101) {
    embedded_ = true;
    if (part_ < kOutside - 1) partNames_.emplace_back(), part_ = int(partNames_.size()) - 1;
  } else if (code == 100 && !embedded_) {
    if (part_ < kOutside - 1) partNames_.push_back(TrimDxfLine(value)), part_ = int(partNames_.size()) - 1;
    body_ |= Parts(1) << part_;
  } else if (code == 102) {
    const std::string_view mark = TrimDxfLine(value);
    if (!mark.empty() && mark.front() == '{') appData_ = true;
    else if (mark == "}" && appData_) return appData_ = false, kOutside;
  }
  return part_;
}

DxfRecord::Parts DxfRecord::Subclass(std::string_view name) const {
  Parts parts = 0;
  for (std::size_t i = 1; i < partNames_.size(); ++i)
    if (partNames_[i] == name) parts |= Parts(1) << i;
  return parts ? parts : body_;
}

int DxfRecord::Find(int code, Parts parts) const {
  if (code < 0 || code >= kCodes) return -1;
  const Slot& slot = slots_[std::size_t(code)];
  if (slot.generation != generation_) return -1;
  for (int i = slot.last; i >= 0; i = meta_[std::size_t(i)].previous)
    if ((parts >> meta_[std::size_t(i)].part) & 1) return i;
  return -1;
}

void DxfRecord::Check(std::size_t i) const {
  if (!strict_ || (damagedAt_ != 0 && damagedAt_ <= meta_[i].line)) return;
  if (!DxfReadableValue(pairs_[i].code, pairs_[i].value)) damagedAt_ = meta_[i].line;
}

double DxfRecord::RealAt(std::size_t i) const {
  const std::string_view value = pairs_[i].value;
  // Most values are a plain number and nothing else: readable, and read at once.
  double plain = 0;
  if (ReadPlainDecimal(value, plain)) {
    if (!RealCode(pairs_[i].code)) Check(i);
    return plain;
  }
  if (!value.empty()) {
    const char lead = value[0] == '-' && value.size() > 1 ? value[1] : value[0];
    double v = 0;
    if ((lead >= '0' && lead <= '9') || lead == '.') {
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), v);
      if (error == std::errc() && end == value.data() + value.size()) {
        if (!RealCode(pairs_[i].code)) Check(i);
        return v;
      }
    }
  }
  Check(i);
  return DxfReal(value);
}

int DxfRecord::IntAt(std::size_t i) const {
  Check(i);
  return DxfInt(pairs_[i].value);
}

double DxfRecord::Real(int code, double fallback, Parts parts) const {
  const int i = Find(code, parts);
  return i < 0 ? fallback : RealAt(std::size_t(i));
}

int DxfRecord::Int(int code, int fallback, Parts parts) const {
  const int i = Find(code, parts);
  return i < 0 ? fallback : IntAt(std::size_t(i));
}

std::string_view DxfRecord::String(int code, std::string_view fallback, Parts parts) const {
  const int i = Find(code, parts);
  return i < 0 ? fallback : pairs_[std::size_t(i)].value;
}

void DxfRecord::CheckBody() const {
  for (std::size_t i = 0; i < pairs_.size() && strict_; ++i)
    if (InBody(i)) Check(i);
}

}  // namespace korvo::cadkit

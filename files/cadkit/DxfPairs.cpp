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

DxfPairReader::DxfPairReader(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {
  const std::size_t end = text.find_first_of("\r\n");
  // A lone '\r' at the first line end makes '\r' the line end of the whole text. A CR LF leaves
  // eol_ as it was set.
  if (end != std::string_view::npos && text[end] == '\r' && (end + 1 == text.size() || text[end + 1] != '\n'))
    eol_ = '\r';
}

bool DxfPairReader::NextLine(std::string_view& line) {
  if (at_ >= end_) return false;
  const char* const nl = LineEnd(at_);
  // The line excludes its terminator, and at_ moves past it.
  line = std::string_view(at_, std::size_t(nl - at_));
  at_ = nl + 1;
  ++line_;
  return true;
}

bool DxfPairReader::NextOfAnyForm(DxfTextPair& pair) {
  const char eol = eol_;
  std::string_view value;
  int number = 0;
  for (;;) {
    // Most code lines are a few digits between blanks: read where they stand,
    // up to the terminating NUL of the text.
    const char* p = at_;
    if (p >= end_) return false;
    while (*p == ' ' || *p == '\t') ++p;
    const char* const digits = p;
    unsigned value10 = 0, digit;
    while ((digit = unsigned(static_cast<unsigned char>(*p)) - '0') < 10 && p - digits < 7) value10 = value10 * 10 + digit, ++p;
    const std::ptrdiff_t count = p - digits;
    if (*p == '\r' && eol == '\n') ++p;
    // Worked example: "  10\r\n" with eol '\n' skips the blanks, reads 10, steps over the '\r' and
    // meets the '\n', so the code is 10.
    if (count > 0 && count <= 6 && (p == end_ || *p == eol)) {
      number = int(value10);
      // The value line, to its line end or the text's.
      const char* const first = p + 1;
      // A code line with no value line after it is consumed and counted, but gives no pair.
      if (first >= end_) return at_ = first, ++line_, false;
      const char* const nl = LineEnd(first);
      at_ = nl + 1;
      line_ += 2;
      value = std::string_view(first, std::size_t(nl - first));
      break;
    }
    // The slower path covers a code line with other text after its digits, or more than 6 digits.
    // Both of its lines are taken as they stand.
    std::string_view code;
    if (!NextLine(code) || !NextLine(value)) return false;
    code = TrimDxfLine(code);
    number = 0;
    std::size_t i = 0;
    for (; i < code.size() && i < 6 && code[i] >= '0' && code[i] <= '9'; ++i) number = number * 10 + (code[i] - '0');
    if (i > 0 && i == code.size()) break;
    // line_ already counts the value line, so line_ - 1 is the code line. The pair is dropped, and
    // the earliest such line is kept.
    if (damagedAtLine_ == 0) damagedAtLine_ = line_ - 1;
  }
  pair.code = number;
  if (eol == '\n')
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
    // The lead test sends values such as "inf", "nan" or "abc" to the lenient read below.
    const char lead = value[0] == '-' && value.size() > 1 ? value[1] : value[0];
    double v = 0;
    if ((lead >= '0' && lead <= '9') || lead == '.') {
      const auto [end, error] = DecimalFromChars(first, last, v);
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
  // An overflow such as "1e999" is clamped to the largest finite double, so the result is never
  // infinite.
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
  // At most 18 digits are read here. A longer run, or a value with no digits, goes to strtol; "
  // 12abc" still reads 12 on this path.
  for (; i < value.size() && i - first < 18 && value[i] >= '0' && value[i] <= '9'; ++i) v = v * 10 + (value[i] - '0');
  if (i > first && (i == value.size() || value[i] < '0' || value[i] > '9'))
    return int(minus ? -v : v);
  const std::string copy(value);
  return int(std::strtol(copy.c_str(), nullptr, 10));
}

int DxfCount(std::string_view value) {
  // Saturates instead of wrapping: "99999999999" gives 2147483647, and "-99999999999" gives
  // -2147483648. Count checks first that the value is an integer.
  value = TrimDxfLine(value);
  const bool minus = !value.empty() && value.front() == '-';
  if (!value.empty() && (value.front() == '-' || value.front() == '+')) value.remove_prefix(1);
  constexpr long long most = std::numeric_limits<int>::max();
  long long v = 0;
  for (const char c : value) v = std::min(v * 10 + (c - '0'), most + 1);
  return int(minus ? -v : std::min(v, most));
}

namespace {

// Whether a value is a plain decimal without an exponent ("-12.5"), which is
// always a finite number: most are, and need not be worked out to tell.
bool PlainDecimal(std::string_view s) {
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  // 300 characters are too few to exceed a double's largest value, about 1.8e308, so a plain
  // decimal is always finite. Both sides of a point need digits: "12." and ".5" are not plain.
  if (s.empty() || s.size() > 300) return false;
  const std::size_t point = s.find('.');
  const auto digits = [](std::string_view d) {
    return !d.empty() && std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return point == std::string_view::npos ? digits(s) : digits(s.substr(0, point)) && digits(s.substr(point + 1));
}

}  // namespace

bool DxfReadableValue(int code, std::string_view value) {
  const auto integer = [](std::string_view s) {
    s = TrimDxfLine(s);
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const auto in = [&](int low, int high) { return code >= low && code <= high; };
  // A real code needs a finite number, and the listed integer codes need an optional sign and
  // digits. Every other code, such as strings and handles, is always readable.
  if (DxfRealCode(code)) {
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
  // Part 0 is the record's body before any subclass marker.
  partNames_.assign(1, {});
  // Bumping the generation marks every slot stale without clearing it. On a wrap to 0, the slots
  // are reset so that an old generation cannot match again.
  if (++generation_ == 0) {
    for (Slot& s : slots_) s.generation = 0;
    generation_ = 1;
  }
  part_ = 0;
  body_ = 1;
  embedded_ = extended_ = appData_ = false;
  damagedAt_ = 0;
}

int DxfRecord::Mark(int code, std::string_view value) {
  // Everything after a 1001 is extended data and lies outside every part.
  if (extended_) return kOutside;
  if (code == 1001) {
    extended_ = true;
  } else if (code == 101) {
    embedded_ = true;
    // A 101 opens a nameless part, and the 100s after it do not open parts. part_ stops growing
    // just below kOutside.
    if (part_ < kOutside - 1) partNames_.emplace_back(), part_ = int(partNames_.size()) - 1;
  } else if (code == 100 && !embedded_) {
    if (part_ < kOutside - 1) partNames_.push_back(TrimDxfLine(value)), part_ = int(partNames_.size()) - 1;
    // Parts opened by a 100 before any 101 join the body mask, which starts with part 0.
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
  // Gives the mask of the parts with that name, or the body mask when no part has it.
  return parts ? parts : body_;
}

void DxfRecord::Check(std::size_t i) const {
  // Checks run only in strict mode, and only until a damage at or before this pair's line is
  // known, so the earliest damaged line is the one kept.
  if (!strict_ || (damagedAt_ != 0 && damagedAt_ <= meta_[i].line)) return;
  if (!DxfReadableValue(pairs_[i].code, pairs_[i].value)) damagedAt_ = meta_[i].line;
}

double DxfRecord::RealOfAnyForm(std::size_t i) const {
  const std::string_view value = pairs_[i].value;
  double plain = 0;
  if (ReadPlainDecimal(value, plain)) {
    // A plain decimal is always readable under a real code. Under any other code, it is checked,
    // since such a code may need an integer.
    if (!DxfRealCode(pairs_[i].code)) Check(i);
    return plain;
  }
  if (!value.empty()) {
    const char lead = value[0] == '-' && value.size() > 1 ? value[1] : value[0];
    double v = 0;
    if ((lead >= '0' && lead <= '9') || lead == '.') {
      const auto [end, error] = DecimalFromChars(value.data(), value.data() + value.size(), v);
      if (error == std::errc() && end == value.data() + value.size()) {
        if (!DxfRealCode(pairs_[i].code)) Check(i);
        return v;
      }
    }
  }
  // Other forms are checked and then read leniently.
  Check(i);
  return DxfReal(value);
}

int DxfRecord::IntAt(std::size_t i) const {
  Check(i);
  return DxfInt(pairs_[i].value);
}

std::optional<int> DxfRecord::Count(int code, int fallback) const {
  const int i = Find(code);
  if (i < 0) return fallback;
  const std::size_t at = std::size_t(i);
  if (!DxfReadableValue(code, pairs_[at].value)) {
    // An unreadable count is recorded as damage even outside strict mode, and no count is given.
    if (damagedAt_ == 0 || meta_[at].line < damagedAt_) damagedAt_ = meta_[at].line;
    return std::nullopt;
  }
  return DxfCount(pairs_[at].value);
}

void DxfRecord::CheckBody() const {
  // Each pair of the body is checked, stopping once strict mode is off.
  for (std::size_t i = 0; i < pairs_.size() && strict_; ++i)
    if (InBody(i)) Check(i);
}

}  // namespace korvo::cadkit

#include "core/Helpers.h"

#include "core/Settings.h"
#include "platform/Numbers.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"

#include <QString>
#include <array>
#include <charconv>
#include <chrono>
#include <string_view>
#include <climits>
#include <thread>
#include <utility>

namespace korvo {

namespace {

struct WidthTables {
  std::array<std::uint16_t, 0x7F - 0x20> ascii{};     // 0x20-0x7E
  std::array<std::uint16_t, 0xE0 - 0xA0> katakana{};  // 0xA0-0xDF
};

std::uint16_t SjisCode(const std::string& bytes) {
  if (bytes.size() != 2) return 0;
  return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[0]) << 8) |
                                    static_cast<unsigned char>(bytes[1]));
}

// Both tables come from the code page: the ASCII signs through their Unicode
// full-width forms, the katakana through the sequence of their full-width
// counterparts, with the Japanese choices for the quotes, yen and overline.
WidthTables BuildWidthTables() {
  WidthTables t;
  t.ascii[0] = SjisCode(U8ToSjis("\u3000"));
  for (char16_t c = 0x21; c <= 0x7E; ++c)
    t.ascii[c - 0x20] = SjisCode(ToSjis(QString(QChar(static_cast<char16_t>(c + 0xFEE0)))));
  t.ascii['"' - 0x20] = SjisCode(U8ToSjis("”"));
  t.ascii['\'' - 0x20] = SjisCode(U8ToSjis("’"));
  t.ascii['\\' - 0x20] = SjisCode(U8ToSjis("￥"));
  t.ascii['`' - 0x20] = SjisCode(U8ToSjis("‘"));
  t.ascii['~' - 0x20] = SjisCode(U8ToSjis("￣"));

  const std::string kana = U8ToSjis(
      "\u3000。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノ"
      "ハヒフヘホマミムメモヤユヨラリルレロワン゛゜");
  for (std::size_t i = 0; i < t.katakana.size() && 2 * i + 1 < kana.size(); ++i)
    t.katakana[i] = SjisCode(kana.substr(2 * i, 2));
  return t;
}

const WidthTables& Tables() {
  static const WidthTables tables = BuildWidthTables();
  return tables;
}

// The control-character helpers walk texts as drawn texts are walked.
bool IsWideLead(unsigned char c) { return IsSjisLeadByte(c, SjisLeads::TextWalk); }

bool IsValidSingle(unsigned char c) { return c <= 0x7F || (c >= 0xA1 && c <= 0xDF); }

bool IsValidTrail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string ProgramPath(const std::string& subPath, const std::string& name) {
  std::string path = ProgramFolder + subPath;
  if (!name.empty()) path += name;
  return path;
}

std::string SymbolPath(const std::string& storedName) {
  return ResolveStoredName(SymbolFolder, storedName).value_or(std::string());
}

std::string FormatFixed(double value, int decimals) {
  if (decimals < 0 || decimals > 4) decimals = 5;
  char buf[400];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

std::string FormatTrimmed(double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  StripTrailingZeros(text);
  return text;
}

void StripTrailingZeros(std::string& text) {
  if (text.find('.') == std::string::npos) return;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
}

std::int32_t ParseLong(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > INT32_MAX) {
      v = INT32_MAX + 1LL;
      break;
    }
  }
  if (negative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<std::int32_t>(v);
}

std::int32_t StrToIntCapped(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const char* first = text.data() + i;
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  std::int32_t v = 0;
  auto [ptr, ec] = std::from_chars(first, last, v);
  if (ec != std::errc() || ptr != last || first == last) return 0;
  return v > 64000 ? 0 : v;
}

namespace {

// The text without the blanks around it.
std::string_view Trimmed(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  const std::size_t end = text.find_last_not_of(" \t\r\n") + 1;
  return std::string_view(text).substr(begin, end - begin);
}

}  // namespace

std::optional<double> StrictDouble(const std::string& text) { return FiniteNumber(Trimmed(text)); }

std::optional<std::int32_t> StrictInt(const std::string& text) {
  std::string_view s = Trimmed(text);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  std::int32_t v = 0;
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::int32_t ClampInt(std::int32_t value, std::int32_t lo, std::int32_t hi, std::int32_t fallback) {
  return (lo <= value && value <= hi) ? value : fallback;
}

double ClampDouble(double value, double lo, double hi, double fallback) {
  return (lo <= value && value <= hi) ? value : fallback;
}

std::uint16_t ToFullWidthChar(std::uint16_t code) {
  if (code >= 0x20 && code <= 0x7E) return Tables().ascii[code - 0x20];
  if (code >= 0xA0 && code <= 0xDF) return Tables().katakana[code - 0xA0];
  return code;
}

std::string ToFullWidth(const std::string& text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(c)) {
      out += text[i];
      if (i + 1 < text.size()) out += text[++i];
      continue;
    }
    std::uint16_t w = ToFullWidthChar(c);
    // A byte without a full-width form comes out as a zero byte and itself,
    // which ends the text there.
    if ((w >> 8) == 0) break;
    out += static_cast<char>(w >> 8);
    out += static_cast<char>(w & 0xFF);
  }
  return out;
}

std::uint16_t ToHalfWidthChar(std::uint16_t code) {
  const WidthTables& t = Tables();
  for (std::size_t i = 0; i < t.ascii.size(); ++i)
    if (t.ascii[i] == code) return static_cast<std::uint16_t>(0x20 + i);
  for (std::size_t i = 0; i < t.katakana.size(); ++i)
    if (t.katakana[i] == code) return static_cast<std::uint16_t>(0xA0 + i);
  return code;
}

void ToHalfWidth(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!IsSjisLeadByte(c) || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    std::uint16_t code = static_cast<std::uint16_t>((c << 8) | static_cast<unsigned char>(text[i + 1]));
    std::uint16_t half = ToHalfWidthChar(code);
    if (half <= 0xFF) {
      out += static_cast<char>(half);
    } else {
      out += text[i];
      out += text[i + 1];
    }
    ++i;
  }
  text = std::move(out);
}

void SwapDoubles(double& a, double& b) { std::swap(a, b); }

std::string BlankString(int n) {
  if (n <= 0) return {};
  return std::string(static_cast<std::size_t>(std::min(n, 255)), ' ');
}

void CutAtControlChar(std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsWideLead(c)) {
      ++i;
      continue;
    }
    if (IsControl(c)) {
      text.resize(i);
      return;
    }
  }
}

std::string CopyControlsAsBlanks(const std::string& source) {
  std::string out;
  out.reserve(source.size());
  for (std::size_t i = 0; i < source.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(source[i]);
    if (c == 0) break;  // the end of a stored text
    if (IsSjisLeadByte(c)) {
      if (i + 1 >= source.size() || !IsValidTrail(static_cast<unsigned char>(source[i + 1]))) break;
      out += source[i];
      out += source[++i];
    } else if (IsValidSingle(c)) {
      out += IsControl(c) ? ' ' : source[i];
    } else {
      break;
    }
  }
  return out;
}

std::int64_t WaitTicks(std::int64_t milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  for (;;) {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (elapsed >= milliseconds) return elapsed;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::uint32_t RectOutcode(double left, double top, double right, double bottom, double x, double y) {
  std::uint32_t code = 0;
  if (x < left)
    code |= ocXMin;
  else if (x > right)
    code |= ocXMax;
  if (y < bottom)
    code |= ocYMin;
  else if (y > top)
    code |= ocYMax;
  return code;
}

}  // namespace korvo

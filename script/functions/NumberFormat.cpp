/*
 * Turns one script value into text through a format that holds a single conversion. FindConversion
 * scans the format, stepping over two-byte Shift-JIS characters and "%%", and yields the flag,
 * width, precision and type of the one "%" it finds. FormatInteger and FormatFloat build the body
 * for that type, and Assemble pads the body to the width and splices it between the literal text
 * before and after the conversion, with "%%" turned to "%". A format with no conversion, two
 * conversions, a type of the wrong kind or too large a width is refused with nullopt. GeneralFloat
 * also serves on its own as a general number printer.
 */
#include "script/functions/NumberFormat.h"

#include "platform/SjisLead.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace korvo {

namespace {

// Widths and integer precisions beyond this are refused: a script cannot ask
// for texts of any size.
constexpr int kMaxWidth = 1000;
// Floating-point precisions are capped here (the digits a double carries and then some).
constexpr int kMaxFloatPrecision = 18;

// One parsed conversion. Width and precision stay -1 when absent; start is the index of its '%'
// and end is one past its type letter, so the literal text around it is [0, start) and [end,
// size).
struct Conversion {
  bool left = false;
  int width = -1;
  int precision = -1;
  char type = 0;  // lower case
  std::size_t start = 0, end = 0;
};

// Reads the decimal digits at j and advances j past them; false with j unchanged when there are
// none. A run of five or more digits is reported as kMaxWidth + 1, so FindConversion refuses it
// without atoi overflowing: "12345" gives 1001, while "0999" gives 999.
bool ReadNumber(const std::string& f, std::size_t& j, int& out) {
  std::size_t b = j;
  while (j < f.size() && f[j] >= '0' && f[j] <= '9') ++j;
  if (j == b) return false;
  if (j - b > 4) {
    out = kMaxWidth + 1;
    return true;
  }
  out = std::atoi(f.substr(b, j - b).c_str());
  return true;
}

// The single conversion of a format text; nothing when there is none, more
// than one, or a malformed one.
std::optional<Conversion> FindConversion(const std::string& f) {
  std::optional<Conversion> found;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(f[i]);
    // Both bytes of a Shift-JIS character are skipped together, so the trail byte is never read as
    // a character of its own.
    if (IsSjisLeadByte(c)) {
      ++i;
      continue;
    }
    if (c != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    // A second real conversion refuses the whole format.
    if (found) return std::nullopt;
    Conversion s;
    s.start = i;
    std::size_t j = i + 1;
    if (j < f.size() && f[j] == '-') {
      s.left = true;
      ++j;
    }
    int n = 0;
    if (ReadNumber(f, j, n)) s.width = n;
    if (j < f.size() && f[j] == '.') {
      ++j;
      // A bare '.' with no digits means precision 0, as in "%.f".
      s.precision = ReadNumber(f, j, n) ? n : 0;
    }
    // A format that ends inside the conversion, or a width or precision over kMaxWidth, is
    // refused.
    if (j >= f.size() || s.width > kMaxWidth || s.precision > kMaxWidth) return std::nullopt;
    const char t = f[j];
    // The type letter is folded to lower case, so "%D" and "%d" reach the same case. Any other
    // character is kept and is refused later by the caller's switch.
    s.type = (t >= 'A' && t <= 'Z') ? static_cast<char>(t + 32) : t;
    s.end = j + 1;
    found = s;
    // Scanning resumes after the type letter.
    i = j;
  }
  return found;
}

// The format text with "%%" as "%" (the conversion itself excluded by the caller).
std::string Literal(const std::string& f, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    const unsigned char c = static_cast<unsigned char>(f[i]);
    // A lead byte is copied together with its trail byte, so the pair is never examined byte by
    // byte.
    if (IsSjisLeadByte(c) && i + 1 < to) {
      out += f[i];
      out += f[++i];
      continue;
    }
    // Of "%%" only the second '%' is copied, so "100%%" yields "100%".
    if (c == '%' && i + 1 < to && f[i + 1] == '%') ++i;
    out += f[i];
  }
  return out;
}

std::string Assemble(const std::string& f, const Conversion& s, std::string body) {
  // Pads with spaces up to the width; the '-' flag puts the spaces after the body. A width of 0 or
  // -1, or a body already that long, leaves the body as it is. For example "%5d" of 42 gives "
  // 42".
  if (s.width > 0 && body.size() < static_cast<std::size_t>(s.width)) {
    const std::string pad(static_cast<std::size_t>(s.width) - body.size(), ' ');
    body = s.left ? body + pad : pad + body;
  }
  return Literal(f, 0, s.start) + body + Literal(f, s.end, f.size());
}

// On integers the precision is a minimum digit count: "7" at precision 3 becomes "007". The caller
// adds any sign after this padding.
std::string ZeroPad(std::string digits, int precision) {
  if (precision > 0 && digits.size() < static_cast<std::size_t>(precision))
    digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
  return digits;
}

std::string Fixed(double v, int decimals) {
  // Holds the widest double (309 integer digits) plus the sign, the point and at most 18 decimals.
  // If conversion fails, the body is empty.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return std::string();
  return std::string(buf, r.ptr);
}

// "1234567.5" as "1,234,567.5".
std::string Grouped(const std::string& fixed) {
  // A comma goes before each digit whose distance to the decimal point is a multiple of three,
  // with a leading minus skipped. For "-1234.5": b=1 and e=5, and at i=2 we have 5-2=3, which
  // gives "-1,234.5".
  std::size_t b = fixed[0] == '-' ? 1 : 0;
  std::size_t e = fixed.find('.');
  if (e == std::string::npos) e = fixed.size();
  std::string out = fixed.substr(0, b);
  for (std::size_t i = b; i < e; ++i) {
    if (i > b && (e - i) % 3 == 0) out += ',';
    out += fixed[i];
  }
  return out + fixed.substr(e);
}

// Scientific with `digits` significant digits, the exponent signed and of at
// least three digits: 2.00000000000000E+000.
std::string Scientific(double v, int digits) {
  char buf[64];
  // digits-1 places after the point give `digits` significant digits. to_chars writes a text such
  // as "2.5e+00", and the exponent is rebuilt to three digits: "2.5E+000", or "E-007" for an
  // exponent of -7.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits - 1);
  std::string s(buf, r.ptr);
  const std::size_t e = s.find('e');
  const int exp = std::atoi(s.c_str() + e + 1);
  std::string ex = std::to_string(std::abs(exp));
  if (ex.size() < 3) ex.insert(0, 3 - ex.size(), '0');
  return s.substr(0, e) + "E" + (exp < 0 ? "-" : "+") + ex;
}

std::string NonFinite(double v) {
  if (std::isnan(v)) return "NAN";
  return v > 0 ? "INF" : "-INF";
}

}  // namespace

// Rounds to `precision` significant digits in scientific form first, then lays out the bare digits
// by the decimal exponent. Trailing zeros are trimmed and the exponent is written without padding.
std::string GeneralFloat(double v, int precision) {
  if (!std::isfinite(v)) return NonFinite(v);
  // Both zeros print as "0", so -0.0 shows no sign.
  if (v == 0) return "0";
  // The precision is clamped to 1..18.
  if (precision < 1) precision = 1;
  if (precision > kMaxFloatPrecision) precision = kMaxFloatPrecision;
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision - 1);
  std::string sci(buf, r.ptr);
  const std::size_t epos = sci.find('e');
  const int exp = std::atoi(sci.c_str() + epos + 1);
  std::string mant = sci.substr(0, epos);
  const bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  // The mantissa digits without the point: "1.2300" becomes "12300", then the loop below trims it
  // to "123".
  std::string digits = mant.substr(0, 1) + (mant.size() > 2 ? mant.substr(2) : "");
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out;
  // E notation is used when the exponent is below -5 or at least the precision. 1234567 at
  // precision 3 rounds to 1.23e+06 and prints "1.23E6"; 0.0000012 prints "1.2E-6".
  if (exp < -5 || exp >= precision) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exp);
  } else if (exp >= 0) {
    // Exponent 2 with digits "15" gives intLen 3 and "150"; with digits "12345" it gives "123.45".
    const std::size_t intLen = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= intLen)
      out = digits + std::string(intLen - digits.size(), '0');
    else
      out = digits.substr(0, intLen) + "." + digits.substr(intLen);
  } else {
    // Exponent -3 with digits "25" gives two zeros after the point: "0.0025".
    out = "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
  }
  return neg ? "-" + out : out;
}

std::optional<std::string> FormatInteger(const std::string& format, std::int32_t value) {
  std::optional<Conversion> s = FindConversion(format);
  if (!s) return std::nullopt;
  std::string body;
  switch (s->type) {
    case 'd': {
      // Widened to 64 bits so that negating INT32_MIN cannot overflow. The magnitude is
      // zero-padded before the minus goes in front, so -5 with "%.3d" gives "-005".
      const std::int64_t v = value;
      body = ZeroPad(std::to_string(v < 0 ? -v : v), s->precision);
      if (v < 0) body.insert(0, 1, '-');
      break;
    }
    // u and x show the bit pattern as unsigned, so -1 gives 4294967295 or FFFFFFFF.
    case 'u': body = ZeroPad(std::to_string(static_cast<std::uint32_t>(value)), s->precision); break;
    case 'x': {
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(value), 16);
      std::string hex(buf, r.ptr);
      for (char& c : hex)
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
      body = ZeroPad(hex, s->precision);
      break;
    }
    // A float type such as 'f' refuses an integer format.
    default: return std::nullopt;
  }
  return Assemble(format, *s, body);
}

std::optional<std::string> FormatFloat(const std::string& format, double value) {
  std::optional<Conversion> s = FindConversion(format);
  if (!s) return std::nullopt;
  // The precision is capped at 18, and -1 is kept to mean absent. Each type turns absent into its
  // own default: 15 significant digits for e and g (a precision of 0 also gives 15), 2 decimals
  // for f and n, none for m.
  const int p = s->precision < 0 ? -1 : std::min(s->precision, kMaxFloatPrecision);
  std::string body;
  switch (s->type) {
    case 'e':
      // NAN, INF or -INF replace the number for every float type.
      body = std::isfinite(value) ? Scientific(value, p < 1 ? 15 : p) : NonFinite(value);
      break;
    case 'f': body = std::isfinite(value) ? Fixed(value, p < 0 ? 2 : p) : NonFinite(value); break;
    case 'g': body = GeneralFloat(value, p < 1 ? 15 : p); break;
    case 'n': body = std::isfinite(value) ? Grouped(Fixed(value, p < 0 ? 2 : p)) : NonFinite(value); break;
    case 'm':
      // The currency of the Japanese locale: the yen sign (0x5C in Shift-JIS) before, no decimals.
      if (!std::isfinite(value)) {
        body = NonFinite(value);
      } else {
        // The magnitude is formatted, so the minus goes before the currency sign. A negative value
        // that rounds to nothing but zeros loses its minus: -0.4 with no decimals gives "\0".
        body = Grouped(Fixed(std::fabs(value), p < 0 ? 0 : p));
        body = (value < 0 && body.find_first_not_of("0.,") != std::string::npos ? "-\\" : "\\") + body;
      }
      break;
    default: return std::nullopt;
  }
  return Assemble(format, *s, body);
}

}  // namespace korvo

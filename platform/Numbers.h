#pragma once
// Decimal numbers typed by the user or read from text files ("C" locale).
// std::from_chars takes "nan" and "inf" and gives them back as numbers; here
// they are no number, and neither is a value beyond the range of a double.
// A value below the smallest double is 0 of its sign, as a writer that
// prints more digits than a double holds means it.

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace korvo {

// std::from_chars of a double, but a decimal below the smallest double gives
// 0 of its sign where from_chars refuses it as out of range; one above the
// largest stays out of range.
std::from_chars_result DecimalFromChars(const char* first, const char* last, double& value);

// The whole text is one finite number, optionally with a leading '+'; no blanks around it.
std::optional<double> FiniteNumber(std::string_view text);

// The finite number at the start of the text (a leading '+' allowed); 0 when the text starts with none.
double LeadingFiniteNumber(std::string_view text);

namespace detail {

// 5^-f for f = 0-19 to 128 bits, the top bit set: 2^b / 5^f rounded up.
struct Fifth {
  std::uint64_t high, low;
};
inline constexpr Fifth kFifths[20] = {
    {0x8000000000000000, 0x0000000000000000}, {0xCCCCCCCCCCCCCCCC, 0xCCCCCCCCCCCCCCCD},
    {0xA3D70A3D70A3D70A, 0x3D70A3D70A3D70A4}, {0x83126E978D4FDF3B, 0x645A1CAC083126EA},
    {0xD1B71758E219652B, 0xD3C36113404EA4A9}, {0xA7C5AC471B478423, 0x0FCF80DC33721D54},
    {0x8637BD05AF6C69B5, 0xA63F9A49C2C1B110}, {0xD6BF94D5E57A42BC, 0x3D32907604691B4D},
    {0xABCC77118461CEFC, 0xFDC20D2B36BA7C3E}, {0x89705F4136B4A597, 0x31680A88F8953031},
    {0xDBE6FECEBDEDD5BE, 0xB573440E5A884D1C}, {0xAFEBFF0BCB24AAFE, 0xF78F69A51539D749},
    {0x8CBCCC096F5088CB, 0xF93F87B7442E45D4}, {0xE12E13424BB40E13, 0x2865A5F206B06FBA},
    {0xB424DC35095CD80F, 0x538484C19EF38C95}, {0x901D7CF73AB0ACD9, 0x0F9D37014BF60A11},
    {0xE69594BEC44DE15B, 0x4C2EBE687989A9B4}, {0xB877AA3236A4B449, 0x09BEFEB9FAD487C3},
    {0x9392EE8E921D5D07, 0x3AFF322E62439FD0}, {0xEC1E4A7DB69561A5, 0x2B31E9E3D06C32E6},
};

// digits / 10^fraction rounded to the nearest double (ties to even), for
// digits past 2^53 and fraction <= 19: the top bits of digits times 5^-fraction
// to 128 bits decide the rounding for every such pair (Eisel-Lemire; within
// these powers the 128-bit product never leaves it open).
inline double ScaledDecimal(std::uint64_t digits, int fraction) {
  const int zeros = std::countl_zero(digits);
  const std::uint64_t w = digits << zeros;
  const Fifth& fifth = kFifths[fraction];
  const unsigned __int128 first = static_cast<unsigned __int128>(w) * fifth.high;
  std::uint64_t high = std::uint64_t(first >> 64), low = std::uint64_t(first);
  // Only when the bits below the 55 kept could carry does the low half count.
  if ((high & 0x1FF) == 0x1FF) {
    const std::uint64_t second = std::uint64_t((static_cast<unsigned __int128>(w) * fifth.low) >> 64);
    low += second;
    high += second > low;
  }
  const int upper = int(high >> 63), shift = upper + 9;
  std::uint64_t mantissa = high >> shift;
  // The binary exponent: floor(log2(10^-fraction)) + 63 and the bias.
  int power2 = ((217706 * -fraction) >> 16) + 63 + upper - zeros + 1023;
  // Exactly between two doubles (only possible for 10^-4 and up): to even.
  if (low <= 1 && fraction <= 4 && (mantissa & 3) == 1 && (mantissa << shift) == high) mantissa &= ~std::uint64_t(1);
  mantissa += mantissa & 1;
  mantissa >>= 1;
  if (mantissa >= (std::uint64_t(2) << 52)) mantissa = std::uint64_t(1) << 52, ++power2;
  mantissa &= ~(std::uint64_t(1) << 52);
  return std::bit_cast<double>(mantissa | std::uint64_t(power2) << 52);
}

// The value of eight digit bytes, the first the highest; a zero byte counts as a digit 0.
inline std::uint64_t DigitsOf(std::uint64_t low) {
  std::uint64_t n = (low * 10 + (low >> 8)) & 0x00FF00FF00FF00FF;
  n = (n * 100 + (n >> 16)) & 0x0000FFFF0000FFFF;
  return (n * 10000 + (n >> 32)) & 0xFFFFFFFF;
}

// A byte of eight that is no digit is not zero in the result, and no other.
inline std::uint64_t NoDigits(std::uint64_t v) {
  return ((v & 0xF0F0F0F0F0F0F0F0) ^ 0x3030303030303030) | (((v & 0x0F0F0F0F0F0F0F0F) + 0x0606060606060606) & 0xF0F0F0F0F0F0F0F0);
}

// The digits of eight bytes as a number, or -1 when one is no digit.
inline std::int64_t EightDigits(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return NoDigits(v) ? -1 : std::int64_t(DigitsOf(v & 0x0F0F0F0F0F0F0F0F));
}

// A plain decimal of 8-20 bytes without its sign, as most coordinates stand:
// a point within the first eight and at most 16 digits after it, read a word
// at a time. False for any other text, which the caller reads digit by digit.
inline bool WordDecimal(const char* p, const char* end, std::uint64_t& digits, std::ptrdiff_t& fraction) {
  static constexpr std::uint64_t kTens[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  const std::ptrdiff_t n = end - p;
  if (n < 8 || n > 20) return false;
  std::uint64_t head, tail;
  std::memcpy(&head, p, 8);
  std::memcpy(&tail, end - 8, 8);
  const std::uint64_t odd = NoDigits(head);
  if (odd == 0) return false;
  const int whole = std::countr_zero(odd) >> 3;  // the digits before the point
  const std::ptrdiff_t after = n - whole - 1;    // and after it
  if (p[whole] != '.' || after > 16) return false;
  // The digits before the point as the last of eight; the shift in two, as it may be 64.
  std::uint64_t value = DigitsOf(((head & 0x0F0F0F0F0F0F0F0F) << (8 * (7 - whole))) << 8);
  if (after > 8) {
    std::uint64_t eight;
    std::memcpy(&eight, p + whole + 1, 8);
    if (NoDigits(eight)) return false;
    value = value * 100000000 + DigitsOf(eight & 0x0F0F0F0F0F0F0F0F);
  }
  // The last digits, the end of the text's last eight bytes.
  const int last = int(after > 8 ? after - 8 : after);
  const std::uint64_t mine = last == 0 ? 0 : ~std::uint64_t(0) << (8 * (8 - last));
  if (NoDigits(tail) & mine) return false;
  digits = value * kTens[last] + DigitsOf(tail & 0x0F0F0F0F0F0F0F0F & mine);
  fraction = after;
  return true;
}

// Appends the digits from p on to an integer: eight at a time while eight
// stand, then one at a time.
inline const char* ReadDigits(const char* p, const char* end, std::uint64_t& digits) {
  for (std::int64_t eight; end - p >= 8 && (eight = EightDigits(p)) >= 0; p += 8)
    digits = digits * 100000000 + std::uint64_t(eight);
  for (unsigned d; p != end && (d = unsigned(*p) - '0') < 10; ++p) digits = digits * 10 + d;
  return p;
}

}  // namespace detail

// A plain decimal ("-12.5", ".5", "7."; no blanks, '+' or exponent) of at
// most 19 digits, read to the double from_chars gives. Digits that make an
// integer of at most 2^53 take one division (that integer and the power of
// ten of its point are exact doubles); more, as ezdxf's 17-digit coordinates,
// take ScaledDecimal. False for any other text, which the caller reads the
// slow way. Most numbers of drawing files are of this kind, read here at a
// fraction of the cost of from_chars.
inline bool ReadPlainDecimal(std::string_view text, double& value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool minus = p != end && *p == '-';
  p += minus;
  const char* const first = p;
  std::uint64_t digits = 0;
  std::ptrdiff_t fraction = 0;
  if (!detail::WordDecimal(p, end, digits, fraction)) {
    p = detail::ReadDigits(p, end, digits);
    std::ptrdiff_t count = p - first;
    if (p != end && *p == '.') {
      const char* const after = ++p;
      p = detail::ReadDigits(p, end, digits);
      fraction = p - after;
      count += fraction;
    }
    // Past 19 digits the integer may have wrapped round.
    if (p != end || count == 0 || count > 19) return false;
  }
  const double v = digits <= (std::uint64_t(1) << 53) ? double(digits) / kPowers[fraction]
                                                       : detail::ScaledDecimal(digits, int(fraction));
  value = minus ? -v : v;
  return true;
}

}  // namespace korvo

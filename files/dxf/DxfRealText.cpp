#include "files/dxf/DxfRealText.h"

#include "files/dxf/DxfGroupWriter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

namespace korvo {

namespace {

// The number of significant digits in the shortest text that reads back as
// the float holding the whole number u (2^24 <= u < 2^32) whose k decimal
// digits are at d: the fewest of any number in the float's rounding
// interval, which reaches half a step to the next float on either side (a
// quarter below a power of two) and holds its ends when the mantissa is
// even. Only multiples of powers of ten can have fewer digits than u.
int ShortestFloatDigits(std::uint32_t u, const char* d, int k) {
  const int shift = std::bit_width(u) - 24;
  const std::uint64_t step = std::uint64_t(1) << shift;
  const bool even = ((u >> shift) & 1) == 0;
  // In quarters of a unit: how far the interval reaches below and above.
  const std::uint64_t below = (u & (u - 1)) == 0 ? step : 2 * step, above = 2 * step;
  auto within = [even](std::uint64_t gap, std::uint64_t reach) { return gap < reach || (gap == reach && even); };
  // The most trailing zeros any number in the interval has.
  int zeros = 0;
  std::uint64_t rem = 0, p = 1;  // u mod p
  for (int j = 1; j <= k; ++j) {
    rem += std::uint64_t(d[k - j] - '0') * p;
    p *= 10;
    if (!within(4 * rem, below) && !within(4 * (p - rem), above)) break;
    zeros = j;
  }
  // A power of ten that u rounds up to has one digit.
  return std::max(k - zeros, 1);
}

// A whole number's shortest text where it is the fixed form, as
// std::to_chars spells it: all its digits, since the fixed form never
// rounds a whole number. Null where the scientific form is shorter or the
// number is out of this reach (left to std::to_chars).
char* WholeNumberText(char* out, double v, bool isFloat) {
  const double a = std::fabs(v);
  if (!(a < 9007199254740992.0)) return nullptr;
  const auto u = std::uint64_t(a);
  if (double(u) != a) return nullptr;
  if (isFloat && u > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  if (v < 0) *out++ = '-';
  char* const end = std::to_chars(out, out + 20, u).ptr;
  const int k = int(end - out);
  int digits;
  if (!isFloat || u < (1u << 24)) {
    // Every neighbour is a whole step away: no other number reads back as it.
    const char* last = end;
    while (last[-1] == '0') --last;
    digits = int(last - out);
  } else {
    digits = ShortestFloatDigits(std::uint32_t(u), out, k);
  }
  const int scientific = digits + (digits > 1) + 4;  // d.ddde+XX
  return k <= scientific ? end : nullptr;
}

// The exponent's letter upper-case: 'e', its sign and two or three digits
// end the text where it has one.
void UpperExponent(char* begin, char* end) {
  if (end - begin >= 4 && end[-4] == 'e') end[-4] = 'E';
  else if (end - begin >= 5 && end[-5] == 'e') end[-5] = 'E';
}

// n < 10^6 as six digits at out, two at a time.
void SixDigits(char* out, std::uint32_t n) {
  static constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) pairs[2 * i] = char('0' + i / 10), pairs[2 * i + 1] = char('0' + i % 10);
    return pairs;
  }();
  const std::uint32_t high = n / 10000, low = n % 10000;
  std::memcpy(out, kPairs.data() + 2 * high, 2);
  std::memcpy(out + 2, kPairs.data() + 2 * (low / 100), 2);
  std::memcpy(out + 4, kPairs.data() + 2 * (low % 100), 2);
}

// Below 1e15, v with twelve decimals as std::to_chars spells it, rounded
// exactly (half to even) from its binary value: v is m 2^e, whose whole part
// and fraction are read off m, and the fraction times 10^12 is a whole
// number of at most 93 bits shifted right by -e.
char* TwelveDecimals(char* out, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  const int biased = int(bits >> 52 & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t(1) << 52) - 1);
  if (biased) m |= std::uint64_t(1) << 52;
  const int e = (biased ? biased : 1) - 1075;
  std::uint64_t whole = 0, fraction = 0;
  if (e >= 0) {
    whole = m << e;
  } else {
    const int t = -e;
    const std::uint64_t below = t < 64 ? m & ((std::uint64_t(1) << t) - 1) : m;
    whole = t < 64 ? m >> t : 0;
    if (t < 128) {
      const unsigned __int128 scaled = static_cast<unsigned __int128>(below) * 1000000000000ull;
      const unsigned __int128 half = static_cast<unsigned __int128>(1) << (t - 1);
      const unsigned __int128 rest = scaled & ((half << 1) - 1);
      fraction = std::uint64_t(scaled >> t);
      if (rest > half || (rest == half && (fraction & 1))) ++fraction;
      if (fraction == 1000000000000ull) fraction = 0, ++whole;
    }
  }
  if (bits >> 63) *out++ = '-';
  out = std::to_chars(out, out + 20, whole).ptr;
  *out = '.';
  SixDigits(out + 1, std::uint32_t(fraction / 1000000));
  SixDigits(out + 7, std::uint32_t(fraction % 1000000));
  return out + 13;
}

// The shortest text of v as std::to_chars spells it, the fixed form where it
// is no longer than the scientific one, made from the scientific form, which
// std::to_chars finds with less work.
template <class T>
char* ShortestText(char* out, char* end, T v) {
  const std::to_chars_result r = std::to_chars(out, end, v, std::chars_format::scientific);
  if (r.ec != std::errc()) return out;
  char* const first = *out == '-' ? out + 1 : out;
  char* e = r.ptr - 4;
  if (*e != 'e') --e;
  const int digits = e - first > 1 ? int(e - first) - 1 : 1;
  int exponent = 0;
  for (const char* p = e + 2; p != r.ptr; ++p) exponent = 10 * exponent + (*p - '0');
  if (e[1] == '-') exponent = -exponent;
  // A whole number's fixed form holds all its digits, not only these.
  if (exponent >= 0 && digits <= exponent + 1) {
    char* const whole = std::to_chars(out, end, v).ptr;
    UpperExponent(out, whole);
    return whole;
  }
  const int fixed = exponent >= 0 ? digits + 1 : digits + 1 - exponent;
  if (fixed > r.ptr - first) {
    *e = 'E';
    return r.ptr;
  }
  if (exponent >= 0) {
    // The point moves right past as many digits, in place.
    for (char* p = first + 1; p != first + exponent + 1; ++p) std::swap(p[0], p[1]);
    return first + digits + 1;
  }
  char d[24];
  d[0] = first[0];
  std::memcpy(d + 1, first + 2, std::size_t(digits - 1));
  char* at = first;
  *at++ = '0', *at++ = '.';
  at = std::fill_n(at, -exponent - 1, '0');
  return std::copy(d, d + digits, at);
}

}  // namespace

char* DxfRealText(char* out, double v, DxfReals reals) {
  char* const end = out + kDxfRealRoom;
  if (reals == DxfReals::Fixed12) {
    if (std::fabs(v) < 1e15) return TwelveDecimals(out, v);
    // Twelve decimals from 1e15 on run to hundreds of digits that readers
    // refuse: an exponent.
    const std::to_chars_result r = std::to_chars(out, end, v, std::chars_format::scientific, 12);
    if (r.ec != std::errc()) return out;
    UpperExponent(out, r.ptr);
    return r.ptr;
  }
  if (v == 0) {
    *out = '0';
    return out + 1;
  }
  const bool isFloat = std::fabs(v) <= std::numeric_limits<float>::max() && double(float(v)) == v;
  if (char* whole = WholeNumberText(out, v, isFloat)) return whole;
  return isFloat ? ShortestText(out, end, float(v)) : ShortestText(out, end, v);
}

}  // namespace korvo

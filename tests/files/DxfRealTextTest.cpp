// The DXF writer spells its reals itself, where std::to_chars took long: the
// text must stay the one std::to_chars gives, in both forms, for whole
// numbers (whose fixed form holds all their digits, or loses to an exponent),
// floats above 2^24 (whose neighbours lie steps apart), ties at the twelfth
// decimal (rounded half to even), signs, zeros and the ends of the range.

#include "files/dxf/DxfGroupWriter.h"
#include "files/dxf/DxfRealText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace korvo {
namespace {

std::string Expected(double v, DxfReals reals) {
  char buf[64];
  std::to_chars_result r;
  if (reals == DxfReals::Fixed12)
    r = std::to_chars(buf, buf + sizeof buf, v,
                      std::fabs(v) < 1e15 ? std::chars_format::fixed : std::chars_format::scientific, 12);
  else if (v == 0)
    return "0";
  else if (std::fabs(v) <= std::numeric_limits<float>::max() && double(float(v)) == v)
    r = std::to_chars(buf, buf + sizeof buf, float(v));
  else
    r = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, r.ptr);
  if (const auto e = text.find('e'); e != std::string::npos) text[e] = 'E';
  return text;
}

std::string Spelt(double v, DxfReals reals) {
  char buf[kDxfRealRoom];
  return std::string(buf, DxfRealText(buf, v, reals));
}

void ExpectAsToChars(double v) {
  for (const DxfReals reals : {DxfReals::Shortest, DxfReals::Fixed12})
    ASSERT_EQ(Spelt(v, reals), Expected(v, reals)) << "value " << v << (reals == DxfReals::Fixed12 ? " R12" : "");
}

TEST(DxfRealText, SpellsEveryRealAsStdToChars) {
  const double cases[] = {
      0, -0.0, 1, -7, 10, 100000, -1e6, 123456789, 16777216, 16777217, 45819800, 45819812, 45000000,
      99999998, 4294967296.0, 9007199254740992.0, 1.2345678901234568e20, 1e22,
      0.5, 0.0001, -1.5e-5, 45819881.281555176, 12734541.762786865, 1.0 / 3,
      1.0 / 8192, 3.0 / 8192, -5.0 / 8192, 2.5e-13, -4.999e-13, 0.9999999999995, 999999999999999.9, 1e15, -1e15,
      std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
      std::numeric_limits<float>::max(), std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
  for (const double v : cases) ExpectAsToChars(v);
  // Every whole float in a stretch above 2^24 and above 2^31, where shorter
  // numbers read back as the float; ties of every sixteenth of a unit at
  // the twelfth decimal; doubles of every magnitude and bit pattern.
  for (float f = 45000000.0f; f < 45100000.0f; f = std::nextafter(f, 1e30f)) ExpectAsToChars(f);
  for (float f = 3000000000.0f; f < 3010000000.0f; f = std::nextafter(f, 1e30f)) ExpectAsToChars(-f);
  for (int k = -20000; k <= 20000; ++k) ExpectAsToChars(k / 131072.0 + 1000);
  std::mt19937_64 random(7);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) ExpectAsToChars(v);
    ExpectAsToChars(std::ldexp(double(random() >> 11) / 9007199254740992.0, int(random() % 120) - 60));
    ExpectAsToChars(double(float(std::ldexp(double(random() >> 11), -int(random() % 40)))));
    ExpectAsToChars(std::round(double(random() % 100000000000ull)) * std::pow(10.0, int(random() % 6)));
  }
}

}  // namespace
}  // namespace korvo

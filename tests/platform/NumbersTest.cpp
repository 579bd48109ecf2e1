#include "platform/Numbers.h"

#include "common/TestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>

namespace korvo {
namespace {

TEST(Numbers, FiniteOnly) {
  struct Case {
    std::string text;
    std::optional<double> whole;  // FiniteNumber
    double leading;               // LeadingFiniteNumber
  };
  const std::string zeros(400, '0');
  const Case cases[] = {
      {"2.5", 2.5, 2.5},           {"+2.5", 2.5, 2.5},      {"-1E-5", -1e-5, -1e-5},
      {"4.85mm", std::nullopt, 4.85}, {" 3", std::nullopt, 0}, {"", std::nullopt, 0},
      {"+", std::nullopt, 0},      {"abc", std::nullopt, 0}, {"1e308", 1e308, 1e308},
      {"nan", std::nullopt, 0},    {"-NaN", std::nullopt, 0}, {"nan(1)", std::nullopt, 0},
      {"inf", std::nullopt, 0},    {"+Infinity", std::nullopt, 0}, {"-inf5", std::nullopt, 0},
      {"1e999", std::nullopt, 0},  {"-1e999mm", std::nullopt, 0},
      // Below the smallest double: 0 of its sign. What the digits' places
      // and the exponent make together decides, not the exponent's sign.
      {"1e-310", 1e-310, 1e-310},  {"1e-400", 0.0, 0.0},     {"-1e-400", -0.0, -0.0},
      {"+2e-324", 0.0, 0.0},       {"-0.00001E-320mm", std::nullopt, -0.0},
      {"-." + zeros + "1", -0.0, -0.0}, {"9" + zeros + "e-800", 0.0, 0.0},
      {"0.1e-99999999999999999999", 0.0, 0.0}, {"1" + zeros + "e-10", std::nullopt, 0},
      {"0.01e311", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    const std::optional<double> whole = FiniteNumber(c.text);
    const double leading = LeadingFiniteNumber(c.text);
    EXPECT_EQ(whole, c.whole) << '"' << c.text << '"';
    EXPECT_EQ(leading, c.leading) << '"' << c.text << '"';
    if (whole && c.whole) {
      EXPECT_EQ(std::signbit(*whole), std::signbit(*c.whole)) << '"' << c.text << '"';
    }
    EXPECT_EQ(std::signbit(leading), std::signbit(c.leading)) << '"' << c.text << '"';
  }
}

// A number with that many digits after the point.
std::string Fixed(long double v, int fraction) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*Lf", std::max(fraction, 0), v);
  return text;
}

// ReadPlainDecimal gives from_chars's double to the bit, or declines.
void ExpectAsFromChars(std::string_view text, bool read) {
  double fast = 0, slow = 0;
  ASSERT_EQ(ReadPlainDecimal(text, fast), read) << '"' << text << '"';
  if (!read) return;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), slow);
  ASSERT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  ASSERT_EQ(std::memcmp(&fast, &slow, sizeof fast), 0) << '"' << text << "\" " << fast << " != " << slow;
}

// Whether ReadPlainDecimal reads the text, having checked what it reads.
bool ReadsAsFromChars(std::string_view text) {
  double v = 0;
  const bool read = ReadPlainDecimal(text, v);
  ExpectAsFromChars(text, read);
  return read;
}

TEST(Numbers, PlainDecimalsReadAsFromChars) {
  struct Case {
    const char* text;
    bool read;
  };
  const Case cases[] = {
      {"0", true}, {"-0", true}, {"-0.0", true}, {"12.5", true}, {"-12.5", true}, {".5", true}, {"-.5", true},
      {"7.", true}, {"0.1", true}, {"0.3", true}, {"712.5385130102635", true}, {"9007199254740992", true},
      // Past 2^53: halfway between two doubles goes to the even one.
      {"9007199254740993", true}, {"9007199254740995", true}, {"18014398509481986", true},
      {"137.47801958723116", true}, {"0.9007199254740993", true}, {"1234567890.123456789", true},
      {"9999999999999999999", true}, {"-.1000000000000000055", true}, {"0.000000000000000001", true},
      {"0.0000000000000000001", false},  // 20 digits
      {"00000000000000000001", false},  // 20 digits
      {"", false}, {"-", false}, {".", false}, {"-.", false}, {"+1", false}, {"1e5", false}, {"1E-5", false},
      {" 1", false}, {"1 ", false}, {"1\r", false}, {"1,5", false}, {"1.2.3", false}, {"--1", false},
      {"inf", false}, {"nan", false}, {"0x10", false},
  };
  for (const Case& c : cases) ExpectAsFromChars(c.text, c.read);
  // Random decimals of 1-19 digits with the point anywhere.
  std::mt19937_64 random(54);
  int read = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 2 ? "-" : "";
    const int digits = int(random() % 19) + 1, point = int(random() % (digits + 2)) - 1;
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += char('0' + random() % 10);
    }
    read += ReadsAsFromChars(text);
  }
  EXPECT_GT(read, 150000);
}

// Numbers long enough to be read a word at a time: a stray byte anywhere in
// them (a second point, a byte next to the digits, a NUL) makes them no
// plain decimal, and a digit anywhere keeps them one.
TEST(Numbers, StrayBytesInLongDecimalsAreNoPlainDecimal) {
  const char* const texts[] = {"712.5385130102635", "137.47801958723116", "1234567.1",     "12345678.5",
                               ".1234567890123456",  "0.12345678901234567", "5.0000000",    "1234567.",
                               "12.345678901234567", "-3.14159265358979"};
  const char strays[] = {'x', '/', ':', '.', ' ', '\0', '\xB0', '-', '7'};
  int read = 0;
  for (const std::string text : texts)
    for (std::size_t at = 0; at < text.size(); ++at)
      for (const char stray : strays) {
        std::string t = text;
        t[at] = stray;
        const std::string_view body = std::string_view(t).substr(t[0] == '-');
        const auto digits = std::count_if(body.begin(), body.end(), [](char c) { return c >= '0' && c <= '9'; });
        const bool plain = digits > 0 && digits <= 19 && std::count(body.begin(), body.end(), '.') <= 1 &&
                           digits + std::count(body.begin(), body.end(), '.') == std::ptrdiff_t(body.size());
        read += plain;
        ExpectAsFromChars(t, plain);
      }
  EXPECT_GT(read, 150);
}

// Numbers as writers give doubles back: the shortest text of a double and its
// 17 digits, and 19 digits next to the point halfway between two doubles,
// where a wrong last bit shows.
TEST(Numbers, DecimalsOfDoublesAndNearTiesReadAsFromChars) {
  std::mt19937_64 random(54);
  int read = 0;
  for (int i = 0; i < 100000; ++i) {
    const double scale = std::pow(10.0, int(random() % 12) - 3);
    const double d = std::uniform_real_distribution<double>(0, 1)(random) * scale;
    char text[64];
    const auto shortest = std::to_chars(text, text + sizeof text, d, std::chars_format::fixed);
    const int whole = d < 1 ? 1 : int(std::floor(std::log10(d))) + 1;
    const long double tie = (static_cast<long double>(d) + std::nextafter(d, 2 * scale)) / 2;
    const std::string texts[] = {std::string(text, shortest.ptr), Fixed(d, 17 - whole), Fixed(tie, 19 - whole)};
    for (const std::string& t : texts) read += ReadsAsFromChars(t);
  }
  EXPECT_GT(read, 250000);
}

TEST(Numbers, PlainDecimalsOfLibrecadDataReadAsFromChars) {
  const QString root = QStringLiteral("/usr/share/librecad");
  if (!QFile::exists(root)) KORVO_MISSING("librecad-data is not installed");
  QDirIterator it(root, {QStringLiteral("*.dxf")}, QDir::Files, QDirIterator::Subdirectories);
  int files = 0, numbers = 0;
  while (it.hasNext() && files < 40) {
    std::ifstream in(it.next().toStdString(), std::ios::binary);
    ++files;
    std::string line;
    while (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
      double v = 0;
      if (ReadPlainDecimal(line, v)) ++numbers, ExpectAsFromChars(line, true);
    }
  }
  EXPECT_GT(numbers, 10000);
}

}  // namespace
}  // namespace korvo

#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <map>

namespace korvo {
namespace {

TEST(Sjis, RoundTripsThroughTheCodePage) {
  struct Case {
    const char* utf8;
    std::string sjis;
  };
  const Case cases[] = {
      {"ABC 123", "ABC 123"},
      {"図面", "\x90\x7D\x96\xCA"},
      {"ｱｲｳﾞ", "\xB1\xB2\xB3\xDE"},             // half-width katakana, one byte each
      {"～", "\x81\x60"},                       // Windows mapping of the wave dash slot
      {"￥", "\x81\x8F"},
      {"①", "\x87\x40"},                        // NEC extension
      {"ＺｅｎｔｏＣＡＤ", "\x82\x79\x82\x85\x82\x8E\x82\x94\x82\x8F\x82\x62\x82\x60\x82\x63"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U8ToSjis(c.utf8), c.sjis) << c.utf8;
    EXPECT_EQ(SjisToU8(c.sjis), c.utf8) << c.utf8;
    EXPECT_EQ(ToSjis(FromSjis(c.sjis)), c.sjis) << c.utf8;
  }
}

// Every double-byte code of the code page comes back from its character as
// itself, or, where Windows-31J holds a character twice, as the one code the
// character goes back to: the NEC row 13 signs that JIS X 0208 has (9), the
// NEC-selected IBM extensions (374), and the IBM extensions' Roman numerals
// and signs held elsewhere (15).
TEST(Sjis, EveryDoubleByteCodeRoundTripsOrGoesToItsTwin) {
  const auto code = [](int lead, int trail) { return std::string{char(lead), char(trail)}; };
  int characters = 0, twins = 0;
  std::map<int, int> twinRanges;  // first code of a run of twins -> its length
  int runStart = -1, runEnd = -1;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const std::string bytes = code(lead, trail);
      const QString text = FromSjis(bytes);
      ASSERT_EQ(text.size(), 1) << std::hex << lead << trail;
      if (text == QChar(0xFFFD)) continue;
      ++characters;
      const std::string back = ToSjis(text);
      if (back == bytes) continue;
      ++twins;
      ASSERT_EQ(back.size(), 2u) << std::hex << lead << trail;
      EXPECT_EQ(FromSjis(back), text) << std::hex << lead << trail;
      EXPECT_EQ(ToSjis(FromSjis(back)), back) << std::hex << lead << trail;
      const int at = lead << 8 | trail;
      if (at != runEnd + 1 && !(trail == 0x80 && runEnd == (lead << 8 | 0x7E))) runStart = at;
      twinRanges[runStart] = at - runStart + 1;
      runEnd = at;
    }
  }
  // JIS X 0208 (6,879), NEC row 13 (83), NEC-selected IBM (374), IBM (388)
  // and the user-defined area (1,880).
  EXPECT_EQ(characters, 6879 + 83 + 374 + 388 + 1880);
  EXPECT_EQ(twins, 9 + 374 + 15);
  for (const auto& [first, length] : twinRanges) {
    const int last = first + length - 1;
    EXPECT_TRUE((first >= 0x8790 && last <= 0x879C) || (first >= 0xED40 && last <= 0xEEFC) ||
                (first >= 0xFA4A && last <= 0xFA5B))
        << std::hex << first << '-' << last;
  }
  const struct {
    int from, to;
  } samples[] = {{0x8790, 0x81E0}, {0xED40, 0xFA5C}, {0xEEF9, 0x81CA}, {0xFA4A, 0x8754}, {0xFA58, 0x878A}};
  for (const auto& s : samples)
    EXPECT_EQ(ToSjis(FromSjis(code(s.from >> 8, s.from & 0xFF))), code(s.to >> 8, s.to & 0xFF)) << std::hex << s.from;
  // Every single byte of ASCII and the half-width kana comes back as itself.
  for (int b = 0; b <= 0xDF; ++b)
    if (b < 0x80 || b >= 0xA1) {
      EXPECT_EQ(ToSjis(FromSjis(std::string(1, char(b)))), std::string(1, char(b))) << b;
    }
}

// One converter for many texts converts each as the functions do: an
// incomplete character at the end of one is not carried into the next.
TEST(Sjis, ConverterKeepsNothingFromTextToText) {
  SjisConverter converter;
  const std::string bytes[] = {"A\x90", "\x7D" "B", "\x90\x7D\x96\xCA", "\x82", "\xA0", "", "\x81\x60"};
  for (int round = 0; round < 2; ++round)
    for (const std::string& b : bytes) EXPECT_EQ(converter.FromSjis(b), FromSjis(b)) << round;
  const QString high(QChar(0xD800)), texts[] = {high, QStringLiteral("A"), high + QChar(u'\u56F3'),
                                               QChar(0xDC00) + QStringLiteral("B"), QStringLiteral("\u2300x")};
  for (int round = 0; round < 2; ++round)
    for (const QString& t : texts) {
      EXPECT_EQ(converter.ToSjis(t), ToSjis(t)) << round;
      EXPECT_EQ(converter.ToShownSjis(t), ToShownSjis(t)) << round;
    }
}

TEST(Sjis, CutNeverSplitsADoubleByteCharacter) {
  const std::string text = "A\x90\x7D\x96\xCA";  // A 図 面
  EXPECT_EQ(CutSjis(text, 5), text);
  EXPECT_EQ(CutSjis(text, 4), "A\x90\x7D");
  EXPECT_EQ(CutSjis(text, 2), "A");
  EXPECT_EQ(CutSjis(text, 0), "");
  EXPECT_EQ(CutSjis("A\x90", 10), "A\x90");  // a dangling lead byte is kept, not read past
}

}  // namespace
}  // namespace korvo

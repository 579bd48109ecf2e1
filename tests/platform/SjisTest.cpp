#include "platform/Sjis.h"

#include <gtest/gtest.h>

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

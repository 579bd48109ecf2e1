/*
 * Tests the helper functions in core/Helpers: number formatting and strict parsing, capped and
 * clamped integer reads, half-width and full-width Shift-JIS conversion, control-character
 * handling, blank strings, swaps, rectangle outcodes, waiting, and program and symbol paths. Most
 * tests are table-driven. A local Case struct lists each input and its expected results, and a
 * loop checks every row, streaming the inputs into the failure message so a failing row names
 * itself. The path test runs in a ProgramFolderTest fixture that writes files under the program
 * folder, and it points the global SymbolFolder there for its lookups.
 */
#include "core/Helpers.h"

#include "core/Settings.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"

#include "common/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace korvo {
namespace {

// FormatFixed prints exactly the requested decimals. FormatTrimmed then strips trailing zeros and
// a bare point, so 3.0 with 3 decimals gives "3.000" and then "3", while 10.0 with 0 decimals
// stays "10".
TEST(Helpers, FormatsFixedAndTrimmed) {
  struct Case {
    double value;
    int decimals;
    const char* fixed;
    const char* trimmed;
  };
  const Case cases[] = {
      {2.5, 3, "2.500", "2.5"},
      {3.0, 3, "3.000", "3"},
      {12.34567, 5, "12.34567", "12.34567"},
      {12.34567, 7, "12.34567", "12.34567"},  // other counts print five decimals
      {1.0 / 3, -1, "0.33333", "0.33333"},
      {10.0, 0, "10", "10"},                   // no '.', nothing stripped
      {1.5, 2, "1.50", "1.5"},
      {-0.25, 1, "-0.2", "-0.2"},              // round half to even on the binary value
      {1e20, 1, "100000000000000000000.0", "100000000000000000000"},
  };
  for (const Case& c : cases) {
    // Streaming the value and count after each check identifies which row failed.
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.fixed) << c.value << " " << c.decimals;
    EXPECT_EQ(FormatTrimmed(c.value, c.decimals), c.trimmed) << c.value << " " << c.decimals;
  }
}

// Both parsers ignore surrounding whitespace but accept nothing else around the number. StrictInt
// also refuses fractions, exponents and anything past int32, so "99999999999" is a double but no
// int.
TEST(Helpers, StrictNumbersTakeTheWholeTextOrNothing) {
  struct Case {
    const char* text;
    std::optional<double> real;
    std::optional<std::int32_t> whole;
  };
  const Case cases[] = {
      {" 2.5\t", 2.5, std::nullopt},
      {"+3", 3.0, 3},
      {"-40", -40.0, -40},
      {"1e3", 1000.0, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"  ", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {"abc", std::nullopt, std::nullopt},
      {"3x", std::nullopt, std::nullopt},
      {"1,5", std::nullopt, std::nullopt},  // never the desktop's decimal comma
      {"2 5", std::nullopt, std::nullopt},
      {"99999999999", 99999999999.0, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrictDouble(c.text), c.real) << '"' << c.text << '"';
    EXPECT_EQ(StrictInt(c.text), c.whole) << '"' << c.text << '"';
  }
}

TEST(Helpers, ParsesAndClamps) {
  // StrToIntCapped returns 0 for every rejected input: above 64000, empty, trailing letters or
  // overflow. Negative numbers pass.
  EXPECT_EQ(StrToIntCapped("64000"), 64000);
  EXPECT_EQ(StrToIntCapped("64001"), 0);
  EXPECT_EQ(StrToIntCapped(""), 0);
  EXPECT_EQ(StrToIntCapped("-5"), -5);
  EXPECT_EQ(StrToIntCapped("12a"), 0);
  EXPECT_EQ(StrToIntCapped("99999999999"), 0);
  // ParseLong reads a leading number after spaces, ignores what follows, and saturates at
  // INT32_MAX instead of failing.
  EXPECT_EQ(ParseLong("  42mm"), 42);
  EXPECT_EQ(ParseLong("-7"), -7);
  EXPECT_EQ(ParseLong("x"), 0);
  EXPECT_EQ(ParseLong("99999999999"), INT32_MAX);
  // An out-of-range value gives the fallback (3), not the nearest bound, and the bounds themselves
  // are inclusive.
  EXPECT_EQ(ClampInt(5, 1, 10, 3), 5);
  EXPECT_EQ(ClampInt(11, 1, 10, 3), 3);
  EXPECT_EQ(ClampInt(1, 1, 10, 3), 1);
  // 0.005 lies below the minimum 0.01, so the fallback 0.0 comes back.
  EXPECT_EQ(ClampDouble(0.005, 0.01, 1.0, 0.0), 0.0);
  EXPECT_EQ(ClampDouble(1.0, 0.01, 1.0, 0.0), 1.0);
}

// Each row pairs a single-byte code (ASCII or half-width katakana 0xA1..0xDF) with its two-byte
// full-width code, checked in both directions.
TEST(Helpers, FullWidthTableFollowsTheCodePage) {
  struct Case {
    std::uint16_t half;
    std::uint16_t full;
  };
  const Case cases[] = {
      {' ', 0x8140}, {'0', 0x824F}, {'9', 0x8258}, {'A', 0x8260}, {'Z', 0x8279},
      {'a', 0x8281}, {'z', 0x829A}, {'"', 0x8168}, {'\'', 0x8166}, {'\\', 0x818F},
      {'`', 0x8165}, {'~', 0x8150}, {'.', 0x8144}, {'-', 0x817C}, {'!', 0x8149},
      {0xA1, 0x8142}, {0xA6, 0x8392}, {0xB1, 0x8341}, {0xDD, 0x8393}, {0xDE, 0x814A},
      {0xDF, 0x814B},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToFullWidthChar(c.half), c.full) << std::hex << c.half;
    EXPECT_EQ(ToHalfWidthChar(c.full), c.half) << std::hex << c.full;
  }
  // 0xA0 maps to the same full-width code as ' ', and a control byte passes through unchanged.
  EXPECT_EQ(ToFullWidthChar(0xA0), 0x8140);
  EXPECT_EQ(ToHalfWidthChar(0x8140), ' ');  // the ASCII table is searched first
  EXPECT_EQ(ToFullWidthChar(0x0A), 0x0A);
  EXPECT_EQ(ToHalfWidthChar(0x889F), 0x889F);  // a kanji has no half-width form
  // Every full-width code is distinct, so the inverse is exact.
  for (std::uint16_t c = 0x20; c <= 0xDF; ++c) {
    // The loop covers printable ASCII 0x20..0x7E and the range 0xA1..0xDF.
    if (c > 0x7E && c < 0xA1) continue;
    EXPECT_EQ(ToHalfWidthChar(ToFullWidthChar(c)), c == 0xA0 ? ' ' : c) << std::hex << c;
  }
}

TEST(Helpers, ConvertsTextsBetweenWidths) {
  // U8ToSjis turns the UTF-8 literals into Shift-JIS bytes. ToHalfWidth then rewrites the text in
  // place, leaving kanji and half-width katakana as they are.
  std::string digits = U8ToSjis("１２．５");
  ToHalfWidth(digits);
  EXPECT_EQ(digits, "12.5");
  std::string kanji = U8ToSjis("図Ａｱ");
  ToHalfWidth(kanji);
  EXPECT_EQ(kanji, U8ToSjis("図Aｱ"));

  EXPECT_EQ(ToFullWidth("A1"), U8ToSjis("Ａ１"));
  EXPECT_EQ(ToFullWidth(U8ToSjis("図a")), U8ToSjis("図ａ"));
  EXPECT_EQ(ToFullWidth("AB\nC"), U8ToSjis("ＡＢ"));  // a control character ends the text
  // 200 single-byte characters become 200 two-byte codes, so the result is 400 bytes with no cut
  // at this length.
  EXPECT_EQ(ToFullWidth(std::string(200, 'x')).size(), 400u);
}

TEST(Helpers, HandlesControlCharacters) {
  std::string t = "AB\nC";
  // CutAtControlChar truncates at the first control byte and leaves the text whole when there is
  // none.
  CutAtControlChar(t);
  EXPECT_EQ(t, "AB");
  std::string wide = "\xE0\x0A" "B\x01";  // 0xE0 opens a double-byte character: its trail is no control
  CutAtControlChar(wide);
  EXPECT_EQ(wide, "\xE0\x0A" "B");
  std::string plain = "ABC";
  CutAtControlChar(plain);
  EXPECT_EQ(plain, "ABC");

  // Each control byte becomes one blank, so "\r\n" becomes two blanks. A two-byte character is
  // copied whole.
  EXPECT_EQ(CopyControlsAsBlanks("A\tB\r\n"), "A B  ");
  EXPECT_EQ(CopyControlsAsBlanks(U8ToSjis("図\t")), U8ToSjis("図 "));
  EXPECT_EQ(CopyControlsAsBlanks("AB\x80" "CD"), "AB");  // no valid single byte, no lead byte
  EXPECT_EQ(CopyControlsAsBlanks("AB\x88"), "AB");       // a lead byte without its trail
}

TEST(Helpers, BlanksSwapsAndOutcodes) {
  // The length is capped at 255, and zero or negative counts give an empty string.
  EXPECT_EQ(BlankString(300), std::string(255, ' '));
  EXPECT_EQ(BlankString(3), "   ");
  EXPECT_EQ(BlankString(0), "");
  EXPECT_EQ(BlankString(-4), "");
  double a = 1, b = 2;
  SwapDoubles(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);

  struct Case {
    double x, y;
    std::uint32_t code;
  };
  const Case cases[] = {
      {5, 5, 0}, {-1, 11, ocXMin | ocYMax}, {11, -1, ocXMax | ocYMin}, {0, 0, 0}, {10, 10, 0},
      {5, 11, ocYMax}, {-1, 5, ocXMin},
  };
  for (const Case& c : cases) EXPECT_EQ(RectOutcode(0, 10, 10, 0, c.x, c.y), c.code) << c.x << "," << c.y;
  // This pins the combined ocXMin | ocYMax to 9, so a change to the flag values fails here.
  EXPECT_EQ(RectOutcode(0, 10, 10, 0, -1, 11), 9u);
}

// WaitTicks returns a count that must be at least the requested 5.
TEST(Helpers, WaitsAtLeastTheGivenTime) { EXPECT_GE(WaitTicks(5), 5); }

class HelperPaths : public test::ProgramFolderTest {};

TEST_F(HelperPaths, ProgramPathAndSymbolPath) {
  // ProgramPath appends the folder and an optional name to ProgramFolder, and folder results end
  // in '/'.
  EXPECT_EQ(ProgramPath(kWorkDir, "UNDO.DAT"), ProgramFolder + "WORK/UNDO.DAT");
  EXPECT_EQ(ProgramPath(kBackupDir), ProgramFolder + "DRAW/BACKUP/");

  WriteFile("SYMBOL/parts/Bolt.KVS", "x");
  // secret.KVS lies outside the symbol folder, so the escape attempts below have a real file to
  // reach.
  WriteFile("secret.KVS", "x");
  std::string saved = SymbolFolder;
  SymbolFolder = ProgramFolder + "SYMBOL";
  // Lookup ignores case, accepts '\\' or '/' as separators, and returns the spelling on disk.
  EXPECT_EQ(SymbolPath("PARTS\\BOLT.kvs"), ProgramFolder + "SYMBOL/parts/Bolt.KVS");
  EXPECT_EQ(SymbolPath("parts/Bolt.KVS"), ProgramFolder + "SYMBOL/parts/Bolt.KVS");
  // Leaving the folder through "..", an absolute path or a drive letter gives an empty string.
  EXPECT_EQ(SymbolPath("..\\secret.KVS"), "");
  EXPECT_EQ(SymbolPath(ProgramFolder + "secret.KVS"), "");
  EXPECT_EQ(SymbolPath("C:\\secret.KVS"), "");
  EXPECT_EQ(SymbolPath("missing.KVS"), "");
  EXPECT_EQ(SymbolPath("parts"), "");  // a folder is no symbol file
  // The folder's listing is kept between lookups and follows its changes.
  EXPECT_EQ(SymbolPath("parts\\NUT.kvs"), "");
  WriteFile("SYMBOL/parts/Nut.KVS", "x");
  EXPECT_EQ(SymbolPath("parts\\NUT.kvs"), ProgramFolder + "SYMBOL/parts/Nut.KVS");
  ASSERT_TRUE(QFile::rename(QString::fromStdString(ProgramFolder + "SYMBOL/parts/Nut.KVS"),
                            QString::fromStdString(ProgramFolder + "SYMBOL/parts/nut2.kvs")));
  // After the rename the old name fails and the new one resolves, so the kept listing must be
  // refreshed.
  EXPECT_EQ(SymbolPath("parts\\NUT.kvs"), "");
  EXPECT_EQ(SymbolPath("parts\\NUT2.KVS"), ProgramFolder + "SYMBOL/parts/nut2.kvs");
  // Of files whose names differ only in case, the one with lower case first,
  // whatever order the folder lists them in; hidden files are found too.
  WriteFile("SYMBOL/parts/washer.kvs", "x");
  WriteFile("SYMBOL/parts/Washer.KVS", "x");
  WriteFile("SYMBOL/parts/.Pin.KVS", "x");
  EXPECT_EQ(SymbolPath("parts\\WASHER.KVS"), ProgramFolder + "SYMBOL/parts/washer.kvs");
  EXPECT_EQ(SymbolPath("parts\\.PIN.kvs"), ProgramFolder + "SYMBOL/parts/.Pin.KVS");
  // SymbolFolder is put back so later tests see its earlier value.
  SymbolFolder = saved;
}

}  // namespace
}  // namespace korvo

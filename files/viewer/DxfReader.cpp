/*
 * Turns DXF values into the viewer's forms: colour indices into colour bytes, linetype names into
 * codes through cadkit, and text with DXF escapes into Shift-JIS. ConvertDxfText first replaces
 * the fixed escapes in order, then decodes any remaining four-digit "\U+" escapes, stepping over
 * double-byte characters in both passes.
 */
#include "files/viewer/DxfReader.h"

#include "files/cadkit/CadKit.h"
#include "platform/Sjis.h"

#include <QString>

#include <string>

namespace korvo {

namespace {

// One character of Unicode as Shift-JIS; "・" when the code page has none.
std::string CodePointToSjis(char32_t cp) {
  static const std::string dot = U8ToSjis("・");
  // Zero and values past the Unicode range give the dot without a conversion.
  if (cp == 0 || cp > 0x10FFFF) return dot;
  return ToShownSjis(QString::fromUcs4(&cp, 1));
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Indices not listed, including 0, 256 and negatives, give 1. Several indices share a byte, e.g. 1
// and 9 both give 2.
int DxfColorIndex(int c) {
  switch (c) {
    case 1:
    case 9: return 2;
    case 2:
    case 10: return 5;
    case 3: return 3;
    case 4:
    case 12: return 7;
    case 5:
    case 134: return 4;
    case 6: return 6;
    case 7: return 8;
    case 11:
    case 112: return 12;
    case 13:
    case 132: return 13;
    case 14: return 14;
    case 15: return 15;
    case 16: return 16;
    case 30:
    case 40: return 11;
    default: return 1;
  }
}

int DxfLinetypeCode(std::string_view name) { return cadkit::LinetypeCode(std::string(name)); }

std::string ConvertDxfText(std::string_view text) {
  static const std::string phi = U8ToSjis("φ"), degree = U8ToSjis("°"), plusMinus = U8ToSjis("±");
  struct Rule {
    std::string_view from;
    const std::string* to;
  };
  static const std::string percent = "%";
  const Rule rules[] = {{"\\U+2205", &phi}, {"\\U+00B0", &degree}, {"\\U+00B1", &plusMinus}, {"%%c", &phi},
                        {"%%d", &degree},   {"%%p", &plusMinus},   {"%%%", &percent}};
  // Each rule runs over the whole text in turn, stepping over double-byte
  // characters so that a trail byte never starts a match.
  std::string s(text);
  // Order matters: "%%%c" becomes "%" followed by φ, because the "%%c" rule runs first and matches
  // at the second byte.
  for (const Rule& rule : rules) {
    if (s.find(rule.from) == std::string::npos) continue;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
      if (s.compare(i, rule.from.size(), rule.from) == 0) {
        out += *rule.to;
        i += rule.from.size();
        continue;
      }
      // A lead byte at the very end is copied alone, since no trail byte follows.
      std::size_t step = IsSjisLeadByte((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
      out.append(s, i, step);
      i += step;
    }
    s = std::move(out);
  }
  // Any other "\U+XXXX" becomes its character.
  if (s.find("\\U+") == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // Only three prefix bytes followed by four hex digits count. A shorter or non-hex escape is
    // copied byte by byte, e.g. "\U+00E9" becomes CodePointToSjis(0xE9) while "\U+00G9" stays as
    // written.
    if (s.compare(i, 3, "\\U+") == 0 && i + 7 <= s.size()) {
      int v = 0;
      bool hex = true;
      for (int k = 0; k < 4 && hex; ++k) {
        int h = HexValue(s[i + 3 + std::size_t(k)]);
        hex = h >= 0;
        v = v * 16 + h;
      }
      if (hex) {
        // The diameter signs the code page lacks are the program's.
        out += v == 0xD8 || v == 0x2300 || v == 0x2205 ? phi : CodePointToSjis(char32_t(v));
        i += 7;
        continue;
      }
    }
    std::size_t step = IsSjisLeadByte((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
    out.append(s, i, step);
    i += step;
  }
  return out;
}

}  // namespace korvo

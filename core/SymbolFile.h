#pragma once
// The symbol file (.KVS): a reusable drawing part. Binary, little-endian, no
// alignment: a 12-byte header whose first 11 bytes are "KVSYMBOL V1" (the 12th
// is a NUL that readers do not compare), then 42-byte part records to the end
// of the file; there is no count and a shorter tail is ignored. A record:
// byte 0 part kind in bits 0-3 (1 line, 2 circle, 3 arc; others are skipped)
// and line type in bits 4-7; byte 1 pen in bits 0-3 and width flag in bits
// 4-5 (bits 6-7 carry nothing); then five doubles d0-d4 relative to the
// registration origin:
//   line x1 y1 x2 y2 0;  circle cx cy r 0 2pi;  arc cx cy r start end.
// Registration writes it; the display, print and exports read it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

inline constexpr char kSymbolMagic[] = "KVSYMBOL V1";
inline constexpr std::size_t kSymbolMagicLength = 11;
inline constexpr std::size_t kSymbolHeaderSize = 12;
inline constexpr std::size_t kSymbolRecordSize = 42;
// Symbol paths are kept in buffers of 128 bytes with their NUL.
inline constexpr std::size_t kSymbolPathCapacity = 127;

enum SymbolPartKind : int { spLine = 1, spCircle = 2, spArc = 3 };

struct SymbolPart {
  int kind;        // SymbolPartKind
  int linetype;    // 0-15 as stored
  int widthFlag;   // 0-3
  double d[5];     // line x1 y1 x2 y2 -; circle cx cy r - -; arc cx cy r start end
  int pen = 0;     // 0-15; only the plotter draws in it
};

struct SymbolParts {
  bool valid = false;  // the header is a symbol file's
  std::vector<SymbolPart> parts;
};

// The parts of a file's bytes.
SymbolParts ParseSymbolFile(std::string_view bytes);
// The parts of the file at path; nothing when it cannot be opened (or the path is empty).
std::optional<SymbolParts> LoadSymbolParts(const std::string& path);

// One 42-byte record; the width flag is kept to its two bits, the kind, line
// type and pen to their four.
void EncodeSymbolRecord(const SymbolPart& part, std::uint8_t* out);
// The header followed by every part's record.
std::string EncodeSymbolFile(const std::vector<SymbolPart>& parts);

// Calls segment(x1, y1, x2, y2) for every stroke of a Shift-JIS text in the
// stroke font, in drawing units: the lower left corner of the first cell at
// (x, y), the base line at angle, cells height high, every character advancing
// by the full height; slantFactor leans the glyphs (0 for upright). Single
// bytes take their full-width glyph; characters without a glyph only advance.
template <typename F>
void ForEachStrokeSegment(std::string_view text, double x, double y, double angle, double height,
                          double slantFactor, F&& segment);

// The code of every character of a text, single bytes as their full-width
// form; a lead byte at the end (or before a NUL) ends the text.
std::vector<std::uint16_t> StrokeTextCodes(std::string_view text);
// The glyph of a code (the empty glyph for codes without one).
const std::uint8_t* StrokeGlyphOf(std::uint16_t code);

template <typename F>
void ForEachStrokeSegment(std::string_view text, double x, double y, double angle, double height,
                          double slantFactor, F&& segment) {
  const double cs = angle == 0 ? 1.0 : std::cos(angle), sn = angle == 0 ? 0.0 : std::sin(angle);
  const double k = height / 100.0;
  for (std::uint16_t code : StrokeTextCodes(text)) {
    double lastX = x, lastY = y;
    for (const std::uint8_t* p = StrokeGlyphOf(code);; p += 2) {
      const double gy = p[1] & 0x7F, gx = (p[0] & 0x7F) + gy * slantFactor;
      const double px = x + k * (gx * cs - gy * sn), py = y + k * (gx * sn + gy * cs);
      if (!(p[1] & 0x80)) segment(lastX, lastY, px, py);
      lastX = px, lastY = py;
      if (p[0] & 0x80) break;
    }
    x += height * cs;
    y += height * sn;
  }
}

}  // namespace korvo


#pragma once
// Texts in the stroke font as segments, for outputs that draw texts as strokes
// (printed symbols, registered symbols).

#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvo {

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

#pragma once
// The built-in stroke font: every double-byte character of the code page is a
// short list of pen strokes in a square cell 100 units high, so that texts
// scale, rotate and slant like the geometry and look the same on screen, on
// the plotter and in print.
//
// The tables are generated at build time (tools/strokefont) and compiled in.
// A glyph is a list of 2-byte points: byte 0 bits 0-6 x, bit 7 last point of
// the glyph; byte 1 bits 0-6 y, bit 7 move to the point without drawing. x and
// y are hundredths of the character height from the cell's lower left corner,
// y upwards; x stays within 0-95 and y within 0-100. Every glyph begins with a
// move; the glyph at offset 0 is the single point (0, 0) with both flags.
//
// The code-range functions here are constexpr so that the converter tool
// shares them without linking the core library.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvo {

class TChildForm;

inline constexpr int kStrokeFontSlots = 10592;
inline constexpr int kStrokeCell = 100;  // cell height in glyph units
inline constexpr int kStrokeMaxX = 95;
inline constexpr int kStrokeMaxY = 100;

extern const std::int32_t StrokeFontIndex[kStrokeFontSlots];
extern const std::uint8_t StrokeFontData[];
extern const std::size_t StrokeFontDataSize;

// True for a code the text painter draws: a Shift-JIS double-byte code in the
// JIS X 0208 ranges (non-kanji 0x8140-0x889E, level 1 0x889F-0x9872, level 2
// 0x989F-0x9FFC and 0xE040-0xEA9E) with a valid trail byte.
constexpr bool IsStrokeFontCode(std::uint16_t code) {
  const unsigned trail = code & 0xFF;
  if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return false;
  return (code >= 0x8140 && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEA9E);
}

// The table slot of a code that IsStrokeFontCode accepts: c - 0x813F after codes
// above 0xA000 were lowered by 0x4000 (0x8140 is slot 1, 0xEA9E slot 10591).
constexpr int StrokeFontSlot(std::uint16_t code) {
  const int c = code >= 0xA000 ? code - 0x4000 : code;
  return c - 0x813F;
}

// True for a code in the font's ranges that JIS X 0208 assigns a character to
// (the six last kanji of row 84, 0xEA9F-0xEAA4, lie beyond the ranges): the
// font has a glyph for every one of them except the full-width space.
constexpr bool IsJisX0208Assigned(std::uint16_t code) {
  if (!IsStrokeFontCode(code)) return false;
  // Shift-JIS to JIS row (1-94) and cell (1-94).
  const int lead = code >> 8, trail = code & 0xFF;
  const int rowPair = (lead <= 0x9F ? lead - 0x81 : lead - 0xC1) * 2;
  const int row = trail >= 0x9F ? rowPair + 2 : rowPair + 1;
  const int cell = trail >= 0x9F ? trail - 0x9E : (trail < 0x7F ? trail - 0x3F : trail - 0x40);
  auto in = [cell](int a, int b) { return cell >= a && cell <= b; };
  switch (row) {
    case 1: return true;
    case 2: return in(1, 14) || in(26, 33) || in(42, 48) || in(60, 74) || in(82, 89) || cell == 94;
    case 3: return in(16, 25) || in(33, 58) || in(65, 90);
    case 4: return in(1, 83);
    case 5: return in(1, 86);
    case 6: return in(1, 24) || in(33, 56);
    case 7: return in(1, 33) || in(49, 81);
    case 8: return in(1, 32);
    case 47: return in(1, 51);
    default: return row >= 16 && row <= 83;
  }
}

// The glyph of a code, or the empty glyph at offset 0 when the code is outside
// the font's ranges or has no glyph of its own.
const std::uint8_t* StrokeGlyph(std::uint16_t code);

// One decoded point of a glyph.
struct StrokePoint {
  int x;
  int y;
  bool move;  // move to the point without drawing
  bool last;  // the glyph ends after this point
};

inline StrokePoint DecodeStrokePoint(const std::uint8_t* p) {
  return {p[0] & 0x7F, p[1] & 0x7F, (p[1] & 0x80) != 0, (p[0] & 0x80) != 0};
}

// Every character takes a square cell: the advance is one text height.
inline constexpr double StrokeCellAdvance(double height) { return height; }

// The x of a glyph point leaned by the slant factor (the tangent of the slant
// angle): gx + gy * slantFactor, in glyph units.
inline constexpr double SlantedGlyphX(int gx, int gy, double slantFactor) {
  return gx + gy * slantFactor;
}

// Draws a Shift-JIS text (ending at its end or at a NUL) in the stroke font with
// the current pen: the lower left corner of the first cell at the drawing point
// (x, y), the baseline at angle (radians, counter-clockwise), the cell height
// in drawing units times the current page's DimScale; slant leans the
// characters by TextSlantFactor. Single-byte characters take the glyph of
// their full-width form; characters outside the font's ranges leave an empty
// cell. Small texts may show as their box (TextBoxDisp). True when the text's
// start point lies inside the window.
bool PaintText(TChildForm* form, bool slant, std::string_view text, double x, double y,
               double angle, double height);

// The direction from (x1, y1) to (x2, y2) in [0, 2 pi), turned by -pi when it
// would read upside down (kept = 0), else as it is (kept = 1).
double ComputeUprightTextAngle(const TChildForm* form, int& kept, double x1, double y1,
                               double x2, double y2);

// A label in the system font (the numbers of curve points being entered): its
// bottom edge pixelHeight above the drawing point, in Palette entry
// paletteIndex. Nothing when the point lies outside the window.
void PaintLabelText(TChildForm* form, int pixelHeight, int paletteIndex, double x, double y,
                    std::string_view text);

// The system font of labels.
inline constexpr const char* LabelFontFamily = "IPAGothic";

}  // namespace korvo

#include "core/StrokeFont.h"

namespace korvo {

const std::uint8_t* StrokeGlyph(std::uint16_t code) {
  if (!IsStrokeFontCode(code)) return StrokeFontData;
  const std::int32_t offset = StrokeFontIndex[StrokeFontSlot(code)];
  // The tables are built with the program, but a glyph must still lie whole
  // inside the data (two bytes at least).
  if (offset < 0 || static_cast<std::size_t>(offset) + 2 > StrokeFontDataSize) return StrokeFontData;
  return StrokeFontData + offset;
}

}  // namespace korvo

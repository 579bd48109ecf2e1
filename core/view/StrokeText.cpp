/*
 * Turns a Shift-JIS text into character codes for ForEachStrokeSegment, which finds each code's
 * glyph through StrokeGlyphOf; single bytes become their full-width codes.
 */
#include "core/view/StrokeText.h"

#include "core/Helpers.h"
#include "core/view/StrokeFont.h"
#include "platform/SjisLead.h"

namespace korvo {

std::vector<std::uint16_t> StrokeTextCodes(std::string_view text) {
  std::vector<std::uint16_t> codes;
  for (std::size_t i = 0; i < text.size() && text[i] != '\0';) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(b, SjisLeads::TextWalk)) {
      // A lead byte with no trail byte before the end or a NUL stops the walk instead of making a
      // half character.
      if (i + 1 >= text.size() || text[i + 1] == '\0') break;
      codes.push_back(static_cast<std::uint16_t>(b << 8 | static_cast<unsigned char>(text[i + 1])));
      i += 2;
    } else {
      codes.push_back(ToFullWidthChar(b));
      i += 1;
    }
  }
  return codes;
}

const std::uint8_t* StrokeGlyphOf(std::uint16_t code) { return StrokeGlyph(code); }

}  // namespace korvo

#pragma once
// The Shift-JIS lead-byte test, free of Qt so that every library (the script
// engine too) reads texts by the same rule.

namespace korvo {

// The code page's rule ends the lead bytes at 0xFC. Texts that are drawn or
// laid out (stroke font, text widths, the control-character helpers) take
// 0xFD-0xFF as lead bytes too, so a damaged byte there swallows the next one
// rather than drawing as a single character.
enum class SjisLeads { CodePage, TextWalk };

// True when the byte opens a double-byte character under the rule.
constexpr bool IsSjisLeadByte(unsigned char c, SjisLeads rule = SjisLeads::CodePage) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && (rule == SjisLeads::TextWalk || c <= 0xFC));
}

}  // namespace korvo

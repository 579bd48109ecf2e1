#include "platform/CaretNotation.h"

#include "platform/SjisLead.h"

namespace korvo {

namespace {

// The length of the character at i: 2 for a lead byte with a valid second
// byte after it; a lead byte before anything else is a byte of its own.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  if (!IsSjisLeadByte(static_cast<unsigned char>(text[i])) || i + 1 >= text.size()) return 1;
  const auto trail = static_cast<unsigned char>(text[i + 1]);
  return trail >= 0x40 && trail <= 0xFC && trail != 0x7F ? 2 : 1;
}

}  // namespace

std::string EncodeCarets(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = CharacterLength(text, i);
    const auto c = static_cast<unsigned char>(text[i]);
    if (n == 2) {
      out.append(text.substr(i, 2));
    } else if (IsSjisLeadByte(c)) {
      // No character: before "^J" it would take the caret as its second byte.
    } else if (c < 0x20) {
      out += '^';
      out += char(c + 0x40);
    } else if (c == '^') {
      out += "^ ";
    } else {
      out += char(c);
    }
    i += n;
  }
  return out;
}

std::string DecodeCarets(std::string_view text) {
  if (text.find('^') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = CharacterLength(text, i);
    if (n == 1 && text[i] == '^' && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next == ' ' || (next >= 0x40 && next <= 0x5F)) {
        out += next == ' ' ? '^' : char(next - 0x40);
        i += 2;
        continue;
      }
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace korvo

#pragma once
// Caret notation, the way DXF files carry control characters in a text: a
// control character 0x00-0x1F is '^' and the character 0x40 above it ("^J"
// for a line feed, "^@" for NUL), and a caret itself is "^ ". Texts are
// Shift-JIS: both directions walk characters, so the second byte of a
// double-byte character (which may be 0x5E, '^') is never taken for one.

#include <string>
#include <string_view>

namespace korvo {

// The text with every control character 0x00-0x1F and every caret in caret
// notation; nothing of it can end a line. DEL stays; a lead byte without a
// second byte, which is no character, is left out.
std::string EncodeCarets(std::string_view text);

// The reverse: "^ " becomes a caret and '^' before '@' to '_' its control
// character; any other caret (one written by a program that does not escape
// carets) stays as it is.
std::string DecodeCarets(std::string_view text);

}  // namespace korvo

#include "platform/CaretNotation.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

// Both ways by characters: the second byte of タ (0x83 0x5E) reads as '^' and
// that of ソ (0x83 0x5C) as '\\', and neither is a caret.
TEST(CaretNotation, ControlsAndCaretsBothWaysNeverInsideADoubleByteCharacter) {
  const struct {
    std::string text, encoded;
  } cases[] = {
      {"A\nB", "A^JB"},
      {"A\r\nB", "A^M^JB"},
      {std::string("A\0B", 3), "A^@B"},
      {"\x01\x03\t\x1b\x1f", "^A^C^I^[^_"},
      {"x^2^", "x^ 2^ "},
      {"^J", "^ J"},
      {"A\x7F", "A\x7F"},
      {"\x83\x5E\x83\x5C\x83\x5EJ", "\x83\x5E\x83\x5C\x83\x5EJ"},
      {"\x83\x5E^\x0A", "\x83\x5E^ ^J"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeCarets(c.text), c.encoded) << c.encoded;
    EXPECT_EQ(DecodeCarets(c.encoded), c.text) << c.encoded;
  }
  // A lead byte without a second byte is no character: before "^J" it would
  // read as one with the caret.
  EXPECT_EQ(EncodeCarets("A\x82\nB\x82"), "A^JB");
  // Carets of a writer that does not escape them stay.
  EXPECT_EQ(DecodeCarets("x^2 y^a ^"), "x^2 y^a ^");
}

}  // namespace
}  // namespace korvo

#pragma once
// The scanner of the script language: case-insensitive words, the three comment
// forms, quoted strings with '' and #nn, decimal and $hex integers and reals.
// Positions are byte offsets into the script text.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo::pascal {

enum class Tok : std::uint8_t {
  Eof, Ident, IntLit, RealLit, StrLit, Error,
  // symbols
  Plus, Minus, Star, Slash, Eq, Ne, Lt, Le, Gt, Ge, Assign, LParen, RParen,
  LBracket, RBracket, Comma, Semicolon, Colon, Dot, DotDot, Caret, At,
  // reserved words
  And, Array, Begin, Case, Const, Div, Do, Downto, Else, End, Except, Finally,
  For, Function, If, In, Mod, Nil, Not, Of, Or, Procedure, Program, Record,
  Repeat, Set, Shl, Shr, Then, To, Try, Type, Until, Uses, Var, While, With, Xor,
};

struct Token {
  Tok kind = Tok::Eof;
  int pos = 0;          // byte offset of the first character
  std::string text;     // identifier in upper case, or the string literal's bytes
  std::int64_t ival = 0;
  double dval = 0;
  std::uint16_t error = 0;  // for Tok::Error: the engine code
};

class Lexer {
 public:
  explicit Lexer(std::string_view src) : src_(src) {}
  Token Next();

 private:
  bool SkipBlanks(Token& err);
  bool ReadString(Token& t);
  std::string_view src_;
  std::size_t p_ = 0;
};

}  // namespace korvo::pascal

#include "script/engine/Lexer.h"

#include "script/engine/ScriptErrors.h"
#include "platform/SjisLead.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace korvo::pascal {

namespace {

// A double-byte character must be skipped whole inside comments and strings:
// its second byte may be '}' or ')'.

struct Keyword {
  const char* word;
  Tok tok;
};
constexpr Keyword kKeywords[] = {
    {"AND", Tok::And}, {"ARRAY", Tok::Array}, {"BEGIN", Tok::Begin}, {"CASE", Tok::Case},
    {"CONST", Tok::Const}, {"DIV", Tok::Div}, {"DO", Tok::Do}, {"DOWNTO", Tok::Downto},
    {"ELSE", Tok::Else}, {"END", Tok::End}, {"EXCEPT", Tok::Except}, {"FINALLY", Tok::Finally},
    {"FOR", Tok::For}, {"FUNCTION", Tok::Function}, {"IF", Tok::If}, {"IN", Tok::In},
    {"MOD", Tok::Mod}, {"NIL", Tok::Nil}, {"NOT", Tok::Not}, {"OF", Tok::Of}, {"OR", Tok::Or},
    {"PROCEDURE", Tok::Procedure}, {"PROGRAM", Tok::Program}, {"RECORD", Tok::Record},
    {"REPEAT", Tok::Repeat}, {"SET", Tok::Set}, {"SHL", Tok::Shl}, {"SHR", Tok::Shr},
    {"THEN", Tok::Then}, {"TO", Tok::To}, {"TRY", Tok::Try}, {"TYPE", Tok::Type},
    {"UNTIL", Tok::Until}, {"USES", Tok::Uses}, {"VAR", Tok::Var}, {"WHILE", Tok::While},
    {"WITH", Tok::With}, {"XOR", Tok::Xor},
};

}  // namespace

bool Lexer::SkipBlanks(Token& err) {
  for (;;) {
    while (p_ < src_.size() && static_cast<unsigned char>(src_[p_]) <= ' ') ++p_;
    if (p_ >= src_.size()) return true;
    char c = src_[p_];
    std::size_t start = p_;
    if (c == '{' || (c == '(' && p_ + 1 < src_.size() && src_[p_ + 1] == '*')) {
      bool brace = c == '{';
      p_ += brace ? 1 : 2;
      for (;;) {
        if (p_ >= src_.size()) {
          err.kind = Tok::Error;
          err.pos = static_cast<int>(start);
          err.error = kErrBadComment;
          return false;
        }
        unsigned char b = static_cast<unsigned char>(src_[p_]);
        if (IsSjisLeadByte(b)) {
          p_ += 2;
        } else if (brace && b == '}') {
          ++p_;
          break;
        } else if (!brace && b == '*' && p_ + 1 < src_.size() && src_[p_ + 1] == ')') {
          p_ += 2;
          break;
        } else {
          ++p_;
        }
      }
    } else if (c == '/' && p_ + 1 < src_.size() && src_[p_ + 1] == '/') {
      while (p_ < src_.size() && src_[p_] != '\n') {
        p_ += IsSjisLeadByte(static_cast<unsigned char>(src_[p_])) ? 2 : 1;
      }
    } else {
      return true;
    }
  }
}

bool Lexer::ReadString(Token& t) {
  t.kind = Tok::StrLit;
  for (;;) {
    if (p_ < src_.size() && src_[p_] == '\'') {
      ++p_;
      for (;;) {
        if (p_ >= src_.size() || src_[p_] == '\n' || src_[p_] == '\r') {
          t.kind = Tok::Error;
          t.error = kErrBadString;
          return false;
        }
        unsigned char b = static_cast<unsigned char>(src_[p_]);
        if (b == '\'') {
          if (p_ + 1 < src_.size() && src_[p_ + 1] == '\'') {
            t.text += '\'';
            p_ += 2;
            continue;
          }
          ++p_;
          break;
        }
        if (IsSjisLeadByte(b) && p_ + 1 < src_.size()) {
          t.text += src_.substr(p_, 2);
          p_ += 2;
        } else {
          t.text += static_cast<char>(b);
          ++p_;
        }
      }
    } else if (p_ < src_.size() && src_[p_] == '#') {
      ++p_;
      long v = 0;
      bool hex = p_ < src_.size() && src_[p_] == '$';
      if (hex) ++p_;
      std::size_t d0 = p_;
      while (p_ < src_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(src_[p_]))
                                      : std::isdigit(static_cast<unsigned char>(src_[p_])))) {
        v = v * (hex ? 16 : 10) + (std::isdigit(static_cast<unsigned char>(src_[p_]))
                                       ? src_[p_] - '0'
                                       : (std::toupper(static_cast<unsigned char>(src_[p_])) - 'A' + 10));
        if (v > 255) break;
        ++p_;
      }
      if (p_ == d0 || v > 255) {
        t.kind = Tok::Error;
        t.error = kErrBadString;
        return false;
      }
      t.text += static_cast<char>(v);
    } else {
      return true;
    }
  }
}

Token Lexer::Next() {
  Token t;
  if (!SkipBlanks(t)) return t;
  t.pos = static_cast<int>(p_);
  if (p_ >= src_.size()) {
    t.kind = Tok::Eof;
    return t;
  }
  unsigned char c = static_cast<unsigned char>(src_[p_]);
  if (std::isalpha(c) || c == '_') {
    std::size_t s = p_;
    while (p_ < src_.size() &&
           (std::isalnum(static_cast<unsigned char>(src_[p_])) || src_[p_] == '_')) {
      ++p_;
    }
    t.text.assign(src_.substr(s, p_ - s));
    for (char& ch : t.text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    t.kind = Tok::Ident;
    for (const Keyword& k : kKeywords) {
      if (t.text == k.word) {
        t.kind = k.tok;
        break;
      }
    }
    return t;
  }
  if (std::isdigit(c) || c == '$') {
    std::size_t s = p_;
    if (c == '$') {
      ++p_;
      std::size_t d0 = p_;
      while (p_ < src_.size() && std::isxdigit(static_cast<unsigned char>(src_[p_]))) ++p_;
      std::uint64_t v = 0;
      auto r = std::from_chars(src_.data() + d0, src_.data() + p_, v, 16);
      if (p_ == d0 || r.ec != std::errc() || v > 0xFFFFFFFFull) {
        t.kind = Tok::Error;
        t.error = kErrSyntax;
        return t;
      }
      // $FFFFFFFF is -1 as a 32-bit integer.
      t.kind = Tok::IntLit;
      t.ival = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
      return t;
    }
    while (p_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[p_]))) ++p_;
    bool real = false;
    if (p_ + 1 < src_.size() && src_[p_] == '.' && std::isdigit(static_cast<unsigned char>(src_[p_ + 1]))) {
      real = true;
      ++p_;
      while (p_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[p_]))) ++p_;
    }
    if (p_ < src_.size() && (src_[p_] == 'e' || src_[p_] == 'E')) {
      std::size_t q = p_ + 1;
      if (q < src_.size() && (src_[q] == '+' || src_[q] == '-')) ++q;
      if (q < src_.size() && std::isdigit(static_cast<unsigned char>(src_[q]))) {
        real = true;
        p_ = q;
        while (p_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[p_]))) ++p_;
      }
    }
    std::string num(src_.substr(s, p_ - s));
    if (real) {
      t.kind = Tok::RealLit;
      t.dval = std::strtod(num.c_str(), nullptr);
    } else {
      std::uint64_t v = 0;
      auto r = std::from_chars(num.data(), num.data() + num.size(), v);
      if (r.ec != std::errc() || v > 0x7FFFFFFFull) {
        // Too large for an integer: it is a real, as Pascal reads it.
        t.kind = Tok::RealLit;
        t.dval = std::strtod(num.c_str(), nullptr);
      } else {
        t.kind = Tok::IntLit;
        t.ival = static_cast<std::int64_t>(v);
      }
    }
    return t;
  }
  if (c == '\'' || c == '#') {
    ReadString(t);
    return t;
  }
  ++p_;
  auto two = [&](char next) {
    if (p_ < src_.size() && src_[p_] == next) {
      ++p_;
      return true;
    }
    return false;
  };
  switch (c) {
    case '+': t.kind = Tok::Plus; break;
    case '-': t.kind = Tok::Minus; break;
    case '*': t.kind = Tok::Star; break;
    case '/': t.kind = Tok::Slash; break;
    case '=': t.kind = Tok::Eq; break;
    case '<': t.kind = two('>') ? Tok::Ne : (two('=') ? Tok::Le : Tok::Lt); break;
    case '>': t.kind = two('=') ? Tok::Ge : Tok::Gt; break;
    case ':': t.kind = two('=') ? Tok::Assign : Tok::Colon; break;
    case '(': t.kind = Tok::LParen; break;
    case ')': t.kind = Tok::RParen; break;
    case '[': t.kind = Tok::LBracket; break;
    case ']': t.kind = Tok::RBracket; break;
    case ',': t.kind = Tok::Comma; break;
    case ';': t.kind = Tok::Semicolon; break;
    case '.': t.kind = two('.') ? Tok::DotDot : Tok::Dot; break;
    case '^': t.kind = Tok::Caret; break;
    case '@': t.kind = Tok::At; break;
    default:
      t.kind = Tok::Error;
      t.error = kErrBadChar;
      break;
  }
  return t;
}

}  // namespace korvo::pascal

/*
 * Checks and evaluates what the user types on the input line. ParseInput strips an optional d
 * prefix and refuses characters outside the arithmetic set. It then reads one number, or a pair
 * split by a comma or blank, through ReadPart. ReadPart sends text with an operator after its
 * first character to the Evaluator, a recursive-descent parser over Sum, Product and Factor that
 * reads one token ahead through Next. Anything else is read as a plain decimal and checked against
 * kInputLimit. An evaluated part makes ParseInput rewrite the entry as formatted numbers instead
 * of returning values, so the caller shows it and a second Enter reads it as plain numbers.
 */
#include "core/input/Expression.h"

#include "core/input/Command.h"
#include "core/Helpers.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvo {

namespace {

// ReadPart refuses plain numbers above this once the factor has been applied; evaluated results
// are not checked against it.
constexpr double kInputLimit = 100000.0;
// Deeper nesting than an entry of the input line can hold is refused, not recursed into.
constexpr int kMaxNesting = 300;

// A decimal number as checked by the callers, whatever the locale. Digits
// without a fraction may end in "."; a leading "+" is dropped.
double ReadDecimal(std::string_view s) {
  // std::from_chars accepts a '-' but not a '+', so the plus is cut here.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0.0;
  // Callers pass only digits and one point, so an out-of-range result is either too large or too
  // small. A nonzero digit before the point means overflow and gives an infinity with the sign;
  // when there is no point, find gives npos, so any nonzero digit counts. Otherwise the value
  // underflowed to zero. A 400-digit integer gives HUGE_VAL; "0." followed by 400 zeros and a 1
  // gives 0.
  if (std::from_chars(s.data(), s.data() + s.size(), v).ec == std::errc::result_out_of_range)
    v = s.find_first_of("123456789") < s.find('.') ? (s.front() == '-' ? -HUGE_VAL : HUGE_VAL) : 0.0;
  return v;
}

enum TokenKind { tkEnd, tkNumber, tkAdd, tkSub, tkMul, tkDiv, tkOpen, tkClose, tkInvalid };

// Holds one lookahead token in token_, with its value in number_ when it is a number. Each grammar
// method starts on its first token and leaves the token after it. The first error stored in error_
// stays, because every loop stops on it.
class Evaluator {
 public:
  // The first token is read here so that Run can start on it.
  explicit Evaluator(std::string_view text) : text_(text) { Next(); }

  int Run(double& value) {
    double v = Sum();
    // A sum that ends before the text does, as in "2 3", leaves a token behind and gives
    // exTextLeft.
    if (error_ == exOk && token_ != tkEnd) error_ = exTextLeft;
    // An overflow such as the product of two huge numbers gives an infinity, which is reported as
    // a division by zero so that no value is shown.
    if (error_ == exOk && !std::isfinite(v)) error_ = exDivideByZero;
    if (error_ == exOk) value = v;
    return error_;
  }

 private:
  // A number is digits with an optional point and fraction. A leading point is not a number here,
  // so ".5" starts with tkInvalid, which no grammar rule accepts.
  void Next() {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (pos_ >= text_.size()) {
      token_ = tkEnd;
      return;
    }
    char c = text_[pos_];
    if (c >= '0' && c <= '9') {
      std::size_t start = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '.') {
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      }
      number_ = ReadDecimal(text_.substr(start, pos_ - start));
      token_ = tkNumber;
      return;
    }
    ++pos_;
    switch (c) {
      case '+': token_ = tkAdd; break;
      case '-': token_ = tkSub; break;
      case '*': token_ = tkMul; break;
      case '/': token_ = tkDiv; break;
      case '(': token_ = tkOpen; break;
      case ')': token_ = tkClose; break;
      default: token_ = tkInvalid; break;
    }
  }

  // A sign is taken only in front of a whole sum, never before a factor: "2*-3" fails with
  // exOperandExpected, while "2*(-3)" gives -6. The sign applies to the first product only, so
  // "-2*3+1" is (-6)+1 = -5.
  double Sum() {
    bool negate = false;
    if (token_ == tkAdd || token_ == tkSub) {
      negate = token_ == tkSub;
      Next();
    }
    double v = Product();
    if (negate) v = -v;
    while (error_ == exOk && (token_ == tkAdd || token_ == tkSub)) {
      bool add = token_ == tkAdd;
      Next();
      double w = Product();
      v = add ? v + w : v - w;
    }
    return v;
  }

  // Multiplies and divides left to right, so "8/2*3" is 12. A divisor of exactly 0 sets
  // exDivideByZero and leaves v unchanged, and the loop then stops.
  double Product() {
    double v = Factor();
    while (error_ == exOk && (token_ == tkMul || token_ == tkDiv)) {
      bool mul = token_ == tkMul;
      Next();
      double w = Factor();
      if (error_ != exOk) break;
      if (mul) {
        v *= w;
      } else if (w == 0.0) {
        error_ = exDivideByZero;
      } else {
        v /= w;
      }
    }
    return v;
  }

  double Factor() {
    if (token_ == tkNumber) {
      double v = number_;
      Next();
      return v;
    }
    if (token_ == tkOpen) {
      // Each open parenthesis counts one level, and the 301st nested one is refused as
      // exOperandExpected.
      if (++depth_ > kMaxNesting) {
        error_ = exOperandExpected;
        return 0.0;
      }
      Next();
      double v = Sum();
      --depth_;
      if (error_ != exOk) return v;
      if (token_ != tkClose) {
        error_ = exMissingParen;
        return v;
      }
      Next();
      return v;
    }
    error_ = exOperandExpected;
    return 0.0;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  TokenKind token_ = tkEnd;
  double number_ = 0.0;
  int error_ = exOk;
  int depth_ = 0;
};

// Only spaces count as blanks; any other whitespace is refused by the character check in
// ParseInput.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// An operator after the first character makes the text an expression (a sign
// in front is part of a plain number).
bool IsExpression(std::string_view s) { return s.size() > 1 && s.substr(1).find_first_of("+-*/") != s.npos; }

// The whole text as one decimal number: [sign] digits [. digits], or [sign] . digits.
bool ReadPlainNumber(std::string_view s, double& value) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  // At least one digit is needed on either side of the point, and nothing may follow it: "5." and
  // ".5" pass, while "." and "5a" do not.
  if (digits == 0 || i != s.size()) return false;
  value = ReadDecimal(s);
  // An overflow reads as an infinity and is refused here; ReadPart reports that as kBadCharacter.
  return std::isfinite(value);
}

const char* const kNoEntry = "数値未入力";
const char* const kBadCharacter = "不正な文字が混じっています";
const char* const kCannotEvaluate = "演算できません";
const char* const kTooLarge = "入力許容値オーバー";
const char* const kCommaInNumber = "単項入力なのに \",\" があります";
const char* const kNoSeparator = "２項入力なのに \",\" がありません";

// partEvaluated tells the caller to rewrite the entry rather than return a value.
enum PartResult { partRefused, partNumber, partEvaluated };

// One number or one coordinate: an expression is evaluated, a plain number read
// and multiplied by factor before its limit is checked.
PartResult ReadPart(std::string_view part, double& value, std::string& message, double factor = 1.0) {
  part = TrimBlanks(part);
  if (part.empty()) {
    message = kNoEntry;
    return partRefused;
  }
  // Evaluated parts skip both the factor and the limit.
  if (IsExpression(part)) {
    if (EvalExpression(part, value) != exOk) {
      message = kCannotEvaluate;
      return partRefused;
    }
    return partEvaluated;
  }
  if (!ReadPlainNumber(part, value)) {
    message = kBadCharacter;
    return partRefused;
  }
  // With a factor of 0.5, "d150000" becomes 75000 and passes the limit.
  value *= factor;
  if (value > kInputLimit) {
    message = kTooLarge;
    return partRefused;
  }
  return partNumber;
}

}  // namespace

int EvalExpression(std::string_view text, double& value) { return Evaluator(text).Run(value); }

// Any finite double fits: the largest prints 309 integer digits, plus a sign, a point and ten
// decimals.
std::string FormatEvaluated(double value) {
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.10f", value);
  std::string text = buffer;
  StripTrailingZeros(text);
  return text;
}

int ParseInput(std::string& entry, std::int32_t flags, double& x, double& y, double& value,
               std::string& message) {
  // message starts empty, so flags with neither mode set return prRefused without any text.
  message.clear();
  std::string_view text = entry;
  bool halve = false;
  // The d prefix is looked for only in the very first character, before blanks are trimmed. Only
  // the number mode uses it.
  if (!text.empty() && (text.front() == 'd' || text.front() == 'D')) {
    halve = true;
    text.remove_prefix(1);
  }
  if (TrimBlanks(text).empty()) {
    message = kNoEntry;
    return prRefused;
  }
  // Only blanks and the ASCII range '(' to '9' pass. That range holds the parentheses, the four
  // operators, the comma, the point and the digits.
  for (char c : text) {
    if (c != ' ' && !(c >= 0x28 && c <= 0x39)) {
      message = kBadCharacter;
      return prRefused;
    }
  }

  if (flags & ifNumber) {
    if (text.find(',') != text.npos) {
      message = kCommaInNumber;
      return prRefused;
    }
    // A diameter typed for a radius is halved before the limit applies.
    double v = 0.0;
    PartResult r = ReadPart(text, v, message, halve ? 0.5 : 1.0);
    if (r == partRefused) return prRefused;
    // "d(10+2)" evaluates to 12 and is halved to 6 here. The entry is rewritten to the formatted 6
    // without the d, so the second Enter reads 6 as it stands.
    if (halve && r == partEvaluated) v *= 0.5;
    if (r == partEvaluated) {
      entry = FormatEvaluated(v);
      return prEvaluated;
    }
    value = v;
    return prAccepted;
  }

  if (flags & ifCoordinate) {
    std::size_t split = text.find(',');
    // Without a comma, the pair is split at the first blank after the first non-blank character:
    // "3 4" splits at index 1, while "34" has no such blank and is refused.
    if (split == text.npos) split = TrimBlanks(text).empty() ? text.npos : text.find(' ', text.find_first_not_of(' '));
    if (split == text.npos) {
      message = kNoSeparator;
      return prRefused;
    }
    double vx = 0.0, vy = 0.0;
    PartResult rx = ReadPart(text.substr(0, split), vx, message);
    if (rx == partRefused) return prRefused;
    // Further blanks after a blank separator are trimmed by ReadPart, so "3   4" also reads as 3
    // and 4.
    PartResult ry = ReadPart(text.substr(split + 1), vy, message);
    if (ry == partRefused) return prRefused;
    // One evaluated part rewrites both parts, so "1+1,4" becomes the formatted 2 and 4 and needs a
    // second Enter.
    if (rx == partEvaluated || ry == partEvaluated) {
      entry = FormatEvaluated(vx) + "," + FormatEvaluated(vy);
      return prEvaluated;
    }
    x = vx;
    y = vy;
    return prAccepted;
  }
  return prRefused;
}

}  // namespace korvo

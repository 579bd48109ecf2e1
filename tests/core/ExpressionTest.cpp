// The arithmetic of the input line: the evaluator's values and error codes,
// and the check of number and coordinate entries with every message.

#include "core/input/Command.h"
#include "core/input/Expression.h"
#include "core/Helpers.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>
#include <string>

namespace korvo {
namespace {

// The cases pin precedence, left-to-right grouping (2-3-4 is -5, 8/2/2 is 2), a sign allowed only
// at the start (2*-3 is refused), a leading point refused, text left after a whole expression, and
// division by zero even inside brackets.
TEST(EvalExpressionTest, ValuesAndErrorCodes) {
  struct Case {
    const char* text;
    int error;
    double value;
  };
  const Case cases[] = {
      {" 2 + 3 * 4 ", exOk, 14},  {"2-3-4", exOk, -5},   {"8/2/2", exOk, 2},     {"-2*3", exOk, -6},
      {"+(1+2)*2", exOk, 6},      {"1.5*2", exOk, 3},    {"10/4", exOk, 2.5},    {"2*(3+4", exMissingParen, 0},
      {"2*", exOperandExpected, 0}, {"2*-3", exOperandExpected, 0}, {".5+1", exOperandExpected, 0},
      {"2 3", exTextLeft, 0},     {"2*3)", exTextLeft, 0}, {"1,2", exTextLeft, 0}, {"1/0", exDivideByZero, 0},
      {"1/(2-2)+5", exDivideByZero, 0},
  };
  for (const Case& c : cases) {
    // The value starts at -1 so the check below shows it is untouched whenever an error code is
    // returned.
    double v = -1.0;
    EXPECT_EQ(EvalExpression(c.text, v), c.error) << c.text;
    if (c.error == exOk) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    } else {
      EXPECT_EQ(v, -1.0) << c.text << ": the value is written only on success";
    }
  }
  // Nesting deeper than any entry is refused without exhausting the stack.
  double v = 0;
  // 100000 open brackets must give an error code rather than a value.
  EXPECT_NE(EvalExpression(std::string(100000, '(') + "1", v), exOk);
}

// ParseInput returns accepted with value or x and y filled, evaluated with the entry replaced by
// the computed text and the outputs left alone, or refused with a message; a leading d or D halves
// the number before the limit check, so d150000 gives 75000 while d200002 is over.
TEST(ParseInputTest, EntriesAndOutcomes) {
  const std::int32_t num = ifNumber, xy = ifCoordinate;
  struct Case {
    std::int32_t flags;
    const char* entry;  // as typed (UTF-8; full-width characters allowed)
    int result;
    const char* message;  // refusals
    const char* replaced; // evaluated entries
    double value, x, y;   // accepted entries
  };
  // An empty string marks an expected message or replacement that must be empty.
  const char* none = "";
  // Beyond the range of a double: below it reads as 0, above it is no number.
  const std::string tiny = "0." + std::string(400, '0') + "1";
  const std::string huge = "-1" + std::string(320, '0');
  // 100001 is over the limit while -200000 is accepted; an entry with neither the number nor the
  // coordinate flag, as in the last case, is refused with an empty message.
  const Case cases[] = {
      {num, "12.5", prAccepted, none, none, 12.5, 0, 0},
      {num, "d20", prAccepted, none, none, 10, 0, 0},
      {num, "D7", prAccepted, none, none, 3.5, 0, 0},
      {num, "-5", prAccepted, none, none, -5, 0, 0},
      {num, "-200000", prAccepted, none, none, -200000, 0, 0},
      {num, " 7 ", prAccepted, none, none, 7, 0, 0},
      {num, "１２", prAccepted, none, none, 12, 0, 0},
      {num, "10/4", prEvaluated, none, "2.5", 0, 0, 0},
      {num, "4/2", prEvaluated, none, "2", 0, 0, 0},
      {num, "0-5", prEvaluated, none, "-5", 0, 0, 0},
      {num, "0.1*3", prEvaluated, none, "0.3", 0, 0, 0},
      {num, "d10/4", prEvaluated, none, "1.25", 0, 0, 0},
      {num, "200000*2", prEvaluated, none, "400000", 0, 0, 0},
      {num, "1/0", prRefused, "演算できません", none, 0, 0, 0},
      {num, "2*(3+4", prRefused, "演算できません", none, 0, 0, 0},
      {num, "2*3)", prRefused, "演算できません", none, 0, 0, 0},
      {num, "1+", prRefused, "演算できません", none, 0, 0, 0},
      {num, "2(3)", prRefused, "不正な文字が混じっています", none, 0, 0, 0},
      {num, "1.2.3", prRefused, "不正な文字が混じっています", none, 0, 0, 0},
      {num, "12a", prRefused, "不正な文字が混じっています", none, 0, 0, 0},
      {num, "1e5", prRefused, "不正な文字が混じっています", none, 0, 0, 0},
      {num, "100001", prRefused, "入力許容値オーバー", none, 0, 0, 0},
      // The halving comes before the limit.
      {num, "d150000", prAccepted, none, none, 75000, 0, 0},
      {num, "d200002", prRefused, "入力許容値オーバー", none, 0, 0, 0},
      {num, tiny.c_str(),
       prAccepted, none, none, 0, 0, 0},
      {num, huge.c_str(),
       prRefused, "不正な文字が混じっています", none, 0, 0, 0},
      {num, "", prRefused, "数値未入力", none, 0, 0, 0},
      {num, "d", prRefused, "数値未入力", none, 0, 0, 0},
      {num, "3,4", prRefused, "単項入力なのに \",\" があります", none, 0, 0, 0},
      {xy, "3,4", prAccepted, none, none, 0, 3, 4},
      {xy, "3 4", prAccepted, none, none, 0, 3, 4},
      {xy, "-1.5, 2", prAccepted, none, none, 0, -1.5, 2},
      {xy, "d3,4", prAccepted, none, none, 0, 3, 4},
      {xy, "1+1,2", prEvaluated, none, "2,2", 0, 0, 0},
      {xy, "3,4*2", prEvaluated, none, "3,8", 0, 0, 0},
      {xy, "3,", prRefused, "数値未入力", none, 0, 0, 0},
      {xy, ",4", prRefused, "数値未入力", none, 0, 0, 0},
      {xy, "3", prRefused, "２項入力なのに \",\" がありません", none, 0, 0, 0},
      {xy, "3,4,5", prRefused, "不正な文字が混じっています", none, 0, 0, 0},
      {xy, "1/0,2", prRefused, "演算できません", none, 0, 0, 0},
      {xy, "100001,0", prRefused, "入力許容値オーバー", none, 0, 0, 0},
      {ifText, "5", prRefused, none, none, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // As the input line hands it over: Shift-JIS, full-width characters made half-width.
    std::string entry = U8ToSjis(c.entry);
    ToHalfWidth(entry);
    const std::string before = entry;
    // Outputs start at -9 so untouched ones can be recognised.
    double x = -9, y = -9, value = -9;
    std::string message;
    int result = ParseInput(entry, c.flags, x, y, value, message);
    EXPECT_EQ(result, c.result) << c.entry;
    EXPECT_EQ(message, c.message) << c.entry;
    if (c.result == prEvaluated) {
      EXPECT_EQ(entry, c.replaced) << c.entry;
    } else {
      EXPECT_EQ(entry, before) << c.entry << ": only an evaluated entry is replaced";
    }
    if (c.result == prAccepted && (c.flags & ifNumber)) {
      EXPECT_DOUBLE_EQ(value, c.value) << c.entry;
    }
    if (c.result == prAccepted && (c.flags & ifCoordinate)) {
      EXPECT_DOUBLE_EQ(x, c.x) << c.entry;
      EXPECT_DOUBLE_EQ(y, c.y) << c.entry;
    }
    // A refused or evaluated entry leaves value and x untouched.
    if (c.result != prAccepted) {
      EXPECT_EQ(value, -9) << c.entry;
      EXPECT_EQ(x, -9) << c.entry;
    }
  }
}

}  // namespace
}  // namespace korvo

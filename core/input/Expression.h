#pragma once
// The arithmetic of the input line: a small evaluator over doubles and the
// check of an entry typed for a number or a coordinate pair. Entries are
// half-width text (the input line converts full-width characters first).

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

// Error codes of EvalExpression.
enum ExpressionError : int {
  exOk = 0,
  exMissingParen = 1,    // a sum in parentheses not closed by ")"
  exOperandExpected = 2, // a factor that is neither a number nor "("
  exTextLeft = 3,        // tokens left after the whole sum
  exDivideByZero = 4,    // a quotient with divisor 0 (no value to show)
};

// sum = [sign] product { (+|-) product }; product = factor { (*|/) factor };
// factor = number | "(" sum ")". Blanks are skipped. The value is written only
// on success; a result that is not finite counts as a division by zero.
int EvalExpression(std::string_view text, double& value);

// Results of ParseInput.
enum ParseResult : int {
  prRefused = 0,    // the message says why (empty when neither mode applies)
  prAccepted = 1,   // x, y or value hold the entry
  prEvaluated = 2,  // the entry was replaced by its evaluated value
};

// Checks an entry of the input line for the modes of flags (ifNumber, then
// ifCoordinate). A number goes to value, a coordinate pair to x and y (the
// local origin is the caller's). A refusal leaves its text in message (UTF-8).
int ParseInput(std::string& entry, std::int32_t flags, double& x, double& y, double& value,
               std::string& message);

// The value as the input line shows an evaluated entry: "%.10f" without trailing zeros.
std::string FormatEvaluated(double value);

}  // namespace korvo

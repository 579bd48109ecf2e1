#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <optional>

namespace korvo {
namespace {

TEST(Numbers, FiniteOnly) {
  struct Case {
    const char* text;
    std::optional<double> whole;  // FiniteNumber
    double leading;               // LeadingFiniteNumber
  };
  const Case cases[] = {
      {"2.5", 2.5, 2.5},           {"+2.5", 2.5, 2.5},      {"-1E-5", -1e-5, -1e-5},
      {"4.85mm", std::nullopt, 4.85}, {" 3", std::nullopt, 0}, {"", std::nullopt, 0},
      {"+", std::nullopt, 0},      {"abc", std::nullopt, 0}, {"1e308", 1e308, 1e308},
      {"nan", std::nullopt, 0},    {"-NaN", std::nullopt, 0}, {"nan(1)", std::nullopt, 0},
      {"inf", std::nullopt, 0},    {"+Infinity", std::nullopt, 0}, {"-inf5", std::nullopt, 0},
      {"1e999", std::nullopt, 0},  {"-1e999mm", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FiniteNumber(c.text), c.whole) << '"' << c.text << '"';
    EXPECT_EQ(LeadingFiniteNumber(c.text), c.leading) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace korvo

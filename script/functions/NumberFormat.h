#pragma once
// The format routine of IntToStrF and FloatToStrF: a format text holding
// exactly one conversion, "%" ["-"] [width] ["." precision] type, with the
// type matching the argument (d, u, x for an integer; e, f, g, n, m for a
// floating-point value); "%%" stands for a percent sign. Anything else is
// refused, so that no script text ever reaches a C formatting function.

#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

std::optional<std::string> FormatInteger(const std::string& format, std::int32_t value);
std::optional<std::string> FormatFloat(const std::string& format, double value);

// A double as DebFloat shows it: general format, up to 15 significant digits.
std::string GeneralFloat(double value, int precision = 15);

}  // namespace korvo

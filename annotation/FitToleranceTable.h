#pragma once
// The limit deviations of the twelve ISO fits that the dimension edit dialog
// offers, and the tolerance texts made from them.

#include <array>
#include <string>

namespace korvo {

// The fits in the order their buttons are tested when a fit symbol is removed.
enum FitSymbol : int { fsH6, fsH7, fsH8, fsM6, fsF6, fsP6, fsh6, fsh7, fsh8, fsm6, fsf6, fsp6 };
inline constexpr int kFitCount = 12;
// Nominal-size steps: up to 3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315, 400
// and 500 mm; the last step serves every larger size.
inline constexpr int kFitSizeSteps = 13;

// The symbol as written after a dimension text: "H6" ... "p6".
const char* FitSymbolText(int fit);

// Upper and lower limit deviation in micrometres.
struct FitDeviation {
  int Upper;
  int Lower;
};
extern const std::array<std::array<FitDeviation, kFitSizeSteps>, kFitCount> FitToleranceTable;

// The size step of a nominal size: the first whose upper bound the size does
// not exceed, the last for anything larger (0 and below take the first).
int FitSizeStep(double size);

// The tolerance texts of a fit at a size step: the deviation in millimetres
// with its sign and three decimals, "+0" / "-0" for zero.
std::string FitUpperText(int fit, int step);
std::string FitLowerText(int fit, int step);

}  // namespace korvo

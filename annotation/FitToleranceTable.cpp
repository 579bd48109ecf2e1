#include "annotation/FitToleranceTable.h"

#include <cstdlib>
#include <cstdio>

namespace korvo {

namespace {

constexpr double kStepBounds[kFitSizeSteps - 1] = {3, 6, 10, 18, 30, 50, 80, 120, 180, 250, 315, 400};

const char* const kSymbols[kFitCount] = {"H6", "H7", "H8", "M6", "F6", "P6",
                                         "h6", "h7", "h8", "m6", "f6", "p6"};

std::string DeviationText(int micrometres, bool upper, int decimals) {
  if (micrometres == 0) return upper ? "+0" : "-0";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%.*f", micrometres < 0 ? '-' : '+', decimals,
                std::abs(micrometres) / 1000.0);
  return buf;
}

// The first step of H7 and h7 is written with two decimals, as drawings have
// always shown it.
int Decimals(int fit, int step) { return step == 0 && (fit == fsH7 || fit == fsh7) ? 2 : 3; }

}  // namespace

// Limit deviations of ISO 286-2 in micrometres, {upper, lower}, by size step:
// up to 3, over 3 to 6, 6-10, 10-18, 18-30, 30-50, 50-80, 80-120, 120-180,
// 180-250, 250-315, 315-400, 400-500.
const std::array<std::array<FitDeviation, kFitSizeSteps>, kFitCount> FitToleranceTable = {{
    // H6
    {{{6, 0}, {8, 0}, {9, 0}, {11, 0}, {13, 0}, {16, 0}, {19, 0}, {22, 0}, {25, 0}, {29, 0}, {32, 0}, {36, 0},
      {40, 0}}},
    // H7
    {{{10, 0}, {12, 0}, {15, 0}, {18, 0}, {21, 0}, {25, 0}, {30, 0}, {35, 0}, {40, 0}, {46, 0}, {52, 0},
      {57, 0}, {63, 0}}},
    // H8
    {{{14, 0}, {18, 0}, {22, 0}, {27, 0}, {33, 0}, {39, 0}, {46, 0}, {54, 0}, {63, 0}, {72, 0}, {81, 0},
      {89, 0}, {97, 0}}},
    // M6
    {{{-2, -8}, {-1, -9}, {-3, -12}, {-4, -15}, {-4, -17}, {-4, -20}, {-5, -24}, {-6, -28}, {-8, -33},
      {-8, -37}, {-9, -41}, {-10, -46}, {-10, -50}}},
    // F6
    {{{12, 6}, {18, 10}, {22, 13}, {27, 16}, {33, 20}, {41, 25}, {49, 30}, {58, 36}, {68, 43}, {79, 50},
      {88, 56}, {98, 62}, {108, 68}}},
    // P6
    {{{-6, -12}, {-9, -17}, {-12, -21}, {-15, -26}, {-18, -31}, {-21, -37}, {-26, -45}, {-30, -52},
      {-36, -61}, {-41, -70}, {-47, -79}, {-51, -87}, {-55, -95}}},
    // h6
    {{{0, -6}, {0, -8}, {0, -9}, {0, -11}, {0, -13}, {0, -16}, {0, -19}, {0, -22}, {0, -25}, {0, -29},
      {0, -32}, {0, -36}, {0, -40}}},
    // h7
    {{{0, -10}, {0, -12}, {0, -15}, {0, -18}, {0, -21}, {0, -25}, {0, -30}, {0, -35}, {0, -40}, {0, -46},
      {0, -52}, {0, -57}, {0, -63}}},
    // h8
    {{{0, -14}, {0, -18}, {0, -22}, {0, -27}, {0, -33}, {0, -39}, {0, -46}, {0, -54}, {0, -63}, {0, -72},
      {0, -81}, {0, -89}, {0, -97}}},
    // m6
    {{{8, 2}, {12, 4}, {15, 6}, {18, 7}, {21, 8}, {25, 9}, {30, 11}, {35, 13}, {40, 15}, {46, 17}, {52, 20},
      {57, 21}, {63, 23}}},
    // f6
    {{{-6, -12}, {-10, -18}, {-13, -22}, {-16, -27}, {-20, -33}, {-25, -41}, {-30, -49}, {-36, -58},
      {-43, -68}, {-50, -79}, {-56, -88}, {-62, -98}, {-68, -108}}},
    // p6
    {{{12, 6}, {20, 12}, {24, 15}, {29, 18}, {35, 22}, {42, 26}, {51, 32}, {59, 37}, {68, 43}, {79, 50},
      {88, 56}, {98, 62}, {108, 68}}},
}};

const char* FitSymbolText(int fit) { return fit >= 0 && fit < kFitCount ? kSymbols[fit] : ""; }

int FitSizeStep(double size) {
  for (int i = 0; i < kFitSizeSteps - 1; ++i)
    if (!(size > kStepBounds[i])) return i;
  return kFitSizeSteps - 1;
}

std::string FitUpperText(int fit, int step) {
  return DeviationText(FitToleranceTable[fit][step].Upper, true, Decimals(fit, step));
}

std::string FitLowerText(int fit, int step) {
  return DeviationText(FitToleranceTable[fit][step].Lower, false, Decimals(fit, step));
}

}  // namespace korvo

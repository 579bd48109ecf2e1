#pragma once
// The texts of the Calc page's reports, byte for byte as the information
// panel shows them (UTF-8 here; lines end with CR LF, labels with " : ").
// Numbers are written in the "C" locale whatever the user's locale.

#include "core/model/ElementRecords.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace korvo {

class TChildForm;

// "%.5f" with trailing zeros removed: 12.5 "12.5", 3.0 "3", -0.000001 "-0".
std::string FormatCalcNumber(double value);
// Five fixed decimals: 12.5 "12.50000".
std::string FormatFixed5(double value);
// Five fixed decimals with "," every three digits: 4000000 "4,000,000.00000".
std::string FormatGrouped5(double value);
// The name of a line type: 0 "実線" ... 6 "作図線", any other "実線".
std::string LinetypeLabel(int linetype);
std::string IntToText(std::int64_t value);

// Whether two symbol names (Shift-JIS) are the same with ASCII letters folded;
// the bytes of double-byte characters compare exactly.
bool SameSymbolName(std::string_view a, std::string_view b);

// The element analysis report of element index, page line included; empty
// for a kind without a report (annotations other than notes).
std::string ElementReport(const TChildForm* window, std::int32_t index);

std::string DistanceReport(double distance);
std::string DistanceReport(double distance, double centreDistance);
std::string CrossingAngleReport(double degrees);
std::string PerimeterReport(double length);
std::string AreaReport(double area);
std::string CentroidReport(double x, double y);

// Puts a report at the top of the main window's information panel.
void ShowReport(const std::string& report);

}  // namespace korvo

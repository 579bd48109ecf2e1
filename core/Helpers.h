#pragma once
// Small helpers used everywhere: program-relative paths, number formatting
// without trailing zeros, clamped parsing, half-/full-width conversion of
// Shift-JIS text, control-character handling, a busy wait and rectangle
// outcodes. Text results are returned by value.

#include <cstdint>
#include <optional>
#include <string>

namespace korvo {

// ProgramFolder + sub path (+ name when not empty), e.g. ProgramPath(kWorkDir, "UNDO.DAT").
std::string ProgramPath(const std::string& subPath, const std::string& name = {});

// The file of a placed symbol: the stored name resolved inside SymbolFolder.
// Empty when the name is missing, absolute or climbs out of the folder.
std::string SymbolPath(const std::string& storedName);

// "%.Nf" for 0-4 decimals, "%.5f" for any other count.
std::string FormatFixed(double value, int decimals);
// FormatFixed followed by StripTrailingZeros.
std::string FormatTrimmed(double value, int decimals);
// Removes trailing '0's after a '.', and the '.' when nothing is left after it.
void StripTrailingZeros(std::string& text);

// Decimal value of the leading number (0 for none).
std::int32_t ParseLong(const std::string& text);
// Integer conversion; 0 for text that is no integer and for values above 64000.
std::int32_t StrToIntCapped(const std::string& text);
// The whole text, blanks around it aside and a leading '+' allowed, as a
// number in the "C" locale; nothing for an empty text or any other character.
std::optional<double> StrictDouble(const std::string& text);
std::optional<std::int32_t> StrictInt(const std::string& text);

std::int32_t ClampInt(std::int32_t value, std::int32_t lo, std::int32_t hi, std::int32_t fallback);
double ClampDouble(double value, double lo, double hi, double fallback);

// Full-width Shift-JIS code of ASCII 0x20-0x7E and half-width katakana
// 0xA0-0xDF; any other code unchanged.
std::uint16_t ToFullWidthChar(std::uint16_t code);
// Every single byte as its two-byte full-width form; double-byte characters copied.
std::string ToFullWidth(const std::string& text);
// The single byte whose full-width form the code is; any other code unchanged.
std::uint16_t ToHalfWidthChar(std::uint16_t code);
// Every double-byte character through ToHalfWidthChar, single bytes copied.
void ToHalfWidth(std::string& text);

void SwapDoubles(double& a, double& b);

// n blanks, at most 255; none for n <= 0.
std::string BlankString(int n);
// Ends the text at its first control character, stepping over double-byte characters.
void CutAtControlChar(std::string& text);
// The source with single-byte control characters as blanks; stops before a byte
// that is neither a valid single byte nor a lead byte.
std::string CopyControlsAsBlanks(const std::string& source);

// Waits until at least the given time has passed; returns the time waited.
std::int64_t WaitTicks(std::int64_t milliseconds);

enum OutcodeBit : std::uint32_t { ocXMin = 1, ocXMax = 2, ocYMin = 4, ocYMax = 8 };

// Outcode of (x, y) against a rectangle with top >= bottom.
std::uint32_t RectOutcode(double left, double top, double right, double bottom, double x, double y);

}  // namespace korvo

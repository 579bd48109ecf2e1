#pragma once
// The text of a DXF real in either form (see DxfReals), written straight
// into a buffer: the export spells millions of them.

#include <cstddef>

namespace korvo {

enum class DxfReals;

// Room a real's text needs at most.
inline constexpr std::size_t kDxfRealRoom = 48;

// The text of a finite v at out, which has kDxfRealRoom bytes; its end.
char* DxfRealText(char* out, double v, DxfReals reals);

}  // namespace korvo

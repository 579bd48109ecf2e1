#pragma once

#include <cstdint>

namespace korvo {

// A colour as the settings file and the palette store it: 0x00BBGGRR.
using TColor = std::uint32_t;

}  // namespace korvo

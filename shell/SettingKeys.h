#pragma once
// One row per key of the settings file: where it lives, the global it fills,
// its default and the range a read value must keep. Loading and writing both
// walk this table, so a key added here is read and saved alike.

#include "core/Color.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace korvo {

// A read value outside [lo, hi] becomes the fallback, which may differ from
// the default of a missing key.
struct SettingRange {
  double lo;
  double hi;
  double fallback;
};

struct SettingKey {
  using Target = std::variant<double*, std::int32_t*, std::int16_t*, bool*, TColor*, std::string*>;

  const char* section;
  const char* key;
  Target target;
  double def = 0;                     // numbers, flags and colours
  std::optional<SettingRange> range;  // none: the value is taken as it stands
  const char* text = nullptr;         // default of a string setting (UTF-8)
  bool inProgramFolder = false;       // the text default is below ProgramFolder
  bool folder = false;                // names a folder, made at start when missing
  bool written = true;                // false: read only, not the settings dialog's
  const char* rangeMessage = nullptr; // out of range: this warning, then the fallback
};

// The rows in the order the settings dialog writes them; read-only keys last.
std::span<const SettingKey> SettingKeys();

}  // namespace korvo

#pragma once
// Reading the parts of a symbol file for display: a 12-byte header whose first
// 11 bytes are "KVSYMBOL V1", then 42-byte part records to the end of the file
// (a shorter tail is ignored). A record: byte 0 part kind in bits 0-3 (1 line,
// 2 circle, 3 arc; others are skipped) and line type in bits 4-7; byte 1 pen
// in bits 0-3 (the display draws in the caller's colour) and width flag in
// bits 4-5; then five little-endian doubles, relative to the insertion point.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

inline constexpr char kSymbolMagic[] = "KVSYMBOL V1";
inline constexpr std::size_t kSymbolHeaderSize = 12;
inline constexpr std::size_t kSymbolRecordSize = 42;

enum SymbolPartKind : int { spLine = 1, spCircle = 2, spArc = 3 };

struct SymbolPart {
  int kind;       // SymbolPartKind
  int linetype;   // 0-15 as stored
  int widthFlag;  // 0-3
  double d[5];    // line x1 y1 x2 y2 -; circle cx cy r - -; arc cx cy r start end
};

struct SymbolParts {
  bool valid = false;  // the header is a symbol file's
  std::vector<SymbolPart> parts;
};

// The parts of a file's bytes.
SymbolParts ParseSymbolFile(std::string_view bytes);
// The parts of the file at path; nothing when it cannot be opened (or the path is empty).
std::optional<SymbolParts> LoadSymbolParts(const std::string& path);

}  // namespace korvo

#pragma once
// The symbol file (.KVS): a reusable drawing part. Binary, little-endian, no
// alignment: a 12-byte header whose first 11 bytes are "KVSYMBOL V1" (the 12th
// is a NUL that readers do not compare), then 42-byte part records to the end
// of the file; there is no count and a shorter tail is ignored. A record:
// byte 0 part kind in bits 0-3 (1 line, 2 circle, 3 arc; others are skipped)
// and line type in bits 4-7; byte 1 pen in bits 0-3 and width flag in bits
// 4-5 (bits 6-7 carry nothing); then five doubles d0-d4 relative to the
// registration origin:
//   line x1 y1 x2 y2 0;  circle cx cy r 0 2pi;  arc cx cy r start end.
// Registration writes it; the display, print and exports read it.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

inline constexpr char kSymbolMagic[] = "KVSYMBOL V1";
inline constexpr std::size_t kSymbolMagicLength = 11;
inline constexpr std::size_t kSymbolHeaderSize = 12;
inline constexpr std::size_t kSymbolRecordSize = 42;
// Symbol paths are kept in buffers of 128 bytes with their NUL.
inline constexpr std::size_t kSymbolPathCapacity = 127;

enum SymbolPartKind : int { spLine = 1, spCircle = 2, spArc = 3 };

struct SymbolPart {
  int kind;        // SymbolPartKind
  int linetype;    // 0-15 as stored
  int widthFlag;   // 0-3
  double d[5];     // line x1 y1 x2 y2 -; circle cx cy r - -; arc cx cy r start end
  int pen = 0;     // 0-15; only the plotter draws in it
};

struct SymbolParts {
  bool valid = false;  // the header is a symbol file's
  std::vector<SymbolPart> parts;
};

// The parts of a file's bytes.
SymbolParts ParseSymbolFile(std::string_view bytes);
// The parts of the file at path; nothing when it cannot be opened (or the path is empty).
std::optional<SymbolParts> LoadSymbolParts(const std::string& path);

// One 42-byte record; the width flag is kept to its two bits, the kind, line
// type and pen to their four.
void EncodeSymbolRecord(const SymbolPart& part, std::uint8_t* out);
// The header followed by every part's record.
std::string EncodeSymbolFile(const std::vector<SymbolPart>& parts);

}  // namespace korvo

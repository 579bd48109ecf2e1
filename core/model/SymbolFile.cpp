/*
 * Reads and writes symbol part files. ParseSymbolFile walks the fixed-size records after the
 * header and keeps only line, circle and arc parts. EncodeSymbolRecord and EncodeSymbolFile write
 * the same layout back.
 */
#include "core/model/SymbolFile.h"

#include "core/model/ElementRecords.h"
#include "core/Helpers.h"

#include "platform/SafeFile.h"

#include <cstring>

namespace korvo {

SymbolParts ParseSymbolFile(std::string_view bytes) {
  SymbolParts result;
  if (bytes.size() < kSymbolHeaderSize || std::memcmp(bytes.data(), kSymbolMagic, kSymbolMagicLength) != 0)
    return result;
  // The result is valid once the header matches, even when no part records follow.
  result.valid = true;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The loop stops when less than a full record remains, so a short tail is dropped.
  for (std::size_t at = kSymbolHeaderSize; at + kSymbolRecordSize <= bytes.size(); at += kSymbolRecordSize) {
    const std::uint8_t* r = p + at;
    const int kind = r[0] & 0x0F;
    if (kind != spLine && kind != spCircle && kind != spArc) continue;
    // Fields in aggregate order: the kind, byte 0's high nibble as line type, byte 1's bits 4-5 as
    // width flag, empty d, then byte 1's low nibble as pen.
    SymbolPart part{kind, r[0] >> 4, (r[1] >> 4) & 0x03, {}, r[1] & 0x0F};
    for (int i = 0; i < 5; ++i) part.d[i] = le::GetDouble(r + 2 + 8 * i);
    result.parts.push_back(part);
  }
  return result;
}

std::optional<SymbolParts> LoadSymbolParts(const std::string& path) {
  // An empty path is refused before any read.
  if (path.empty()) return std::nullopt;
  std::string bytes;
  if (!ReadRegularFile(path, bytes)) return std::nullopt;
  return ParseSymbolFile(bytes);
}

void EncodeSymbolRecord(const SymbolPart& part, std::uint8_t* out) {
  out[0] = std::uint8_t((part.kind & 0x0F) | (part.linetype & 0x0F) << 4);
  out[1] = std::uint8_t((part.pen & 0x0F) | (part.widthFlag & 0x03) << 4);
  for (int i = 0; i < 5; ++i) le::PutDouble(out + 2 + 8 * i, part.d[i]);
}

std::string EncodeSymbolFile(const std::vector<SymbolPart>& parts) {
  // The buffer starts zero-filled, so the twelfth header byte stays NUL after the 11-byte magic is
  // copied.
  std::string bytes(kSymbolHeaderSize + kSymbolRecordSize * parts.size(), '\0');
  std::memcpy(bytes.data(), kSymbolMagic, kSymbolMagicLength);
  auto* out = reinterpret_cast<std::uint8_t*>(bytes.data()) + kSymbolHeaderSize;
  for (const SymbolPart& part : parts) {
    EncodeSymbolRecord(part, out);
    out += kSymbolRecordSize;
  }
  return bytes;
}

}  // namespace korvo

#pragma once
// Leaders and the records that carry annotations of their own (multi-leaders,
// tolerances): their lines, arrowheads and texts as every import reads them.

#include "files/cadkit/CadKit.h"
#include "files/cadkit/DxfPairs.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::cadkit {

// A colour as multi-leaders store it: the kind in the high byte (0xC0 by
// layer, 0xC1 by block, 0xC2 true colour, 0xC3 an index in the low byte).
inline constexpr std::int32_t kRawByBlock = std::int32_t(0xC1000000u);
// Its index and true colour (-1 for none) set on e.
void SetRawColor(std::int32_t raw, CadEntity& e);

// What a multi-leader shows: its leader lines (the arrow's tip first, the
// landing's end last), the arrowhead size and its multi-line text, which the
// decoder decodes (CP932), or a block, which the decoder names from its
// handle.
struct MLeaderContent {
  std::vector<std::vector<CadPoint>> leaders;
  double arrowSize = 0;
  bool hasText = false;
  std::string text;
  int textDots = 0;  // its characters outside the code page, read "・"
  CadPoint textAt;
  double textHeight = 0, textRotation = 0;  // radians
  int attachment = 1;
  double lineSpacing = 1;
  bool hasBlock = false;
  std::string blockHandle;  // upper-cased
  std::string block;        // its name, for the caller to give
  CadPoint blockAt, blockScale{1, 1, 1};
  double blockRotation = 0;              // radians
  std::int32_t blockColor = kRawByBlock;  // as multi-leaders store colours
  // The value the block's attribute definitions show: the definition's handle
  // (upper-cased) and its value as the file has it; the caller names the
  // definition, whose tag the walk takes (tagValues).
  std::vector<std::pair<std::string, std::string>> blockAttributes;
  std::vector<TagValue> tagValues;
};

// The content of a MULTILEADER record from its pairs (its context data).
MLeaderContent ParseDxfMLeader(const std::vector<DxfPair>& pairs);

// A leader: its vertices (the arrow's tip first) and the size of its
// arrowhead (0: none).
// What a leader's arrowhead takes of a dimension style: DIMASZ (41) and
// DIMSCALE (40); 0 where not given.
struct DimStyleSizes {
  double arrowSize = 0, scale = 0;
};
using DimStyleTable = std::map<std::string, DimStyleSizes>;  // by upper-cased name

// A DXF DIMSTYLE record's sizes, kept in the table under its name.
void AddDxfDimStyle(const std::vector<DxfPair>& pairs, DimStyleTable& table);

// A DXF LEADER's arrowhead size, as ezdxf sizes it: DIMASZ times DIMSCALE,
// each from the leader's own override (the DSTYLE list of its ACAD extended
// data) or else from its dimension style (code 3); fallback stands for DIMASZ
// where neither gives it, and a scale of 0 counts as 1.
double LeaderArrowSize(const std::vector<DxfPair>& leader, const DimStyleTable& styles, double fallback);

CadEntity MakeLeader(const CadEntity& common, std::vector<CadPoint> vertices, double arrowSize);

// A tolerance's text ("%%v" between its frames, "{\Fgdt;…}" the symbol font)
// as plain lines: the frames' separators as " | ".
std::string PlainTolerance(std::string_view text);

}  // namespace korvo::cadkit

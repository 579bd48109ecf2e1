/*
 * Turns DXF group pairs of multi-leaders, dimension styles and leaders into CAD-kit values, and
 * unpacks packed colours and tolerance text. ParseDxfMLeader walks a multi-leader through four
 * states, gathering its text, block and leader lines. AddDxfDimStyle fills the table that
 * LeaderArrowSize consults, and a leader's own DSTYLE override comes before that table.
 */
#include "files/cadkit/CadAnnotation.h"

#include "files/cadkit/CadText.h"
#include "platform/Numbers.h"

#include <charconv>
#include <cmath>

namespace korvo::cadkit {

namespace {

// Leading spaces and tabs and trailing spaces and carriage returns are stripped. An unparsable or
// infinite value reads as 0, so a bad field does not end the read.
double Real(std::string_view value) {
  while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
  double v = 0;
  const auto r = DecimalFromChars(value.data(), value.data() + value.size(), v);
  return r.ec == std::errc() && std::isfinite(v) ? v : 0;
}

std::string_view Trimmed(std::string_view value) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\r')) value.remove_suffix(1);
  while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  return value;
}

bool Is(std::string_view value, std::string_view mark) { return Trimmed(value) == mark; }

// A count or code of the file as an int: 0 where the number lies beyond one.
int Int(std::string_view value) {
  const double v = Real(value);
  // The range test comes before the cast because converting an out-of-range double to int is
  // undefined: "12.7" gives 12 and "3e9" gives 0.
  return v >= -2147483648.0 && v <= 2147483647.0 ? int(v) : 0;
}

// A colour as multi-leaders store it (32 bits, written signed or not); by
// block where the number is no such colour.
std::int32_t RawColor(std::string_view value) {
  const double v = Real(value);
  // Values up to 4294967295 are taken so a colour written unsigned keeps its bits. 3221225472 and
  // -1073741824 both give 0xC0000000, and NaN fails the test.
  if (!(v >= -2147483648.0 && v <= 4294967295.0)) return kRawByBlock;
  return std::int32_t(std::uint32_t(std::int64_t(v)));
}

// The x, y or z of a point by the code's tens.
void Coordinate(CadPoint& p, const DxfPair& pair) {
  const double v = Real(pair.value);
  (pair.code >= 30 ? p.z : pair.code >= 20 ? p.y : p.x) = v;
}

}  // namespace

MLeaderContent ParseDxfMLeader(const std::vector<DxfPair>& pairs) {
  MLeaderContent out;
  // Where a pair stands: outside the context, in it, in a leader, in a leader line.
  enum { kOutside, kContext, kLeader, kLine } at = kOutside;
  CadPoint last, dogleg;
  double doglegLength = 0;
  bool haveLast = false;
  std::vector<std::vector<CadPoint>> lines;
  // Each collected line gets the landing point, then the dogleg end where both length and
  // direction are non-zero. For example, vertex (0,0), landing (5,0), direction (1,0) and length 2
  // give (0,0), (5,0), (7,0).
  auto closeLeader = [&] {
    for (std::vector<CadPoint>& line : lines) {
      if (haveLast) line.push_back(last);
      if (haveLast && doglegLength != 0 && (dogleg.x != 0 || dogleg.y != 0))
        line.push_back({last.x + dogleg.x * doglegLength, last.y + dogleg.y * doglegLength, last.z});
      if (line.size() >= 2) out.leaders.push_back(std::move(line));
    }
    lines.clear();
  };
  // After the context its block's attribute values: each a definition's handle (330) and value (302).
  bool afterContext = false;
  for (const DxfPair& p : pairs) {
    switch (at) {
      case kOutside:
        if (p.code == 300) {
          at = kContext;
        } else if (afterContext && p.code == 330) {
          // Each 330 starts an attribute with an empty value; a 302 with no 330 before it is
          // passed over.
          out.blockAttributes.emplace_back(UpperName(std::string(Trimmed(p.value))), std::string());
        } else if (afterContext && p.code == 302 && !out.blockAttributes.empty()) {
          out.blockAttributes.back().second = std::string(p.value);
        }
        break;
      case kContext:
        // Inside the context, 302 opens a leader, while after the context it is an attribute
        // value, so the state decides its meaning.
        if (p.code == 302) {
          at = kLeader;
          haveLast = false;
          doglegLength = 0;
          dogleg = {};
        } else if (p.code == 301) {
          at = kOutside;
          afterContext = true;
        } else if (p.code == 304) {
          out.text = std::string(p.value);
        } else if (p.code == 290) {
          out.hasText = Real(p.value) != 0;
        } else if (p.code == 12) {
          out.textAt.x = Real(p.value);
        } else if (p.code == 22) {
          out.textAt.y = Real(p.value);
        } else if (p.code == 41) {
          out.textHeight = Real(p.value);
        } else if (p.code == 42) {
          out.textRotation = Real(p.value);
        } else if (p.code == 45) {
          out.lineSpacing = Real(p.value);
        } else if (p.code == 171) {
          out.attachment = Int(p.value);
        } else if (p.code == 140) {
          out.arrowSize = Real(p.value);
        } else if (p.code == 296) {
          out.hasBlock = Real(p.value) != 0;
        } else if (p.code == 341) {
          out.blockHandle = UpperName(std::string(Trimmed(p.value)));
        } else if (p.code == 15 || p.code == 25 || p.code == 35) {
          Coordinate(out.blockAt, p);
        } else if (p.code == 16 || p.code == 26 || p.code == 36) {
          Coordinate(out.blockScale, p);
        } else if (p.code == 46) {
          out.blockRotation = Real(p.value);
        } else if (p.code == 93) {
          out.blockColor = RawColor(p.value);
        }
        break;
      case kLeader:
        if (p.code == 303) {
          closeLeader();
          at = kContext;
        } else if (p.code == 304 && Is(p.value, "LEADER_LINE{")) {
          lines.emplace_back();
          at = kLine;
        } else if (p.code == 10) {
          last.x = Real(p.value);
          haveLast = true;
        } else if (p.code == 20) {
          last.y = Real(p.value);
        } else if (p.code == 11) {
          dogleg.x = Real(p.value);
        } else if (p.code == 21) {
          dogleg.y = Real(p.value);
        } else if (p.code == 40) {
          doglegLength = Real(p.value);
        }
        break;
      case kLine:
        // A 20 sets the y of the last vertex only, one before any 10 is dropped, and z stays 0.
        if (p.code == 305) at = kLeader;
        else if (p.code == 10) lines.back().push_back({Real(p.value), 0, 0});
        else if (p.code == 20 && !lines.back().empty()) lines.back().back().y = Real(p.value);
        break;
    }
  }
  // A list that ends inside a leader or line still keeps that leader's lines.
  if (at == kLeader || at == kLine) closeLeader();
  return out;
}

// For each code the later pair wins, a style with no name is not kept, and a name seen again
// replaces the earlier sizes.
void AddDxfDimStyle(const std::vector<DxfPair>& pairs, DimStyleTable& table) {
  std::string name;
  DimStyleSizes sizes;
  for (const DxfPair& p : pairs) {
    if (p.code == 2) name = UpperName(std::string(Trimmed(p.value)));
    else if (p.code == 41) sizes.arrowSize = Real(p.value);
    else if (p.code == 40) sizes.scale = Real(p.value);
  }
  if (!name.empty()) table[name] = sizes;
}

// The size is the override's arrow size if positive, else the style's, else fallback, times a
// scale chosen the same way with 1 last. An own arrow size of 1 with a style scale of 10 gives 10
// where the override sets no positive scale.
double LeaderArrowSize(const std::vector<DxfPair>& leader, const DimStyleTable& styles, double fallback) {
  DimStyleSizes own, style;
  // The override: after "1001 ACAD" a "1000 DSTYLE" list in braces of
  // 1070 pairs, a variable's code and then its value.
  bool acad = false, dstyle = false, open = false;
  int variable = 0;
  for (const DxfPair& p : leader) {
    if (p.code == 3) {
      const auto it = styles.find(UpperName(std::string(Trimmed(p.value))));
      if (it != styles.end()) style = it->second;
    } else if (p.code == 1001) {
      // Each 1001 starts another application's data, so only a list under ACAD is read.
      acad = Is(p.value, "ACAD"), dstyle = open = false, variable = 0;
    } else if (acad && p.code == 1000) {
      dstyle = Is(p.value, "DSTYLE");
    } else if (dstyle && p.code == 1002) {
      open = Is(p.value, "{");
      variable = 0;
    } else if (open && variable == 0 && p.code == 1070) {
      variable = Int(p.value);
      if (variable == 0) variable = -1;  // no variable: its value is passed over
    } else if (open && variable != 0) {
      if (variable == 41) own.arrowSize = Real(p.value);
      else if (variable == 40) own.scale = Real(p.value);
      variable = 0;
    }
  }
  const double size = own.arrowSize > 0 ? own.arrowSize : style.arrowSize > 0 ? style.arrowSize : fallback;
  const double scale = own.scale > 0 ? own.scale : style.scale > 0 ? style.scale : 1;
  return size * scale;
}

CadEntity MakeLeader(const CadEntity& common, std::vector<CadPoint> vertices, double arrowSize) {
  CadEntity e = common;
  e.kind = CadClass::Leader;
  // The arrow size travels in the radius field.
  e.radius = arrowSize;
  e.Detail().vertices = std::move(vertices);
  return e;
}

// The top byte gives the colour form: 0xC0 is by layer, 0xC2 a true colour, 0xC3 an index in the
// low byte. Any other form, or index 0, is by block.
void SetRawColor(std::int32_t raw, CadEntity& e) {
  const int kind = int((std::uint32_t(raw) >> 24) & 0xFF);
  // Only 0xC2 sets trueColor and it leaves colorIndex as it was; its low and third bytes swap, so
  // 0xC2FF8000 gives 0x0080FF.
  e.trueColor = -1;
  if (kind == 0xC0) e.colorIndex = kByLayer;
  else if (kind == 0xC2) e.trueColor = std::int32_t(((raw & 0xFF) << 16) | (raw & 0xFF00) | ((raw >> 16) & 0xFF));
  else if (kind == 0xC3 && (raw & 0xFF) != 0) e.colorIndex = raw & 0xFF;
  else e.colorIndex = kByBlock;
}

// Each %%v or %%V becomes " | ", so "1%%v2" gives "1 | 2", and everything else is copied
// unchanged.
std::string PlainTolerance(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, 3, "%%v") == 0 || text.compare(i, 3, "%%V") == 0) {
      out += " | ";
      i += 3;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace korvo::cadkit

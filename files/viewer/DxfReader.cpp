#include "files/viewer/DxfReader.h"

#include "core/geometry/FigurePoints.h"
#include "core/geometry/Geometry.h"
#include "files/cadkit/CadAnnotation.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/CadMLine.h"
#include "files/cadkit/CadText.h"
#include "core/geometry/Nurbs.h"
#include "core/geometry/HatchLines.h"
#include "files/viewer/CADPanel.h"
#include "platform/CaretNotation.h"
#include "platform/Numbers.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <memory>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace korvo {

namespace {

constexpr double kDegToRad = kPi / 180.0;

// A rotation in radians. One of more than a million degrees is taken by its
// remainder of a turn first: the records it ends in hold single-precision
// floats, which such an angle would overflow to infinity.
double Rotation(double degrees) {
  return AngleIntoOneTurn(degrees, 1e6, 360.0) * kDegToRad;
}
// Text height of a TEXT without code 40: the DXF default.
constexpr double kDefaultTextHeight = 2.5;
// What one read may add to the store, in bytes of entities, points and texts,
// and at least this many times the file's size: nested inserts multiply a
// small file into more than the viewer or any drawing holds, while a file's
// own entities never cost it this much.
constexpr std::size_t kStoreBudget = std::size_t(256) << 20;
constexpr std::size_t kStoreBudgetPerFileByte = 32;
constexpr int kLinetypeNotGiven = 5;

// The read stops here; the line counter goes into the error text.
struct DxfSyntaxError {};
// The read stops here: the file makes more than the store takes.
struct DxfTooMuch {};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return u;
}

// One character of Unicode as Shift-JIS; "・" when the code page has none.
std::string CodePointToSjis(char32_t cp) {
  static const std::string dot = U8ToSjis("・");
  if (cp == 0 || cp > 0x10FFFF) return dot;
  QString s = QString::fromUcs4(&cp, 1);
  std::string out = ToSjis(s);
  if (out.empty() || (out == "?" && cp != U'?')) return dot;
  return out;
}

std::string UnicodeToSjis(const QString& text) {
  std::string out;
  out.reserve(std::size_t(text.size()) * 2);
  for (char32_t cp : text.toUcs4()) {
    if (cp < 0x80) {
      out.push_back(char(cp));
      continue;
    }
    out += CodePointToSjis(cp);
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An affine placement: (x, y) -> (a x + b y + tx, c x + d y + ty).
struct Placement {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  void Apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + b * y + tx;
    oy = c * x + d * y + ty;
  }
  Placement Then(const Placement& inner) const {  // this after inner
    Placement r;
    r.a = a * inner.a + b * inner.c;
    r.b = a * inner.b + b * inner.d;
    r.c = c * inner.a + d * inner.c;
    r.d = c * inner.b + d * inner.d;
    r.tx = a * inner.tx + b * inner.ty + tx;
    r.ty = c * inner.tx + d * inner.ty + ty;
    return r;
  }
  bool Identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  // The scale factor when the placement scales both axes alike (mirrored or not), else 0.
  double UniformScale() const {
    double sx = std::hypot(a, c), sy = std::hypot(b, d);
    if (std::fabs(sx - sy) > 1e-9 * std::max(sx, sy) || std::fabs(a * b + c * d) > 1e-9 * sx * sy) return 0;
    return sx;
  }
  bool Mirrored() const { return a * d - b * c < 0; }
  // The direction of an angle after the placement.
  double Angle(double angle) const {
    double x = std::cos(angle), y = std::sin(angle);
    return std::atan2(c * x + d * y, a * x + b * y);
  }
};

Placement InsertPlacement(double x, double y, double sx, double sy, double rotation, double bx, double by) {
  double cs = std::cos(rotation), sn = std::sin(rotation);
  Placement p;
  p.a = cs * sx;
  p.b = -sn * sy;
  p.c = sn * sx;
  p.d = cs * sy;
  p.tx = x - (p.a * bx + p.b * by);
  p.ty = y - (p.c * bx + p.d * by);
  return p;
}

enum PartType : int {
  ptPoint = 0,
  ptLine = 1,
  ptCircle = 2,
  ptArc = 3,
  ptEllipse = 4,
  ptSolid = 5,
  ptHatch = 6,
  ptSpline = 7,
  ptText = 14,
  ptInsert = 20,
  ptDimension = 21,
  ptLeftOut = 22,  // a type the reader has no part for: its name, counted where it is placed
  ptMLine = 23,    // a multi-line: v[0] its place among the reader's
};

const std::string kNoLayer;

// One entity as read, in the coordinates of its block or of the drawing.
struct Part {
  int type = 0;
  int linetype = 0;
  int color = -1;
  // Shared by every part of the layer: a polyline's segments and a block's
  // parts do not each hold a copy of a long name.
  const std::string* layer = &kNoLayer;
  std::string text;  // a text's text, the block name of an insert or dimension
  double v[8] = {};  // by type: points x y ...; circle cx cy r; arc cx cy r start end; text x y angle height;
                     // insert x y sx sy rotation, column and row spacing; ellipse cx cy, major axis x y,
                     // ratio, start end
  TArrayDPoint points;  // a hatch: its pattern's pieces, two ends each (a dot's alike)
  bool closed = false;
  // Seen from below (extrusion 0,0,-1): its own x runs along the drawing's -x.
  bool flipped = false;
  // A text placed in the drawing's coordinates whose up lies on the right of
  // its base line (seen from below).
  bool mirroredText = false;
  std::shared_ptr<const SplineData> spline;
  std::shared_ptr<const HatchFill> hatch;  // a hatch's loops
  bool patternLeftOut = false;  // a hatch's pattern would have made more pieces than one hatch may
  int columns = 1, rows = 1;     // an insert's array
};

struct Block {
  double baseX = 0, baseY = 0;
  std::vector<Part> parts;
};

struct LayerDefaults {
  int linetype = 0;
  int color = 0;
};

struct Pair {
  int code;
  std::string_view value;
  int line;  // the line of the value
};

class DxfReader {
 public:
  // Reads from an open file, which stays the caller's; budget: the bytes the
  // read may add to the store.
  DxfReader(TCADPanel& panel, int fd, std::size_t budget) : panel_(panel), fd_(fd), budget_(budget) {}

  // Reads the whole file; throws DxfSyntaxError or DxfTooMuch.
  void Read() {
    bool sawEof = false;
    try {
      Pair p;
      while (Next(p)) {
        Release();
        if (p.code == 0 && Trim(p.value) == "EOF") {
          sawEof = true;
          break;
        }
        if (p.code != 2) continue;
        std::string_view v = Trim(p.value);
        if (v == "HEADER") Header();
        else if (v == "TABLES") Tables();
        else if (v == "BLOCKS") Blocks();
        else if (v == "ENTITIES") Entities();
        else if (v == "OBJECTS") Objects();
      }
    } catch (const DxfSyntaxError&) {
      // What was read stays, its multi-lines too (by their parameters when their styles were not reached).
      PlaceMLines();
      throw;
    }
    PlaceMLines();
    // A file that stops before its end mark is damaged: it is not passed off as whole.
    if (!sawEof) throw DxfSyntaxError{};
  }

  int line = 0;

 private:
  // ---- pairs ----

  // The file comes in chunks, so that a large one is not held whole. A line
  // read stays where it is until Release: a chunk that runs out keeps its
  // place and the rest of its last line moves on into a fresh one.
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
  };
  static constexpr std::size_t kChunkBytes = std::size_t(256) << 10;

  bool NextLine(std::string_view& out) {
    for (;;) {
      const char* at = chunk_.bytes.get();
      if (const void* nl = pos_ < length_ ? std::memchr(at + pos_, '\n', length_ - pos_) : nullptr) {
        const std::size_t end = std::size_t(static_cast<const char*>(nl) - at);
        out = std::string_view(at + pos_, end - pos_);
        pos_ = end + 1;
        break;
      }
      if (ended_) {
        if (pos_ >= length_) return false;
        out = std::string_view(at + pos_, length_ - pos_);
        pos_ = length_;
        break;
      }
      Refill();
    }
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    ++line;
    return true;
  }

  // Carries the unread rest over into a chunk with room for more and reads on.
  void Refill() {
    const std::size_t rest = length_ - pos_;
    Chunk next;
    const std::size_t want = std::max(kChunkBytes, 2 * rest);
    if (!spare_.empty() && spare_.back().size >= want) {
      next = std::move(spare_.back());
      spare_.pop_back();
    } else {
      next.bytes.reset(new char[want]);
      next.size = want;
    }
    if (rest > 0) std::memcpy(next.bytes.get(), chunk_.bytes.get() + pos_, rest);
    std::size_t length = rest;
    while (length < next.size) {
      const ssize_t n = ::read(fd_, next.bytes.get() + length, next.size - length);
      if (n > 0) {
        length += std::size_t(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        ended_ = true;  // a failed read ends the data: the file then lacks its end mark
        break;
      }
    }
    if (chunk_.bytes) held_.push_back(std::move(chunk_));
    chunk_ = std::move(next);
    pos_ = 0;
    length_ = length;
  }

  // Nothing read before the pair last pushed back is looked at again: the
  // chunks that held it are free for reuse.
  void Release() {
    for (Chunk& c : held_)
      if (c.size == kChunkBytes) spare_.push_back(std::move(c));
    held_.clear();
  }

  bool Next(Pair& p) {
    if (hasPushed_) {
      p = pushed_;
      hasPushed_ = false;
      return true;
    }
    std::string_view codeLine;
    if (!NextLine(codeLine)) return false;
    p.code = Code(codeLine);
    if (!NextLine(p.value)) throw DxfSyntaxError{};
    p.line = line;
    return true;
  }

  // A group code: most are a few digits after spaces, read here at once; the
  // rest take the general path.
  int Code(std::string_view s) const {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    int v = 0;
    std::size_t digits = 0;
    for (; i < s.size() && digits < 9 && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) v = v * 10 + (s[i] - '0');
    if (digits > 0 && i == s.size()) return v;
    return Int(Trim(s));
  }

  void PushBack(const Pair& p) {
    pushed_ = p;
    hasPushed_ = true;
  }

  int Int(std::string_view s) const {
    s = Trim(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) throw DxfSyntaxError{};
    return v;
  }

  double Real(const Pair& p) {
    std::optional<double> v = FiniteNumber(Trim(p.value));
    if (!v) {
      line = p.line;
      throw DxfSyntaxError{};
    }
    return *v;
  }

  int Integer(const Pair& p) {
    std::string_view s = Trim(p.value);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    long long v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) {
      line = p.line;
      throw DxfSyntaxError{};
    }
    return int(std::clamp<long long>(v, -2147483647LL, 2147483647LL));
  }

  // The pairs of one entity up to the next code 0; false when the file ends first.
  bool Collect(std::vector<Pair>& pairs) {
    pairs.clear();
    Pair p;
    while (Next(p)) {
      if (p.code == 0) {
        PushBack(p);
        return true;
      }
      pairs.push_back(p);
    }
    return false;
  }

  // ---- texts ----

  // content: a text's, whose diameter signs become the program's.
  std::string ToCodePage(std::string_view bytes, bool content = false) const {
    if (encoding_.Cp932()) return std::string(bytes);
    bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char ch) { return (unsigned char)ch < 0x80; });
    if (ascii) return std::string(bytes);
    QString text = ToUnicode(bytes);
    return UnicodeToSjis(content ? cadkit::DiameterSigns(text) : text);
  }

  QString ToUnicode(std::string_view bytes) const { return encoding_.Decode(bytes); }

  // Control characters and carets come in caret notation ("^J", "^ ").
  std::string Text(std::string_view value) const { return ConvertDxfText(DecodeCarets(ToCodePage(value, true))); }

  // A multi-line text's value (its chunks joined) as plain CP932 lines.
  std::string MText(std::string_view value) const {
    return ConvertDxfText(UnicodeToSjis(cadkit::DiameterSigns(cadkit::PlainMText(ToUnicode(value), true))));
  }

  // ---- sections ----

  void Header() {
    std::string variable, version, codepage;
    Pair p;
    while (Next(p)) {
      if (p.code == 0 && Trim(p.value) == "ENDSEC") {
        // Files of R2007 and later are UTF-8; older ones say their code page.
        encoding_ = cadkit::DxfEncoding(version, codepage);
        return;
      }
      if (p.code == 9) {
        variable = std::string(Trim(p.value));
      } else if (variable == "$EXTMIN") {
        if (p.code == 10) panel_.ExtMinX = Real(p);
        else if (p.code == 20) panel_.ExtMinY = Real(p);
      } else if (variable == "$ACADVER" && p.code == 1) {
        version = std::string(Trim(p.value));
      } else if (variable == "$DIMASZ" && p.code == 40) {
        if (const double v = Real(p); v > 0) arrowSize_ = v;
      } else if (variable == "$DIMTXT" && p.code == 40) {
        if (const double v = Real(p); v > 0) textSize_ = v;
      } else if (variable == "$DWGCODEPAGE" && p.code == 3) {
        codepage = std::string(Trim(p.value));
      }
    }
    throw DxfSyntaxError{};
  }

  void Tables() {
    bool inLayer = false, inBlockRecord = false, inDimStyle = false;
    std::vector<cadkit::DxfPair> dimStyle;  // the record's pairs: leaders take their arrowheads' size from it
    std::string name, handle;
    LayerDefaults entry;
    Pair p;
    while (Next(p)) {
      if (p.code == 0) {
        if (inLayer) {
          layerTable_[name] = entry;
          panel_.AddLayer(name);
        }
        if (inBlockRecord && !handle.empty()) blockOfHandle_[handle] = name;
        if (inDimStyle) cadkit::AddDxfDimStyle(dimStyle, dimStyles_);
        std::string_view v = Trim(p.value);
        if (v == "ENDSEC") return;
        inLayer = v == "LAYER";
        inBlockRecord = v == "BLOCK_RECORD";
        inDimStyle = v == "DIMSTYLE";
        dimStyle.clear();
        name.clear();
        handle.clear();
        entry = {};
        continue;
      }
      if (inDimStyle) dimStyle.push_back({p.code, p.value});
      if (inBlockRecord) {
        // Multi-leaders name the block they show by its record's handle.
        if (p.code == 2) name = ToCodePage(p.value);
        else if (p.code == 5) handle = Upper(Trim(p.value));
        continue;
      }
      if (!inLayer) continue;
      if (p.code == 2) name = ToCodePage(p.value);
      else if (p.code == 6) entry.linetype = DxfLinetypeCode(Upper(Trim(p.value)));
      else if (p.code == 62) entry.color = DxfColorIndex(Integer(p));
    }
    throw DxfSyntaxError{};
  }

  void ApplyLayerDefaults(Part& part) const {
    auto it = layerTable_.find(*part.layer);
    if (part.linetype == kLinetypeNotGiven) part.linetype = it == layerTable_.end() ? 0 : it->second.linetype;
    if (part.color < 0) part.color = it == layerTable_.end() ? 0 : it->second.color;
  }

  int LayerColor(const std::string& layer) const {
    auto it = layerTable_.find(layer);
    return it == layerTable_.end() ? 0 : it->second.color;
  }

  void Blocks() {
    Block* block = nullptr;
    std::vector<Part> parts;
    Pair p;
    while (Next(p)) {
      Release();
      if (p.code != 0) continue;
      std::string_view type = Trim(p.value);
      if (type == "ENDSEC") {
        FinishPolyline(parts);
        Store(block, parts);
        return;
      }
      if (type == "BLOCK") {
        FinishPolyline(parts);
        Store(block, parts);
        if (!Collect(pairs_)) break;
        std::string name;
        double bx = 0, by = 0;
        for (const Pair& q : pairs_) {
          if (q.code == 2) name = ToCodePage(q.value);
          else if (q.code == 10) bx = Real(q);
          else if (q.code == 20) by = Real(q);
        }
        block = &blocks_[name];
        block->baseX = bx;
        block->baseY = by;
        continue;
      }
      if (!Collect(pairs_)) break;
      if (type == "ENDBLK") continue;
      Entity(type, pairs_, parts, true);
      if (block == nullptr) parts.clear();
    }
    throw DxfSyntaxError{};
  }

  // A block's parts are held until the end of the read, placed or not: each
  // costs the budget as a placed part does.
  void Store(Block* block, std::vector<Part>& parts) {
    if (block) {
      for (Part& part : parts) {
        Spend(part, nullptr);
        block->parts.push_back(std::move(part));
      }
    }
    parts.clear();
  }

  void Entities() {
    std::vector<Part> parts;
    Pair p;
    while (Next(p)) {
      Release();
      if (p.code != 0) continue;
      std::string_view type = Trim(p.value);
      if (type == "ENDSEC") {
        FinishPolyline(parts);
        Place(parts);
        return;
      }
      if (!Collect(pairs_)) break;
      Entity(type, pairs_, parts, false);
      Place(parts);
    }
    throw DxfSyntaxError{};
  }

  // The multi-line styles; the rest of the objects draws nothing.
  void Objects() {
    Pair p;
    while (Next(p)) {
      Release();
      if (p.code != 0) continue;
      std::string_view type = Trim(p.value);
      if (type == "ENDSEC") return;
      // A section the file does not close ends at the file's end mark, as before it was read.
      if (type == "EOF") {
        PushBack(p);
        return;
      }
      if (type != "MLINESTYLE") continue;
      if (!Collect(pairs_)) break;
      mlineStyles_.Add(cadkit::ParseDxfMLineStyle(Raw(pairs_)));
    }
    throw DxfSyntaxError{};
  }

  static std::vector<cadkit::DxfPair> Raw(const std::vector<Pair>& pairs) {
    std::vector<cadkit::DxfPair> raw;
    raw.reserve(pairs.size());
    for (const Pair& r : pairs) raw.push_back({r.code, r.value});
    return raw;
  }

  // ---- entities ----

  // What a type's paper-space mark and extrusion do, one entry a type: a
  // mark drops a figure from the drawing, or ends the codes of one that keeps
  // what came before it (inserts, dimensions, a polyline's header); other
  // types skip it like any unknown code. A type that flips is placed mirrored
  // when its own coordinates are seen from below.
  enum class Paper : std::uint8_t { kSkipped, kDrops, kEnds };
  struct TypeRules {
    std::string_view type;
    Paper paper;
    bool flips;
  };
  static const TypeRules& RulesOf(std::string_view type) {
    static constexpr TypeRules rules[] = {
        {"POINT", Paper::kDrops, false},     {"LINE", Paper::kDrops, false},        {"CIRCLE", Paper::kDrops, true},
        {"ARC", Paper::kDrops, true},        {"TEXT", Paper::kDrops, false},        {"ATTRIB", Paper::kDrops, false},
        {"ATTDEF", Paper::kDrops, false},    {"MTEXT", Paper::kDrops, false},       {"LEADER", Paper::kDrops, false},
        {"ACAD_TABLE", Paper::kDrops, false}, {"MULTILEADER", Paper::kDrops, false}, {"MLEADER", Paper::kDrops, false},
        {"TOLERANCE", Paper::kDrops, false}, {"TRACE", Paper::kDrops, false},       {"3DFACE", Paper::kDrops, false},
        {"ELLIPSE", Paper::kDrops, false},   {"MLINE", Paper::kDrops, false},       {"INSERT", Paper::kEnds, true},
        {"DIMENSION", Paper::kEnds, false},  {"POLYLINE", Paper::kEnds, true},      {"SOLID", Paper::kSkipped, true},
        {"LWPOLYLINE", Paper::kSkipped, true},
    };
    static constexpr TypeRules other{{}, Paper::kSkipped, false};
    for (const TypeRules& r : rules)
      if (r.type == type) return r;
    return other;
  }

  // Reads one entity into parts; inBlock takes a block's rules.
  void Entity(std::string_view type, const std::vector<Pair>& pairs, std::vector<Part>& parts, bool inBlock) {
    if (polyline_.active) {
      if (type == "VERTEX") {
        double x = 0, y = 0, bulge = 0;
        for (const Pair& q : pairs) {
          if (q.code == 10) x = Real(q);
          else if (q.code == 20) y = Real(q);
          else if (q.code == 42) bulge = Real(q);
        }
        polyline_.points.push_back({x, y});
        polyline_.bulges.push_back(bulge);
        return;
      }
      FinishPolyline(parts);
      if (type == "SEQEND") return;
    }
    const TypeRules& rules = RulesOf(type);
    Part part;
    part.linetype = kLinetypeNotGiven;
    bool paper = false;
    std::size_t used = pairs.size();
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const Pair& q = pairs[i];
      if (q.code == 8) part.layer = LayerOf(q.value);
      else if (q.code == 6 && type != "POINT") part.linetype = LinetypeOf(q.value);
      else if (q.code == 62) part.color = ColorOf(q);
      else if (q.code == 67 && !inBlock && rules.paper != Paper::kSkipped && Integer(q) != 0) {
        paper = true;
        used = i;
        break;
      }
    }
    std::vector<Pair> cut;
    const std::vector<Pair>* own = &pairs;
    if (paper) {
      // Paper-space figures are not the drawing.
      if (rules.paper == Paper::kDrops) return;
      cut.assign(pairs.begin(), pairs.begin() + std::ptrdiff_t(used));
      own = &cut;
    }
    const std::vector<Pair>& q = *own;
    auto num = [&](int code, double fallback) {
      double v = fallback;
      for (const Pair& r : q)
        if (r.code == code) v = Real(r);
      return v;
    };
    if (rules.flips) part.flipped = num(230, 1.0) < 0;
    if (type == "POINT") {
      part.type = ptPoint;
      part.v[0] = num(10, 0), part.v[1] = num(20, 0);
    } else if (type == "LINE") {
      part.type = ptLine;
      part.v[0] = num(10, 0), part.v[1] = num(20, 0), part.v[2] = num(11, 0), part.v[3] = num(21, 0);
    } else if (type == "SOLID" || type == "TRACE") {
      part.type = ptSolid;
      // Corners in the order that runs round the outline.
      part.v[0] = num(10, 0), part.v[1] = num(20, 0), part.v[2] = num(11, 0), part.v[3] = num(21, 0);
      part.v[4] = num(13, 0), part.v[5] = num(23, 0), part.v[6] = num(12, 0), part.v[7] = num(22, 0);
    } else if (type == "3DFACE") {
      // Its visible edges as lines: corners 10-13 run round the outline, and
      // bit i of code 70 hides the edge from corner i to the next.
      const double corners[4][2] = {{num(10, 0), num(20, 0)}, {num(11, 0), num(21, 0)},
                                    {num(12, 0), num(22, 0)}, {num(13, 0), num(23, 0)}};
      const int hidden = Flags(q, 70);
      ApplyLayerDefaults(part);
      for (int i = 0; i < 4; ++i) {
        const double* from = corners[i];
        const double* to = corners[(i + 1) % 4];
        if ((hidden & (1 << i)) || (from[0] == to[0] && from[1] == to[1])) continue;
        Part edge = part;
        edge.type = ptLine;
        edge.v[0] = from[0], edge.v[1] = from[1], edge.v[2] = to[0], edge.v[3] = to[1];
        parts.push_back(std::move(edge));
      }
      return;
    } else if (type == "CIRCLE") {
      part.type = ptCircle;
      part.v[0] = num(10, 0), part.v[1] = num(20, 0), part.v[2] = num(40, 0);
    } else if (type == "ARC") {
      part.type = ptArc;
      part.v[0] = num(10, 0), part.v[1] = num(20, 0), part.v[2] = num(40, 0);
      double start = num(50, 0) * kDegToRad, end = num(51, 0) * kDegToRad;
      for (int guard = 0; end > kTwoPi && guard < 1000; ++guard) start -= kTwoPi, end -= kTwoPi;
      part.v[3] = start, part.v[4] = end;
    } else if (type == "ELLIPSE") {
      part.type = ptEllipse;
      part.v[0] = num(10, 0), part.v[1] = num(20, 0), part.v[2] = num(11, 0), part.v[3] = num(21, 0);
      part.v[4] = num(40, 1), part.v[5] = num(41, 0), part.v[6] = num(42, kTwoPi);
      // Centre and axis stand in the drawing's coordinates; seen from below the
      // parameter runs clockwise, as the mirror of the ellipse at (-x, y).
      if (num(230, 1.0) < 0) {
        part.flipped = true;
        part.v[0] = -part.v[0];
        part.v[2] = -part.v[2];
      }
    } else if (type == "TEXT" || type == "ATTRIB" || (type == "ATTDEF" && !inBlock)) {
      // An attribute shows its value, a definition outside a block its tag,
      // as drawings show them. Invisible attributes (flag 1) are not drawn.
      if (type != "TEXT" && (Flags(q, 70) & 1)) return;
      const int textCode = type == "ATTDEF" ? 2 : 1;
      part.type = ptText;
      for (const Pair& r : q)
        if (r.code == textCode) part.text = Text(r.value);
      Justify(part, SingleLineOf(q, type == "TEXT"));
    } else if (type == "ATTDEF") {
      // A block's definitions are templates for its inserts; a multi-leader
      // showing the block gives them values by their handles.
      std::string handle;
      for (const Pair& r : q)
        if (r.code == 5) handle = Upper(Trim(r.value));
      if (!(Flags(q, 70) & 1) && !handle.empty()) definitions_[handle] = SingleLineOf(q, false);
      return;
    } else if (type == "MTEXT") {
      // One text a line, laid out from the attachment point along the
      // text's direction (code 50 in degrees, else the x axis 11, 21).
      std::string value;
      for (const Pair& r : q)
        if (r.code == 3) value += r.value;
      for (const Pair& r : q)
        if (r.code == 1) value += r.value;
      // Seen from below its up lies on the right of its direction, and an
      // angle turns in its own coordinates.
      bool rotated = false, directed = false;
      for (const Pair& r : q) rotated |= r.code == 50, directed |= r.code == 11 || r.code == 21;
      const cadkit::CadPoint normal{num(210, 0), num(220, 0), num(230, 1)};
      const double angle = rotated ? cadkit::OcsAngleToWcs(normal, Rotation(num(50, 0)))
                           : directed ? std::atan2(num(21, 0), num(11, 1))
                                      : 0.0;
      ApplyLayerDefaults(part);
      part.mirroredText = cadkit::FlippedExtrusion(normal.z);
      TextLines(part, MText(value), num(10, 0), num(20, 0), angle, num(40, kDefaultTextHeight), Flags(q, 71),
                num(44, 1), parts);
      return;
    } else if (type == "LEADER") {
      TArrayDPoint points;
      double x = 0;
      for (const Pair& r : q) {
        if (r.code == 10) x = Real(r);
        else if (r.code == 20) points.push_back({x, Real(r)});
      }
      bool arrow = true, spline = false;
      for (const Pair& r : q) {
        if (r.code == 71) arrow = Integer(r) != 0;
        else if (r.code == 72) spline = Integer(r) == 1;
      }
      const double size = num(40, 0);
      ApplyLayerDefaults(part);
      LeaderLines(part, points, arrow ? cadkit::LeaderArrowSize(Raw(q), dimStyles_, size > 0 ? size : arrowSize_) : 0,
                  parts, spline);
      return;
    } else if (type == "MULTILEADER" || type == "MLEADER") {
      const cadkit::MLeaderContent content = cadkit::ParseDxfMLeader(Raw(q));
      ApplyLayerDefaults(part);
      const auto block = blockOfHandle_.find(content.blockHandle);
      if (content.hasBlock && block != blockOfHandle_.end()) {
        Part insert = part;
        insert.type = ptInsert;
        insert.text = block->second;
        insert.v[0] = content.blockAt.x, insert.v[1] = content.blockAt.y;
        insert.v[2] = content.blockScale.x, insert.v[3] = content.blockScale.y, insert.v[4] = content.blockRotation;
        parts.push_back(std::move(insert));
        BlockAttributes(part, content, block->second, parts);
      }
      for (const std::vector<cadkit::CadPoint>& leader : content.leaders) {
        TArrayDPoint points;
        for (const cadkit::CadPoint& p : leader) points.push_back({p.x, p.y});
        LeaderLines(part, points, content.arrowSize, parts);
      }
      if (content.hasText)
        TextLines(part, MText(content.text), content.textAt.x, content.textAt.y, content.textRotation,
                  content.textHeight, content.attachment, content.lineSpacing, parts);
      return;
    } else if (type == "TOLERANCE") {
      // Its frames' texts, from the left middle of the first frame.
      std::string value;
      for (const Pair& r : q)
        if (r.code == 1) value = std::string(r.value);
      ApplyLayerDefaults(part);
      TextLines(part, cadkit::PlainTolerance(MText(value)), num(10, 0), num(20, 0),
                std::atan2(num(21, 0), num(11, 1)), textSize_, 4, 1, parts);
      return;
    } else if (type == "MLINE") {
      // Drawn once the styles, which come last, are read.
      part.type = ptMLine;
      part.v[0] = double(mlines_.size());
      mlines_.push_back(cadkit::ParseDxfMLine(Raw(q)));
    } else if (type == "ACAD_TABLE") {
      // Its graphics are a block placed at its insertion point.
      part.type = ptInsert;
      bool named = false;
      for (const Pair& r : q)
        if (r.code == 2 && !named) part.text = ToCodePage(r.value), named = true;
      if (!named) return;
      part.v[0] = num(10, 0), part.v[1] = num(20, 0), part.v[2] = 1, part.v[3] = 1, part.v[4] = 0;
    } else if (type == "INSERT" || type == "DIMENSION") {
      part.type = type == "INSERT" ? ptInsert : ptDimension;
      for (const Pair& r : q)
        if (r.code == 2) part.text = ToCodePage(r.value);
      if (part.type == ptInsert) {
        part.v[0] = num(10, 0), part.v[1] = num(20, 0), part.v[2] = num(41, 1.0), part.v[3] = num(42, 1.0);
        part.v[4] = Rotation(num(50, 0));
        // An array of copies, as many as the CAD-import walk places.
        part.columns = std::clamp(Flags(q, 70), 1, kDxfArraySide);
        part.rows = std::clamp(Flags(q, 71), 1, kDxfArraySide);
        part.v[5] = num(44, 0), part.v[6] = num(45, 0);
      }
    } else if (type == "POLYLINE") {
      polyline_ = {};
      polyline_.active = true;
      polyline_.closed = (Flags(q, 70) & 1) != 0;
      ApplyLayerDefaults(part);
      polyline_.part = part;
      return;
    } else if (type == "LWPOLYLINE") {
      TArrayDPoint points;
      std::vector<double> bulges;
      double x = 0;
      bool haveX = false;
      for (const Pair& r : q) {
        if (r.code == 10) {
          x = Real(r);
          haveX = true;
        } else if (r.code == 20 && haveX) {
          points.push_back({x, Real(r)});
          bulges.push_back(0);
          haveX = false;
        } else if (r.code == 42 && !bulges.empty()) {
          bulges.back() = Real(r);
        }
      }
      ApplyLayerDefaults(part);
      Segments(part, points, bulges, (Flags(q, 70) & 1) != 0, parts);
      return;
    } else if (type == "SPLINE") {
      part.type = ptSpline;
      auto spline = std::make_shared<SplineData>();
      double x = 0;
      bool weighted = false;
      PlanePoint startTangent{0, 0}, endTangent{0, 0};
      bool hasStart = false, hasEnd = false;
      for (const Pair& r : q) {
        switch (r.code) {
          case 71: spline->degree = Integer(r); break;
          case 40: spline->knots.push_back(Real(r)); break;
          case 41:
            spline->weights.push_back(Real(r));
            weighted |= spline->weights.back() != spline->weights.front();
            break;
          case 10:
          case 11:
          case 12:
          case 13: x = Real(r); break;
          case 20: spline->control.push_back({x, Real(r)}); break;
          case 21: spline->fit.push_back({x, Real(r)}); break;
          case 22: startTangent = {x, Real(r)}, hasStart = true; break;
          case 23: endTangent = {x, Real(r)}, hasEnd = true; break;
          case 31:  // a fit point's height: the cubic is built through the points in space
            spline->fitZ.resize(spline->fit.size());
            if (!spline->fitZ.empty()) spline->fitZ.back() = Real(r);
            break;
          case 32: spline->startTangentZ = Real(r); break;
          case 33: spline->endTangentZ = Real(r); break;
          default: break;
        }
      }
      if (!weighted) spline->weights.clear();
      if (hasStart && hasEnd) spline->startTangent = startTangent, spline->endTangent = endTangent;
      part.spline = std::move(spline);
      part.closed = (Flags(q, 70) & 1) != 0;
    } else if (type == "HATCH") {
      std::vector<HatchGroup> groups;
      groups.reserve(q.size());
      for (const Pair& r : q) {
        const std::optional<double> v = FiniteNumber(Trim(r.value));
        groups.push_back({r.code, v ? *v : std::nan("")});
      }
      auto fill = std::make_shared<HatchFill>(ReadHatchGroups(groups));
      if (fill->loops.empty()) return;
      std::vector<HatchPiece> pieces;
      part.patternLeftOut = !ClipHatchPattern(*fill, pieces, hatchBudget_);
      part.type = ptHatch;
      part.points.reserve(2 * pieces.size());
      for (const HatchPiece& h : pieces) {
        part.points.push_back({h.x1, h.y1});
        part.points.push_back({h.x2, h.y2});
      }
      part.hatch = std::move(fill);
    } else {
      if (!LeftOutType(type, q, inBlock)) return;
      part.type = ptLeftOut;
      part.text = std::string(type);
    }
    ApplyLayerDefaults(part);
    parts.push_back(std::move(part));
  }

  // A single-line text's (TEXT, ATTRIB, ATTDEF) placing in its own
  // coordinates, justified at its alignment point when it has one (an
  // attribute's vertical justification is code 74, 73 its length).
  struct SingleLine {
    double height, angle;
    int horizontal, vertical, generation;
    cadkit::CadPoint first, second, normal;
  };
  SingleLine SingleLineOf(const std::vector<Pair>& q, bool text) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    SingleLine t{kDefaultTextHeight, 0, 0, 0, 0, {}, {}, {0, 0, 1}};
    double angle = 0;
    bool aligned = false;
    for (const Pair& r : q) {
      switch (r.code) {
        case 10: t.first.x = Real(r); break;
        case 20: t.first.y = Real(r); break;
        case 30: t.first.z = Real(r); break;
        case 11: t.second.x = Real(r), aligned = true; break;
        case 21: t.second.y = Real(r), aligned = true; break;
        case 40: t.height = Real(r); break;
        case 50: angle = Real(r); break;
        case 71: t.generation = Integer(r); break;
        case 72: t.horizontal = Integer(r); break;
        case 73: t.vertical = text ? Integer(r) : t.vertical; break;
        case 74: t.vertical = text ? t.vertical : Integer(r); break;
        case 210: t.normal.x = Real(r); break;
        case 220: t.normal.y = Real(r); break;
        case 230: t.normal.z = Real(r); break;
        default: break;
      }
    }
    t.angle = Rotation(angle);
    if (!aligned) t.second = {nan, nan, nan};
    return t;
  }
  // The text part (its text set) at the note's start in the drawing's coordinates.
  static void Justify(Part& part, const SingleLine& t) {
    const cadkit::TextRun run = cadkit::GeneratedRun(t.generation, t.horizontal, t.angle, t.first, t.second);
    const cadkit::NotePlace note =
        cadkit::JustifyText(part.text, t.height, run.angle, t.horizontal, t.vertical, run.first, run.second, run.mirrored);
    const cadkit::CadPoint at = cadkit::OcsToWcs(t.normal, {note.x, note.y, t.first.z});
    part.v[0] = at.x, part.v[1] = at.y;
    part.v[2] = cadkit::OcsAngleToWcs(t.normal, note.angle), part.v[3] = note.height;
    part.mirroredText = cadkit::FlippedExtrusion(t.normal.z) != run.mirrored;
  }

  // A text part's note through a placement; a mirrored one (its up on the
  // right of its direction) the readable note over its box.
  static cadkit::NotePlace PlacedNote(const Part& part, const Placement& at) {
    const double s = at.Identity() ? 1.0 : at.UniformScale();
    cadkit::NotePlace note{0, 0, at.Identity() ? part.v[2] : at.Angle(part.v[2]), part.v[3] * (s > 0 ? s : 1.0)};
    at.Apply(part.v[0], part.v[1], note.x, note.y);
    if (part.mirroredText != at.Mirrored()) note = cadkit::ReadableNote(part.text, note);
    return note;
  }

  // The values a multi-leader gives its block's attribute definitions, each
  // as a text where the block puts its definition, in the multi-leader's pen.
  void BlockAttributes(const Part& attrs, const cadkit::MLeaderContent& content, const std::string& name,
                       std::vector<Part>& parts) {
    const auto block = blocks_.find(name);
    if (block == blocks_.end()) return;
    const Placement at = InsertPlacement(content.blockAt.x, content.blockAt.y, content.blockScale.x,
                                         content.blockScale.y, content.blockRotation, block->second.baseX,
                                         block->second.baseY);
    for (const auto& [handle, value] : content.blockAttributes) {
      const auto definition = definitions_.find(handle);
      if (definition == definitions_.end()) continue;
      Part text = attrs;
      text.type = ptText;
      text.text = Text(value);
      if (text.text.empty()) continue;
      Justify(text, definition->second);
      const cadkit::NotePlace note = PlacedNote(text, at);
      text.v[0] = note.x, text.v[1] = note.y, text.v[2] = note.angle, text.v[3] = note.height;
      text.mirroredText = false;
      parts.push_back(std::move(text));
    }
  }

  // Whether an entity of a type with no part is one the drawing loses: not
  // one of the marks that end polylines and blocks, a view, a block's
  // attribute template or a paper-space figure.
  bool LeftOutType(std::string_view type, const std::vector<Pair>& pairs, bool inBlock) {
    if (type == "SEQEND" || type == "VERTEX" || type == "ENDBLK" || type == "VIEWPORT") return false;
    if (inBlock) return type != "ATTDEF";
    for (const Pair& q : pairs)
      if (q.code == 67 && Integer(q) != 0) return false;
    return true;
  }

  // A multi-line text's lines (CP932, '\n' between them) as texts laid out
  // from its attachment point along its direction (radians).
  void TextLines(const Part& attrs, const std::string& text, double x, double y, double angle, double height,
                 int attachment, double spacing, std::vector<Part>& parts) {
    if (!(spacing >= 0.25 && spacing <= 4)) spacing = 1;
    const double c = std::cos(angle), sn = std::sin(angle), up = attrs.mirroredText ? -1 : 1;
    for (const cadkit::MTextLine& line : cadkit::LayOutMText(text, attachment, height, spacing)) {
      if (line.text.empty()) continue;
      Part part = attrs;
      part.type = ptText;
      part.v[0] = x + line.x * c - up * line.y * sn, part.v[1] = y + line.x * sn + up * line.y * c;
      part.v[2] = angle, part.v[3] = height;
      part.text = line.text;
      parts.push_back(std::move(part));
    }
  }

  // A leader's lines, or the spline through its points that leaves and
  // reaches them along its end segments, and with a size the arrowhead at
  // its first point.
  void LeaderLines(const Part& attrs, const TArrayDPoint& points, double arrowSize, std::vector<Part>& parts,
                   bool spline = false) {
    const std::size_t n = points.size();
    if (n < 2) return;
    if (spline) {
      auto data = std::make_shared<SplineData>();
      for (const TDPoint& p : points) data->fit.push_back({p.X, p.Y});
      data->startTangent = PlanePoint{points[1].X - points[0].X, points[1].Y - points[0].Y};
      data->endTangent = PlanePoint{points[n - 1].X - points[n - 2].X, points[n - 1].Y - points[n - 2].Y};
      Part path = attrs;
      path.type = ptSpline;
      path.spline = std::move(data);
      parts.push_back(std::move(path));
    } else {
      Segments(attrs, points, std::vector<double>(n, 0.0), false, parts);
    }
    if (!(arrowSize > 0)) return;
    const auto head = cadkit::ArrowHead({points[0].X, points[0].Y, 0}, {points[1].X, points[1].Y, 0}, arrowSize);
    Segments(attrs, {{head[0].x, head[0].y}, {head[1].x, head[1].y}, {head[2].x, head[2].y}},
             std::vector<double>(3, 0.0), true, parts);
  }

  int Flags(const std::vector<Pair>& pairs, int code) {
    int v = 0;
    for (const Pair& r : pairs)
      if (r.code == code) v = Integer(r);
    return v;
  }

  int LinetypeOf(std::string_view value) {
    // Files name the same few line types over and over.
    if (value == lastLinetypeName_) return lastLinetype_;
    std::string name = Upper(Trim(value));
    // BYLAYER names no pattern of its own: the layer's applies.
    lastLinetype_ = name == "BYLAYER" ? kLinetypeNotGiven : DxfLinetypeCode(name);
    lastLinetypeName_.assign(value);
    return lastLinetype_;
  }

  const std::string* LayerOf(std::string_view value) {
    // Runs of entities on one layer are the rule.
    if (value == lastLayerName_) return lastLayer_;
    lastLayer_ = &panel_.LayerName(ToCodePage(value));
    lastLayerName_.assign(value);
    return lastLayer_;
  }

  int ColorOf(const Pair& p) {
    int c = Integer(p);
    // 256 is "by layer": the layer's colour applies.
    if (c == 256) return -1;
    return DxfColorIndex(c);
  }

  // Lines and bulge arcs of a polyline.
  void Segments(const Part& attrs, const TArrayDPoint& points, const std::vector<double>& bulges, bool closed,
                std::vector<Part>& parts) {
    std::size_t n = points.size();
    if (n < 2) return;
    std::size_t segments = closed ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
      const TDPoint& a = points[i];
      const TDPoint& b = points[(i + 1) % n];
      Part part = attrs;
      double bulge = bulges[i];
      double chord = std::hypot(b.X - a.X, b.Y - a.Y);
      if (std::fabs(bulge) < 1e-9 || chord < kViewerMinLength) {
        part.type = ptLine;
        part.v[0] = a.X, part.v[1] = a.Y, part.v[2] = b.X, part.v[3] = b.Y;
      } else {
        // The bulge is the tangent of a quarter of the included angle, positive counter-clockwise.
        double half = chord / 2, nx = -(b.Y - a.Y) / chord, ny = (b.X - a.X) / chord;
        double offset = half * (1 - bulge * bulge) / (2 * bulge);
        double cx = (a.X + b.X) / 2 + nx * offset, cy = (a.Y + b.Y) / 2 + ny * offset;
        double r = half * (1 + bulge * bulge) / (2 * std::fabs(bulge));
        double sa = std::atan2(a.Y - cy, a.X - cx), ea = std::atan2(b.Y - cy, b.X - cx);
        part.type = ptArc;
        part.v[0] = cx, part.v[1] = cy, part.v[2] = r;
        part.v[3] = bulge > 0 ? sa : ea;
        part.v[4] = bulge > 0 ? ea : sa;
        if (part.v[3] > part.v[4]) part.v[3] -= kTwoPi;
      }
      parts.push_back(std::move(part));
    }
  }

  void FinishPolyline(std::vector<Part>& parts) {
    if (!polyline_.active) return;
    polyline_.active = false;
    Segments(polyline_.part, polyline_.points, polyline_.bulges, polyline_.closed, parts);
  }

  // ---- placing ----

  // Charges what a part adds to the store, as if it were added: a part the
  // store refuses (a line of no length) or one that only places others still
  // costs its place, so that nesting cannot multiply work without bound
  // either. A placed part also costs its layer's name, which the store
  // compares for each part: inserts on a long name multiply that too.
  void Spend(const Part& part, const std::string* insertLayer) {
    std::size_t cost = sizeof(TDrawBase) + part.text.size() + (insertLayer ? insertLayer->size() : 0);
    switch (part.type) {
      case ptLine: cost += 2 * sizeof(TDPoint); break;
      case ptSolid: cost += 4 * sizeof(TDPoint); break;
      case ptHatch: cost += sizeof(TArrayDPoint) + part.points.size() * sizeof(TDPoint); break;
      case ptSpline:
        cost += sizeof(TArrayDPoint) + (part.spline->control.size() + part.spline->fit.size()) * sizeof(TDPoint);
        break;
      case ptInsert:
      case ptDimension: break;
      default: cost += sizeof(TDPoint); break;
    }
    Charge(cost);
  }

  void Charge(std::size_t cost) {
    if (cost > budget_ - spent_) throw DxfTooMuch{};
    spent_ += cost;
  }

  void Place(std::vector<Part>& parts) {
    for (const Part& part : parts) Emit(part, Placement{}, nullptr, 0);
    parts.clear();
  }

  // Adds a part to the panel through a placement. insertLayer: the layer of
  // the outermost insert (its parts land there), or null at top level; color:
  // the colour index to add it with, below 0 the part's own.
  void Emit(const Part& part, const Placement& outer, const std::string* insertLayer, int depth, int color = -1) {
    Spend(part, insertLayer);
    Placement flipped;
    if (part.flipped) {
      flipped.a = -1;
      flipped = outer.Then(flipped);
    }
    const Placement& at = part.flipped ? flipped : outer;
    const std::string& layer = insertLayer ? *insertLayer : *part.layer;
    if (color < 0) color = part.color;
    if (color < 0) color = LayerColor(layer);
    int lt = part.linetype;
    double s = at.Identity() ? 1.0 : at.UniformScale();
    double lengthScale = s > 0 ? s : 1.0;
    double x1, y1, x2, y2, x3, y3, x4, y4;
    switch (part.type) {
      case ptPoint:
        at.Apply(part.v[0], part.v[1], x1, y1);
        panel_.AddPoint(x1, y1, color, layer);
        break;
      case ptLine:
        at.Apply(part.v[0], part.v[1], x1, y1);
        at.Apply(part.v[2], part.v[3], x2, y2);
        panel_.AddLine(x1, y1, x2, y2, lt, 1, color, layer);
        break;
      case ptSolid:
        at.Apply(part.v[0], part.v[1], x1, y1);
        at.Apply(part.v[2], part.v[3], x2, y2);
        at.Apply(part.v[4], part.v[5], x3, y3);
        at.Apply(part.v[6], part.v[7], x4, y4);
        panel_.AddSolid(x1, y1, x2, y2, x3, y3, x4, y4, color, layer);
        break;
      case ptCircle:
        if (s == 0) {
          BentArc(part.v[0], part.v[1], part.v[2], 0, kTwoPi, at, lt, color, layer);
          break;
        }
        at.Apply(part.v[0], part.v[1], x1, y1);
        panel_.AddCircle(x1, y1, part.v[2] * lengthScale, lt, 1, color, layer);
        break;
      case ptEllipse: {
        at.Apply(part.v[0], part.v[1], x1, y1);
        const double ux = part.v[2], uy = part.v[3], vx = -uy * part.v[4], vy = ux * part.v[4];
        const std::optional<EllipseShape> e =
            EllipseOfConjugates({x1, y1}, {at.a * ux + at.b * uy, at.c * ux + at.d * uy},
                                {at.a * vx + at.b * vy, at.c * vx + at.d * vy}, part.v[5], part.v[6]);
        if (e) panel_.AddElps(e->Cx, e->Cy, e->Rotation, e->A, e->B, e->Start, e->End, lt, 1, color, layer);
        break;
      }
      case ptArc: {
        if (s == 0) {
          if (part.v[4] != part.v[3]) BentArc(part.v[0], part.v[1], part.v[2], part.v[3], part.v[4], at, lt, color, layer);
          break;
        }
        at.Apply(part.v[0], part.v[1], x1, y1);
        double start = part.v[3], end = part.v[4];
        if (!at.Identity()) {
          double span = end - start;
          double a = at.Angle(start), b = at.Angle(end);
          if (at.Mirrored()) std::swap(a, b);
          // A full turn stays a full turn; otherwise the placed ends bound the arc.
          if (span >= kTwoPi - 1e-12) b = a + span;
          else if (a > b) a -= kTwoPi;
          start = a, end = b;
        }
        panel_.AddArc(x1, y1, part.v[2] * lengthScale, start, end, lt, 1, color, layer);
        break;
      }
      case ptText: {
        const cadkit::NotePlace note = PlacedNote(part, at);
        panel_.AddText(note.x, note.y, note.angle, note.height, color, part.text, layer);
        break;
      }
      case ptHatch: Hatch(part, at, insertLayer, depth, color); break;
      case ptSpline: {
        // Built where it was drawn (fit points interpolate there), placed by its
        // control points, then sampled in drawing units.
        std::optional<Nurbs> curve = SplineCurve(*part.spline);
        if (!curve) break;
        for (PlanePoint& p : curve->control) at.Apply(p.X, p.Y, p.X, p.Y);
        if (!NurbsUsable(*curve)) break;
        const std::vector<PlanePoint> samples = NurbsPolyline(*curve, kSplineSampleGap);
        Charge(samples.size() * sizeof(TDPoint));
        TArrayDPoint points;
        points.reserve(samples.size());
        for (const PlanePoint& p : samples) points.push_back({p.X, p.Y});
        if (points.size() >= 2) panel_.AddSpline(points, false, lt, 1, color, layer);
        break;
      }
      case ptInsert: Insert(part, at, insertLayer ? *insertLayer : *part.layer, depth); break;
      case ptLeftOut: ++panel_.LeftOut[part.text]; break;
      case ptMLine:
        // Its place is kept until the styles are read: that too counts against the budget.
        Charge(sizeof(PlacedMLine));
        placedMLines_.push_back({part, at, insertLayer, depth, color});
        break;
      case ptDimension: Dimension(part, at, color); break;
      default: break;
    }
  }

  // An arc or circle (radians) where the placement bends circles: the ellipse it becomes.
  void BentArc(double cx, double cy, double r, double start, double end, const Placement& at, int lt, int color,
               const std::string& layer) {
    double x, y;
    at.Apply(cx, cy, x, y);
    const std::optional<EllipseShape> e =
        EllipseOfConjugates({x, y}, {at.a * r, at.c * r}, {at.b * r, at.d * r}, start, end);
    if (e) panel_.AddElps(e->Cx, e->Cy, e->Rotation, e->A, e->B, e->Start, e->End, lt, 1, color, layer);
  }

  // A hatch's pattern pieces as lines, or where it has none (a solid fill,
  // a pattern over the budget or of no lines) its loops' edges as parts of
  // their kinds in the hatch's place.
  void Hatch(const Part& hatch, const Placement& at, const std::string* insertLayer, int depth, int color) {
    const std::string& layer = insertLayer ? *insertLayer : *hatch.layer;
    if (hatch.patternLeftOut) ++panel_.LeftOut[kHatchPatternLeftOut];
    for (std::size_t i = 0; i + 1 < hatch.points.size(); i += 2) {
      const TDPoint& a = hatch.points[i];
      const TDPoint& b = hatch.points[i + 1];
      double x1, y1, x2, y2;
      at.Apply(a.X, a.Y, x1, y1);
      if (a.X == b.X && a.Y == b.Y) {
        panel_.AddPoint(x1, y1, color, layer);
        continue;
      }
      at.Apply(b.X, b.Y, x2, y2);
      panel_.AddLine(x1, y1, x2, y2, hatch.linetype, 1, color, layer);
    }
    Part edge;
    edge.linetype = hatch.linetype;
    edge.color = color;
    edge.layer = hatch.layer;
    std::vector<double> xy;
    if (!hatch.points.empty()) return;
    for (const HatchLoop& loop : hatch.hatch->loops) {
      if (loop.flags & 8) continue;  // a text box's frame is no figure
      for (const HatchEdge& e : loop.edges) {
        switch (e.kind) {
          case HatchEdge::kLine:
            edge.type = ptLine;
            std::copy(e.v, e.v + 4, edge.v);
            break;
          case HatchEdge::kArc:
            edge.type = e.v[4] - e.v[3] >= kTwoPi - 1e-12 ? ptCircle : ptArc;
            std::copy(e.v, e.v + 5, edge.v);
            break;
          default: {
            // Ellipses and splines as lines along them.
            HatchEdgePoints(e, 0.001, xy);
            edge.type = ptLine;
            for (std::size_t i = 2; i + 1 < xy.size(); i += 2) {
              edge.v[0] = xy[i - 2], edge.v[1] = xy[i - 1], edge.v[2] = xy[i], edge.v[3] = xy[i + 1];
              Emit(edge, at, insertLayer, depth, color);
            }
            continue;
          }
        }
        Emit(edge, at, insertLayer, depth, color);
      }
    }
  }

  void Insert(const Part& insert, const Placement& outer, const std::string& layer, int depth) {
    auto it = blocks_.find(insert.text);
    if (it == blocks_.end()) return;
    // A block that inserts itself, directly or through others, is placed once
    // and no deeper; the insert passed over is told as left out.
    if (depth >= kDxfInsertDepth || std::find(expanding_.begin(), expanding_.end(), insert.text) != expanding_.end()) {
      ++panel_.LeftOut["INSERT"];
      return;
    }
    const Block& block = it->second;
    const double c = std::cos(insert.v[4]), s = std::sin(insert.v[4]);
    expanding_.push_back(insert.text);
    for (int row = 0; row < insert.rows; ++row) {
      for (int column = 0; column < insert.columns; ++column) {
        // Each further copy costs a place of its own, so that an array of a block with nothing to add still ends.
        if (row > 0 || column > 0) Spend(insert, &layer);
        const double ox = column * insert.v[5], oy = row * insert.v[6];
        const Placement at = outer.Then(InsertPlacement(insert.v[0] + ox * c - oy * s, insert.v[1] + ox * s + oy * c,
                                                        insert.v[2], insert.v[3], insert.v[4], block.baseX,
                                                        block.baseY));
        for (const Part& part : block.parts) Emit(part, at, &layer, depth + 1);
      }
    }
    expanding_.pop_back();
  }

  // A dimension's block parts at their stored places on the dimension's
  // layer; color: the dimension's own.
  void Dimension(const Part& dim, const Placement& at, int color) {
    auto it = blocks_.find(dim.text);
    if (it == blocks_.end()) return;
    const Block& block = it->second;
    Placement base = at.Then(InsertPlacement(0, 0, 1, 1, 0, block.baseX, block.baseY));
    for (const Part& part : block.parts) {
      if (part.type == ptInsert || part.type == ptDimension) continue;
      if (part.color == 0) color = -1;
      if (color < 0) color = LayerColor(*dim.layer);
      Emit(part, base, dim.layer, kDxfInsertDepth, color);
    }
  }

  // The multi-lines where they were placed, each element a line in its pen
  // (BYBLOCK ones in the multi-line's), with the caps of its style.
  void PlaceMLines() {
    for (const PlacedMLine& placed : placedMLines_) {
      const Part& mline = placed.part;
      const cadkit::MLine& figure = mlines_[std::size_t(mline.v[0])];
      const cadkit::MLineStyle* style = mlineStyles_.Find(figure);
      const std::string& layer = placed.insertLayer ? *placed.insertLayer : *mline.layer;
      for (const cadkit::MLinePiece& piece : cadkit::MLinePieces(figure, style)) {
        Part part = mline;
        int color = placed.color;
        if (piece.element >= 0) {
          const cadkit::MLineElement& element = style->elements[std::size_t(piece.element)];
          if (element.colorIndex == 256) color = LayerColor(layer);
          else if (element.colorIndex != 0) color = DxfColorIndex(element.colorIndex);
          const std::string name = Upper(Trim(element.lineType));
          if (name == "BYLAYER") part.linetype = LayerLinetype(*mline.layer);
          else if (name != "BYBLOCK") part.linetype = DxfLinetypeCode(name);
        } else if (piece.element == cadkit::MLinePiece::kFillPen && style->fillColor != 0) {
          color = style->fillColor == 256 ? LayerColor(layer) : DxfColorIndex(style->fillColor);
        }
        if (piece.arc) {
          part.type = ptArc;
          part.v[0] = piece.a.x, part.v[1] = piece.a.y, part.v[2] = piece.radius;
          part.v[3] = piece.start * kDegToRad, part.v[4] = piece.end * kDegToRad;
        } else {
          part.type = ptLine;
          part.v[0] = piece.a.x, part.v[1] = piece.a.y, part.v[2] = piece.b.x, part.v[3] = piece.b.y;
        }
        Emit(part, placed.at, placed.insertLayer, placed.depth, color);
      }
    }
    placedMLines_.clear();
  }

  int LayerLinetype(const std::string& layer) const {
    auto it = layerTable_.find(layer);
    return it == layerTable_.end() ? 0 : it->second.linetype;
  }

  struct PlacedMLine {
    Part part;
    Placement at;
    const std::string* insertLayer;
    int depth;
    int color;  // its own, after BYLAYER
  };

  struct PolylineState {
    bool active = false;
    bool closed = false;
    Part part;
    TArrayDPoint points;
    std::vector<double> bulges;
  };

  TCADPanel& panel_;
  int fd_;
  Chunk chunk_;
  std::size_t pos_ = 0, length_ = 0;
  bool ended_ = false;
  std::vector<Chunk> held_, spare_;
  Pair pushed_{};
  bool hasPushed_ = false;
  std::vector<Pair> pairs_;
  cadkit::DxfEncoding encoding_;
  double arrowSize_ = 2.5, textSize_ = 2.5;  // the header's dimension arrow and text sizes
  std::unordered_map<std::string, LayerDefaults> layerTable_;
  std::unordered_map<std::string, Block> blocks_;
  HatchBudget hatchBudget_;  // what the file's hatch patterns may still make
  cadkit::DimStyleTable dimStyles_;
  std::unordered_map<std::string, std::string> blockOfHandle_;  // upper-cased handle: block name
  std::unordered_map<std::string, SingleLine> definitions_;     // blocks' attribute definitions by handle
  std::deque<cadkit::MLine> mlines_;
  std::vector<PlacedMLine> placedMLines_;
  cadkit::MLineStyles mlineStyles_;
  std::vector<std::string> expanding_;
  std::string lastLayerName_ = "\n";  // as lastLinetypeName_
  const std::string* lastLayer_ = &kNoLayer;
  std::size_t budget_, spent_ = 0;
  PolylineState polyline_;
  std::string lastLinetypeName_ = "\n";  // no value holds a line break
  int lastLinetype_ = 0;
};

}  // namespace

int DxfColorIndex(int c) {
  switch (c) {
    case 1:
    case 9: return 2;
    case 2:
    case 10: return 5;
    case 3: return 3;
    case 4:
    case 12: return 7;
    case 5:
    case 134: return 4;
    case 6: return 6;
    case 7: return 8;
    case 11:
    case 112: return 12;
    case 13:
    case 132: return 13;
    case 14: return 14;
    case 15: return 15;
    case 16: return 16;
    case 30:
    case 40: return 11;
    default: return 1;
  }
}

int DxfLinetypeCode(std::string_view name) { return cadkit::LinetypeCode(std::string(name)); }

std::string ConvertDxfText(std::string_view text) {
  static const std::string phi = U8ToSjis("φ"), degree = U8ToSjis("°"), plusMinus = U8ToSjis("±");
  struct Rule {
    std::string_view from;
    const std::string* to;
  };
  static const std::string percent = "%";
  const Rule rules[] = {{"\\U+2205", &phi}, {"\\U+00B0", &degree}, {"\\U+00B1", &plusMinus}, {"%%c", &phi},
                        {"%%d", &degree},   {"%%p", &plusMinus},   {"%%%", &percent}};
  // Each rule runs over the whole text in turn, stepping over double-byte
  // characters so that a trail byte never starts a match.
  std::string s(text);
  for (const Rule& rule : rules) {
    if (s.find(rule.from) == std::string::npos) continue;
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
      if (s.compare(i, rule.from.size(), rule.from) == 0) {
        out += *rule.to;
        i += rule.from.size();
        continue;
      }
      std::size_t step = IsSjisLeadByte((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
      out.append(s, i, step);
      i += step;
    }
    s = std::move(out);
  }
  // Any other "\U+XXXX" becomes its character.
  if (s.find("\\U+") == std::string::npos) return s;
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s.compare(i, 3, "\\U+") == 0 && i + 7 <= s.size()) {
      int v = 0;
      bool hex = true;
      for (int k = 0; k < 4 && hex; ++k) {
        int h = HexValue(s[i + 3 + std::size_t(k)]);
        hex = h >= 0;
        v = v * 16 + h;
      }
      if (hex) {
        // The diameter signs the code page lacks are the program's.
        out += v == 0xD8 || v == 0x2300 || v == 0x2205 ? phi : CodePointToSjis(char32_t(v));
        i += 7;
        continue;
      }
    }
    std::size_t step = IsSjisLeadByte((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
    out.append(s, i, step);
    i += step;
  }
  return out;
}

void TCADPanel::ReadDXF(const std::string& path, std::string& error) {
  error.clear();
  // Only a regular file is read: a FIFO or a device would hold the program.
  std::size_t size = 0;
  const int fd = OpenRegularFile(path, size);
  if (fd < 0) {
    error = path + "Is Not Found...";
    return;
  }
  // A LINE takes some 100 bytes of text and holds two points: room for what a
  // file of plain figures holds, so that the store does not move as it grows.
  // Without that room the store grows as it goes.
  const std::size_t expected = size / 96;
  try {
    entities_.reserve(entities_.size() + expected);
    points_.reserve(points_.size() + 2 * expected);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  ExtMinX = ExtMinY = 0.0;
  DxfReader reader(*this, fd, std::max(kStoreBudget, size * kStoreBudgetPerFileByte));
  try {
    reader.Read();
  } catch (const DxfTooMuch&) {
    error = kDxfTooMuch;
  } catch (const DxfSyntaxError&) {
    error = "DXF Syntax Error Line is : " + std::to_string(reader.line);
  } catch (const std::bad_alloc&) {
    error = "DXF Syntax Error Line is : " + std::to_string(reader.line);
  }
  ::close(fd);
}

}  // namespace korvo

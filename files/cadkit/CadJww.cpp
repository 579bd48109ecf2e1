// JWW into the CAD document. The file is "JwwData.", its version, a header
// of settings and then two lists of serialised objects, the figures and the
// block definitions, as the class library of its program archives them: an
// object is a class tag (a new class by schema and name, or the index of one
// met before) or the index of an object met before, then its members.
//
// Jw_cad keeps coordinates and text sizes as they stand on paper; each group
// has its own scale. They are multiplied here by the group's scale into real
// millimetres, and the group's pages get the scale, so that the paper shows
// the drawing as Jw_cad does. A block definition's figures stay as stored:
// the reference scales them with itself.

#include "files/cadkit/CadJww.h"

#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace korvo::cadkit {

namespace {

constexpr double kDeg = 180 / M_PI;
constexpr int kGroups = 16, kLayers = 16;

// A reference to an object read before takes two bytes of the file: the
// copies references make may cost the walk's work (WalkWork) of a one-item
// figure for every two bytes of the file, so that a figure of a thousand
// items referenced again costs a thousand times what a point does. Past
// kCopyWork, a unit for each sixteen bytes. This bounds the decoder's memory
// only: the copies land in a store, which pays for them, and the decoder
// copies at least as many as the store it feeds holds.
constexpr std::size_t kBytesPerCopyWork = 2;
constexpr std::size_t kCopyWork = std::size_t(1) << 16, kBytesPerCopyWorkBeyond = 16;

std::uint64_t CopyWork(std::size_t bytes, std::uint64_t storeElements) {
  return std::max<std::uint64_t>(storeElements,
                                 std::min(bytes / kBytesPerCopyWork, kCopyWork + bytes / kBytesPerCopyWorkBeyond));
}

// Jw_cad's line colours 1-9 (as its printer draws them by default) as the
// pens of the program, each by a colour that the import's pen table gives
// that pen (0x00BBGGRR).
struct JwwColor {
  int pen;
  std::uint32_t color;
};
constexpr std::array<JwwColor, 10> kColors{{
    {-1, 0x010101},  // 0 the background colour: the automatic pen
    {6, 0xFFFF00},   // 1 light blue
    {0, 0x000000},   // 2 black
    {2, 0x00FF00},   // 3 green
    {4, 0x00FFFF},   // 4 yellow
    {5, 0xFF00FF},   // 5 magenta
    {3, 0xFF0000},   // 6 blue
    {12, 0x999900},  // 7 blue green
    {1, 0x0000FF},   // 8 red
    {14, 0xC0C0C0},  // 9 grey (construction colour)
}};
// A colour that no pen has: the automatic pen (extended colours).
constexpr std::uint32_t kOtherColor = 0x010101;

// Jw_cad's line types 1-9 by the names whose style the walk gives them.
constexpr std::array<const char*, 10> kLineTypes{
    "CONTINUOUS",  // 0 (not in files)
    "CONTINUOUS",  // 1 solid
    "DOT",         // 2 dotted 1
    "DASHED",      // 3 dotted 2 (dashes)
    "DASHED",      // 4 dotted 3 (long dashes)
    "CENTER",      // 5 chain 1
    "CENTER",      // 6 chain 2
    "PHANTOM",     // 7 double chain 1
    "PHANTOM",     // 8 double chain 2
    kConstructionLineType,  // 9 construction line, not printed
};

// The classes a JWW file holds.
enum class Kind { Line, Arc, Point, Text, Solid, Dimension, Block, Definition };

struct ClassName {
  std::string_view name;
  Kind kind;
};
constexpr ClassName kClasses[] = {
    {"CDataSen", Kind::Line},   {"CDataEnko", Kind::Arc},       {"CDataTen", Kind::Point},
    {"CDataMoji", Kind::Text},  {"CDataSolid", Kind::Solid},    {"CDataSunpou", Kind::Dimension},
    {"CDataBlock", Kind::Block}, {"CDataList", Kind::Definition},
};

// The archive's bytes, read little-endian; a read past the end fails the
// archive for good and gives zeros.
class Archive {
 public:
  explicit Archive(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Ok() const { return ok_; }
  std::size_t Left() const { return bytes_.size() - pos_; }
  std::size_t Pos() const { return pos_; }
  void Seek(std::size_t pos) { pos_ = std::min(pos, bytes_.size()); }
  void Fail() {
    ok_ = false;
    pos_ = bytes_.size();
  }

  std::uint64_t Unsigned(std::size_t size) {
    if (Left() < size) {
      Fail();
      return 0;
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < size; ++i) v |= std::uint64_t(bytes_[pos_ + i]) << (8 * i);
    pos_ += size;
    return v;
  }
  std::uint8_t Byte() { return std::uint8_t(Unsigned(1)); }
  std::uint16_t Word() { return std::uint16_t(Unsigned(2)); }
  std::uint32_t Dword() { return std::uint32_t(Unsigned(4)); }
  double Double() {
    const std::uint64_t bits = Unsigned(8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  CadPoint Point() {
    const double x = Double();
    return {x, Double(), 0};
  }

  // A string's length: a byte, 0xFF then a word, 0xFFFF then a double word.
  std::uint32_t Length() {
    std::uint32_t n = Byte();
    if (n == 0xFF) {
      n = Word();
      if (n == 0xFFFF) n = Dword();
    }
    return n;
  }

  // A string as CP932 bytes: the program's later versions store UTF-16,
  // marked by the length 0xFFFE before the length in characters.
  std::string String() {
    std::uint32_t n = Length();
    const bool wide = n == 0xFFFE;
    if (wide) n = Length();
    const std::size_t bytes = wide ? std::size_t(n) * 2 : n;
    if (bytes > Left()) {
      Fail();
      return {};
    }
    const auto* at = bytes_.data() + pos_;
    pos_ += bytes;
    if (!wide) return std::string(reinterpret_cast<const char*>(at), bytes);
    std::u16string text(n, u'\0');
    for (std::uint32_t i = 0; i < n; ++i) text[i] = char16_t(at[2 * i] | (at[2 * i + 1] << 8));
    return ToSjis(QString::fromUtf16(text.data(), qsizetype(text.size())));
  }

  // An object count: a word, 0xFFFF then a double word. Every object takes
  // two bytes at least, so a count beyond half the bytes left is damage.
  std::uint32_t Count() {
    std::uint32_t n = Word();
    if (n == 0xFFFF) n = Dword();
    if (n > Left() / 2) {
      Fail();
      return 0;
    }
    return n;
  }

  std::span<const std::uint8_t> Bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// What every figure starts with.
struct Base {
  int style = 1;   // line type 1-9; 100 a marked point; 101 and up a round solid
  int color = 2;   // line colour 1-9, 10 a solid's own colour, 100 and up extended
  int width = 0;   // line width; a text's dimension flags
  int layer = 0, group = 0;
  std::int32_t rgb = -1;  // a solid's own colour (0x00BBGGRR), when it has one
};

// The header's layers as pages.
struct Layout {
  double scale[kGroups];  // the groups' scale (denominator)
  int paper = 3;
  bool shown[kGroups][kLayers];
  std::string groupName[kGroups];
  std::string layerName[kGroups][kLayers];
  int maxWidth = 0;  // -101: widths are hundredths of a millimetre
};

std::string LayerKey(int group, int layer) {
  static const char digits[] = "0123456789ABCDEF";
  return {digits[group], '-', digits[layer]};
}

class Decoder {
 public:
  Decoder(Archive& ar, std::uint32_t version, const Layout& layout, std::uint64_t storeElements)
      : ar_(ar), version_(version), layout_(layout), copyWork_(CopyWork(ar.Bytes().size(), storeElements)) {
    for (int g = 0; g < kGroups; ++g)
      for (int l = 0; l < kLayers; ++l) layers_[g][l] = CadName(LayerKey(g, l));
    inBlock_ = CadName("0");
    for (std::size_t i = 0; i < kLineTypes.size(); ++i) lineTypes_[i] = CadName(kLineTypes[i]);
    map_.push_back({});  // index 0 is no object
  }

  // The figures (into the document's model space) and the block
  // definitions; false where damage or an unknown class stopped the reading.
  // References to an object that made more copies than the file pays for
  // are the document's overWork, not damage.
  bool Read(CadDocument& doc) {
    const bool whole = List(doc.entities, nullptr, false) && (ar_.Left() == 0 || List(doc.entities, &doc, false));
    doc.overWork = copiesLeftOut_;
    return whole;
  }

 private:
  // An entry of the archive's map: a class, or an object with the figures it gave.
  struct Entry {
    bool isClass = false;
    Kind kind = Kind::Line;
    const CadEntityList* list = nullptr;
    std::size_t from = 0, to = 0;
  };

  // A list of objects into out; with doc, the list of block definitions.
  bool List(CadEntityList& out, CadDocument* doc, bool inBlock) {
    const std::uint32_t n = ar_.Count();
    if (!ar_.Ok()) return false;
    for (std::uint32_t i = 0; i < n; ++i)
      if (!Object(out, doc, inBlock)) return false;
    return true;
  }

  // One object: its class tag and members, or a reference to one before.
  bool Object(CadEntityList& out, CadDocument* doc, bool inBlock) {
    const std::uint16_t word = ar_.Word();
    // A large index follows in a double word; a class's keeps its high bit there.
    const std::uint32_t tag = word == 0x7FFF ? ar_.Dword() : ((word & 0x8000u) << 16) | (word & 0x7FFFu);
    if (!ar_.Ok()) return false;
    Kind kind;
    if (word == 0xFFFF) {
      ar_.Word();  // the schema, the version that wrote it
      const std::uint16_t length = ar_.Word();
      if (length > ar_.Left()) return false;
      const std::string_view name(reinterpret_cast<const char*>(ar_.Bytes().data() + ar_.Pos()), length);
      ar_.Seek(ar_.Pos() + length);
      const auto known = std::find_if(std::begin(kClasses), std::end(kClasses),
                                      [&](const ClassName& c) { return c.name == name; });
      if (known == std::end(kClasses)) return false;
      kind = known->kind;
      map_.push_back({true, kind});
    } else if (tag & 0x80000000u) {
      const std::uint32_t index = tag & 0x7FFFFFFFu;
      if (index >= map_.size() || !map_[index].isClass) return false;
      kind = map_[index].kind;
    } else {
      // The same object again: its figures once more, each paid for from
      // what the file's bytes allow; those past that are left out.
      if (tag == 0 || tag >= map_.size() || map_[tag].isClass) return tag == 0;
      const Entry& e = map_[tag];
      if (!e.list) return true;
      const CadEntityList& list = *e.list;
      const std::size_t to = std::min(e.to, list.size());
      for (std::size_t i = e.from; i < to; ++i) {
        const std::uint64_t work = WalkWork(list[i]);
        if (work > copyWork_) {
          copiesLeftOut_ = true;
          return true;
        }
        copyWork_ -= work;
        out.push_back(CadEntity(list[i]));
      }
      return true;
    }
    // Definitions stand in their own list and nowhere else.
    if ((kind == Kind::Definition) != (doc != nullptr)) return false;
    const std::size_t self = map_.size();
    map_.push_back({false, kind});
    const std::size_t from = out.size();
    const bool read = kind == Kind::Definition ? Definition(*doc) : Figure(kind, out, inBlock);
    if (kind != Kind::Definition) map_[self] = {false, kind, &out, from, out.size()};
    return read && ar_.Ok();
  }

  Base ReadBase() {
    Base b;
    ar_.Dword();  // the curve group
    b.style = ar_.Byte();
    b.color = ar_.Word();
    if (version_ >= 351) b.width = ar_.Word();
    b.layer = std::min<int>(ar_.Word(), kLayers - 1);
    b.group = std::min<int>(ar_.Word(), kGroups - 1);
    ar_.Word();  // attribute flags
    return b;
  }

  // An entity of the figure's layer, colour and line type; scale is the
  // factor of its coordinates.
  CadEntity Start(const Base& b, bool inBlock, CadClass kind, double& scale) const {
    CadEntity e;
    e.kind = kind;
    e.layer = inBlock ? inBlock_ : layers_[b.group][b.layer];
    e.trueColor = b.rgb >= 0 ? b.rgb
                  : std::int32_t(b.color >= 0 && b.color < int(kColors.size()) ? kColors[std::size_t(b.color)].color
                                                                               : kOtherColor);
    e.lineType = lineTypes_[b.style >= 1 && b.style <= 9 ? std::size_t(b.style) : 1];
    scale = inBlock ? 1 : layout_.scale[b.group];
    return e;
  }

  static CadPoint Scaled(const CadPoint& p, double s) { return {p.x * s, p.y * s, 0}; }

  bool Figure(Kind kind, CadEntityList& out, bool inBlock) {
    const Base b = ReadBase();
    switch (kind) {
      case Kind::Line: Line(b, out, inBlock); break;
      case Kind::Arc: Arc(b, out, inBlock); break;
      case Kind::Point: Point(b, out, inBlock); break;
      case Kind::Text: Text(b, out, inBlock); break;
      case Kind::Solid: Solid(b, out, inBlock); break;
      case Kind::Dimension: Dimension(out, inBlock); break;
      case Kind::Block: Block(b, out, inBlock); break;
      case Kind::Definition: return false;
    }
    return true;
  }

  bool ThickWidth(int width) const { return layout_.maxWidth == -101 ? width >= 50 : width >= 2; }

  void Line(const Base& b, CadEntityList& out, bool inBlock) {
    const CadPoint p = ar_.Point(), q = ar_.Point();
    double s;
    CadEntity e = Start(b, inBlock, CadClass::Line, s);
    e.points[0] = Scaled(p, s);
    e.points[1] = Scaled(q, s);
    if (ThickWidth(b.width)) e.thickness = 1;
    out.push_back(std::move(e));
  }

  // An arc of a circle flattened (minor to major along the tilt) and tilted,
  // angles in radians from the tilt; a negative sweep runs back from the start.
  void ArcFigure(const Base& b, CadEntityList& out, bool inBlock, const CadPoint& centre, double radius,
                 double start, double sweep, double tilt, double flatness, bool full) {
    if (!std::isfinite(radius + start + sweep + tilt + flatness) || radius <= 0 || flatness <= 0) return;
    if (sweep < 0) {
      start += sweep;
      sweep = -sweep;
    }
    full = full || sweep >= 2 * M_PI;
    if (!full && sweep == 0) return;
    double s;
    const bool round = std::fabs(flatness - 1) < 1e-9;
    CadEntity e = Start(b, inBlock, round ? (full ? CadClass::Circle : CadClass::Arc) : CadClass::Ellipse, s);
    e.points[0] = Scaled(centre, s);
    if (round) {
      e.radius = radius * s;
      e.startAngle = (start + tilt) * kDeg;
      e.endAngle = (start + tilt + sweep) * kDeg;
    } else {
      // The major axis lies along the tilt, or across it for a flatness over 1.
      const bool across = flatness > 1;
      const double axis = tilt + (across ? M_PI / 2 : 0), major = radius * s * (across ? flatness : 1);
      CadDetail& d = e.Detail();
      d.majorAxis = {major * std::cos(axis), major * std::sin(axis), 0};
      d.ratio = across ? 1 / flatness : flatness;
      e.startAngle = full ? 0 : start - (across ? M_PI / 2 : 0);
      e.endAngle = full ? 2 * M_PI : e.startAngle + sweep;
    }
    out.push_back(std::move(e));
  }

  void Arc(const Base& b, CadEntityList& out, bool inBlock) {
    const CadPoint centre = ar_.Point();
    const double radius = ar_.Double(), start = ar_.Double(), sweep = ar_.Double(), tilt = ar_.Double();
    const double flatness = ar_.Double();
    const bool full = ar_.Dword() != 0;
    ArcFigure(b, out, inBlock, centre, radius, start, sweep, tilt, flatness, full);
  }

  // A point; a temporary point stays apart as a construction point.
  void Point(const Base& b, CadEntityList& out, bool inBlock, bool keep = true) {
    const CadPoint p = ar_.Point();
    const bool temporary = ar_.Dword() != 0;
    if (b.style == 100) {
      ar_.Dword();   // the mark's code
      ar_.Double();  // its angle
      ar_.Double();  // its size
    }
    if (!keep) return;
    double s;
    CadEntity e = Start(b, inBlock, CadClass::Point, s);
    e.points[0] = Scaled(p, s);
    if (temporary) e.lineType = lineTypes_[9];
    out.push_back(std::move(e));
  }

  void Text(const Base& b, CadEntityList& out, bool inBlock) {
    const CadPoint start = ar_.Point();
    ar_.Point();   // the end of the run
    ar_.Dword();   // the text kind
    ar_.Double();  // character width
    const double height = ar_.Double();
    ar_.Double();  // spacing
    const double degrees = ar_.Double();
    ar_.String();  // font
    std::string text = ar_.String();
    if (!ar_.Ok() || text.empty()) return;
    double s;
    // A picture stands in a text that names its file.
    if (text.starts_with("^@BM")) {
      CadEntity e = Start(b, inBlock, CadClass::Other, s);
      e.text = kJwwImageKind;
      out.push_back(std::move(e));
      return;
    }
    CadEntity e = Start(b, inBlock, CadClass::Text, s);
    e.lineType = lineTypes_[1];  // a text's style is where its base point stands
    e.points[0] = e.points[1] = Scaled(start, s);
    e.height = std::isfinite(height) ? height * s : 0;
    e.rotation = std::isfinite(degrees) ? degrees : 0;
    e.text = std::move(text);
    out.push_back(std::move(e));
  }

  void Solid(const Base& common, CadEntityList& out, bool inBlock) {
    const CadPoint p1 = ar_.Point(), p4 = ar_.Point(), p2 = ar_.Point(), p3 = ar_.Point();
    Base b = common;
    // Colour 10: a colour of its own, whose pen the outline takes.
    if (b.color == 10) b.rgb = std::int32_t(ar_.Dword() & 0xFFFFFF);
    if (b.style >= 101) {
      RoundSolid(b, out, inBlock, p1, p4, p2, p3);
      return;
    }
    double s;
    CadEntity e = Start(b, inBlock, CadClass::Solid, s);
    // Round 1, 2, 3, 4; the entity runs round its corners 1, 2, 4, 3.
    e.points[0] = Scaled(p1, s);
    e.points[1] = Scaled(p2, s);
    e.Detail().corners[0] = Scaled(p4, s);
    e.Detail().corners[1] = Scaled(p3, s);
    out.push_back(std::move(e));
  }

  // A round solid's outline: the centre, radius and flatness, tilt and start,
  // sweep and the shape (a sector, a segment, outside an arc, the whole
  // circle, a ring's inner radius) in the four points.
  void RoundSolid(const Base& b, CadEntityList& out, bool inBlock, const CadPoint& centre, const CadPoint& rf,
                  const CadPoint& ts, const CadPoint& ws) {
    const double radius = rf.x, flatness = rf.y, tilt = ts.x, start = ts.y, sweep = ws.x, shape = ws.y;
    const bool ring = b.style == 105 || b.style == 106;
    const bool full = (!ring && shape == 100) || std::fabs(sweep) >= 2 * M_PI || (ring && sweep == 0);
    ArcFigure(b, out, inBlock, centre, radius, start, sweep, tilt, flatness, full);
    if (ring) {
      ArcFigure(b, out, inBlock, centre, shape, start, sweep, tilt, flatness, full);
      return;
    }
    if (full || b.style == 111 || !std::isfinite(radius + flatness + tilt + start + sweep)) return;
    // The ends of the arc, and the lines that close it: to the centre for a
    // sector, straight across for a segment.
    // A point at the angle a (radians from the tilt) and k radii from the centre.
    const auto at = [&](double a, double k = 1) {
      const double x = k * radius * std::cos(a), y = k * radius * flatness * std::sin(a);
      return CadPoint{centre.x + x * std::cos(tilt) - y * std::sin(tilt), centre.y + x * std::sin(tilt) + y * std::cos(tilt), 0};
    };
    const CadPoint a = at(start), z = at(start + sweep);
    double s;
    const auto line = [&](const CadPoint& p, const CadPoint& q) {
      CadEntity e = Start(b, inBlock, CadClass::Line, s);
      e.points[0] = Scaled(p, s);
      e.points[1] = Scaled(q, s);
      out.push_back(std::move(e));
    };
    if (shape == 0) {
      line(centre, a);
      line(centre, z);
    } else if (shape == -1 && std::fabs(sweep) < M_PI) {
      // Outside the arc: out to where the tangents at its ends meet.
      const CadPoint corner = at(start + sweep / 2, 1 / std::cos(sweep / 2));
      line(a, corner);
      line(corner, z);
    } else {
      line(a, z);
    }
  }

  // Its line, text, extension lines and end points, each a figure of its own.
  void Dimension(CadEntityList& out, bool inBlock) {
    Line(ReadBase(), out, inBlock);
    Text(ReadBase(), out, inBlock);
    if (version_ < 420) return;
    ar_.Word();  // the SXF mode
    for (int i = 0; i < 2; ++i) {
      const Base b = ReadBase();
      const std::size_t before = out.size();
      Line(b, out, inBlock);
      // An extension line of no length is none.
      if (out.size() > before && out.back().points[0].x == out.back().points[1].x &&
          out.back().points[0].y == out.back().points[1].y)
        out.pop_back();
    }
    for (int i = 0; i < 4; ++i) Point(ReadBase(), out, inBlock, i < 2);
  }

  void Block(const Base& b, CadEntityList& out, bool inBlock) {
    const CadPoint at = ar_.Point();
    const double xScale = ar_.Double(), yScale = ar_.Double(), radians = ar_.Double();
    const std::uint32_t number = ar_.Dword();
    // A scale or turn that is no finite number stays: the import tells what
    // such a placement cannot land.
    double s;
    CadEntity e = Start(b, inBlock, CadClass::Insert, s);
    e.points[0] = Scaled(at, s);
    e.rotation = radians * kDeg;
    CadDetail& d = e.Detail();
    d.block = std::to_string(number);
    d.xScale = xScale * s;
    d.yScale = yScale * s;
    out.push_back(std::move(e));
  }

  // A block definition: its number names it; its figures stand about the origin.
  bool Definition(CadDocument& doc) {
    ReadBase();
    const std::uint32_t number = ar_.Dword();
    ar_.Dword();   // whether it is referenced
    ar_.Dword();   // when it was made
    ar_.String();  // its name
    if (!ar_.Ok()) return false;
    CadBlock& block = doc.blocks[std::to_string(number)];
    block.entities.clear();
    return List(block.entities, nullptr, true);
  }

  Archive& ar_;
  std::uint32_t version_;
  const Layout& layout_;
  CadName layers_[kGroups][kLayers];
  CadName inBlock_;
  std::array<CadName, kLineTypes.size()> lineTypes_;
  std::vector<Entry> map_;
  // The walk's work the copies of objects referenced again may still make,
  // and whether some were left out for want of it.
  std::uint64_t copyWork_;
  bool copiesLeftOut_ = false;
};

// The header up to the names of the groups and layers.
bool ReadLayout(Archive& ar, Layout& layout) {
  ar.String();  // the memo
  const std::uint32_t paper = ar.Dword();
  // Larger sheets than A0 (2A to 5A, 10 m to 100 m) take the largest paper.
  layout.paper = paper <= 4 ? int(paper) : 0;
  ar.Dword();  // the group written to
  int groupState[kGroups], layerState[kGroups][kLayers];
  for (int g = 0; g < kGroups; ++g) {
    groupState[g] = int(ar.Dword());
    ar.Dword();  // the layer written to
    const double scale = ar.Double();
    layout.scale[g] = std::isfinite(scale) && scale >= 1e-6 && scale <= 1e6 ? scale : 1;
    ar.Dword();  // protection
    for (int l = 0; l < kLayers; ++l) {
      layerState[g][l] = int(ar.Dword());
      ar.Dword();  // protection
    }
  }
  for (int i = 0; i < 14 + 5 + 1; ++i) ar.Dword();  // reserved, dimension settings, reserved
  layout.maxWidth = std::int32_t(ar.Dword());
  for (int i = 0; i < 3; ++i) ar.Double();  // the printer's origin and factor
  ar.Dword();                               // the printer's turn
  ar.Dword();                               // the scale marks' mode
  for (int i = 0; i < 5; ++i) ar.Double();  // the scale marks
  for (int g = 0; g < kGroups; ++g)
    for (int l = 0; l < kLayers; ++l) layout.layerName[g][l] = ar.String();
  for (int g = 0; g < kGroups; ++g) layout.groupName[g] = ar.String();
  for (int g = 0; g < kGroups; ++g)
    for (int l = 0; l < kLayers; ++l) layout.shown[g][l] = groupState[g] != 0 && layerState[g][l] != 0;
  return ar.Ok();
}

// Where the figures start: the settings between the names and the figures
// differ from version to version, and the list of figures is the first
// place that archives a class by its name, its count before it. False when
// there are no figures: none is archived, or the first is a block definition.
bool FindFigures(Archive& ar) {
  const std::span<const std::uint8_t> b = ar.Bytes();
  for (std::size_t i = ar.Pos() + 2; i + 6 < b.size(); ++i) {
    if (b[i] != 0xFF || b[i + 1] != 0xFF) continue;
    const std::size_t length = std::size_t(b[i + 4]) | std::size_t(b[i + 5]) << 8;
    if (length < 5 || length > 16 || i + 6 + length > b.size()) continue;
    const std::string_view name(reinterpret_cast<const char*>(b.data() + i + 6), length);
    const auto known = std::find_if(std::begin(kClasses), std::end(kClasses),
                                    [&](const ClassName& c) { return c.name == name; });
    if (known == std::end(kClasses)) continue;
    if (known->kind == Kind::Definition) return false;
    // A count of 0xFFFF or more is 0xFFFF and a double word, which the bytes
    // left can hold (two bytes an object at least).
    const auto dword = [&](std::size_t at) {
      return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
             std::uint32_t(b[at + 3]) << 24;
    };
    const bool wide = i >= 6 && b[i - 6] == 0xFF && b[i - 5] == 0xFF && dword(i - 4) >= 0xFFFF &&
                      dword(i - 4) <= (b.size() - i) / 2;
    ar.Seek(wide ? i - 6 : i - 2);
    return true;
  }
  return false;
}

std::string PageName(const Layout& layout, int g, int l) {
  static const char digits[] = "0123456789ABCDEF";
  const std::string group = layout.groupName[g].empty() ? std::string(1, digits[g]) : layout.groupName[g];
  const std::string layer = layout.layerName[g][l].empty() ? std::string(1, digits[l]) : layout.layerName[g][l];
  return group + " / " + layer;
}

}  // namespace

int JwwPen(int color) { return color >= 0 && color < int(kColors.size()) ? kColors[std::size_t(color)].pen : -1; }

int JwwLineType(int style) {
  return style == 9 ? kConstructionStyle : LinetypeCode(kLineTypes[style >= 1 && style <= 9 ? std::size_t(style) : 1]);
}

CadLoad DecodeJww(std::span<const std::uint8_t> bytes, std::uint64_t storeElements) {
  CadLoad load;
  static constexpr char kMagic[] = "JwwData.";
  if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, 8) != 0) {
    load.reason = "JWW ファイルではありません";
    return load;
  }
  Archive ar(bytes);
  ar.Seek(8);
  const std::uint32_t version = ar.Dword();
  Layout layout;
  if (!ReadLayout(ar, layout)) {
    load.reason = "JWW ファイルの見出しが壊れています";
    return load;
  }
  CadDocument& doc = load.doc;
  doc.bytes = bytes.size();
  doc.constructionLines = true;
  for (int g = 0; g < kGroups; ++g)
    for (int l = 0; l < kLayers; ++l)
      doc.layerPages[LayerKey(g, l)] = {16 * g + l, PageName(layout, g, l), 1 / layout.scale[g], layout.paper,
                                        layout.shown[g][l]};
  load.ok = true;
  // Block definitions without figures are left unread: nothing draws them.
  if (FindFigures(ar)) doc.partial = !Decoder(ar, version, layout, storeElements).Read(doc);
  return load;
}

CadLoad LoadJww(const std::string& path, std::uint64_t storeElements) {
  CadLoad load;
  load.reason = WhyNoFile(path);
  if (!load.reason.empty()) return load;
  std::string bytes;
  if (!ReadRegularFile(path, bytes)) {
    load.reason = "ファイルを開けません";
    return load;
  }
  return DecodeJww({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, storeElements);
}

}  // namespace korvo::cadkit

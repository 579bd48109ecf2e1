// DXF into the CAD document: the text's group pairs gathered record by
// record, and each record of an entity filled in by the entry of its type in
// one table of kinds.

#include "core/geometry/Geometry.h"
#include "files/cadkit/CadAnnotation.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/cadkit/CadMLine.h"
#include "files/cadkit/CadText.h"
#include "files/cadkit/DxfPairs.h"

#include "platform/BigBlocks.h"
#include "platform/CaretNotation.h"
#include "platform/Numbers.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::cadkit {

namespace {

// One record, its fields read as points too.
struct Record : DxfRecord {
  // The point of codes c, c + 10 and c + 20.
  CadPoint Point(int code, Parts parts) const {
    return {Real(code, 0, parts), Real(code + 10, 0, parts), Real(code + 20, 0, parts)};
  }
  CadPoint Point(int code) const { return Point(code, Body()); }
  CadPoint Normal(Parts parts) const { return {Real(210, 0, parts), Real(220, 0, parts), Real(230, 1, parts)}; }
  CadPoint Normal() const { return Normal(Body()); }
};

// A text's turn in radians, one of more than a million degrees by its
// remainder of a turn, which fmod gives exactly.
double TextRadians(double degrees) { return AngleIntoOneTurn(degrees, 1e6, 360) * M_PI / 180; }

// A hatch group's value as a number where it starts with one, else NaN.
double HatchNumber(std::string_view value) {
  double v = 0;
  const auto [end, error] = DecimalFromChars(value.data(), value.data() + value.size(), v);
  if (error == std::errc() && end == value.data() + value.size() && !value.empty() && value[0] != '+' &&
      std::isfinite(v))
    return v;
  const std::string text(value);
  char* stop = nullptr;
  v = std::strtod(text.c_str(), &stop);
  return stop != text.c_str() && std::isfinite(v) ? v : std::nan("");
}

std::int32_t Bgr(int rgb) { return std::int32_t(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF)); }

class Decoder {
 public:
  Decoder(CadDocument& doc, std::size_t bytes)
      : doc_(doc), target_(&doc.entities), layerNaming_(doc) {
    doc.bytes = bytes;
  }
  MLineStyles mlineStyles;  // read first: the OBJECTS section that holds them comes last

  // A record of the section; entity records of a type no kind reads are kept
  // as marks in the ENTITIES and BLOCKS sections, for the import to count.
  // A record with a value read that is not what its code stands for is
  // undone and its line returned (0 for none).
  int Take(std::string_view section, const Record& r);
  void Finish() { ClosePolyline(); }

 private:
  using Read = bool (Decoder::*)(const Record&);
  struct Kind {
    std::string_view type;
    Read read;  // false: the record is no figure this kind makes, and is counted as left out
  };
  static const Kind kKinds[];

  CadDocument& doc_;
  CadEntityList* target_;
  std::string acadVer_, codePage_;
  DxfEncoding encoding_;
  SjisConverter sjis_;  // one converter for every text of the file
  std::string_view layerRaw_;
  const CadName* layerName_ = nullptr;
  std::map<std::string, CadName, std::less<>> layerNames_;  // decoded, by the name as the file gives it
  CadLayerNaming layerNaming_;
  std::map<std::string, std::string, std::less<>> decodedNames_;  // other names the same way
  CadName lineType_;
  std::string lineTypeRaw_;
  bool openPolyline_ = false;  // the last entity is a polyline taking VERTEX records
  double arrowSize_ = 2.5, textSize_ = 2.5;  // the header's dimension arrow and text sizes
  DimStyleTable dimStyles_;
  std::map<std::string, std::string> blockOfHandle_;    // upper-cased handle: the block's name as the file has it
  std::map<std::string, std::string> tagOfDefinition_;  // a block's attribute definition's tag by its handle

  Record trimmed_;         // keeps its room from record to record
  std::vector<HatchGroup> hatchGroups_;  // a hatch's numbers, the same way
  bool trimmedUsed_ = false;  // the record being read was trimmed

  // The record with its values' blanks gone, for the kinds read from names
  // and numbers alone; valid until the next call.
  const Record& Trimmed(const Record& r) {
    trimmed_.Clear(r.type);
    trimmed_.SetStrict(r.Strict());
    const std::vector<DxfPair>& pairs = r.Pairs();
    for (std::size_t i = 0; i < pairs.size(); ++i) trimmed_.Add(pairs[i].code, TrimDxfLine(pairs[i].value), r.LineOf(i));
    trimmedUsed_ = true;
    return trimmed_;
  }
  // The line of the first value read from the record that is not what its code stands for.
  int DamagedAtLine(const Record& r) const {
    const int trimmed = trimmedUsed_ ? trimmed_.DamagedAtLine() : 0;
    const int own = r.DamagedAtLine();
    return own == 0 ? trimmed : trimmed == 0 ? own : std::min(own, trimmed);
  }

  void Variable(const Record& r);
  void Layer(const Record& r);
  void Block(const Record& r);

  bool Line(const Record& r);
  bool Arc(const Record& r);
  bool Circle(const Record& r);
  bool Ellipse(const Record& r);
  bool Point(const Record& r);
  bool Solid(const Record& r);
  bool Face(const Record& r);
  bool Polyline(const Record& r);
  CadEntity* PolylineOf(const Record& r);
  CadEntity* Corners(CadClass kind, const Record& r);
  bool LightPolyline(const Record& r);
  bool Vertex(const Record& r);
  bool SequenceEnd(const Record& r);
  bool Spline(const Record& r);
  bool Text(const Record& r);
  bool Attribute(const Record& r);
  bool AttributeDefinition(const Record& r);
  bool MText(const Record& r);
  bool Insert(const Record& r);
  bool Dimension(const Record& r);
  bool Leader(const Record& r);
  bool Hatch(const Record& r);
  bool Table(const Record& r);
  bool Tolerance(const Record& r);
  bool MLine(const Record& r);
  bool MLeader(const Record& r);

  QString Decode(std::string_view raw) { return encoding_.Decode(raw, sjis_); }
  // Names and texts; a text's control characters and carets come in caret
  // notation ("^J", "^ "), which DecodeCarets reads.
  // Most are printable ASCII, which every encoding here reads alike: without
  // escapes (backslash), carets or a multi-line text's braces they are kept as
  // they are, with no converter.
  static bool Plain(std::string_view raw, bool mtext) {
    return std::all_of(raw.begin(), raw.end(), [mtext](char c) {
      return c >= 0x20 && c < 0x7F && c != '\\' && c != '^' && (!mtext || (c != '{' && c != '}'));
    });
  }
  // Others are decoded once a file (block names come with every reference).
  std::string Name(std::string_view raw) {
    if (Plain(raw, false)) return std::string(raw);
    auto name = decodedNames_.find(raw);
    if (name == decodedNames_.end())
      name = decodedNames_.emplace(std::string(raw), sjis_.ToShownSjis(ResolveCadEscapes(Decode(raw), false))).first;
    return name->second;
  }
  // A text's contents: its diameter signs become the program's; its
  // characters outside the code page are counted into dots, the switches of
  // lines a note does not draw into the document.
  std::string Content(std::string_view raw, bool mtext, int& dots) {
    if (Plain(raw, mtext)) return std::string(raw);
    if (mtext) return ShownText(DiameterSigns(PlainMText(Decode(raw), true, &doc_.textStrokes)), dots, &sjis_);
    return DecodeCarets(ShownText(DiameterSigns(ResolveCadEscapes(Decode(raw), false)), dots, &sjis_));
  }
  // The entity's text of the raw value, with its count of characters read "・".
  void SetContent(CadEntity& e, std::string_view raw, bool mtext) {
    int dots = 0;
    e.text = Content(raw, mtext, dots);
    SetTextDots(e, dots);
  }
  // Entities come in runs on one layer and line type: a layer's name is
  // decoded once and shared by its entities, a run's looked up once.
  const CadName& LayerName(std::string_view raw) {
    if (raw != layerRaw_ || !layerName_) {
      auto name = layerNames_.find(raw);
      if (name == layerNames_.end()) {
        const QString file = Plain(raw, false) ? QString::fromLatin1(raw.data(), qsizetype(raw.size())) : ResolveCadEscapes(Decode(raw), false);
        name = layerNames_.emplace(std::string(raw), CadName(layerNaming_.Name(file, Name(raw)))).first;
      }
      layerRaw_ = raw;
      layerName_ = &name->second;
    }
    return *layerName_;
  }
  const CadName& LineType(std::string_view raw) {
    if (raw != lineTypeRaw_) {
      lineTypeRaw_ = std::string(raw);
      lineType_ = lineTypeRaw_;
    }
    return lineType_;
  }

  // A new entity of the record in the current block or model space, with its
  // layer, colour and line type; none for a figure of paper space or an
  // invisible one, which leaves a mark of its kind for the import to tell.
  CadEntity* Add(CadClass kind, const Record& r) {
    ClosePolyline();
    const bool paper = r.Int(67) != 0 && target_ == &doc_.entities;
    if (paper || r.Int(60) != 0) {
      target_->emplace_back().text = paper ? kPaperSpaceKind : kInvisibleKind;
      return nullptr;
    }
    CadEntity& e = target_->emplace_back();
    e.kind = kind;
    e.layer = LayerName(r.String(8, "0"));
    e.colorIndex = r.Int(62, kByLayer);
    const int rgb = r.Int(420, -1);
    if (rgb >= 0) e.trueColor = Bgr(rgb);
    e.lineType = LineType(r.String(6, "BYLAYER"));
    e.lineWeight = LineWeightOf(r.Int(370, -1));
    return &e;
  }
  // An entity seen from below (extrusion 0,0,-1) is placed mirrored.
  static bool Below(const Record& r) { return FlippedExtrusion(r.Real(230, 1)); }

  // A single-line text's alignment point: each coordinate the file leaves out
  // is none.
  static CadPoint Alignment(const Record& r, Record::Parts parts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {r.Real(11, nan, parts), r.Real(21, nan, parts), r.Real(31, nan, parts)};
  }
  // A single-line text of the record's parts, turned (radians) in its own coordinates.
  void SingleLine(CadEntity& e, const Record& r, Record::Parts parts, int horizontal, int vertical) {
    SetSingleLineText(e, r.Normal(parts), r.Point(10, parts), Alignment(r, parts), TextRadians(r.Real(50, 0, parts)),
                      horizontal, vertical, r.Int(71, 0, parts));
    e.height = r.Real(40, 2.5, parts);
  }

  void ClosePolyline();
  void TakeRecord(std::string_view section, const Record& r);
};

// The kinds the decoder reads, one entry a type.
const Decoder::Kind Decoder::kKinds[] = {
    {"LINE", &Decoder::Line},
    {"ARC", &Decoder::Arc},
    {"CIRCLE", &Decoder::Circle},
    {"ELLIPSE", &Decoder::Ellipse},
    {"POINT", &Decoder::Point},
    {"SOLID", &Decoder::Solid},
    {"TRACE", &Decoder::Solid},
    {"3DFACE", &Decoder::Face},
    {"LWPOLYLINE", &Decoder::LightPolyline},
    {"POLYLINE", &Decoder::Polyline},
    {"VERTEX", &Decoder::Vertex},
    {"SEQEND", &Decoder::SequenceEnd},
    {"SPLINE", &Decoder::Spline},
    {"TEXT", &Decoder::Text},
    {"ATTRIB", &Decoder::Attribute},
    {"ATTDEF", &Decoder::AttributeDefinition},
    {"MTEXT", &Decoder::MText},
    {"INSERT", &Decoder::Insert},
    {"DIMENSION", &Decoder::Dimension},
    {"ARC_DIMENSION", &Decoder::Dimension},
    {"LEADER", &Decoder::Leader},
    {"HATCH", &Decoder::Hatch},
    {"ACAD_TABLE", &Decoder::Table},
    {"TOLERANCE", &Decoder::Tolerance},
    {"MLINE", &Decoder::MLine},
    {"MULTILEADER", &Decoder::MLeader},
    {"MLEADER", &Decoder::MLeader},
};

int Decoder::Take(std::string_view section, const Record& r) {
  CadEntityList* const target = target_;
  const std::size_t size = target_->size();
  const bool open = openPolyline_;
  const std::size_t vertices = open ? target_->back().Detail().vertices.size() : 0;
  trimmedUsed_ = false;
  TakeRecord(section, r);
  const int damage = DamagedAtLine(r);
  if (damage == 0) return 0;
  // What the record added goes: the entities, or the vertex of the polyline open before it.
  target_ = target;
  target_->erase(target_->begin() + std::ptrdiff_t(std::min(size, target_->size())), target_->end());
  openPolyline_ = open && target_->size() == size;
  if (openPolyline_) {
    CadDetail& polyline = target_->back().Detail();
    polyline.vertices.resize(std::min(vertices, polyline.vertices.size()));
    polyline.bulges.resize(std::min(vertices, polyline.bulges.size()));
  }
  return damage;
}

void Decoder::TakeRecord(std::string_view section, const Record& r) {
  if (!r.type.empty() && r.type.front() == '$') return Variable(r);
  if (r.type == "LAYER") return Layer(r);
  if (r.type == "BLOCK") return Block(r);
  // A block ends at its end mark, or with its section where the mark is missing.
  if (r.type == "ENDBLK" || r.type == "ENDSEC" || r.type == "SECTION") {
    ClosePolyline();
    target_ = &doc_.entities;
    return;
  }
  if (section == "TABLES") {
    if (r.type == "DIMSTYLE") {
      r.CheckBody();
      if (r.DamagedAtLine() == 0) AddDxfDimStyle(Trimmed(r).Pairs(), dimStyles_);
    }
    if (r.type != "BLOCK_RECORD") return;
    if (r.Has(5)) blockOfHandle_[UpperName(std::string(TrimDxfLine(r.String(5))))] = std::string(TrimDxfLine(r.String(2)));
    return;
  }
  if (section == "HEADER" || section == "CLASSES" || section == "OBJECTS") return;
  const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const Kind& k) { return k.type == r.type; });
  if (kind != std::end(kKinds) && (this->*kind->read)(r)) return;
  // A figure the import cannot draw, not the marks that end polylines and
  // blocks or a view; one of paper space is told as such.
  const bool entities = section == "ENTITIES", blocks = section == "BLOCKS";
  if ((!entities && !blocks) || r.type == "VIEWPORT" || r.type == "SEQEND" || r.type == "VERTEX") return;
  const bool paper = entities && r.Has(67) && TrimDxfLine(r.String(67)) != "0";
  ClosePolyline();
  target_->emplace_back().text = paper ? kPaperSpaceKind : std::string(r.type);
}

void Decoder::Variable(const Record& r) {
  // The numbers of the variables read, whole before any is kept.
  const bool extents = r.type == "$EXTMIN", size = r.type == "$DIMASZ" || r.type == "$DIMTXT";
  const CadPoint point = extents ? r.Point(10) : CadPoint{};
  const double value = size ? r.Real(40) : 0;
  if (r.DamagedAtLine() != 0) return;
  if (r.type == "$ACADVER") acadVer_ = std::string(r.String(1));
  else if (r.type == "$DWGCODEPAGE") codePage_ = std::string(r.String(3));
  else if (r.type == "$DIMASZ" && value > 0) arrowSize_ = value;
  else if (r.type == "$DIMTXT" && value > 0) textSize_ = value;
  else if (extents) doc_.extMin = point;
  if (r.type == "$ACADVER" || r.type == "$DWGCODEPAGE") {
    encoding_ = DxfEncoding(acadVer_, codePage_);
    layerNames_.clear();
    decodedNames_.clear();
    layerName_ = nullptr;
  }
}

void Decoder::Layer(const Record& r) {
  const std::string_view name = r.String(2);
  if (name.empty()) return;
  CadLayer layer;
  layer.colorIndex = LayerColorIndex(r.Int(62, kByLayer));
  const int rgb = r.Int(420, -1);
  if (rgb >= 0) layer.trueColor = Bgr(rgb);
  layer.lineType = std::string(r.String(6, "BYLAYER"));
  // A layer's own weight is a width or the default; BYLAYER or BYBLOCK name none.
  const std::uint8_t weight = LineWeightOf(r.Int(370, -3));
  if (weight <= 211) layer.lineWeight = weight;
  layer.frozen = (r.Int(70) & 1) != 0;
  if (r.DamagedAtLine() != 0) return;
  const std::string& named = LayerName(name);
  doc_.layers[UpperName(named)] = layer;
  doc_.layerNames.push_back(named);
}

void Decoder::Block(const Record& r) {
  const std::string_view name = r.String(2);
  const CadPoint base = r.Point(10);
  if (name.empty() || r.DamagedAtLine() != 0) return;
  ClosePolyline();
  CadBlock& block = doc_.blocks[UpperName(Name(name))];
  block = CadBlock{};
  block.base = base;
  target_ = &block.entities;
}

bool Decoder::Line(const Record& r) {
  CadEntity* e = Add(CadClass::Line, r);
  if (!e) return true;
  e->points[0] = r.Point(10);
  e->points[1] = r.Point(11);
  e->thickness = r.Real(39);
  return true;
}

bool Decoder::Arc(const Record& r) {
  CadEntity* e = Add(CadClass::Arc, r);
  if (!e) return true;
  e->points[0] = r.Point(10);
  e->radius = r.Real(40);
  e->startAngle = r.Real(50);
  e->endAngle = r.Real(51);
  e->flipped = Below(r);
  return true;
}

bool Decoder::Circle(const Record& r) {
  CadEntity* e = Add(CadClass::Circle, r);
  if (!e) return true;
  e->points[0] = r.Point(10);
  e->radius = r.Real(40);
  e->flipped = Below(r);
  return true;
}

bool Decoder::Ellipse(const Record& r) {
  CadEntity* e = Add(CadClass::Ellipse, r);
  if (!e) return true;
  e->points[0] = r.Point(10);
  CadDetail& detail = e->Detail();
  detail.majorAxis = r.Point(11);
  detail.ratio = r.Real(40, 1);
  e->startAngle = r.Real(41);
  e->endAngle = r.Real(42, 2 * M_PI);
  // Centre and axis stand in the drawing's coordinates; seen from below the
  // parameter runs clockwise, as the mirror of the ellipse at (-x, y).
  if (Below(r)) {
    e->flipped = true;
    e->points[0].x = -e->points[0].x;
    detail.majorAxis.x = -detail.majorAxis.x;
  }
  return true;
}

bool Decoder::Point(const Record& r) {
  CadEntity* e = Add(CadClass::Point, r);
  if (e) e->points[0] = r.Point(10);
  return true;
}

// Corners 1 and 2 as the entity's points, 3 and 4 in its detail.
CadEntity* Decoder::Corners(CadClass kind, const Record& r) {
  CadEntity* e = Add(kind, r);
  if (!e) return nullptr;
  e->points[0] = r.Point(10);
  e->points[1] = r.Point(11);
  e->Detail().corners[0] = r.Point(12);
  e->Detail().corners[1] = r.Point(13);
  return e;
}

bool Decoder::Solid(const Record& r) {
  if (CadEntity* e = Corners(CadClass::Solid, r)) e->flipped = Below(r);
  return true;
}

bool Decoder::Face(const Record& r) {
  if (CadEntity* e = Corners(CadClass::Face, r)) e->Detail().hiddenEdges = std::uint8_t(r.Int(70) & 15);
  return true;
}

// The outline of a polyline; meshes and polyface meshes are 3D bodies, not
// outlines. Its vertices follow as VERTEX records.
CadEntity* Decoder::PolylineOf(const Record& r) {
  CadEntity* e = Add(CadClass::Polyline, r);
  if (!e) return nullptr;
  const int flags = r.Int(70);
  e->closed = (flags & 1) != 0;
  if (flags & (16 | 64)) e->kind = CadClass::Other;
  e->flipped = Below(r);
  return e;
}

bool Decoder::Polyline(const Record& r) {
  openPolyline_ = PolylineOf(r) != nullptr;
  return true;
}

// A list of points in order: each code c begins one, c + 10 and c + 20 set
// the last begun; every pair goes to `also` too, for the lists beside it.
template <class Also>
void ReadPoints(const Record& r, int code, std::vector<CadPoint>& out, Also also) {
  const std::vector<DxfPair>& pairs = r.Pairs();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (!r.InBody(i)) continue;
    const int c = pairs[i].code;
    if (c == code) out.push_back({r.RealAt(i), 0, 0});
    else if (c == code + 10 && !out.empty()) out.back().y = r.RealAt(i);
    else if (c == code + 20 && !out.empty()) out.back().z = r.RealAt(i);
    also(c, i);
  }
}
void ReadPoints(const Record& r, int code, std::vector<CadPoint>& out) {
  ReadPoints(r, code, out, [](int, std::size_t) {});
}

// Bulges make arcs; a polyline of straight segments keeps none.
void KeepBulges(CadDetail& polyline) {
  if (std::none_of(polyline.bulges.begin(), polyline.bulges.end(), [](double b) { return b != 0; }))
    polyline.bulges.clear();
}

void Decoder::ClosePolyline() {
  if (!openPolyline_) return;
  openPolyline_ = false;
  KeepBulges(target_->back().Detail());
}

bool Decoder::Vertex(const Record& r) {
  // A face record of a polyface mesh (flag 128 without 64) holds no point.
  const int flags = r.Int(70);
  if (!openPolyline_ || ((flags & 128) && !(flags & 64))) return true;
  CadDetail& polyline = target_->back().Detail();
  polyline.vertices.push_back(r.Point(10));
  polyline.bulges.push_back(r.Real(42));
  return true;
}

bool Decoder::SequenceEnd(const Record&) {
  ClosePolyline();
  return true;
}

// Its vertices in order: each code 10 begins one, 20, 30 and the bulge (42)
// belong to the last begun.
bool Decoder::LightPolyline(const Record& r) {
  CadEntity* e = PolylineOf(r);
  if (!e) return true;
  CadDetail& polyline = e->Detail();
  ReadPoints(r, 10, polyline.vertices, [&](int code, std::size_t i) {
    if (code == 10) polyline.bulges.push_back(0);
    if (code == 42 && !polyline.bulges.empty()) polyline.bulges.back() = r.RealAt(i);
  });
  KeepBulges(polyline);
  return true;
}

// Knots (40), control points (10, 20, 30) with their weights (41, 1 where
// the file gives none) and fit points (11, 21, 31), each list in order.
bool Decoder::Spline(const Record& r) {
  CadEntity* e = Add(CadClass::Spline, r);
  if (!e) return true;
  CadDetail& spline = e->Detail();
  spline.degree = r.Int(71, 3);
  e->closed = (r.Int(70, 4) & 1) != 0;
  if (r.Has(12) && r.Has(13)) {
    spline.tangents = true;
    spline.startTangent = r.Point(12);
    spline.endTangent = r.Point(13);
  }
  ReadPoints(r, 10, spline.vertices, [&](int code, std::size_t i) {
    if (code == 40) spline.knots.push_back(r.RealAt(i));
    if (code == 41) spline.weights.push_back(r.RealAt(i));
  });
  ReadPoints(r, 11, spline.fitPoints);
  spline.weights.resize(spline.vertices.size(), 1);
  return true;
}

bool Decoder::Text(const Record& r) {
  CadEntity* e = Add(CadClass::Text, r);
  if (!e) return true;
  SingleLine(*e, r, r.Body(), r.Int(72), r.Int(73));
  SetContent(*e, r.String(1), false);
  return true;
}

// Attributes follow their reference and stand in its container's
// coordinates, through their own system (mirrored for a mirrored insert);
// invisible ones (flag 1) are not drawn, by design. The text's place and
// justification are its AcDbText part's: later files repeat codes (72, 11,
// 40 ...) in the attribute's part and in its embedded multi-line text.
bool Decoder::Attribute(const Record& r) {
  const Record::Parts text = r.Subclass("AcDbText"), own = r.Subclass("AcDbAttribute");
  if (r.Int(70, 0, own) & 1) return true;
  CadEntity* e = Add(CadClass::Text, r);
  if (!e) return true;
  SingleLine(*e, r, text, r.Int(72, 0, text), r.Int(74, 0, own));
  SetContent(*e, r.String(1, {}, text), false);
  return true;
}

// A block's definitions are templates for its inserts (the walk shows one
// only with a value a multi-leader gives its tag); one outside a block
// shows its tag.
bool Decoder::AttributeDefinition(const Record& record) {
  const Record& r = Trimmed(record);
  const Record::Parts text = r.Subclass("AcDbText"), own = r.Subclass("AcDbAttributeDefinition");
  if ((r.Int(70, 0, own) & 1) || !r.Has(2, own)) return true;
  const bool model = target_ == &doc_.entities;
  CadEntity* e = Add(CadClass::Attdef, r);
  if (!e) return true;
  int dots = 0;
  const std::string tag = Content(r.String(2, {}, own), false, dots);
  if (!model && r.Has(5)) tagOfDefinition_[UpperName(std::string(r.String(5)))] = tag;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  SetSingleLineText(*e, r.Normal(text), r.Point(10, text),
                    r.Has(11, text) ? r.Point(11, text) : CadPoint{nan, nan, nan}, TextRadians(r.Real(50, 0, text)),
                    int(r.Real(72, 0, text)), int(r.Real(74, 0, own)), int(r.Real(71, 0, text)));
  e->height = r.Real(40, 2.5, text);
  e->text = tag;
  SetTextDots(*e, dots);
  return true;
}

bool Decoder::MText(const Record& r) {
  CadEntity* e = Add(CadClass::Text, r);
  if (!e) return true;
  e->points[0] = r.Point(10);
  e->height = r.Real(40, 2.5);
  // The angle in degrees where the file gives one, else the direction of the
  // text's x axis. Seen from below its up lies on the right of its
  // direction, and an angle turns in its own coordinates.
  const CadPoint normal = r.Normal();
  const bool below = FlippedExtrusion(normal.z);
  const double dx = r.Real(11), dy = r.Real(21);
  if (r.Has(50)) e->rotation = r.Real(50);
  else if (dx != 0 || dy != 0) e->rotation = std::atan2(dy, dx) * 180 / M_PI;
  else if (r.Has(11) && r.Has(21)) e->rotation = 270;
  if (below && r.Has(50)) e->rotation = OcsAngleToWcs(normal, e->rotation * M_PI / 180) * 180 / M_PI;
  if (below) e->Detail().mirroredText = true;
  // Long texts come in chunks (code 3) before their last part (code 1).
  std::string text;
  const std::vector<DxfPair>& pairs = r.Pairs();
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i].code == 3 && r.InBody(i)) text += pairs[i].value;
  text += r.String(1);
  SetContent(*e, text, true);
  SetMultiLine(*e, r.Int(71, 1), r.Real(44, 1));
  return true;
}

bool Decoder::Insert(const Record& r) {
  if (r.String(2).empty()) return false;
  CadEntity* e = Add(CadClass::Insert, r);
  if (!e) return true;
  e->points[0] = r.Point(10);
  e->rotation = r.Real(50);
  CadDetail& ref = e->Detail();
  ref.block = Name(r.String(2));
  ref.xScale = r.Real(41, 1);
  ref.yScale = r.Real(42, 1);
  ref.zScale = r.Real(43, 1);
  // A count that is no integer is damage, and the reference goes with it.
  const std::optional<int> columns = r.Count(70, 1), rows = r.Count(71, 1);
  if (!columns || !rows) return true;
  ref.columns = *columns;
  ref.rows = *rows;
  ref.columnSpacing = r.Real(44);
  ref.rowSpacing = r.Real(45);
  e->flipped = Below(r);
  return true;
}

// A dimension is drawn by its block (group 2), whatever its type; one of a
// type beyond those known (group 70) is left out.
bool Decoder::Dimension(const Record& r) {
  if (r.type == "DIMENSION" && (r.Int(70) & 7) == 7) return false;
  CadEntity* e = Add(CadClass::Dimension, r);
  if (e) e->Detail().block = Name(r.String(2));
  return true;
}

bool Decoder::Leader(const Record& r) {
  CadEntity* e = Add(CadClass::Leader, r);
  if (!e) return true;
  // The size of its text when it gives one.
  const double size = r.Real(40);
  const double fallback = size > 0 ? size : arrowSize_;
  e->radius = r.Int(71, 1) == 0 ? 0 : LeaderArrowSize(Trimmed(r).Pairs(), dimStyles_, fallback);
  CadDetail& leader = e->Detail();
  if (r.Int(72) == 1) leader.splinePath = true;
  ReadPoints(r, 10, leader.vertices);
  return true;
}

bool Decoder::Hatch(const Record& r) {
  CadEntity* e = Add(CadClass::Other, r);
  if (!e) return r.CheckBody(), true;
  // Each value parsed once, for its check and its number together: a hatch
  // is mostly coordinates, and parsing them is most of its read.
  std::vector<HatchGroup>& groups = hatchGroups_;
  groups.clear();
  const std::vector<DxfPair>& pairs = r.Pairs();
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    double v;
    if (!r.CheckedPlainNumber(i, v)) v = HatchNumber(pairs[i].value);
    groups.push_back({pairs[i].code, v});
  }
  SetHatch(doc_, *e, ReadHatchGroups(groups));
  if (e->kind == CadClass::Other) target_->pop_back();
  return true;
}

// Its graphics are a block placed at its insertion point.
bool Decoder::Table(const Record& record) {
  const Record& r = Trimmed(record);
  const Record::Parts reference = r.Subclass("AcDbBlockReference");
  if (!r.Has(2, reference)) return true;
  CadEntity* e = Add(CadClass::Insert, r);
  if (!e) return true;
  e->points[0] = r.Point(10, reference);
  e->Detail().block = Name(r.String(2, {}, reference));
  return true;
}

// Its frames' texts, from the left middle of the first frame.
bool Decoder::Tolerance(const Record& record) {
  const Record& r = Trimmed(record);
  const Record::Parts frames = r.Subclass("AcDbFcf");
  if (!r.Has(1, frames)) return true;
  CadEntity* e = Add(CadClass::Text, r);
  if (!e) return true;
  e->points[0] = r.Point(10, frames);
  e->height = textSize_;
  e->rotation = std::atan2(r.Real(21, 0, frames), r.Real(11, 1, frames)) * 180 / M_PI;
  SetContent(*e, r.String(1, {}, frames), true);
  e->text = PlainTolerance(e->text);
  SetMultiLine(*e, 4, 1);
  return true;
}

bool Decoder::MLine(const Record& record) {
  const Record& r = Trimmed(record);
  r.CheckBody();
  CadEntity* e = Add(CadClass::Other, r);
  if (!e) return true;
  auto mline = std::make_shared<const cadkit::MLine>(ParseDxfMLine(r.Pairs()));
  SetMultiLineFigure(doc_, *e, mline, mlineStyles.Find(*mline));
  return true;
}

bool Decoder::MLeader(const Record& record) {
  const Record& r = Trimmed(record);
  r.CheckBody();
  CadEntity* e = Add(CadClass::Other, r);
  if (!e) return true;
  auto content = std::make_shared<MLeaderContent>(ParseDxfMLeader(r.Pairs()));
  const auto block = blockOfHandle_.find(content->blockHandle);
  if (block != blockOfHandle_.end()) content->block = Name(block->second);
  for (const auto& [handle, value] : content->blockAttributes) {
    const auto tag = tagOfDefinition_.find(handle);
    if (tag == tagOfDefinition_.end()) continue;
    TagValue& shown = content->tagValues.emplace_back();
    shown.tag = tag->second;
    shown.value = Content(value, false, shown.dots);
  }
  content->text = Content(content->text, true, content->textDots);
  SetMultiLeaderFigure(doc_, *e, std::move(content));
  return true;
}

// Hands each record of the text over with the section it stands in, when
// the next begins: at a code 0, or in the header at a code 9. A record the
// text ends in is cut short and dropped. True when the end mark was met.
// stopAtDamage: the first damage ends the text, within the record it is met
// in: a code line that is no number, a value the handler reads (it returns
// the line of the first that is not what its code stands for) or the line
// stopAt. Without it, damage a record marks all the same (a count that is
// no integer) is noted and the read goes on.
template <class Handle>
bool ForEachRecord(DxfPairReader& reader, Handle handle, bool stopAtDamage, int stopAt = 0) {
  Record record;
  record.SetStrict(stopAtDamage);
  std::string_view section, recordSection;
  bool sectionName = false, open = false;
  DxfTextPair p;
  while (reader.Next(p)) {
    if (stopAtDamage && stopAt != 0 && reader.Lines() >= stopAt) reader.DamagedValue(stopAt);
    if (stopAtDamage && reader.DamagedAtLine() != 0) return false;
    if (p.code == 0 || (p.code == 9 && section == "HEADER")) {
      if (open) {
        const int damage = handle(recordSection, record);
        if (damage != 0) {
          reader.DamagedValue(damage);
          if (stopAtDamage) return false;
        }
      }
      const std::string_view type = TrimDxfLine(p.value);
      if (p.code == 0 && type == "EOF") return true;
      if (p.code == 0 && type == "SECTION") sectionName = true;
      if (p.code == 0 && type == "ENDSEC") section = {};
      record.Clear(type);
      recordSection = section;
      open = true;
      continue;
    }
    if (p.code == 2 && sectionName) {
      section = TrimDxfLine(p.value);
      sectionName = false;
    }
    if (open) record.Add(p.code, p.value, reader.Lines());
  }
  return false;
}

// Whether a line of the text may be "MLINE" between blanks: the type of a
// multi-line, whose style is read first. Most files have none, though many
// hold a style.
bool MayHoldMLine(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  for (std::size_t at = text.find("MLINE"); at != std::string_view::npos; at = text.find("MLINE", at + 1))
    if ((at == 0 || blank(text[at - 1])) && (at + 5 == text.size() || blank(text[at + 5]))) return true;
  return false;
}

}  // namespace

CadLoad LoadDxf(const std::string& path) { return LoadDxf(path, false); }

CadLoad LoadDxf(const std::string& path, bool stopAtDamage) {
  CadLoad load;
  load.reason = WhyNoFile(path);
  if (!load.reason.empty()) return load;
  BigText text;
  if (!ReadRegularFile(path, text)) {
    load.reason = "ファイルを開けません";
    return load;
  }
  // Few entity records are shorter than 32 bytes: room for as many as the
  // file could then hold, so that model space is seldom moved. Pages never
  // written cost nothing.
  try {
    load.doc.entities.reserve(text.size() / 32);
  } catch (const std::bad_alloc&) {
    // It grows as it fills instead.
  }
  Decoder decoder(load.doc, text.size());
  // Multi-line styles are read before the entities that name them, in a
  // read of their own where a multi-line may stand; the read stops where
  // damage stopped that of the styles. Without one the styles are only
  // checked for that damage where they come.
  int stopAt = 0;
  const bool styles = MayHoldMLine(text);
  if (styles) {
    DxfPairReader styles(text);
    ForEachRecord(styles, [&](std::string_view, const Record& r) {
      if (r.type != "MLINESTYLE") return 0;
      r.CheckBody();
      if (r.DamagedAtLine() == 0) decoder.mlineStyles.Add(ParseDxfMLineStyle(r.Pairs()));
      return r.DamagedAtLine();
    }, stopAtDamage);
    stopAt = styles.DamagedAtLine();
  }
  DxfPairReader reader(text);
  const auto take = [&](std::string_view section, const Record& r) {
    if (!styles && r.type == "MLINESTYLE") {
      r.CheckBody();
      if (r.DamagedAtLine() != 0) return r.DamagedAtLine();
    }
    return decoder.Take(section, r);
  };
  const bool ended = ForEachRecord(reader, take, stopAtDamage, stopAt);
  decoder.Finish();
  // Damage: a code that is no number, or the end before the end mark.
  load.doc.damagedAtLine = reader.DamagedAtLine();
  if (!ended && load.doc.damagedAtLine == 0) load.doc.damagedAtLine = std::max(reader.Lines(), 1);
  load.doc.partial = load.doc.damagedAtLine != 0;
  if (load.doc.entities.empty() && load.doc.layers.empty() && load.doc.blocks.empty()) {
    load.reason = "DXF として読めません";
    return load;
  }
  load.ok = true;
  return load;
}

}  // namespace korvo::cadkit

#include "files/dxf/DxfR2000Records.h"

#include "core/geometry/Geometry.h"
#include "core/model/ElementRecords.h"
#include "core/view/GeometrySink.h"
#include "platform/SjisLead.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvo {

namespace {

constexpr double kRadianToDeg = 180 / std::numbers::pi;
// Thick strokes weigh what the PDF export draws them with: two points.
constexpr int kThickWeight = 70;

struct Ltype {
  const char* name;
  const char* description;
  // The print's dash lengths, in hundredths of an inch: dashes, then gaps
  // as negative values.
  std::vector<int> elements;
};

const std::vector<Ltype>& Ltypes() {
  static const std::vector<Ltype> types = {
      {"Continuous", "Solid line", {}},
      {"DASHED", "__ __ __ __", {24, -12}},
      {"DOT", ". . . . . .", {4, -8}},
      {"DASHDOT", "___ . ___ .", {32, -8, 8, -8}},
      {"DIVIDE", "___ . . ___ . .", {32, -8, 8, -8, 8, -8}},
  };
  return types;
}

}  // namespace

const char* DxfR2000Linetype(int linetype) {
  switch (linetype) {
    case ltDashed: return "DASHED";
    case ltDotted: return "DOT";
    case ltChain: return "DASHDOT";
    case ltDoubleChain: return "DIVIDE";
    default: return "Continuous";
  }
}

void DxfBox::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  minX = std::min(minX, x), minY = std::min(minY, y);
  maxX = std::max(maxX, x), maxY = std::max(maxY, y);
}

void DxfBox::Add(const DxfBox& box) {
  if (box.Empty()) return;
  Add(box.minX, box.minY);
  Add(box.maxX, box.maxY);
}

// ---- entities ----

void DxfEntities::Head(std::string_view type, bool strokes) {
  pairs_.Pair("  0", type);
  pairs_.Handle("  5", doc_.NewHandle());
  pairs_.Handle("330", owner_);
  pairs_.Pair("100", "AcDbEntity");
  pairs_.Pair("  8", layer);
  if (strokes && stroke.linetype != ltSolid) pairs_.Pair("  6", DxfR2000Linetype(stroke.linetype));
  pairs_.Int(" 62", colour);
  if (strokes && (stroke.thick || stroke.linetype == ltThick)) pairs_.Int("370", kThickWeight);
}

void DxfEntities::Point(double x, double y) {
  if (!DxfFinite({x, y})) return;
  Head("POINT", false);
  pairs_.Pair("100", "AcDbPoint");
  pairs_.Real(" 10", x);
  pairs_.Real(" 20", y);
  pairs_.Real(" 30", 0);
  box_.Add(x, y);
}

void DxfEntities::Line(double x1, double y1, double x2, double y2) {
  if (!DxfFinite({x1, y1, x2, y2})) return;
  Head("LINE", true);
  pairs_.Pair("100", "AcDbLine");
  pairs_.Real(" 10", x1);
  pairs_.Real(" 20", y1);
  pairs_.Real(" 30", 0);
  pairs_.Real(" 11", x2);
  pairs_.Real(" 21", y2);
  pairs_.Real(" 31", 0);
  box_.Add(x1, y1);
  box_.Add(x2, y2);
}

void DxfEntities::Circle(double cx, double cy, double r) {
  if (!DxfFinite({cx, cy, r})) return;
  Head("CIRCLE", true);
  pairs_.Pair("100", "AcDbCircle");
  pairs_.Real(" 10", cx);
  pairs_.Real(" 20", cy);
  pairs_.Real(" 30", 0);
  pairs_.Real(" 40", r);
  box_.Add(cx - r, cy - r);
  box_.Add(cx + r, cy + r);
}

void DxfEntities::Arc(double cx, double cy, double r, double start, double end) {
  ArcAnglesInDegrees(start, end);
  if (!DxfFinite({cx, cy, r, start, end})) return;
  Head("ARC", true);
  pairs_.Pair("100", "AcDbCircle");
  pairs_.Real(" 10", cx);
  pairs_.Real(" 20", cy);
  pairs_.Real(" 30", 0);
  pairs_.Real(" 40", r);
  pairs_.Pair("100", "AcDbArc");
  pairs_.Real(" 50", start);
  pairs_.Real(" 51", end);
  box_.Add(cx - r, cy - r);
  box_.Add(cx + r, cy + r);
}

void DxfEntities::Polyline(std::span<const SinkPoint> points) {
  std::vector<SinkPoint> kept;
  for (const SinkPoint& p : points)
    if (DxfFinite({p.x, p.y})) kept.push_back(p);
  if (kept.size() < 2) return;
  Head("LWPOLYLINE", true);
  pairs_.Pair("100", "AcDbPolyline");
  pairs_.Int(" 90", int(kept.size()));
  pairs_.Int(" 70", 0);
  for (const SinkPoint& p : kept) {
    pairs_.Real(" 10", p.x);
    pairs_.Real(" 20", p.y);
    box_.Add(p.x, p.y);
  }
}

void DxfEntities::Text(std::string_view text, double x, double y, double angle, double height) {
  angle *= kRadianToDeg;
  if (!DxfFinite({x, y, height, angle}) || text.empty()) return;
  Head("TEXT", false);
  pairs_.Pair("100", "AcDbText");
  pairs_.Real(" 10", x);
  pairs_.Real(" 20", y);
  pairs_.Real(" 30", 0);
  pairs_.Real(" 40", height);
  pairs_.Pair("  1", DxfTextValue(text));
  pairs_.Real(" 50", angle);
  pairs_.Pair("  7", "KORVO");
  pairs_.Pair("100", "AcDbText");
  box_.Add(x, y);
}

void DxfEntities::MText(const std::vector<std::string>& lines, double x, double y, double angle,
                        double height) {
  if (!DxfFinite({x, y, height, angle}) || lines.empty()) return;
  std::string value;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) value += "\\P";
    value += DxfTextValue(DxfMTextLiteral(lines[k]));
  }
  Head("MTEXT", false);
  pairs_.Pair("100", "AcDbMText");
  // Attached at its top left: the first line's top, a text height above
  // its base line.
  pairs_.Real(" 10", x - height * std::sin(angle));
  pairs_.Real(" 20", y + height * std::cos(angle));
  pairs_.Real(" 30", 0);
  pairs_.Real(" 40", height);
  pairs_.Int(" 71", 1);
  pairs_.Int(" 72", 1);
  // Values longer than 250 bytes go in parts of at most 250 ahead of the
  // last, none ending inside a character, a caret pair or an escape.
  auto unit = [&](std::size_t i) -> std::size_t {
    const auto c = static_cast<unsigned char>(value[i]);
    return i + 1 < value.size() && (IsSjisLeadByte(c) || c == '^' || c == '\\') ? 2 : 1;
  };
  std::size_t at = 0;
  while (value.size() - at > 250) {
    std::size_t i = at;
    while (i + unit(i) <= at + 250) i += unit(i);
    pairs_.Pair("  3", std::string_view(value).substr(at, i - at));
    at = i;
  }
  pairs_.Pair("  1", std::string_view(value).substr(at));
  pairs_.Pair("  7", "KORVO");
  pairs_.Real(" 50", angle * kRadianToDeg);
  box_.Add(x, y);
}

void DxfEntities::Ellipse(double cx, double cy, double rotation, double a, double b, double start, double end) {
  if (!DxfFinite({cx, cy, rotation, a, b, start, end}) || !(a > 0) || !(b > 0)) return;
  // The major axis is the longer one; turning it a quarter on moves the
  // parameters back by a quarter.
  if (b > a) {
    std::swap(a, b);
    rotation += std::numbers::pi / 2;
    start -= std::numbers::pi / 2;
    end -= std::numbers::pi / 2;
  }
  double span = end - start;
  if (!(span > 0)) return;
  if (span >= kTwoPi - 1e-12) {
    start = 0, span = kTwoPi;
  } else {
    start = std::fmod(start, kTwoPi);
    if (start < 0) start += kTwoPi;
  }
  Head("ELLIPSE", true);
  pairs_.Pair("100", "AcDbEllipse");
  pairs_.Real(" 10", cx);
  pairs_.Real(" 20", cy);
  pairs_.Real(" 30", 0);
  pairs_.Real(" 11", a * std::cos(rotation));
  pairs_.Real(" 21", a * std::sin(rotation));
  pairs_.Real(" 31", 0);
  pairs_.Real(" 40", b / a);
  pairs_.Real(" 41", start);
  pairs_.Real(" 42", start + span);
  box_.Add(cx - a, cy - a);
  box_.Add(cx + a, cy + a);
}

void DxfEntities::Spline(const std::vector<double>& knots, const std::vector<SinkPoint>& control) {
  for (const SinkPoint& p : control)
    if (!DxfFinite({p.x, p.y})) return;
  if (control.size() < 4) return;
  Head("SPLINE", true);
  pairs_.Pair("100", "AcDbSpline");
  pairs_.Real("210", 0);
  pairs_.Real("220", 0);
  pairs_.Real("230", 1);
  pairs_.Int(" 70", 8);  // planar
  pairs_.Int(" 71", 3);
  pairs_.Int(" 72", int(knots.size()));
  pairs_.Int(" 73", int(control.size()));
  pairs_.Int(" 74", 0);
  pairs_.Real(" 42", 1e-10);
  pairs_.Real(" 43", 1e-10);
  for (const double k : knots) pairs_.Real(" 40", k);
  for (const SinkPoint& p : control) {
    pairs_.Real(" 10", p.x);
    pairs_.Real(" 20", p.y);
    pairs_.Real(" 30", 0);
    box_.Add(p.x, p.y);
  }
}

void DxfEntities::Insert(std::string_view name, const DxfBox& box, double x, double y, double scale,
                         double angle) {
  if (!DxfFinite({x, y, scale, angle}) || scale == 0) return;
  Head("INSERT", false);
  pairs_.Pair("100", "AcDbBlockReference");
  pairs_.Pair("  2", name);
  pairs_.Real(" 10", x);
  pairs_.Real(" 20", y);
  pairs_.Real(" 30", 0);
  if (scale != 1) {
    pairs_.Real(" 41", scale);
    pairs_.Real(" 42", scale);
    pairs_.Real(" 43", scale);
  }
  if (angle != 0) pairs_.Real(" 50", angle * kRadianToDeg);
  if (box.Empty()) return;
  const double c = std::cos(angle), s = std::sin(angle);
  for (const double bx : {box.minX, box.maxX})
    for (const double by : {box.minY, box.maxY})
      box_.Add(x + scale * (bx * c - by * s), y + scale * (bx * s + by * c));
}

void DxfEntities::Dimension(std::string_view name, const DxfDimensionDef& def, double tx, double ty) {
  if (!DxfFinite({tx, ty})) return;
  auto point = [&](const char* code, const DxfPoint& p) {
    const std::string c = code;
    pairs_.Real(c, p.x);
    pairs_.Real(" 2" + c.substr(2), p.y);
    pairs_.Real(" 3" + c.substr(2), 0);
  };
  Head("DIMENSION", false);
  pairs_.Pair("100", "AcDbDimension");
  pairs_.Pair("  2", name);
  point(" 10", def.p10);
  point(" 11", {tx, ty});
  // The block is this dimension's alone, its text where the drawing put it.
  pairs_.Int(" 70", def.type | 32 | 128);
  pairs_.Int(" 71", 5);
  pairs_.Pair("  1", DxfTextValue(def.override));
  pairs_.Real(" 42", def.measurement);
  pairs_.Pair("  3", "Standard");
  switch (def.type & 15) {
    case ddRotated:
    case ddAligned:
      pairs_.Pair("100", "AcDbAlignedDimension");
      point(" 13", def.p13);
      point(" 14", def.p14);
      pairs_.Real(" 50", def.angle * kRadianToDeg);
      if (def.type == ddRotated) pairs_.Pair("100", "AcDbRotatedDimension");
      break;
    case ddDiameter:
    case ddRadius:
      pairs_.Pair("100", def.type == ddRadius ? "AcDbRadialDimension" : "AcDbDiametricDimension");
      point(" 15", def.p15);
      pairs_.Real(" 40", 0);
      break;
    case ddAngular3P:
      pairs_.Pair("100", "AcDb3PointAngularDimension");
      point(" 13", def.p13);
      point(" 14", def.p14);
      point(" 15", def.p15);
      break;
    case ddOrdinate:
      pairs_.Pair("100", "AcDbOrdinateDimension");
      point(" 13", def.p13);
      point(" 14", def.p14);
      break;
    default: break;
  }
  box_.Add(tx, ty);
}

// ---- the document ----

DxfDocument::DxfDocument() {
  // Handles named ahead of the walk; the tables' own follow when they are written.
  modelRecord_ = NewHandle();
  paperRecord_ = NewHandle();
  modelLayout_ = NewHandle();
  paperLayout_ = NewHandle();
  textStyle_ = NewHandle();
  dimStyle_ = NewHandle();
}

DxfDocument::Block& DxfDocument::NewBlock(const std::string& name) {
  Block& b = blocks_.emplace_back();
  b.name = name;
  b.record = NewHandle();
  b.begin = NewHandle();
  b.end = NewHandle();
  return b;
}

DxfDocument::Block& DxfDocument::NewAnonymousBlock(char prefix) {
  Block& b = NewBlock(std::string("*") + prefix + std::to_string(++anonymous_));
  b.anonymous = true;
  return b;
}

namespace {

// The writer of one file's tables and sections.
class DocumentText {
 public:
  explicit DocumentText(std::string& out) : p(out) {}
  DxfPairs p;

  void Section(const char* name) {
    p.Pair("  0", "SECTION");
    p.Pair("  2", name);
  }
  void EndSection() { p.Pair("  0", "ENDSEC"); }
  void Table(const char* name, unsigned handle, int count) {
    p.Pair("  0", "TABLE");
    p.Pair("  2", name);
    p.Handle("  5", handle);
    p.Handle("330", 0);
    p.Pair("100", "AcDbSymbolTable");
    p.Int(" 70", count);
  }
  void Record(const char* type, unsigned handle, unsigned table, const char* subclass) {
    p.Pair("  0", type);
    p.Handle(std::string_view(type) == "DIMSTYLE" ? "105" : "  5", handle);
    p.Handle("330", table);
    p.Pair("100", "AcDbSymbolTableRecord");
    p.Pair("100", subclass);
  }
  void Point(const char* x, double vx, double vy) {
    const std::string code = x;
    p.Real(code, vx);
    p.Real(" 2" + code.substr(2), vy);
    p.Real(" 3" + code.substr(2), 0);
  }
  void Variable(const char* name) { p.Pair("  9", name); }
  void Dictionary(unsigned handle, unsigned owner, std::initializer_list<std::pair<const char*, unsigned>> entries) {
    p.Pair("  0", "DICTIONARY");
    p.Handle("  5", handle);
    p.Handle("330", owner);
    p.Pair("100", "AcDbDictionary");
    p.Int("281", 1);
    for (const auto& [name, entry] : entries) {
      p.Pair("  3", name);
      p.Handle("350", entry);
    }
  }
  void Layout(unsigned handle, unsigned owner, const char* name, int order, unsigned record) {
    p.Pair("  0", "LAYOUT");
    p.Handle("  5", handle);
    p.Handle("330", owner);
    p.Pair("100", "AcDbPlotSettings");
    p.Pair("  1", "");
    p.Pair("  2", "none_device");
    p.Pair("  4", "");
    p.Pair("  6", "");
    for (const char* code : {" 40", " 41", " 42", " 43", " 44", " 45", " 46", " 47", " 48", " 49", "140", "141"})
      p.Real(code, 0);
    p.Real("142", 1);
    p.Real("143", 1);
    p.Int(" 70", order == 0 ? 1024 : 0);
    p.Int(" 72", 1);
    p.Int(" 73", 0);
    p.Int(" 74", 5);
    p.Pair("  7", "");
    p.Int(" 75", 16);
    p.Int(" 76", 0);
    p.Int(" 77", 2);
    p.Int(" 78", 300);
    p.Real("147", 1);
    p.Real("148", 0);
    p.Real("149", 0);
    p.Pair("100", "AcDbLayout");
    p.Pair("  1", name);
    p.Int(" 70", 1);
    p.Int(" 71", order);
    Point(" 10", 0, 0);
    p.Real(" 11", 420);
    p.Real(" 21", 297);
    Point(" 12", 0, 0);
    Point(" 14", 1e20, 1e20);
    Point(" 15", -1e20, -1e20);
    p.Real("146", 0);
    Point(" 13", 0, 0);
    Point(" 16", 1, 0);
    Point(" 17", 0, 1);
    p.Int(" 76", 1);
    p.Handle("330", record);
  }
};

}  // namespace

std::string DxfDocument::Finish(const std::vector<std::string>& layers, const Sheet& sheet) {
  // The tables' handles, and those of the objects.
  const unsigned vportTable = NewHandle(), ltypeTable = NewHandle(), layerTable = NewHandle(),
                 styleTable = NewHandle(), viewTable = NewHandle(), ucsTable = NewHandle(),
                 appidTable = NewHandle(), dimstyleTable = NewHandle(), recordTable = NewHandle();
  const unsigned vport = NewHandle(), appid = NewHandle(), standardStyle = NewHandle();
  const unsigned root = NewHandle(), groups = NewHandle(), layouts = NewHandle();
  const unsigned modelBegin = NewHandle(), modelEnd = NewHandle(), paperBegin = NewHandle(),
                 paperEnd = NewHandle();
  std::vector<unsigned> ltypes, layerHandles;
  for (std::size_t i = 0; i < Ltypes().size() + 2; ++i) ltypes.push_back(NewHandle());
  std::vector<std::string> allLayers{"0"};
  for (const std::string& layer : layers)
    if (layer != "0") allLayers.push_back(layer);
  for (std::size_t i = 0; i < allLayers.size(); ++i) layerHandles.push_back(NewHandle());

  std::string text;
  text.reserve(model_.size() + 65536);
  DocumentText d(text);
  DxfPairs& p = d.p;
  const DxfBox box = extents_.Empty() ? DxfBox{0, 0, 0, 0} : extents_;

  d.Section("HEADER");
  d.Variable("$ACADVER");
  p.Pair("  1", "AC1015");
  d.Variable("$DWGCODEPAGE");
  p.Pair("  3", "ANSI_932");
  d.Variable("$INSBASE");
  d.Point(" 10", 0, 0);
  d.Variable("$EXTMIN");
  d.Point(" 10", box.minX, box.minY);
  d.Variable("$EXTMAX");
  d.Point(" 10", box.maxX, box.maxY);
  // The paper: its place in the drawing, and its size for plotting.
  if (!sheet.limits.Empty()) {
    d.Variable("$LIMMIN");
    p.Real(" 10", sheet.limits.minX);
    p.Real(" 20", sheet.limits.minY);
    d.Variable("$LIMMAX");
    p.Real(" 10", sheet.limits.maxX);
    p.Real(" 20", sheet.limits.maxY);
    d.Variable("$PLIMMIN");
    p.Real(" 10", 0);
    p.Real(" 20", 0);
    d.Variable("$PLIMMAX");
    p.Real(" 10", sheet.paperWidth);
    p.Real(" 20", sheet.paperHeight);
  }
  d.Variable("$LTSCALE");
  p.Real(" 40", sheet.ltscale);
  d.Variable("$TEXTSTYLE");
  p.Pair("  7", "KORVO");
  d.Variable("$DIMSTYLE");
  p.Pair("  2", "Standard");
  d.Variable("$MEASUREMENT");
  p.Int(" 70", 1);
  d.Variable("$INSUNITS");
  p.Int(" 70", 4);  // millimetres
  d.Variable("$LWDISPLAY");
  p.Int("290", 1);
  d.Variable("$HANDSEED");
  p.Handle("  5", next_);
  d.EndSection();

  d.Section("CLASSES");
  d.EndSection();

  d.Section("TABLES");
  d.Table("VPORT", vportTable, 1);
  d.Record("VPORT", vport, vportTable, "AcDbViewportTableRecord");
  p.Pair("  2", "*Active");
  p.Int(" 70", 0);
  p.Real(" 10", 0), p.Real(" 20", 0), p.Real(" 11", 1), p.Real(" 21", 1);
  // The view over the extents; halves first, as far-off extents overflow.
  p.Real(" 12", box.minX / 2 + box.maxX / 2), p.Real(" 22", box.minY / 2 + box.maxY / 2);
  p.Real(" 13", 0), p.Real(" 23", 0), p.Real(" 14", 10), p.Real(" 24", 10), p.Real(" 15", 10), p.Real(" 25", 10);
  p.Real(" 16", 0), p.Real(" 26", 0), p.Real(" 36", 1), p.Real(" 17", 0), p.Real(" 27", 0), p.Real(" 37", 0);
  const double viewHeight = std::max({box.maxY / 2 - box.minY / 2, (box.maxX / 2 - box.minX / 2) / 1.5, 0.5}) * 2.2;
  p.Real(" 40", std::isfinite(viewHeight) ? viewHeight : 1e300);
  p.Real(" 41", 1.5);
  p.Real(" 42", 50);
  p.Real(" 43", 0), p.Real(" 44", 0), p.Real(" 50", 0), p.Real(" 51", 0);
  p.Int(" 71", 0), p.Int(" 72", 1000), p.Int(" 73", 1), p.Int(" 74", 3), p.Int(" 75", 0), p.Int(" 76", 0),
      p.Int(" 77", 0), p.Int(" 78", 0);
  p.Pair("  0", "ENDTAB");

  d.Table("LTYPE", ltypeTable, int(ltypes.size()));
  auto ltype = [&](unsigned handle, const char* name, const char* description, const std::vector<int>& elements) {
    d.Record("LTYPE", handle, ltypeTable, "AcDbLinetypeTableRecord");
    p.Pair("  2", name);
    p.Int(" 70", 0);
    p.Pair("  3", description);
    p.Int(" 72", 65);
    p.Int(" 73", int(elements.size()));
    double length = 0;
    for (const int e : elements) length += std::abs(e) * 0.254;
    p.Real(" 40", length);
    for (const int e : elements) {
      p.Real(" 49", e * 0.254);
      p.Int(" 74", 0);
    }
  };
  ltype(ltypes[0], "ByBlock", "", {});
  ltype(ltypes[1], "ByLayer", "", {});
  for (std::size_t i = 0; i < Ltypes().size(); ++i)
    ltype(ltypes[i + 2], Ltypes()[i].name, Ltypes()[i].description, Ltypes()[i].elements);
  p.Pair("  0", "ENDTAB");

  d.Table("LAYER", layerTable, int(allLayers.size()));
  for (std::size_t i = 0; i < allLayers.size(); ++i) {
    d.Record("LAYER", layerHandles[i], layerTable, "AcDbLayerTableRecord");
    p.Pair("  2", allLayers[i]);
    p.Int(" 70", 0);
    p.Int(" 62", 7);
    p.Pair("  6", "Continuous");
    p.Int("370", -3);
  }
  p.Pair("  0", "ENDTAB");

  d.Table("STYLE", styleTable, 2);
  auto style = [&](unsigned handle, const char* name, const char* font) {
    d.Record("STYLE", handle, styleTable, "AcDbTextStyleTableRecord");
    p.Pair("  2", name);
    p.Int(" 70", 0);
    p.Real(" 40", 0);
    p.Real(" 41", 1);
    p.Real(" 50", 0);
    p.Int(" 71", 0);
    p.Real(" 42", 3.2);
    p.Pair("  3", font);
    p.Pair("  4", "");
  };
  style(standardStyle, "Standard", "txt");
  // Texts are Japanese: a font that holds the code page's characters.
  style(textStyle_, "KORVO", "msgothic.ttc");
  p.Pair("  0", "ENDTAB");

  d.Table("VIEW", viewTable, 0);
  p.Pair("  0", "ENDTAB");
  d.Table("UCS", ucsTable, 0);
  p.Pair("  0", "ENDTAB");

  d.Table("APPID", appidTable, 1);
  d.Record("APPID", appid, appidTable, "AcDbRegAppTableRecord");
  p.Pair("  2", "ACAD");
  p.Int(" 70", 0);
  p.Pair("  0", "ENDTAB");

  d.Table("DIMSTYLE", dimstyleTable, 1);
  p.Pair("100", "AcDbDimStyleTable");
  d.Record("DIMSTYLE", dimStyle_, dimstyleTable, "AcDbDimStyleTableRecord");
  p.Pair("  2", "Standard");
  p.Int(" 70", 0);
  p.Real(" 41", sheet.arrow);
  p.Real(" 42", sheet.offset);
  p.Real(" 44", sheet.extension);
  p.Real("140", sheet.text);
  p.Real("144", sheet.measureScale);
  p.Real("147", sheet.gap);
  p.Int(" 73", 0);   // texts along the line, inside
  p.Int(" 74", 0);   // and outside
  p.Int(" 77", 1);   // above the line
  p.Int(" 78", 8);   // no trailing zeros
  p.Int("271", sheet.decimals);
  p.Handle("340", textStyle_);
  p.Pair("  0", "ENDTAB");

  d.Table("BLOCK_RECORD", recordTable, int(blocks_.size() + 2));
  auto record = [&](unsigned handle, const std::string& name, unsigned layout) {
    d.Record("BLOCK_RECORD", handle, recordTable, "AcDbBlockTableRecord");
    p.Pair("  2", name);
    p.Handle("340", layout);
    p.Int(" 70", 0);
    p.Int("280", 1);
    p.Int("281", 0);
  };
  record(modelRecord_, "*Model_Space", modelLayout_);
  record(paperRecord_, "*Paper_Space", paperLayout_);
  for (const Block& b : blocks_) record(b.record, b.name, 0);
  p.Pair("  0", "ENDTAB");
  d.EndSection();

  d.Section("BLOCKS");
  auto block = [&](const std::string& name, unsigned rec, unsigned begin, unsigned end, bool anonymous,
                   const std::string& body) {
    p.Pair("  0", "BLOCK");
    p.Handle("  5", begin);
    p.Handle("330", rec);
    p.Pair("100", "AcDbEntity");
    p.Pair("  8", "0");
    p.Pair("100", "AcDbBlockBegin");
    p.Pair("  2", name);
    p.Int(" 70", anonymous ? 1 : 0);
    d.Point(" 10", 0, 0);
    p.Pair("  3", name);
    p.Pair("  1", "");
    text += body;
    p.Pair("  0", "ENDBLK");
    p.Handle("  5", end);
    p.Handle("330", rec);
    p.Pair("100", "AcDbEntity");
    p.Pair("  8", "0");
    p.Pair("100", "AcDbBlockEnd");
  };
  block("*Model_Space", modelRecord_, modelBegin, modelEnd, false, {});
  block("*Paper_Space", paperRecord_, paperBegin, paperEnd, false, {});
  for (const Block& b : blocks_) block(b.name, b.record, b.begin, b.end, b.anonymous, b.body);
  d.EndSection();

  d.Section("ENTITIES");
  text += model_;
  d.EndSection();

  d.Section("OBJECTS");
  d.Dictionary(root, 0, {{"ACAD_GROUP", groups}, {"ACAD_LAYOUT", layouts}});
  d.Dictionary(groups, root, {});
  d.Dictionary(layouts, root, {{"Layout1", paperLayout_}, {"Model", modelLayout_}});
  d.Layout(modelLayout_, layouts, "Model", 0, modelRecord_);
  d.Layout(paperLayout_, layouts, "Layout1", 1, paperRecord_);
  d.EndSection();
  p.Pair("  0", "EOF");
  return text;
}

}  // namespace korvo

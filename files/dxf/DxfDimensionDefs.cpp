#include "files/dxf/DxfDimensionDefs.h"

#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "files/exchange/ExchangeCommon.h"
#include "platform/SjisLead.h"

#include <cmath>
#include <numbers>

namespace korvo {

namespace {

constexpr double kPi = std::numbers::pi;
// Points are stored in single precision, the value in double: the points
// are moved to measure the value exactly when they differ from it by less
// than this; otherwise they stay where the drawing has them.
constexpr double kValueReach = 0.01;

DxfPoint At(const ElementData& r, int slot) { return {r.Float(slot), r.Float(slot + 1)}; }
// The value double over two slots from slot on.
double ValueAt(const ElementData& r, int slot) { return r.DoubleAt(4 * slot); }
DxfPoint Along(DxfPoint p, double ux, double uy, double k) { return {p.x + k * ux, p.y + k * uy}; }

// The length the value asks for when it lies near the drawn one.
double Measured(double value, double drawn) { return std::fabs(value - drawn) <= kValueReach ? value : drawn; }

// The text unless it shows just the value as the reader would (the value
// with the measure scale and decimals of the style): then empty. No text is
// a blank, which readers show as none. Tolerances follow as a stack, upper
// over lower.
std::string Override(const TDrawing* d, const std::string& text, double value, bool plain, std::int32_t upper,
                     std::int32_t lower) {
  const bool shown = plain && text == FormatDimValue(value, true);
  std::string out = shown ? std::string() : text.empty() ? std::string(" ") : DxfMTextLiteral(text);
  if (upper != -1 && lower != -1) {
    if (shown) out = "<>";
    out += "\\S" + DxfMTextLiteral(GetPoolText(d, upper)) + "^" + DxfMTextLiteral(GetPoolText(d, lower)) + ";";
  }
  return out;
}

std::optional<DxfDimensionDef> Linear(const TDrawing* d, const ElementData& r) {
  double f1x, f1y, f2x, f2y;
  LinearDimFeet(r, f1x, f1y, f2x, f2y);
  const double drawn = std::hypot(f2x - f1x, f2y - f1y);
  if (!(drawn > 0)) return std::nullopt;
  const double ux = (f2x - f1x) / drawn, uy = (f2y - f1y) / drawn;
  const double value = ValueAt(r, 8);
  const double shift = Measured(value, drawn) - drawn;
  DxfDimensionDef def;
  def.p13 = At(r, 2);
  def.p14 = Along(At(r, 4), ux, uy, shift);
  def.p10 = Along({f2x, f2y}, ux, uy, shift);
  def.angle = std::atan2(uy, ux);
  def.measurement = value;
  const double px = def.p14.x - def.p13.x, py = def.p14.y - def.p13.y;
  const double length = std::hypot(px, py);
  def.type = length > 0 && std::fabs(px * uy - py * ux) <= 1e-9 * length ? ddAligned : ddRotated;
  def.override = Override(d, GetPoolText(d, r.Int(10)), value, true, r.Int(11), r.Int(12));
  return def;
}

std::optional<DxfDimensionDef> Radial(const TDrawing* d, const ElementHeader& h, const ElementData& r) {
  const DxfPoint t = At(r, 0), c = At(r, 2);
  const double radius = r.Float(4), length = std::hypot(t.x - c.x, t.y - c.y);
  const double value = ValueAt(r, 6);
  double ux = length > 0 ? (t.x - c.x) / length : 1, uy = length > 0 ? (t.y - c.y) / length : 0;
  DxfDimensionDef def;
  def.measurement = value;
  if (h.Kind() == ekDimRadius) {
    // Inside: the arrow touches the circle on the far side of the centre.
    if (h.Inside()) ux = -ux, uy = -uy;
    def.type = ddRadius;
    def.p10 = c;
    def.p15 = Along(c, ux, uy, Measured(value, radius));
  } else {
    const double half = Measured(value, 2 * radius) / 2;
    def.type = ddDiameter;
    def.p15 = Along(c, ux, uy, half);
    def.p10 = Along(c, ux, uy, -half);
  }
  def.override = Override(d, GetPoolText(d, r.Int(8)), value, false, r.Int(9), r.Int(10));
  return def;
}

// An angle (its value in degrees); an arc length has no type in this form.
std::optional<DxfDimensionDef> Angular(const TDrawing* d, const ElementData& r) {
  const DxfPoint t = At(r, 0), v = At(r, 2);
  const double a1 = r.Float(4), a2 = r.Float(5), value = ValueAt(r, 8);
  if (!(std::fabs(value - (a2 - a1) * 180 / kPi) <= kValueReach)) return std::nullopt;
  const double radius = std::hypot(t.x - v.x, t.y - v.y);
  const double leg1 = r.Float(6) > 0 ? r.Float(6) : radius, leg2 = r.Float(7) > 0 ? r.Float(7) : radius;
  if (!(leg1 > 0) || !(leg2 > 0)) return std::nullopt;
  const double end = a1 + value * kPi / 180;
  DxfDimensionDef def;
  def.type = ddAngular3P;
  def.p10 = t;
  def.p13 = Along(v, std::cos(a1), std::sin(a1), leg1);
  def.p14 = Along(v, std::cos(end), std::sin(end), leg2);
  def.p15 = v;
  def.measurement = value;
  def.override = Override(d, GetPoolText(d, r.Int(10)), value, false, r.Int(11), r.Int(12));
  return def;
}

// The number after a coordinate text's axis letter, before the measure scale.
std::optional<double> CoordinateOf(const std::string& text, char axis) {
  if (text.empty() || text[0] != axis || DimOutScale == 0) return std::nullopt;
  const std::optional<double> shown = exchange::ParseNumber(std::string_view(text).substr(1));
  if (!shown) return std::nullopt;
  return *shown / DimOutScale;
}

// Coordinate and datum dimensions measure from an origin the drawing does
// not keep: it is put where the point lies its value away.
std::optional<DxfDimensionDef> Ordinate(const TDrawing* d, const ElementHeader& h, const ElementData& r) {
  const DxfPoint pos = At(r, 0), p = At(r, 2);
  DxfDimensionDef def;
  def.type = ddOrdinate;
  def.p13 = p;
  def.p14 = pos;
  if (h.Kind() == ekDimCoordinate) {
    const std::string &xText = GetPoolText(d, r.Int(4)), &yText = GetPoolText(d, r.Int(5));
    const std::optional<double> x = CoordinateOf(xText, 'X'), y = CoordinateOf(yText, 'Y');
    if (!x || !y) return std::nullopt;
    def.type |= ddOrdinateX;
    def.p10 = {p.x - *x, p.y - *y};
    def.measurement = *x;
    def.override = DxfMTextLiteral(xText) + "\\P" + DxfMTextLiteral(yText);
    return def;
  }
  const double value = ValueAt(r, 7);
  const bool x = h.Kind() == ekDimDatumX;
  if (x) def.type |= ddOrdinateX;
  def.p10 = x ? DxfPoint{p.x - value, p.y} : DxfPoint{p.x, p.y - value};
  def.measurement = value;
  def.override = Override(d, GetPoolText(d, r.Int(9)), value, true, r.Int(10), r.Int(11));
  return def;
}

}  // namespace

std::optional<DxfDimensionDef> DxfDimensionOf(const TDrawing* drawing, const ElementHeader& header,
                                              const ElementData& record) {
  std::optional<DxfDimensionDef> def;
  switch (header.Kind()) {
    case ekDimLinear: def = Linear(drawing, record); break;
    case ekDimRadius:
    case ekDimDiameter: def = Radial(drawing, header, record); break;
    case ekDimAngle: def = Angular(drawing, record); break;
    case ekDimCoordinate:
    case ekDimDatumX:
    case ekDimDatumY: def = Ordinate(drawing, header, record); break;
    default: return std::nullopt;
  }
  if (!def) return def;
  for (const double v : {def->p10.x, def->p10.y, def->p13.x, def->p13.y, def->p14.x, def->p14.y, def->p15.x,
                         def->p15.y, def->angle, def->measurement})
    if (!std::isfinite(v)) return std::nullopt;
  return def;
}

std::string DxfMTextLiteral(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsSjisLeadByte(c) && i + 1 < text.size()) {
      out.append(text.substr(i++, 2));
      continue;
    }
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += char(c);
  }
  return out;
}

}  // namespace korvo

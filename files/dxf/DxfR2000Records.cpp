/*
 * Writes the entity records of the AutoCAD 2000 form into one owner's DxfGroupWriter and grows
 * that owner's box. Each entity method first drops input that is not finite or cannot be drawn. It
 * then calls Head for the type, a new handle, the owner, layer and colour, plus the line type and
 * weight for stroked entities, and adds its own subclass and groups. Angles arrive in radians and
 * are written in degrees where the format wants them. Insert carries a block's box into its placed
 * position, and DxfBox skips non-finite points.
 */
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

}  // namespace

// Codes without a row of their own, such as ltSolid and ltThick, fall back to Continuous. The
// names returned here must match the rows that Tables writes.
const char* DxfR2000Linetype(int linetype) {
  switch (linetype) {
    case ltDashed: return "DASHED";
    case ltDotted: return "DOT";
    case ltChain: return "DASHDOT";
    case ltDoubleChain: return "DIVIDE";
    default: return "Continuous";
  }
}

// Non-finite points are skipped, so the box never becomes infinite. The first finite point
// replaces the infinite starting bounds.
void DxfBox::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  minX = std::min(minX, x), minY = std::min(minY, y);
  maxX = std::max(maxX, x), maxY = std::max(maxY, y);
}

// An empty box adds nothing; otherwise its two opposite corners are enough.
void DxfBox::Add(const DxfBox& box) {
  if (box.Empty()) return;
  Add(box.minX, box.minY);
  Add(box.maxX, box.maxY);
}

// A line type is written only when it is not solid, so solid strokes take the layer's Continuous.
// Weight 70 goes to strokes marked thick or drawn as ltThick. Points, texts, inserts and
// dimensions pass strokes as false and carry neither.
void DxfEntities::Head(std::string_view type, bool strokes) {
  pairs_.Pair("  0", type);
  pairs_.Handle("  5", handles_.New());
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
  pairs_.Point(10, x, y);
  box_.Add(x, y);
}

void DxfEntities::Line(double x1, double y1, double x2, double y2) {
  if (!DxfFinite({x1, y1, x2, y2})) return;
  Head("LINE", true);
  pairs_.Pair("100", "AcDbLine");
  pairs_.Point(10, x1, y1);
  pairs_.Point(11, x2, y2);
  box_.Add(x1, y1);
  box_.Add(x2, y2);
}

void DxfEntities::Circle(double cx, double cy, double r) {
  if (!DxfFinite({cx, cy, r})) return;
  Head("CIRCLE", true);
  pairs_.Pair("100", "AcDbCircle");
  pairs_.Point(10, cx, cy);
  pairs_.Real(" 40", r);
  box_.Add(cx - r, cy - r);
  box_.Add(cx + r, cy + r);
}

void DxfEntities::Arc(double cx, double cy, double r, double start, double end) {
  ArcAnglesInDegrees(start, end);
  if (!DxfFinite({cx, cy, r, start, end})) return;
  Head("ARC", true);
  pairs_.Pair("100", "AcDbCircle");
  pairs_.Point(10, cx, cy);
  pairs_.Real(" 40", r);
  pairs_.Pair("100", "AcDbArc");
  pairs_.Real(" 50", start);
  pairs_.Real(" 51", end);
  box_.Add(cx - r, cy - r);
  box_.Add(cx + r, cy + r);
}

// Non-finite vertices are dropped one by one rather than dropping the whole line, and nothing is
// written when fewer than two remain. Flag 70 is 0, so the polyline stays open.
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

// The angle is turned into degrees before the check. An empty text writes nothing, and the box
// grows only by the insertion point, not by the text's extent.
void DxfEntities::Text(std::string_view text, double x, double y, double angle, double height) {
  angle *= kRadianToDeg;
  if (!DxfFinite({x, y, height, angle}) || text.empty()) return;
  Head("TEXT", false);
  pairs_.Pair("100", "AcDbText");
  pairs_.Point(10, x, y);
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
    // Lines are joined by \P paragraph breaks, and each line is made literal before it is encoded.
    value += DxfTextValue(DxfMTextLiteral(lines[k]));
  }
  Head("MTEXT", false);
  pairs_.Pair("100", "AcDbMText");
  // Attached at its top left: the first line's top, a text height above
  // its base line.
  pairs_.Point(10, x - height * std::sin(angle), y + height * std::cos(angle));
  pairs_.Real(" 40", height);
  // Group 71 attaches the text at its top left and group 72 runs it left to right.
  pairs_.Int(" 71", 1);
  pairs_.Int(" 72", 1);
  // Values longer than 250 bytes go in parts of at most 250 ahead of the
  // last, none ending inside a character, a caret pair or an escape.
  auto unit = [&](std::size_t i) -> std::size_t {
    const auto c = static_cast<unsigned char>(value[i]);
    // A lead byte, caret or backslash binds to the byte after it, except as the value's final
    // byte.
    return i + 1 < value.size() && (IsSjisLeadByte(c) || c == '^' || c == '\\') ? 2 : 1;
  };
  // Each part grows unit by unit while it fits in 250 bytes. With 260 one-byte characters, bytes 0
  // to 249 go under group 3 and the last ten under group 1. A two-byte unit starting at byte 249
  // ends that part at 249 bytes.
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
  // The box grows only by the base point, not by the text's extent.
  box_.Add(x, y);
}

void DxfEntities::Ellipse(double cx, double cy, double rotation, double a, double b, double start, double end) {
  // Zero, negative or NaN axes write nothing.
  if (!DxfFinite({cx, cy, rotation, a, b, start, end}) || !(a > 0) || !(b > 0)) return;
  // The major axis is the longer one; turning it a quarter on moves the
  // parameters back by a quarter.
  if (b > a) {
    std::swap(a, b);
    rotation += std::numbers::pi / 2;
    start -= std::numbers::pi / 2;
    end -= std::numbers::pi / 2;
  }
  // A span of zero or less writes nothing. A span within 1e-12 of a full turn becomes the whole
  // ellipse from 0. Otherwise start is brought into [0, 2π) and the end follows as start + span,
  // so the end may exceed 2π.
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
  pairs_.Point(10, cx, cy);
  // Group 11 is the major axis end relative to the centre, and group 40 the minor to major ratio,
  // at most 1 after the swap.
  pairs_.Point(11, a * std::cos(rotation), a * std::sin(rotation));
  pairs_.Real(" 40", b / a);
  pairs_.Real(" 41", start);
  pairs_.Real(" 42", start + span);
  // The square around the major radius holds the ellipse at any rotation.
  box_.Add(cx - a, cy - a);
  box_.Add(cx + a, cy + a);
}

void DxfEntities::Spline(const std::vector<double>& knots, const std::vector<SinkPoint>& control) {
  // A single non-finite control point drops the whole curve. Fewer than four points, the least a
  // cubic needs, also write nothing.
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
    pairs_.Point(10, p.x, p.y);
    // The box grows by the control points, and a B-spline lies within their convex hull.
    box_.Add(p.x, p.y);
  }
}

// Scale 1 and angle 0 are left out, as these are the format's defaults. The block box's corners
// are scaled and turned into place: box (0,0)-(10,5) at (100,0), scale 2, angle π/2, spans x 90 to
// 100 and y 0 to 20.
void DxfEntities::Insert(std::string_view name, const DxfBox& box, double x, double y, double scale,
                         double angle) {
  if (!DxfFinite({x, y, scale, angle}) || scale == 0) return;
  Head("INSERT", false);
  pairs_.Pair("100", "AcDbBlockReference");
  pairs_.Pair("  2", name);
  pairs_.Point(10, x, y);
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
  // Only the text position is checked; the defining points in def are written as given.
  if (!DxfFinite({tx, ty})) return;
  auto point = [&](int code, const DxfPoint& p) { pairs_.Point(code, p.x, p.y); };
  Head("DIMENSION", false);
  pairs_.Pair("100", "AcDbDimension");
  pairs_.Pair("  2", name);
  point(10, def.p10);
  point(11, {tx, ty});
  // The block is this dimension's alone, its text where the drawing put it.
  pairs_.Int(" 70", def.type | 32 | 128);
  pairs_.Int(" 71", 5);
  pairs_.Pair("  1", DxfTextValue(def.override));
  pairs_.Real(" 42", def.measurement);
  pairs_.Pair("  3", "Standard");
  // The low four bits of def.type choose the subclass and which defining points follow.
  switch (def.type & 15) {
    case ddRotated:
    case ddAligned:
      pairs_.Pair("100", "AcDbAlignedDimension");
      point(13, def.p13);
      point(14, def.p14);
      pairs_.Real(" 50", def.angle * kRadianToDeg);
      if (def.type == ddRotated) pairs_.Pair("100", "AcDbRotatedDimension");
      break;
    case ddDiameter:
    case ddRadius:
      pairs_.Pair("100", def.type == ddRadius ? "AcDbRadialDimension" : "AcDbDiametricDimension");
      point(15, def.p15);
      pairs_.Real(" 40", 0);
      break;
    case ddAngular3P:
      pairs_.Pair("100", "AcDb3PointAngularDimension");
      point(13, def.p13);
      point(14, def.p14);
      point(15, def.p15);
      break;
    case ddOrdinate:
      pairs_.Pair("100", "AcDbOrdinateDimension");
      point(13, def.p13);
      point(14, def.p14);
      break;
    default: break;
  }
  // The box grows only by the text position; the drawn strokes grow the box of the dimension's
  // block instead.
  box_.Add(tx, ty);
}

}  // namespace korvo

#include "files/import/CadImport.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/geometry/FigurePoints.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Nurbs.h"
#include "core/model/DimensionValues.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/view/Repaint.h"
#include "core/view/ViewFit.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadText.h"
#include "files/import/CadFigures.h"
#include "files/import/CadSink.h"
#include "files/import/CadWalk.h"
#include "files/import/CurveImport.h"
#include "files/import/ImportLayers.h"
#include "platform/BusyCursor.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

namespace korvo {

using cadkit::CadClass;
using cadkit::CadPoint;

namespace {

struct PenColors {
  int pen;
  std::initializer_list<std::uint32_t> colors;
};

const PenColors kPenTable[] = {
    {0, {0x000000, 0x808080}},
    {1, {0x0000CC, 0x0000FF}},
    {2, {0x00CC00, 0x00FF00}},
    {3, {0xFF0000}},
    {4, {0x00CCCC, 0x00FFFF}},
    {5, {0xCC00CC, 0xFF00FF}},
    {6, {0xBFFF00, 0xFFFF00}},
    {7, {0xFFFFFF}},
    {8, {0x9900CC}},
    {9, {0x6699CC}},
    {10, {0x007FFF, 0x00BFFF}},
    {11, {0x4C994C, 0x66CC00}},
    {12, {0x999900, 0xCC9900, 0xCCCC00, 0xDEC4B0, 0xFF7F00}},
    {13, {0x4C4C99, 0xFF7F9F}},
    {14, {0x848484, 0xC0C0C0}},
    {15, {0x333333}},
};

// The table's colours by a hash of their own, open addressed: every visited
// figure asks for its pen, and most find it, or find no colour, at once.
constexpr std::uint32_t kPenSlots = 64, kNoRgb = 0xFFFFFFFF;
constexpr std::uint32_t PenSlot(std::uint32_t rgb) { return (rgb * 2654435761u) >> 26; }
struct PenIndex {
  std::array<std::uint32_t, kPenSlots> rgb;
  std::array<int, kPenSlots> pen;
};
const PenIndex kPenIndex = [] {
  PenIndex index;
  index.rgb.fill(kNoRgb);
  for (const PenColors& entry : kPenTable) {
    for (const std::uint32_t c : entry.colors) {
      std::uint32_t slot = PenSlot(c);
      while (index.rgb[slot] != kNoRgb) slot = (slot + 1) % kPenSlots;
      index.rgb[slot] = c, index.pen[slot] = entry.pen;
    }
  }
  return index;
}();

// "%%c" and its kin into the characters they stand for (Shift-JIS).
std::string SpecialCharacters(std::string text) {
  // Converted once: a conversion costs more than the text it serves.
  static const std::pair<std::string_view, std::string> codes[] = {
      {"%%c", U8ToSjis("φ")}, {"%%d", U8ToSjis("°")}, {"%%p", U8ToSjis("±")}, {"%%%", "%"}};
  if (text.find('%') == std::string::npos) return text;
  for (const auto& [code, replacement] : codes) {
    for (std::size_t at = 0; (at = text.find(code, at)) != std::string::npos; at += replacement.size())
      text.replace(at, 3, replacement);
  }
  return text;
}

// x - 360 taken n times as a loop would take it, in a few steps. Below 2^56
// a double lies on a grid that 360 is a multiple of, so a step is exact
// unless its result lands in a larger binade: the steps down from 360 or more
// are all exact; below 360 (values growing in magnitude) the steps that stay
// inside one binade go by one constant amount and are taken together, and
// only the step into the next binade rounds and is taken alone. Past 2^56
// the constant amount is no longer 360 but still the same within a binade
// once two steps agree on it; past 2^62 a step changes nothing.
double SubtractTurns(double x, std::uint64_t n) {
  double last = 0;  // the amount of the last step inside one binade
  while (n > 0) {
    if (x >= 360 && x < 0x1p56) {
      const double r = std::fmod(x, 360);
      const std::uint64_t k = std::min(n, std::uint64_t((x - r) / 360));
      x -= 360 * double(k);
      n -= k;
      last = 0;
      continue;
    }
    const double y = x - 360;
    --n;
    const bool inside = x < 0 && std::ilogb(x) == std::ilogb(y);
    const double step = x - y;
    x = y;
    if (step == 0) break;
    if (!inside || step != last) {
      last = inside ? step : 0;
      continue;
    }
    // The steps that keep x inside its binade.
    const double room = std::ldexp(1.0, std::ilogb(x) + 1) + x;
    const double r = std::fmod(room, step);
    const double fit = r == 0 ? room / step - 1 : (room - r) / step;
    const std::uint64_t k = std::min(n, std::uint64_t(fit));
    x -= step * double(k);
    n -= k;
  }
  return x;
}

double Direction(const CadPoint& from, const CadPoint& to) { return std::atan2(to.y - from.y, to.x - from.x); }

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Within what a float holds, as a note's and a curve's records keep their numbers.
bool InFloat(double v) { return std::fabs(v) <= std::numeric_limits<float>::max(); }

// The sink one visit's figures go through: it passes on what the store's
// records hold and leaves out, noting it, a figure that a placement left
// beyond them (kBeyondRecordKind), which a store would keep unreadable or
// drop untold. Where a placement's figure is found beyond them before it is
// made, the maker drops it here too (Drop).
class HeldSink : public CadSink {
 public:
  explicit HeldSink(CadSink& sink) : sink_(sink) {}
  bool Dropped() const { return dropped_; }
  void Drop() { dropped_ = true; }

  bool Full() const override { return sink_.Full(); }
  void Begin(const cadkit::CadVisit& visit, bool thick) override { sink_.Begin(visit, thick); }
  void Point(double x, double y) override {
    if (Held({x, y})) sink_.Point(x, y);
  }
  void Line(double x1, double y1, double x2, double y2) override {
    if (Held({x1, y1, x2, y2})) sink_.Line(x1, y1, x2, y2);
  }
  void Circle(double cx, double cy, double r) override {
    if (Held({cx, cy, r})) sink_.Circle(cx, cy, r);
  }
  void Arc(double cx, double cy, double r, double start, double end) override {
    if (Held({cx, cy, r, start, end})) sink_.Arc(cx, cy, r, start, end);
  }
  void Ellipse(const std::array<double, 7>& v) override {
    if (Held({v[0], v[1], v[2], v[3], v[4], v[5], v[6]})) sink_.Ellipse(v);
  }
  bool Note(const cadkit::NotePlace& note, const std::string& text, int dots) override {
    if (!HeldInFloats({note.x, note.y, note.angle, note.height})) return true;
    return sink_.Note(note, text, dots);
  }
  bool Spline(CurveShapes::Shape& shape, const PlanePlace& place) override {
    // Fitted here as every sink fits it, to see what its records would hold.
    if (!shape.figure) shape.figure = FitSampledSpline(shape.samples, shape.stretch, shape.size);
    bool finite = true, inFloat = true;
    for (const PlanePoint& p : shape.figure->points) {
      const PlanePoint q = place(p);
      finite = finite && Finite({q.X, q.Y});
      inFloat = inFloat && InFloat(q.X) && InFloat(q.Y);
    }
    // Lines keep doubles; what a placement left of them finite lands between
    // the ends it overflowed, as a curve it overflowed does. A curve kept in
    // floats whole lands whole or not at all.
    if (!finite || (shape.figure->curve && !inFloat)) Drop();
    if (finite && shape.figure->curve && !inFloat) return true;
    return sink_.Spline(shape, place);
  }
  bool Solid(const std::array<PlanePoint, 4>& c) override {
    if (Held({c[0].X, c[0].Y, c[1].X, c[1].Y, c[2].X, c[2].Y, c[3].X, c[3].Y})) return sink_.Solid(c);
    return true;  // nothing of it lands, its outline neither
  }
  std::string NoteText(const std::string& text) const override { return sink_.NoteText(text); }

 private:
  bool Held(std::initializer_list<double> values) {
    if (Finite(values)) return true;
    Drop();
    return false;
  }
  bool HeldInFloats(std::initializer_list<double> values) {
    if (std::all_of(values.begin(), values.end(), InFloat)) return true;
    Drop();
    return false;
  }

  CadSink& sink_;
  bool dropped_ = false;
};

// An ellipse of conjugate radii u and v about c; dropped as beyond the
// records where the numbers of its shape are not finite, while one whose
// radii collapse onto a line draws nothing, as a line of no length.
void SendConjugateEllipse(HeldSink& sink, PlanePoint c, PlanePoint u, PlanePoint v, double start, double end) {
  if (const std::optional<EllipseShape> e = EllipseOfConjugates(c, u, v, start, end))
    sink.Ellipse({e->Cx, e->Cy, e->Rotation, e->A, e->B, e->Start, e->End});
  else if (u.X * v.Y - u.Y * v.X != 0)
    sink.Drop();
}

// Whether a placement collapses the plane (it lengthens nothing) in finite numbers.
bool Collapses(const PlanePlace& place) { return place.Stretch() == 0 && Finite({place.dx, place.dy}); }

// Where the placement bends circles (unequal scales, a slant) an arc or a
// circle of the entity's own coordinates becomes the program's ellipse.
void ImportBentArc(HeldSink& sink, const cadkit::CadIterate& it, const CadPoint& centre, double radius, double start,
                   double end) {
  const double* m = it.matrix;
  const CadPoint c = cadkit::TransformCadPoint(it, centre);
  SendConjugateEllipse(sink, {c.x, c.y}, {radius * m[0], radius * m[1]}, {radius * m[3], radius * m[4]}, start, end);
}

// An arc (degrees, counter-clockwise from start to end) of the entity's own
// coordinates. The placement turns it by the reference's rotation; one that
// mirrors it (a negative determinant) reverses its run, so that the ends
// land where the mirror puts them.
void ImportArc(HeldSink& sink, const cadkit::CadIterate& it, const CadPoint& centre, double radius, double startAngle,
               double endAngle) {
  if (!it.Similar()) {
    double start = DegToRadian(startAngle), end = DegToRadian(endAngle);
    if (!Finite({start, end})) {
      sink.Drop();
      return;
    }
    if (end == start) return;
    ImportBentArc(sink, it, centre, radius, start, end);
    return;
  }
  const CadPoint c = cadkit::TransformCadPoint(it, centre);
  const double r = radius * it.Scale2D();
  double s = startAngle + it.rotation, en = endAngle + it.rotation;
  // Ends further apart than any double: more turns than can be told, a full one.
  if (std::isfinite(s) && std::isfinite(en) && !std::isfinite(en - s)) s = 0, en = 360;
  if (!LowerArcAngles(s, en)) {
    sink.Drop();
    return;
  }
  if (s > en) s -= 360;
  const double sweep = DegToRadian(en - s);
  const double t = DegToRadian(startAngle);
  const double a = Direction(c, cadkit::TransformCadPoint(
                                    it, {centre.x + radius * std::cos(t), centre.y + radius * std::sin(t), centre.z}));
  if (it.Mirrored())
    sink.Arc(c.x, c.y, r, a - sweep, a);
  else
    sink.Arc(c.x, c.y, r, a, a + sweep);
}

// One note starting at `at` turned by rotation (degrees), mirrored when its up
// lies on the right of its direction, with the characters of it read "・";
// false when the sink had no room for it.
bool AddNote(CadSink& sink, const cadkit::CadIterate& it, const CadPoint& at, double rotation, double height,
             bool mirrored, const std::string& text, int dots) {
  if (text.empty()) return true;
  if (sink.Full()) return false;
  const CadPoint p = cadkit::TransformCadPoint(it, at);
  // A turn of more than a million degrees by its remainder: the note's angle is kept in single precision.
  cadkit::NotePlace note{p.x, p.y, DegToRadian(AngleIntoOneTurn(rotation + it.rotation, 1e6, 360)),
                         height * it.Scale2D()};
  // The references' rotations add up to the placement's turn unless mirrors
  // in it turn the text's direction the other way round, or compose into a
  // turn of their own (an x mirror inside a y mirror turns by half a turn):
  // there the direction is the one the matrix gives it.
  const double* m = it.matrix;
  const bool ownTurn = std::fabs(std::remainder(std::atan2(m[1], m[0]) - DegToRadian(it.rotation), kTwoPi)) > 1e-9;
  if (it.Mirrored() || ownTurn) {
    const double a = DegToRadian(rotation);
    note.angle = std::atan2(std::cos(a) * m[1] + std::sin(a) * m[4], std::cos(a) * m[0] + std::sin(a) * m[3]);
  }
  if (mirrored != it.Mirrored()) note = cadkit::ReadableNote(text, note);
  return sink.Note(note, text, dots);
}

// A single-line text stands by its justification, a multi-line text becomes a note a line.
bool ImportText(CadSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit) {
  const cadkit::CadEntity& e = *visit.entity;
  // Nothing to place: an empty text, whose copies an array may make by the million, costs its visit alone.
  if (e.text.empty()) return true;
  const std::string text = sink.NoteText(e.text);
  const cadkit::CadDetail& detail = e.Detail();
  if (e.attachment == 0) {
    const double radians = DegToRadian(e.rotation);
    const cadkit::NotePlace note = cadkit::JustifyText(text, e.height, radians, detail.horizontal, detail.vertical,
                                                      e.points[0], e.points[1], detail.mirroredText);
    // Aligned and fit texts run their own way.
    const double rotation = note.angle == radians ? e.rotation : note.angle * 180 / kPi;
    return AddNote(sink, it, {note.x, note.y, e.points[0].z}, rotation, note.height, detail.mirroredText, text,
                   detail.dots);
  }
  const double a = DegToRadian(e.rotation), c = std::cos(a), s = std::sin(a), up = detail.mirroredText ? -1 : 1;
  cadkit::MTextLayouts own;
  cadkit::MTextLayouts& layouts = visit.layouts ? *visit.layouts : own;
  const std::vector<cadkit::MTextLine>* lines =
      layouts.Lines(&e, text, e.attachment, e.height, detail.lineSpacing, visit.meter);
  // Every line of the layout is placed: work, given back as its note lands.
  if (!lines || !visit.meter.Charge(lines->size())) return false;
  // The text's characters read "・" go with its first line.
  int dots = detail.dots;
  for (const cadkit::MTextLine& line : *lines) {
    const CadPoint at{e.points[0].x + line.x * c - up * line.y * s, e.points[0].y + line.x * s + up * line.y * c,
                      e.points[0].z};
    if (!AddNote(sink, it, at, e.rotation, e.height, detail.mirroredText, line.text, dots)) return false;
    dots = 0;
  }
  return true;
}

void ImportEllipse(HeldSink& sink, const cadkit::CadIterate& it, const cadkit::CadEntity& e) {
  const CadPoint c = cadkit::TransformCadPoint(it, e.points[0]);
  const double* m = it.matrix;
  const cadkit::CadDetail& ellipse = e.Detail();
  const CadPoint& axis = ellipse.majorAxis;
  const double ux = axis.x * m[0] + axis.y * m[3], uy = axis.x * m[1] + axis.y * m[4];
  // The file's range runs counter-clockwise from its start: an end below the
  // start runs on into the next turn.
  double start = e.startAngle, end = e.endAngle;
  EllipseRangeForward(start, end);
  if (!it.Similar()) {
    const double vx = -axis.y * ellipse.ratio, vy = axis.x * ellipse.ratio;
    SendConjugateEllipse(sink, {c.x, c.y}, {ux, uy}, {vx * m[0] + vy * m[3], vx * m[1] + vy * m[4]}, start, end);
    return;
  }
  const double a = std::hypot(ux, uy);
  if (a <= 0) return;
  if (it.Mirrored()) {
    const double mirroredStart = -end;
    end = -start;
    start = mirroredStart;
  }
  sink.Ellipse({c.x, c.y, std::atan2(uy, ux), a, a * ellipse.ratio, start, end});
}

// A polyline's segments in order: lines, and arcs where a bulge bends one
// (its bulge the tangent of a quarter of the arc's angle, counter-clockwise
// when positive). False when the sink filled.
bool ImportPolyline(HeldSink& sink, const cadkit::CadIterate& it, const cadkit::CadEntity& e) {
  const cadkit::CadDetail& polyline = e.Detail();
  const std::vector<CadPoint>& v = polyline.vertices;
  const std::size_t n = v.size();
  if (n < 2) return true;
  const std::size_t segments = e.closed ? n : n - 1;
  for (std::size_t i = 0; i < segments; ++i) {
    if (sink.Full()) return false;
    const CadPoint& a = v[i];
    const CadPoint& b = v[(i + 1) % n];
    const double bulge = i < polyline.bulges.size() ? polyline.bulges[i] : 0;
    const double chord = std::hypot(b.x - a.x, b.y - a.y);
    if (std::fabs(bulge) < 1e-9 || !std::isfinite(bulge) || chord < 1e-12) {
      const CadPoint p = cadkit::TransformCadPoint(it, a), q = cadkit::TransformCadPoint(it, b);
      sink.Line(p.x, p.y, q.x, q.y);
      continue;
    }
    const double half = chord / 2, nx = -(b.y - a.y) / chord, ny = (b.x - a.x) / chord;
    const double offset = half * (1 - bulge * bulge) / (2 * bulge);
    const CadPoint centre{(a.x + b.x) / 2 + nx * offset, (a.y + b.y) / 2 + ny * offset, a.z};
    const double r = half * (1 + bulge * bulge) / (2 * std::fabs(bulge));
    const double sa = RadianToDeg(std::atan2(a.y - centre.y, a.x - centre.x));
    const double ea = RadianToDeg(std::atan2(b.y - centre.y, b.x - centre.x));
    if (bulge > 0)
      ImportArc(sink, it, centre, r, sa, ea);
    else
      ImportArc(sink, it, centre, r, ea, sa);
  }
  return true;
}

PlanePlace PlaceOf(const cadkit::CadIterate& it) {
  const double* m = it.matrix;
  return {m[0], m[1], m[3], m[4], m[9], m[10]};
}

// Whether the placement maps the plane onto itself in finite numbers, so that
// a curve placed by it is a curve (one that collapses it draws nothing).
bool PlacesCurves(const PlanePlace& place) {
  const double stretch = place.Stretch();
  return stretch > 0 && std::isfinite(stretch) && std::isfinite(place.dx) && std::isfinite(place.dy);
}

// The samples of the source's curve in its entity's own coordinates, for a
// copy that stretches them by stretch and lands them size across
// (SplineAllowanceSize): kept by an earlier copy of its size's class, else
// sampled (sample: tolerance and the extent its relative gap is of, to
// samples) for the class's least size (CurveShapes::ClassSize), within
// SplineSampleGap(kSplineSampleGap, least) / stretch, which the copy's
// placement makes SplineSampleGap(kSplineSampleGap, least) at most. Null
// when the meter stopped.
template <class Sample>
CurveShapes::Shape* ShapeOf(const cadkit::CadVisit& visit, CurveShapes& own, const void* source, double stretch,
                            double size, Sample sample) {
  CurveShapes& shapes = visit.curves ? *visit.curves : own;
  if (CurveShapes::Shape* kept = shapes.Find(source, stretch, size)) return kept;
  std::vector<PlanePoint> samples = sample(kSplineSampleGap / stretch, CurveShapes::ClassSize(size) / stretch);
  // Kept for the rest of the read: its memory paid before it is kept.
  if (visit.meter.stopped() || !visit.meter.Charge(CurveShapes::ShapeWork(samples.size()))) return nullptr;
  CurveShapes::Shape& shape = shapes.Keep(source, stretch, size);
  shape.samples = std::move(samples);
  return &shape;
}

// The extent of the points (each: add, to each point's x and y) where the
// placement lands them: the larger of their width and height.
template <class Each>
double PlacedExtent(const PlanePlace& place, Each each) {
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  each([&](double x, double y) {
    const PlanePoint q = place({x, y});
    x0 = std::min(x0, q.X), x1 = std::max(x1, q.X), y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
  });
  return x0 <= x1 ? std::max(x1 - x0, y1 - y0) : 0.0;
}

// The spline built where the file draws it (fit points interpolate there),
// sampled in its entity's coordinates and placed by the copy's placement
// (B-splines, and the samples' chords, follow an affine placement). Its
// allowance is of the size it lands, as if drawn there: drawnBy, the points
// its curve is made from (control points, or the fit points it passes
// through, which lie within the hull of the control points made from them),
// placed. data makes the spline's data, wanted only where no copy sampled it
// yet.
template <class Data>
bool SendSplineData(HeldSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit, const void* source,
                    const std::vector<CadPoint>& drawnBy, Data data) {
  const PlanePlace place = PlaceOf(it);
  if (!PlacesCurves(place)) {
    if (!Collapses(place)) sink.Drop();
    return true;
  }
  CurveShapes own;
  const double size = SplineAllowanceSize(PlacedExtent(place, [&](auto add) {
    for (const CadPoint& p : drawnBy) add(p.x, p.y);
  }));
  CurveShapes::Shape* shape = ShapeOf(visit, own, source, place.Stretch(), size, [&](double tolerance, double gapExtent) {
    const std::optional<Nurbs> curve = SplineCurve(data());
    if (!curve || !NurbsUsable(*curve)) return std::vector<PlanePoint>{};
    return NurbsPolyline(*curve, tolerance, visit.meter, kMostCurveSamples, gapExtent);
  });
  if (!shape) return false;
  return shape->samples.size() < 2 || sink.Spline(*shape, place);
}

// A spline of a degree past what is evaluated, with no fit points to
// draw instead, is counted (kSplineDegreeKind).
bool ImportSpline(HeldSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit,
                  ImportLeftOut* leftOut) {
  const cadkit::CadEntity& e = *visit.entity;
  if (e.Detail().degree > kMostNurbsDegree && e.Detail().fitPoints.size() < 2) {
    if (leftOut) ++(*leftOut)[kSplineDegreeKind];
    return true;
  }
  const cadkit::CadDetail& drawn = e.Detail();
  return SendSplineData(sink, it, visit, &e, drawn.fitPoints.size() >= 2 ? drawn.fitPoints : drawn.vertices, [&] {
    const cadkit::CadDetail& spline = e.Detail();
    SplineData data;
    data.degree = spline.degree;
    data.knots = spline.knots;
    for (const CadPoint& p : spline.vertices) data.control.push_back({p.x, p.y});
    // Weights all alike (as readers fill them when the file has none) weigh nothing.
    const bool weighted = std::any_of(spline.weights.begin(), spline.weights.end(),
                                      [&](double w) { return w != spline.weights.front(); });
    if (weighted) data.weights = spline.weights;
    for (const CadPoint& p : spline.fitPoints) data.fit.push_back({p.x, p.y}), data.fitZ.push_back(p.z);
    if (spline.tangents) {
      data.startTangent = PlanePoint{spline.startTangent.x, spline.startTangent.y};
      data.endTangent = PlanePoint{spline.endTangent.x, spline.endTangent.y};
      data.startTangentZ = spline.startTangent.z, data.endTangentZ = spline.endTangent.z;
    }
    return data;
  });
}

// A leader's path through its vertices: a spline leaves the first and
// reaches the last along its end segments, as peers draw it.
bool ImportLeaderPath(HeldSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit) {
  const std::vector<CadPoint>& vertices = visit.entity->Detail().vertices;
  return SendSplineData(sink, it, visit, visit.entity, vertices, [&] {
    SplineData data;
    for (const CadPoint& p : vertices) data.fit.push_back({p.x, p.y}), data.fitZ.push_back(p.z);
    const CadPoint &a = vertices[0], &b = vertices[1], &y = vertices[vertices.size() - 2], &z = vertices.back();
    data.startTangent = PlanePoint{b.x - a.x, b.y - a.y};
    data.endTangent = PlanePoint{z.x - y.x, z.y - y.y};
    data.startTangentZ = b.z - a.z, data.endTangentZ = z.z - y.z;
    return data;
  });
}

}  // namespace

bool LowerArcAngles(double& start, double& end) {
  if (!std::isfinite(start) || !std::isfinite(end)) return false;
  const double high = std::max(start, end);
  if (!(high > 360)) return true;
  if (high < 0x1p56) {
    // The loop's count of turns: until the higher angle is 360 or less.
    const double r = std::fmod(high, 360);
    const auto turns = std::uint64_t(r == 0 ? high / 360 - 1 : (high - r) / 360);
    start = SubtractTurns(start, turns);
    end = SubtractTurns(end, turns);
    return true;
  }
  // Here the loop would not end in any time that matters (or at all): the
  // higher angle is brought into (0, 360] and the other keeps its distance.
  const double r = std::fmod(high, 360), lowered = r == 0 ? 360 : r;
  const double other = lowered - (high - std::min(start, end));
  if (start >= end) {
    start = lowered;
    end = other;
  } else {
    start = other;
    end = lowered;
  }
  return std::isfinite(other);
}

int RgbToPen(std::uint32_t color) {
  const std::uint32_t rgb = color & 0xFFFFFF;
  for (std::uint32_t slot = PenSlot(rgb);; slot = (slot + 1) % kPenSlots) {
    if (kPenIndex.rgb[slot] == rgb) return kPenIndex.pen[slot];
    if (kPenIndex.rgb[slot] == kNoRgb) return AutoPenLine;
  }
}

namespace {

bool SendFigure(HeldSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit, ImportLeftOut* leftOut);

// A hatch: its pattern's pieces, or where it has none (a solid fill, a
// pattern refused or of no lines) its loops' edges, each sent as a
// figure of its kind in the hatch's place: a pattern's loops mostly lie on
// the file's own boundary figures and would only double them. False when
// the sink filled.
bool ImportHatch(HeldSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit, ImportLeftOut* leftOut) {
  const cadkit::CadHatch& hatch = *visit.entity->Hatch();
  if (leftOut) CountRefusedPattern(hatch.clip, *leftOut);
  if (hatch.fill.solid && leftOut) ++(*leftOut)[kOutlineFillKind];
  const auto place = [&](double x, double y) { return cadkit::TransformCadPoint(it, {x, y, 0}); };
  for (const HatchPiece& piece : hatch.pieces) {
    if (sink.Full()) return false;
    const CadPoint p = place(piece.x1, piece.y1), q = place(piece.x2, piece.y2);
    if (piece.x1 == piece.x2 && piece.y1 == piece.y2) sink.Point(p.x, p.y);
    else sink.Line(p.x, p.y, q.x, q.y);
  }
  cadkit::CadVisit part = visit;
  cadkit::CadEntity figure;
  part.entity = &figure;
  std::vector<double> xy;
  CurveShapes own;
  if (!hatch.pieces.empty()) return true;
  for (const HatchLoop& loop : hatch.fill.loops) {
    if (loop.flags & 8) continue;  // a text box's frame is no figure
    for (const HatchEdge& edge : loop.edges) {
      figure = cadkit::CadEntity{};
      figure.points[0] = {edge.v[0], edge.v[1], 0};
      switch (edge.kind) {
        case HatchEdge::kLine:
          figure.kind = CadClass::Line;
          figure.points[1] = {edge.v[2], edge.v[3], 0};
          break;
        case HatchEdge::kArc:
          figure.kind = edge.v[4] - edge.v[3] >= kTwoPi - 1e-12 ? CadClass::Circle : CadClass::Arc;
          figure.radius = edge.v[2];
          figure.startAngle = RadianToDeg(edge.v[3]);
          figure.endAngle = RadianToDeg(edge.v[4]);
          break;
        case HatchEdge::kEllipse:
          figure.kind = CadClass::Ellipse;
          figure.Detail().majorAxis = {edge.v[2], edge.v[3], 0};
          figure.Detail().ratio = edge.v[4];
          figure.startAngle = edge.v[5];
          figure.endAngle = edge.v[6];
          break;
        case HatchEdge::kSpline: {
          figure.kind = CadClass::Polyline;
          // Sampled once for the copies that stretch it alike and land it
          // as large, as a spline is.
          const PlanePlace place = PlaceOf(it);
          if (!PlacesCurves(place)) {
            if (!Collapses(place)) sink.Drop();
            continue;
          }
          const HatchSpline& spline = edge.Spline();
          const std::vector<double>& drawnBy = spline.fit.size() >= 4 ? spline.fit : spline.control;
          const double size = SplineAllowanceSize(PlacedExtent(place, [&](auto add) {
            for (std::size_t i = 0; i + 1 < drawnBy.size(); i += 2) add(drawnBy[i], drawnBy[i + 1]);
          }));
          const CurveShapes::Shape* shape =
              ShapeOf(visit, own, &edge, place.Stretch(), size, [&](double tolerance, double gapExtent) {
            HatchEdgePoints(edge, tolerance, xy, visit.meter, gapExtent);
            std::vector<PlanePoint> samples;
            for (std::size_t i = 0; i + 1 < xy.size(); i += 2) samples.push_back({xy[i], xy[i + 1]});
            return samples;
          });
          if (!shape) return false;
          for (const PlanePoint& p : shape->samples) figure.Detail().vertices.push_back({p.X, p.Y, 0});
          break;
        }
      }
      if (!SendFigure(sink, it, part, leftOut)) return false;
    }
  }
  return true;
}

// The page the file gives the layer, set up when its first entity arrives.
void FileLayerPage(TDrawing* d, const cadkit::CadDocument& doc, std::string_view layer) {
  const auto found = doc.layerPages.find(layer);
  if (found == doc.layerPages.end()) return;
  const cadkit::CadLayerPage& file = found->second;
  if (file.page < 0 || file.page >= kPageCount) return;
  if (!d->PageUsed[file.page]) {
    // The drawing's pages are the file's: each set up once, as its first entity arrives.
    PageRecord& page = d->Pages[file.page];
    InitPageRecord(page);
    page.Paper = std::uint8_t(std::clamp(file.paper, 0, 4));
    page.Orientation = orLandscape;
    page.DrawScale = file.drawScale;
    // The file's origin is the middle of its paper.
    const PaperSizeMm& paper = PaperDimensions[page.Paper];
    page.OriginX = -paper.Width / 2 / file.drawScale;
    page.OriginY = -paper.Height / 2 / file.drawScale;
    page.NameIndex = AddPoolText(d, file.name);
    d->PageUsed[file.page] = 1;
    d->PageShown[file.page] = file.shown ? 1 : 0;
  }
  d->CurrentPage = file.page;
}

// The first page in use, where an import whose file spreads its layers ends;
// page 0 as a new drawing has it when none is.
std::int32_t FirstUsedPage(TDrawing* d) {
  for (std::int32_t n = 0; n < kPageCount; ++n)
    if (d->PageUsed[n]) return n;
  InitPageRecord(d->Pages[0]);
  d->PageUsed[0] = d->PageShown[0] = 1;
  return 0;
}

}  // namespace

int ImportPen(std::uint32_t color) {
  int pen = RgbToPen(color);
  if (BlackConvert && pen == 0) pen = AutoPenLine;
  if (WhiteConvert && pen == 7) pen = AutoPenLine;
  return pen;
}

namespace {

// The drawing's store: each entity's figures in its pen and line style, on
// its layer's page when layers go to pages; the texts it cuts, their
// characters read "・" and the notes that land without their text are
// counted into leftOut. For the converter (ImportCadEntity) a thick line
// weight draws thick and a note lands only with its text.
class DrawingSink : public CadSink {
 public:
  DrawingSink(TDrawing* d, bool layersToPages, ImportLeftOut* leftOut, bool converter)
      : d_(d), layersToPages_(layersToPages), lineWeights_(converter), textsWhole_(converter), leftOut_(leftOut) {}
  bool Full() const override { return StoreFull(d_); }
  void Begin(const cadkit::CadVisit& visit, bool thick) override {
    CurrentPen = ImportPen(visit.color);
    if (visit.style >= 0 && visit.style <= ltConstruction) CurrentLineType = visit.style;
    CurrentLineWidth = thick || (lineWeights_ && visit.ThickWeight()) ? 1 : 0;
    if (layersToPages_) LayerPage(d_, visit.layer);
  }
  void Point(double x, double y) override { AppendPoint(d_, false, x, y); }
  void Line(double x1, double y1, double x2, double y2) override { AppendLine(d_, false, x1, y1, x2, y2); }
  void Circle(double cx, double cy, double r) override { AppendCircle(d_, false, cx, cy, r); }
  void Arc(double cx, double cy, double r, double start, double end) override {
    AppendArc(d_, false, cx, cy, r, start, end);
  }
  void Ellipse(const std::array<double, 7>& values) override { AppendEllipse(d_, false, values); }
  bool Note(const cadkit::NotePlace& note, const std::string& text, int dots) override {
    ElementData r{};
    r.SetFloat(0, float(note.x));
    r.SetFloat(1, float(note.y));
    r.SetFloat(2, float(note.angle));
    r.SetFloat(3, float(note.height));
    if (textsWhole_ && PoolRoom(d_) <= 0) return false;
    const std::int32_t index = AddPoolText(d_, text);
    r.SetInt(4, index);
    if (AppendNote(d_, false, ekNote, r) < 0) return false;
    CountNoteText(text, index, dots, leftOut_);
    return true;
  }
  bool Spline(CurveShapes::Shape& shape, const PlanePlace& place) override {
    // Fitted once for the copies of the shape's stretch, each placing the fitted figure.
    if (!shape.figure) shape.figure = FitSampledSpline(shape.samples, shape.stretch, shape.size);
    return AppendSplineFigure(d_, *shape.figure, place);
  }

 private:
  TDrawing* d_;
  bool layersToPages_, lineWeights_, textsWhole_;
  ImportLeftOut* leftOut_;
};

}  // namespace

std::string CadSink::NoteText(const std::string& text) const { return SpecialCharacters(text); }

bool ImportCadEntity(TDrawing* d, const cadkit::CadIterate& it, const cadkit::CadVisit& visit, bool layersToPages,
                     ImportLeftOut* leftOut, bool converter) {
  DrawingSink sink(d, layersToPages, leftOut, converter);
  return SendCadEntity(sink, it, visit, leftOut);
}

bool SendCadEntity(CadSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit,
                   ImportLeftOut* leftOut) {
  HeldSink held(sink);
  const bool sent = SendFigure(held, it, visit, leftOut);
  if (held.Dropped() && leftOut) ++(*leftOut)[kBeyondRecordKind];
  return sent;
}

namespace {

// SendCadEntity through the sink that holds back what the records cannot hold.
bool SendFigure(HeldSink& sink, const cadkit::CadIterate& it, const cadkit::CadVisit& visit, ImportLeftOut* leftOut) {
  if (sink.Full()) return false;
  const cadkit::CadEntity& e = *visit.entity;
  if (e.kind == CadClass::Other) {
    if (leftOut) ++(*leftOut)[e.text];
    return true;
  }
  // Width belongs to each entity: only a line with thickness is thick.
  sink.Begin(visit, e.kind == CadClass::Line && std::trunc(e.thickness) >= 1);

  auto at = [&](int i) { return cadkit::TransformCadPoint(it, e.Corner(i)); };
  bool refused = false;
  auto line = [&](const CadPoint& p, const CadPoint& q) {
    if (sink.Full()) refused = true;
    else sink.Line(p.x, p.y, q.x, q.y);
  };
  switch (e.kind) {
    case CadClass::Solid: {
      const CadPoint p1 = at(0), p2 = at(1), p3 = at(2), p4 = at(3);
      if (sink.Solid({PlanePoint{p1.x, p1.y}, {p2.x, p2.y}, {p4.x, p4.y}, {p3.x, p3.y}})) break;
      if (leftOut) ++(*leftOut)[kOutlineFillKind];
      line(p1, p2);
      line(p2, p4);
      if (e.Corner(2).x != e.Corner(3).x || e.Corner(2).y != e.Corner(3).y) {
        line(p4, p3);
        line(p3, p1);
      } else {
        line(p4, p1);
      }
      break;
    }
    case CadClass::Face: {
      // The visible edges round the outline; a triangle's fourth corner repeats its third.
      for (int i = 0; i < 4; ++i) {
        const CadPoint& from = e.Corner(i);
        const CadPoint& to = e.Corner((i + 1) % 4);
        if (!(e.Detail().hiddenEdges & (1 << i)) && (from.x != to.x || from.y != to.y))
          line(at(i), at((i + 1) % 4));
      }
      break;
    }
    case CadClass::Point: {
      const CadPoint p = at(0);
      sink.Point(p.x, p.y);
      break;
    }
    case CadClass::Line:
      line(at(0), at(1));
      break;
    case CadClass::Ellipse:
      ImportEllipse(sink, it, e);
      break;
    case CadClass::Arc:
      ImportArc(sink, it, e.points[0], e.radius, e.startAngle, e.endAngle);
      break;
    case CadClass::Circle: {
      if (!it.Similar()) {
        ImportBentArc(sink, it, e.points[0], e.radius, 0, 2 * M_PI);
        break;
      }
      const CadPoint c = at(0);
      sink.Circle(c.x, c.y, e.radius * it.Scale2D());
      break;
    }
    case CadClass::Polyline:
      return ImportPolyline(sink, it, e);
    case CadClass::Leader: {
      const std::vector<CadPoint>& vertices = e.Detail().vertices;
      const std::size_t n = vertices.size();
      if (n < 2) break;
      std::vector<CadPoint> p(n);
      for (std::size_t i = 0; i < n; ++i) p[i] = cadkit::TransformCadPoint(it, vertices[i]);
      if (e.Detail().splinePath) {
        if (!ImportLeaderPath(sink, it, visit)) refused = true;
      } else {
        for (std::size_t i = 0; i + 1 < n; ++i) line(p[i], p[i + 1]);
      }
      // A leader's arrowhead: a closed triangle on its first point.
      if (e.kind == CadClass::Leader && e.radius > 0) {
        const auto head = cadkit::ArrowHead(p[0], p[1], e.radius * it.Scale2D());
        line(head[0], head[1]);
        line(head[1], head[2]);
        line(head[2], head[0]);
      }
      break;
    }
    case CadClass::Spline:
      return ImportSpline(sink, it, visit, leftOut);
    case CadClass::Text:
    case CadClass::Attdef:
      return ImportText(sink, it, visit);
    case CadClass::Hatch:
      return ImportHatch(sink, it, visit, leftOut);
    default:
      break;
  }
  return !refused;
}

// Loads the file and imports its document; a file that cannot be read gives its reason.
template <class Import>
CadImportResult ImportLoaded(const std::string& path, Import import) {
  BusyCursor busy;
  const cadkit::CadLoad load = cadkit::LoadCadFile(path, std::uint64_t(std::max(ElementCapacity, 0)));
  if (!load.ok) {
    CadImportResult result;
    result.reason = load.reason;
    return result;
  }
  return import(load.doc);
}

}  // namespace

CadImportResult ImportCadInto(TDrawing* d, const std::string& path, bool layersToPages) {
  return ImportLoaded(path, [&](const cadkit::CadDocument& doc) { return ImportCadDocument(d, doc, layersToPages); });
}

CadImportResult ImportCadDocument(TDrawing* d, const cadkit::CadDocument& doc, bool layersToPages, bool tell,
                                  bool converter) {
  CadImportResult result;
  BusyCursor busy;
  const std::int32_t lineType = CurrentLineType, pen = CurrentPen, width = CurrentLineWidth;
  d->CurrentPage = 0;
  ClearImportLayers();
  const bool filePages = layersToPages && !doc.layerPages.empty();
  if (filePages) std::fill(std::begin(d->PageUsed), std::end(d->PageUsed), std::uint8_t(0));
  if (!layersToPages) {
    const bool a4Portrait = PaperSize == 5;
    d->Pages[0] = PageRecord{a4Portrait ? paA4 : Paper(std::clamp<int>(PaperSize, 0, 4)),
                             a4Portrait ? orPortrait : orLandscape, {0, 0}, 0.0, 0.0, 1.0, 1.0, -1, -1};
    d->PageUsed[0] = 1;
    d->PageShown[0] = 1;
  }
  // What lands is paid by the store, the rest by the file's bytes.
  WorkMeter meter(std::uint64_t(StoreRoom(d)), doc.bytes);
  // The page goes with the layer's string: a run of entities, or the copies
  // of a block, share it, so a long name is not compared at every visit.
  const char* pageLayer = nullptr;
  const cadkit::CadWalkEnd end = cadkit::Iterate(doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& visit) {
    // At capacity nothing more is done, not even a page for the refused entity's layer.
    if (StoreFull(d)) {
      meter.StoreFilled();
      return false;
    }
    if (cadkit::LeftOutHidden(visit, !converter      ? cadkit::LeaveHidden::None
                                     : layersToPages ? cadkit::LeaveHidden::PlacedOnShownLayers
                                                     : cadkit::LeaveHidden::All)) {
      ++result.leftOut[cadkit::kHiddenLayerKind];
      return true;
    }
    if (layersToPages && visit.layer.data() != pageLayer) {
      if (filePages) {
        FileLayerPage(d, doc, visit.layer);
      } else if (!LayerPage(d, visit.layer, converter ? LayersPast::SparePage : LayersPast::PageBefore,
                            visit.layerOff)) {
        ++result.leftOut[cadkit::kHiddenLayerKind];
        return true;
      }
      pageLayer = visit.layer.data();
    }
    const std::int32_t count = d->ElementCount;
    const bool sent = ImportCadEntity(d, it, visit, false, &result.leftOut, converter);
    meter.Land(std::uint64_t(d->ElementCount - count));
    // A sink that took no more had a full store or text pool, unless the meter stopped it.
    if (!sent) meter.StoreFilled();
    return sent;
  }, meter);
  if (end.selfInserts > 0) result.leftOut[kSelfInsertKind] += end.selfInserts;
  const bool full = end.stop == WorkMeter::Stop::StoreFull;
  CountTextLosses(doc, result.leftOut);
  result.cut = (end.cut() || doc.overWork) && !full;
  if (full && tell) WarnCapacity(d);
  if (result.cut && tell) SayWorkBound();
  CurrentLineType = lineType;
  CurrentPen = pen;
  CurrentLineWidth = width;
  d->CurrentPage = filePages ? FirstUsedPage(d) : 0;
  result.read = true;
  result.partial = doc.partial || full || result.cut;
  return result;
}

CadImportResult ImportCadPicture(TChildForm* window, const std::string& path, bool layersToPages) {
  return ImportLoaded(path,
                      [&](const cadkit::CadDocument& doc) { return ImportCadPicture(window, doc, layersToPages); });
}

CadImportResult ImportCadPicture(TChildForm* window, const cadkit::CadDocument& doc, bool layersToPages) {
  CadImportResult result = ImportCadDocument(window, doc, layersToPages);
  FitPaperView(window);
  RepaintDrawing(window, true);
  Shell().RefreshPageView();
  ShowPageNo(window);
  return result;
}

}  // namespace korvo

/*
 * Turns drawing elements into GeometrySink calls in drawing units. EmitElement picks a routine by
 * element kind, passes dimensions and annotations to their layouts, and maps each routine's
 * visibility answer to a PaintResult. Symbol files are read through SymbolPartsOf: while any
 * SymbolReadScope is alive, each stored name is read once and cached, and the cache is emptied
 * when the outermost scope ends. Curves and hatching consume a chain of records starting at index
 * and leave index on its last slot. The three curve entry points share one natural cubic spline,
 * computed in single precision.
 */
#include "core/view/FigureEmitter.h"

#include "core/Helpers.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/view/AnnotationPainters.h"
#include "core/view/DimensionPainters.h"
#include "core/view/GeometrySink.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace korvo {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// Number of SymbolReadScope objects alive; the cache below is consulted only while this is above
// zero.
int symbolScopeDepth = 0;
// Keyed by stored name. A null result is cached too, so a missing file is looked up only once per
// scope.
std::map<std::string, std::shared_ptr<const SymbolParts>> scopeSymbols;

// The parts of the symbol file a stored name resolves to in the symbol folder;
// null for a missing file or a name outside the folder.
std::shared_ptr<const SymbolParts> ReadSymbol(const std::string& storedName) {
  std::optional<SymbolParts> parts = LoadSymbolParts(SymbolPath(storedName));
  if (!parts) return nullptr;
  return std::make_shared<const SymbolParts>(std::move(*parts));
}

// Outside a scope every call reads the file. Inside one, the first call for a name reads the file
// and the rest reuse that result.
std::shared_ptr<const SymbolParts> SymbolPartsOf(const std::string& storedName) {
  if (symbolScopeDepth == 0) return ReadSymbol(storedName);
  auto found = scopeSymbols.find(storedName);
  if (found == scopeSymbols.end()) found = scopeSymbols.emplace(storedName, ReadSymbol(storedName)).first;
  return found->second;
}

}  // namespace

// Each part contributes the distance of its first point from the insertion point. Lines also take
// their second endpoint, and circles and arcs add their radius d[2]. For example, a circle centred
// at (3, 4) with radius 2 reaches 5 + 2 = 7. A valid symbol with no parts reaches 0.
double SymbolReach(const TDrawing* drawing, std::int32_t nameIndex) {
  const std::shared_ptr<const SymbolParts> parts = SymbolPartsOf(GetPoolText(drawing, nameIndex));
  if (!parts || !parts->valid) return -1;
  double reach = 0;
  for (const SymbolPart& part : parts->parts) {
    double r = std::hypot(part.d[0], part.d[1]);
    if (part.kind == spLine) r = std::max(r, std::hypot(part.d[2], part.d[3]));
    if (part.kind == spCircle || part.kind == spArc) r += std::fabs(part.d[2]);
    reach = std::max(reach, r);
  }
  return reach;
}

SymbolReadScope::SymbolReadScope() { ++symbolScopeDepth; }

SymbolReadScope::~SymbolReadScope() {
  // Only the outermost scope clears the cache, so nested scopes share it and the next repaint
  // reads the files again.
  if (--symbolScopeDepth == 0) scopeSymbols.clear();
}

bool EmitSymbol(GeometrySink& sink, const FigureParams& params, const TDrawing* drawing,
                std::int32_t nameIndex, double x, double y, double angle, double scale) {
  const std::string& name = GetPoolText(drawing, nameIndex);
  const std::shared_ptr<const SymbolParts> parts = SymbolPartsOf(name);
  if (!parts || !parts->valid) {
    // A null result means the file is missing. Non-null but invalid means the file exists but is
    // not a symbol file; each case has its own flag.
    if (parts ? params.ForeignSymbolShowsName : params.MissingSymbolShowsName) {
      sink.Pen(ltSolid, 0);
      sink.Text(false, name, x, y, 0.0, 1.0);
    }
    // A file that is there but no symbol file shows at most its name.
    if (parts) return params.ForeignSymbolShowsName;
  } else {
    // An angle of exactly zero skips the trigonometry, so an unturned symbol is only scaled and
    // offset.
    const bool turned = angle != 0.0;
    const double cs = turned ? std::cos(angle) : 1.0, sn = turned ? std::sin(angle) : 0.0;
    auto place = [&](double px, double py, double& ox, double& oy) {
      if (turned) {
        ox = x + scale * (px * cs - py * sn);
        oy = y + scale * (px * sn + py * cs);
      } else {
        ox = x + scale * px;
        oy = y + scale * py;
      }
    };
    for (const SymbolPart& part : parts->parts) {
      sink.ItemPen(part.pen);
      // With SymbolPartWidths false the width flag is forced to 0. Parts of other kinds still set
      // the pen but emit nothing (default case).
      sink.Pen(part.linetype, params.SymbolPartWidths ? part.widthFlag : 0);
      double ax, ay;
      place(part.d[0], part.d[1], ax, ay);
      switch (part.kind) {
        case spLine: {
          double bx, by;
          place(part.d[2], part.d[3], bx, by);
          sink.Segment(ax, ay, bx, by);
          break;
        }
        case spCircle: sink.Circle(ax, ay, scale * part.d[2]); break;
        case spArc: {
          // The arc's angles turn with the symbol. If the shifted range leaves -2π..2π, both ends
          // move one turn, which keeps the span. For example, start 5.0 and end 6.0 turned by 1.0
          // give 6.0 and 7.0; end exceeds 2π, so they become about -0.283 and 0.717.
          double start = part.d[3], end = part.d[4];
          if (turned) {
            start += angle;
            end += angle;
            if (start < -kTwoPi) {
              start += kTwoPi;
              end += kTwoPi;
            } else if (end > kTwoPi) {
              start -= kTwoPi;
              end -= kTwoPi;
            }
          }
          sink.Arc(ax, ay, scale * part.d[2], start, end);
          break;
        }
        default: break;
      }
    }
  }
  // Visibility is whatever the sink reports for the insertion mark. A missing file also reaches
  // this line; an invalid existing file does not.
  return sink.InsertionMark(x, y);
}

bool EmitEllipse(GeometrySink& sink, const FigureParams& params, double cx, double cy, double rotation,
                 double a, double b, double start, double end) {
  // Under the turn limit, a NaN or infinite range draws nothing and reports invisible.
  if (params.EllipseTurnLimit && !(std::isfinite(start) && std::isfinite(end))) return false;
  const double step = params.EllipseStep;
  // With the turn limit the sweep stops two turns after start. The 0.00005 tolerance keeps a
  // vertex that lands within rounding of the end as its own vertex, rather than letting it be
  // replaced by end.
  const double limit = (params.EllipseTurnLimit ? std::min(end, start + 2 * kTwoPi) : end) + 0.00005;
  const bool turned = rotation != 0.0;
  const double cr = turned ? std::cos(rotation) : 1.0, sr = turned ? std::sin(rotation) : 0.0;
  // One turn has 72 chords; a damaged range (not a number, or many turns)
  // must not keep the emitter going.
  constexpr int kMaxChords = 2 * 72 + 2;
  SinkPoint points[kMaxChords + 1];
  int n = 0;
  auto vertex = [&](double t) {
    const double u = a * std::cos(t), v = b * std::sin(t);
    if (turned)
      points[n++] = {cx + u * cr - v * sr, cy + u * sr + v * cr};
    else
      points[n++] = {cx + u, cy + v};
  };
  vertex(start);
  double t = start + step;
  for (int chord = 0; chord < kMaxChords; ++chord) {
    // When the next step would pass the limit, this vertex is placed at end instead of t, so the
    // final chord is between one and two steps long. For example, start 0, step 0.5 and end 1.2
    // give vertices 0, 0.5 and 1.2. If end lies less than a step past start, only start and end
    // are emitted. After kMaxChords chords the loop stops even if end was not reached.
    const bool last = !(t + step <= limit);
    if (last) t = end;
    vertex(t);
    if (last) break;
    t += step;
  }
  sink.Polyline(std::span<const SinkPoint>(points, std::size_t(n)));
  // Visibility is decided by the centre mark, not by the outline.
  return sink.RefMark(cx, cy);
}

bool EmitCurve(GeometrySink& sink, const FigureParams& params, const TDrawing* drawing, std::int32_t& index) {
  const std::int32_t last = ChainEnd(drawing, index);
  // A chain of more points than the curve command makes can only come from a
  // damaged file or an import: the screen and the print draw its first 200.
  const std::size_t limit = params.CurvesOfAnyLength ? SIZE_MAX : std::size_t(kMaxCurvePoints);
  // These static buffers are reused between calls, so their capacity carries over from curve to
  // curve.
  static std::vector<float> px, py;
  static std::vector<SinkPoint> points;
  px.clear(), py.clear();
  for (std::int32_t i = index; i <= last && px.size() < limit; ++i) {
    const ElementData& d = drawing->ElementRecords[i];
    // A record contributes at most kCurvePointsPerRecord points, whatever its header's count
    // claims.
    const int count = std::min(drawing->ElementHeaders[i].Count(), kCurvePointsPerRecord);
    for (int k = 0; k < count && px.size() < limit; ++k) {
      px.push_back(d.CurveX(k));
      py.push_back(d.CurveY(k));
    }
  }
  // Index is left on the chain's last slot so the caller's loop continues after the chain.
  index = last;
  CurveSpline(px, py, points, params.CurveChords);
  sink.Polyline(points);
  // Reference marks go at the stored points, not at the spline's chord points.
  return sink.RefMarks(px, py);
}

int CurveChainPoints(const TDrawing* drawing, std::int32_t index, float* x, float* y) {
  const std::int32_t last = ChainEnd(drawing, index);
  int n = 0;
  // Same gathering as EmitCurve, but always capped at kMaxCurvePoints; x and y must hold that many
  // values.
  for (std::int32_t i = index; i <= last && n < kMaxCurvePoints; ++i) {
    const ElementData& d = drawing->ElementRecords[i];
    const int count = std::min(drawing->ElementHeaders[i].Count(), kCurvePointsPerRecord);
    for (int k = 0; k < count && n < kMaxCurvePoints; ++k, ++n) {
      x[n] = d.CurveX(k);
      y[n] = d.CurveY(k);
    }
  }
  return n;
}

bool EmitHatching(GeometrySink& sink, const TDrawing* drawing, std::int32_t& index) {
  const std::int32_t last = ChainEnd(drawing, index);
  bool visible = false;
  for (std::int32_t i = index; i <= last; ++i) {
    const ElementData& d = drawing->ElementRecords[i];
    const int count = std::min(drawing->ElementHeaders[i].Count(), kHatchSegmentsPerRecord);
    for (int k = 0; k < count; ++k)
      visible |= sink.Segment(d.HatchX1(k), d.HatchY1(k), d.HatchX2(k), d.HatchY2(k));
  }
  index = last;
  return visible;
}

namespace {

// x and y side by side (the other two lanes unused): a point of a span's
// polynomial is worked out for both at once, each lane in the same single
// precision steps as alone.
using FloatPair = float __attribute__((vector_size(16)));
using DoublePair = double __attribute__((vector_size(16)));

// The natural cubic spline through n >= 2 points; work holds 6 n floats.
// Each point of the chords goes to put(FloatPair) in order, (n - 1) x chords
// + 1 of them, where it is wanted.
template <class Put>
void Spline(const float* x, const float* y, int n, float* tangentX, float* tangentY, int chords, float* work,
            Put put) {
  // A chords value outside 1..20 is clamped to that range.
  chords = std::clamp(chords, 1, kCurveChordsPerSpan);
  // The painter's 20 chords sit at j x 0.05; coarser counts step by 1 / chords
  // in single precision, so that breaking a curve into lines follows the
  // same span polynomials.
  const double step = chords == kCurveChordsPerSpan ? 0.05 : double(1.0f / float(chords));
  float at[kCurveChordsPerSpan];
  for (int j = 1; j < chords; ++j) at[j] = static_cast<float>(j * step);
  float* d = work;
  float* e = work + n;
  float* tx = work + 2 * n;
  float* ty = work + 3 * n;
  float* r = work + 4 * n;
  float* yv = work + 5 * n;
  // Forward elimination for the tridiagonal system with diagonal 2, 4, …, 4, 2 and off-diagonals 1
  // (natural ends). d holds the reduced diagonal and e its reciprocal. Both coordinates depend
  // only on n, so this is done once for x and y.
  d[0] = 2.0f;
  e[0] = 0.5f;
  for (int i = 1; i < n - 1; ++i) {
    d[i] = 4.0f - e[i - 1];
    e[i] = 1.0f / d[i];
  }
  d[n - 1] = 2.0f - e[n - 2];

  // The right-hand side is 3(p[i+1] - p[i-1]), one-sided at the ends; forward substitution then
  // back substitution give the tangents. For n = 2: d = {2, 1.5}, and both tangents come out as p1
  // - p0, a straight line.
  auto solve = [&](const float* p, float* t) {
    r[0] = 3.0f * (p[1] - p[0]);
    for (int i = 1; i < n - 1; ++i) r[i] = 3.0f * (p[i + 1] - p[i - 1]);
    r[n - 1] = 3.0f * (p[n - 1] - p[n - 2]);
    yv[0] = r[0] / d[0];
    for (int i = 1; i < n; ++i) yv[i] = (r[i] - yv[i - 1]) / d[i];
    t[n - 1] = yv[n - 1];
    for (int i = n - 2; i >= 0; --i) t[i] = yv[i] - e[i] * t[i + 1];
  };
  solve(x, tx);
  solve(y, ty);
  if (tangentX)
    for (int i = 0; i < n; ++i) tangentX[i] = tx[i], tangentY[i] = ty[i];

  for (int i = 0; i + 1 < n; ++i) {
    // Hermite form on s in [0, 1]: p + t s + c2 s² + c3 s³, which equals x[i + 1] at s = 1. Each
    // span emits its start and chords - 1 inner points, and the final point is emitted once after
    // the loop.
    const float c3x = 2.0f * (x[i] - x[i + 1]) + tx[i] + tx[i + 1];
    const float c2x = 3.0f * (x[i + 1] - x[i]) - 2.0f * tx[i] - tx[i + 1];
    const float c3y = 2.0f * (y[i] - y[i + 1]) + ty[i] + ty[i + 1];
    const float c2y = 3.0f * (y[i + 1] - y[i]) - 2.0f * ty[i] - ty[i + 1];
    const FloatPair c3 = {c3x, c3y}, c2 = {c2x, c2y}, t = {tx[i], ty[i]}, p = {x[i], y[i]};
    put(p);
    for (int j = 1; j < chords; ++j) {
      const FloatPair s = {at[j], at[j]};
      put(((c3 * s + c2) * s + t) * s + p);
    }
  }
  put(FloatPair{x[n - 1], y[n - 1]});
}

}  // namespace

int CurveSplinePoints(const float* x, const float* y, int n, float* outX, float* outY,
                      float* tangentX, float* tangentY, int chords) {
  // Negative n returns 0. A single point gets zero tangents when tangents are asked for.
  n = std::min(n, kMaxCurvePoints);
  if (n < 2) {
    for (int i = 0; i < n; ++i) outX[i] = x[i], outY[i] = y[i];
    if (n == 1 && tangentX) tangentX[0] = 0, tangentY[0] = 0;
    return std::max(n, 0);
  }
  // Scratch space on the stack for the largest allowed n.
  float work[6 * kMaxCurvePoints];
  int count = 0;
  Spline(x, y, n, tangentX, tangentY, chords, work, [&](FloatPair p) {
    outX[count] = p[0], outY[count] = p[1];
    ++count;
  });
  return count;
}

void CurveSpline(const std::vector<float>& x, const std::vector<float>& y, std::vector<SinkPoint>& out,
                 int chords) {
  const int n = int(std::min(x.size(), y.size()));
  if (n < 2) {
    out.clear();
    for (int i = 0; i < n; ++i) out.push_back({x[i], y[i]});
    return;
  }
  static std::vector<float> work;
  chords = std::clamp(chords, 1, kCurveChordsPerSpan);
  work.resize(6 * std::size_t(n));
  // Every point is written: what out held need not be cleared first.
  out.resize(std::size_t(n - 1) * chords + 1);
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  static_assert(sizeof(SinkPoint) == sizeof(DoublePair));
  Spline(x.data(), y.data(), n, nullptr, nullptr, chords, work.data(), [&](FloatPair p) {
    const DoublePair point = {p[0], p[1]};
    std::memcpy(to, &point, sizeof point);
    to += sizeof point;
  });
}

void CurveTangents(const std::vector<float>& x, const std::vector<float>& y, std::vector<float>& tangentX,
                   std::vector<float>& tangentY) {
  const std::size_t n = std::min(x.size(), y.size());
  // Zeroing first means that fewer than two points leave all tangents at 0.
  tangentX.assign(n, 0.0f), tangentY.assign(n, 0.0f);
  if (n < 2) return;
  std::vector<float> work(6 * n);
  // Chords 1 and a put that does nothing, since only the tangents are wanted.
  Spline(x.data(), y.data(), int(n), tangentX.data(), tangentY.data(), 1, work.data(), [](FloatPair) {});
}

PaintResult EmitElement(GeometrySink& sink, const FigureParams& params, const DimLayout* layout,
                        const TDrawing* drawing, std::int32_t& index) {
  const ElementHeader& h = drawing->ElementHeaders[index];
  const ElementData& d = drawing->ElementRecords[index];
  auto result = [](bool visible) { return visible ? prVisible : prInvisible; };
  switch (h.Kind()) {
    case ekPoint: {
      const PointSlots p = PointOf(d);
      return result(sink.PointMark(p.X, p.Y));
    }
    case ekLine: {
      const LineSlots l = LineOf(d);
      return result(sink.Segment(l.X1, l.Y1, l.X2, l.Y2));
    }
    case ekCircle: {
      const CircleSlots c = CircleOf(d);
      return result(sink.Circle(c.Cx, c.Cy, c.R));
    }
    case ekArc: {
      const ArcSlots a = ArcOf(d);
      return result(sink.Arc(a.Cx, a.Cy, a.R, a.Start, a.End));
    }
    case ekSymbol: {
      const SymbolSlots s = SymbolOf(d);
      return result(EmitSymbol(sink, params, drawing, s.NameIndex, s.X, s.Y, s.Angle, s.Scale));
    }
    case ekEllipse: {
      const EllipseSlots e = EllipseOf(d);
      return result(EmitEllipse(sink, params, e.Cx, e.Cy, e.Rotation, e.A, e.B, e.Start, e.End));
    }
    case ekCurve: return result(EmitCurve(sink, params, drawing, index));
    case ekHatch: return result(EmitHatching(sink, drawing, index));
    default:
      // No layout or an unknown kind gives prNoPainter; any other kind not handled above is laid
      // out as a dimension or an annotation.
      if (!layout || !IsKnownKind(h.Kind())) return prNoPainter;
      if (IsDimensionKind(h.Kind())) return result(LayoutDimension(sink, *layout, drawing, h, d));
      return result(LayoutAnnotation(sink, *layout, drawing, h, d));
  }
}

}  // namespace korvo

#include "core/geometry/Nurbs.h"

#include "core/geometry/Geometry.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace korvo {

namespace {

constexpr int kMaxDegree = kMostNurbsDegree;

// The largest curve sampled: its squared gaps still fit a double.
constexpr double kLargestSampledExtent = 1e150;

// The span k with knots[k] <= t < knots[k + 1] inside the domain; at the
// domain's end the last span of some length.
std::size_t FindSpan(const Nurbs& c, double t) {
  const std::size_t p = std::size_t(c.degree), n = c.control.size();
  if (t >= c.knots[n]) {
    std::size_t k = n - 1;
    while (k > p && !(c.knots[k] < c.knots[k + 1])) --k;
    return k;
  }
  // The last knot at or below t, within [p, n - 1].
  const auto first = c.knots.begin() + std::ptrdiff_t(p), last = c.knots.begin() + std::ptrdiff_t(n);
  const std::size_t k = std::size_t(std::upper_bound(first, last, t) - c.knots.begin());
  return std::clamp(k == 0 ? p : k - 1, p, n - 1);
}

// The degree + 1 basis functions that do not vanish at t in span k. P is
// the degree p when it is known as compiled (0: not), so that the cubics
// nearly every file holds run unrolled, every sum the same.
template <int P>
void Basis(const std::vector<double>& knots, std::size_t k, int p, double t, double* out) {
  if constexpr (P > 0) p = P;
  double left[kMaxDegree + 1], right[kMaxDegree + 1];
  out[0] = 1;
  // Unrolled where the degree is known: a point of a cubic is then six
  // divisions and their products in a row, no loop between them.
#pragma GCC unroll 4
  for (int j = 1; j <= p; ++j) {
    left[j] = t - knots[k + 1 - std::size_t(j)];
    right[j] = knots[k + std::size_t(j)] - t;
    double saved = 0;
#pragma GCC unroll 4
    for (int r = 0; r < j; ++r) {
      const double den = right[r + 1] + left[j - r];
      const double temp = den != 0 ? out[r] / den : 0;
      out[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    out[j] = saved;
  }
}

// The point at t, found in span k, of a curve of degree p (P as in Basis).
template <int P>
PlanePoint PointInSpan(const Nurbs& c, std::size_t k, double t, int p) {
  if constexpr (P > 0) p = P;
  double basis[kMaxDegree + 1];
  Basis<P>(c.knots, k, p, t, basis);
  const PlanePoint* control = c.control.data() + (k - std::size_t(p));
  const double* weights = c.weights.empty() ? nullptr : c.weights.data() + (k - std::size_t(p));
  double x = 0, y = 0, w = 0;
#pragma GCC unroll 4
  for (int j = 0; j <= p; ++j) {
    const double b = weights ? basis[j] * weights[j] : basis[j];
    x += b * control[j].X;
    y += b * control[j].Y;
    w += b;
  }
  return w != 0 ? PlanePoint{x / w, y / w} : c.control[k];
}

// A cubic's knot span as polynomials in s = (t - a) * scale, 0 at the span's
// start and 4 at its end, of the weighted point about a corner of its control
// points (origin) and of the weight: a point inside the span is then a few
// products instead of the basis's six divisions. Made from the exact points
// at the span's quarter breaks, which are s = 0 .. 3.
struct CubicSpan {
  double a = 0, scale = 0, ox = 0, oy = 0;
  double x[4] = {}, y[4] = {}, w[4] = {};
  bool rational = false;  // else the weight is one throughout

  PlanePoint At(double t) const {
    const double s = (t - a) * scale;
    const auto horner = [s](const double* c) { return ((c[3] * s + c[2]) * s + c[1]) * s + c[0]; };
    if (!rational) return {horner(x) + ox, horner(y) + oy};
    const double weight = horner(w);
    return {horner(x) / weight + ox, horner(y) / weight + oy};
  }
};

// The span k of a cubic from a to b, and its points at the quarter breaks
// (a + (b - a) j / 4 for j = 0 .. 3) into quarters.
CubicSpan MakeCubicSpan(const Nurbs& c, std::size_t k, double a, double b, PlanePoint* quarters) {
  CubicSpan span;
  span.a = a;
  span.scale = 4 / (b - a);
  const PlanePoint* control = c.control.data() + (k - 3);
  const double* weights = c.weights.empty() ? nullptr : c.weights.data() + (k - 3);
  span.ox = control[0].X, span.oy = control[0].Y;
  span.rational = weights != nullptr;
  double hx[4], hy[4], hw[4];
  for (int j = 0; j < 4; ++j) {
    double basis[4];
    Basis<3>(c.knots, k, 3, a + (b - a) * double(j) / 4, basis);
    double x = 0, y = 0, w = 0;
    for (int i = 0; i < 4; ++i) {
      const double bw = weights ? basis[i] * weights[i] : basis[i];
      x += bw * (control[i].X - span.ox);
      y += bw * (control[i].Y - span.oy);
      w += bw;
    }
    hx[j] = x, hy[j] = y, hw[j] = w;
    quarters[j] = w != 0 ? PlanePoint{x / w + span.ox, y / w + span.oy} : c.control[k];
  }
  // Newton's forward differences over s = 0 .. 3, gathered by powers of s.
  const auto fit = [](const double* f, double* out) {
    const double d1 = f[1] - f[0], d2 = f[2] - 2 * f[1] + f[0], d3 = f[3] - 3 * f[2] + 3 * f[1] - f[0];
    out[0] = f[0];
    out[1] = d1 - d2 / 2 + d3 / 3;
    out[2] = (d2 - d3) / 2;
    out[3] = d3 / 6;
  };
  fit(hx, span.x), fit(hy, span.y), fit(hw, span.w);
  return span;
}

// The point at t of a curve of degree p (P as in Basis).
template <int P>
PlanePoint PointAt(const Nurbs& c, double t, int p) {
  t = std::clamp(t, NurbsStart(c), NurbsEnd(c));
  return PointInSpan<P>(c, FindSpan(c, t), t, p);
}

// Whether p lies within the tolerance of the segment a-b: a gap that
// overflows to no number is no reason to split, as halves of it overflow alike.
inline bool Flat(const PlanePoint& a, const PlanePoint& b, const PlanePoint& p, double tolerance2) {
  return SegmentWithin(a.X, a.Y, b.X, b.Y, p.X, p.Y, tolerance2, true);
}

// A banded linear system solved by elimination with partial pivoting; rows
// hold their values from a first column on.
struct BandRow {
  std::size_t first = 0;
  std::vector<double> values;
};

bool SolveBanded(const std::vector<BandRow>& rows, std::vector<PlanePoint>& rhs) {
  const std::size_t n = rows.size();
  std::size_t ml = 0, mu = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const BandRow& r = rows[i];
    if (r.values.empty()) return false;
    const std::size_t last = r.first + r.values.size() - 1;
    if (last >= n) return false;
    if (r.first < i) ml = std::max(ml, i - r.first);
    if (last > i) mu = std::max(mu, last - i);
  }
  const std::size_t width = 2 * ml + mu + 1;
  std::vector<double> a(n * width, 0.0);
  auto at = [&](std::size_t i, std::size_t j) -> double& { return a[i * width + (j + ml - i)]; };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < rows[i].values.size(); ++k) at(i, rows[i].first + k) = rows[i].values[k];
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t lastRow = std::min(n - 1, k + ml), lastCol = std::min(n - 1, k + ml + mu);
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i <= lastRow; ++i)
      if (std::fabs(at(i, k)) > std::fabs(at(pivot, k))) pivot = i;
    if (!(std::fabs(at(pivot, k)) > 1e-300)) return false;
    if (pivot != k) {
      for (std::size_t j = k; j <= lastCol; ++j) std::swap(at(k, j), at(pivot, j));
      std::swap(rhs[k], rhs[pivot]);
    }
    for (std::size_t i = k + 1; i <= lastRow; ++i) {
      const double f = at(i, k) / at(k, k);
      if (f == 0) continue;
      for (std::size_t j = k; j <= lastCol; ++j) at(i, j) -= f * at(k, j);
      rhs[i].X -= f * rhs[k].X;
      rhs[i].Y -= f * rhs[k].Y;
    }
  }
  for (std::size_t i = n; i-- > 0;) {
    double x = rhs[i].X, y = rhs[i].Y;
    for (std::size_t j = i + 1; j <= std::min(n - 1, i + ml + mu); ++j) {
      x -= at(i, j) * rhs[j].X;
      y -= at(i, j) * rhs[j].Y;
    }
    rhs[i] = {x / at(i, i), y / at(i, i)};
    if (!std::isfinite(rhs[i].X) || !std::isfinite(rhs[i].Y)) return false;
  }
  return true;
}

// A fit point or direction in space: the parameters and the end tangents of
// a fit-point spline come from its points' distances in space, so that a
// spline lifted off the plane draws there as the projection of its curve.
struct Space {
  double x = 0, y = 0, z = 0;
  Space operator-(const Space& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Space operator*(double f) const { return {x * f, y * f, z * f}; }
  Space operator+(const Space& o) const { return {x + o.x, y + o.y, z + o.z}; }
  double Length() const { return std::sqrt(x * x + y * y + z * z); }
  // The length of the cross product with o.
  double CrossLength(const Space& o) const {
    return Space{y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}.Length();
  }
};

// The tangent directions at the two ends from five points each (the points
// beyond the ends continued by the differences next to them).
void EstimateEndTangents(const std::vector<Space>& p, Space& start, Space& end) {
  const std::size_t n = p.size() - 1;  // at least 2
  // q[j + 1] holds the difference q_j for j = -1 .. n + 2.
  std::vector<Space> q(n + 4);
  auto Q = [&](long j) -> Space& { return q[std::size_t(j + 1)]; };
  for (std::size_t j = 1; j <= n; ++j) Q(long(j)) = p[j] - p[j - 1];
  auto extend = [](const Space& a, const Space& b) { return a * 2 - b; };
  Q(0) = extend(Q(1), Q(2));
  Q(long(n) + 1) = extend(Q(long(n)), Q(long(n) - 1));
  Q(long(n) + 2) = extend(Q(long(n) + 1), Q(long(n)));
  Q(-1) = extend(Q(0), Q(1));
  auto tangent = [&](long k) {
    const double v1 = Q(k - 1).CrossLength(Q(k)), v2 = Q(k + 1).CrossLength(Q(k + 2));
    const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
    return Q(k) * (1 - alpha) + Q(k + 1) * alpha;
  };
  start = tangent(0);
  end = tangent(long(n));
}

}  // namespace

bool NurbsUsable(const Nurbs& c) {
  const std::size_t n = c.control.size();
  if (c.degree < 1 || c.degree > kMaxDegree || n < std::size_t(c.degree) + 1) return false;
  if (c.knots.size() != n + std::size_t(c.degree) + 1) return false;
  if (!c.weights.empty() && c.weights.size() != n) return false;
  for (std::size_t i = 0; i < c.knots.size(); ++i)
    if (!std::isfinite(c.knots[i]) || (i > 0 && c.knots[i] < c.knots[i - 1])) return false;
  for (const PlanePoint& p : c.control)
    if (!std::isfinite(p.X) || !std::isfinite(p.Y)) return false;
  for (double w : c.weights)
    if (!(w > 0) || !std::isfinite(w)) return false;
  return NurbsStart(c) < NurbsEnd(c);
}

double NurbsStart(const Nurbs& c) { return c.knots[std::size_t(c.degree)]; }

double NurbsEnd(const Nurbs& c) { return c.knots[c.control.size()]; }

PlanePoint NurbsAt(const Nurbs& c, double t) {
  return c.degree == 3 ? PointAt<3>(c, t, 3) : PointAt<0>(c, t, c.degree);
}

std::optional<Nurbs> NurbsThroughPoints(const std::vector<PlanePoint>& fit, const PlanePoint* startTangent,
                                        const PlanePoint* endTangent) {
  SplineData data;
  data.fit = fit;
  if (startTangent) data.startTangent = *startTangent;
  if (endTangent) data.endTangent = *endTangent;
  return NurbsThroughPoints(data);
}

std::optional<Nurbs> NurbsThroughPoints(const SplineData& data) {
  const auto height = [](const std::vector<double>& z, std::size_t i) { return i < z.size() ? z[i] : 0.0; };
  std::vector<PlanePoint> p;
  std::vector<Space> at;
  for (std::size_t i = 0; i < data.fit.size(); ++i) {
    const PlanePoint& q = data.fit[i];
    const Space s{q.X, q.Y, height(data.fitZ, i)};
    if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(s.z)) return std::nullopt;
    if (at.empty() || (s - at.back()).Length() > 0) p.push_back(q), at.push_back(s);
  }
  if (p.size() < 2) return std::nullopt;
  const std::size_t n = p.size() - 1;
  std::vector<double> t(n + 1, 0.0);
  for (std::size_t i = 1; i <= n; ++i) t[i] = t[i - 1] + (at[i] - at[i - 1]).Length();
  const double total = t[n];
  if (!std::isfinite(total)) return std::nullopt;
  for (double& v : t) v /= total;
  t[n] = 1;

  // End tangents as first derivatives of about the whole chord's length.
  Space ts = at[1] - at[0], te = at[n] - at[n - 1];
  if (n >= 2) EstimateEndTangents(at, ts, te);
  // Given only both together, as drawing programs take them.
  const auto given = [](const std::optional<PlanePoint>& v, double z) {
    return v && std::isfinite(v->X) && std::isfinite(v->Y) && std::isfinite(z) && Space{v->X, v->Y, z}.Length() > 0;
  };
  if (given(data.startTangent, data.startTangentZ) && given(data.endTangent, data.endTangentZ)) {
    ts = {data.startTangent->X, data.startTangent->Y, data.startTangentZ};
    te = {data.endTangent->X, data.endTangent->Y, data.endTangentZ};
  }
  auto scaled = [&](const Space& v) {
    const double len = v.Length();
    return len > 0 ? PlanePoint{v.x / len * total, v.y / len * total} : PlanePoint{0, 0};
  };
  const PlanePoint startDerivative = scaled(ts), endDerivative = scaled(te);

  Nurbs c;
  c.degree = 3;
  const std::size_t count = n + 3;
  c.knots.assign(4, 0.0);
  for (std::size_t i = 1; i < n; ++i) c.knots.push_back(t[i]);
  c.knots.insert(c.knots.end(), 4, 1.0);

  std::vector<BandRow> rows;
  std::vector<PlanePoint> rhs;
  c.control.assign(count, PlanePoint{0, 0});  // FindSpan needs the count
  auto basisRow = [&](double u) {
    const std::size_t k = FindSpan(c, u);
    BandRow row;
    row.first = k - 3;
    row.values.resize(4);
    Basis<3>(c.knots, k, 3, u, row.values.data());
    return row;
  };
  rows.push_back(basisRow(t[0]));
  rhs.push_back(p[0]);
  const double f0 = c.knots[4] / 3, f1 = (1 - c.knots[count - 1]) / 3;
  rows.push_back({0, {-1.0, 1.0}});
  rhs.push_back({startDerivative.X * f0, startDerivative.Y * f0});
  for (std::size_t i = 1; i < n; ++i) {
    rows.push_back(basisRow(t[i]));
    rhs.push_back(p[i]);
  }
  rows.push_back({count - 2, {-1.0, 1.0}});
  rhs.push_back({endDerivative.X * f1, endDerivative.Y * f1});
  rows.push_back(basisRow(t[n]));
  rhs.push_back(p[n]);
  if (!SolveBanded(rows, rhs)) return std::nullopt;
  c.control = std::move(rhs);
  if (!NurbsUsable(c)) return std::nullopt;
  return c;
}

std::optional<Nurbs> SplineCurve(const SplineData& data) {
  Nurbs c;
  c.degree = data.degree;
  c.control = data.control;
  c.knots = data.knots;
  c.weights = data.weights;
  const std::size_t n = c.control.size();
  if (c.degree >= 1 && c.degree <= kMaxDegree && n > std::size_t(c.degree)) {
    if (!c.weights.empty() && c.weights.size() != n) c.weights.clear();
    // Only the weights' ratios count: scaled to at most 1, weights as large
    // as 1e300 no longer overflow the sums of a point. One that would fall
    // below the least normal double keeps that: against the largest it
    // weighs nothing either way, and beside its neighbours it still counts.
    if (!c.weights.empty()) {
      const double top = *std::max_element(c.weights.begin(), c.weights.end());
      if (top > 1 && std::isfinite(top))
        for (double& w : c.weights)
          if (w > 0) w = std::max(w / top, std::numeric_limits<double>::min());
    }
    if (c.knots.size() != n + std::size_t(c.degree) + 1) c.knots = ClampedUniformKnots(c.degree, n);
    if (NurbsUsable(c)) return c;
  }
  if (data.fit.size() >= 2) return NurbsThroughPoints(data);
  return std::nullopt;
}

std::vector<double> ClampedUniformKnots(int degree, std::size_t controls) {
  std::vector<double> knots(std::size_t(degree) + 1, 0.0);
  const std::size_t inner = controls - std::size_t(degree) - 1;
  for (std::size_t i = 1; i <= inner; ++i) knots.push_back(double(i) / double(inner + 1));
  knots.insert(knots.end(), std::size_t(degree) + 1, 1.0);
  return knots;
}

std::vector<PlanePoint> NurbsPolyline(const Nurbs& c, double tolerance, WorkMeter& meter, std::size_t maxPoints,
                                      double gapExtent) {
  const std::uint64_t point = CurvePointWork(c.degree);
  double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
  for (const PlanePoint& q : c.control) x0 = std::min(x0, q.X), x1 = std::max(x1, q.X), y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
  // The curve lies in its control points' hull: their extent is its size.
  double extent = std::max(x1 - x0, y1 - y0);
  std::vector<PlanePoint> out;
  const int p = c.degree;
  // Each knot span in a few pieces, so that a turn inside one is seen: the
  // breaks counted first and paid together, each a point and a piece kept.
  const std::size_t pieces = std::size_t(std::max(2, p + 1));
  std::size_t spans = 0;
  for (std::size_t i = std::size_t(p); i < c.control.size(); ++i) spans += c.knots[i] < c.knots[i + 1];
  if (!meter.Charge((std::uint64_t(spans) * pieces + 1) * (point + kCurvePieceWork))) return out;
  // Worked out in memory kept from curve to curve (a preview reads on a
  // thread of its own): a file of many small splines would spend more on
  // taking and freeing it than on the points.
  thread_local std::vector<double> breaks;
  thread_local std::vector<PlanePoint> breakPoints, line;
  thread_local std::vector<std::size_t> breakSpans;
  thread_local std::vector<CubicSpan> cubics;  // a cubic's, by knot index less 3
  breaks.clear();
  breakSpans.clear();
  breakPoints.clear();
  line.clear();
  cubics.clear();
  if (p == 3) cubics.resize(c.control.size() - 3);
  for (std::size_t i = std::size_t(p); i < c.control.size(); ++i) {
    const double a = c.knots[i], b = c.knots[i + 1];
    if (!(a < b)) continue;
    if (p == 3) {
      PlanePoint quarters[4];
      cubics[i - 3] = MakeCubicSpan(c, i, a, b, quarters);
      breakPoints.insert(breakPoints.end(), quarters, quarters + 4);
    }
    for (std::size_t k = 0; k < pieces; ++k) {
      breaks.push_back(a + (b - a) * double(k) / double(pieces));
      breakSpans.push_back(i);
      if (p != 3) breakPoints.push_back(NurbsAt(c, breaks.back()));
    }
  }
  breaks.push_back(NurbsEnd(c));
  breakPoints.push_back(NurbsAt(c, breaks.back()));
  const auto finite = [](const PlanePoint& q) { return std::isfinite(q.X) && std::isfinite(q.Y); };
  // A hull this large is mostly control points of weights next to nothing:
  // the breaks tell the curve's size. Squared gaps of a curve that large
  // overflow: its chord stands for it.
  if (!(extent < kLargestSampledExtent)) {
    x0 = y0 = HUGE_VAL, x1 = y1 = -HUGE_VAL;
    for (const PlanePoint& q : breakPoints)
      if (finite(q)) x0 = std::min(x0, q.X), x1 = std::max(x1, q.X), y0 = std::min(y0, q.Y), y1 = std::max(y1, q.Y);
    extent = gapExtent = std::max(x1 - x0, y1 - y0);
    if (!(extent < kLargestSampledExtent)) {
      for (const PlanePoint& q : {breakPoints.front(), breakPoints.back()})
        if (finite(q)) out.push_back(q);
      return out;
    }
  }
  tolerance = SplineSampleGap(tolerance, gapExtent >= 0 ? gapExtent : extent);
  const double tolerance2 = tolerance * tolerance;
  line.push_back(breakPoints.front());
  // A point inside a piece lies in the span of the piece's start unless it
  // reaches that span's end: found there without a search.
  const auto at = [&](std::size_t span, double t) {
    if (!(t < c.knots[span + 1])) return NurbsAt(c, t);
    return p == 3 ? cubics[span - 3].At(t) : PointInSpan<0>(c, span, t, p);
  };
  // A piece keeps its middle point when its parent already took it (the
  // parent's quarter points are its children's middles).
  struct Piece {
    double a, b;
    PlanePoint pb, pm;
    std::size_t span;
    int depth;
    bool hasMiddle;
  };
  thread_local std::vector<Piece> stack;
  stack.clear();
  for (std::size_t i = breaks.size() - 1; i > 0; --i)
    stack.push_back({breaks[i - 1], breaks[i], breakPoints[i], {}, breakSpans[i - 1], 0, false});
  // Every piece looked at counts, whether it gives a point or not: a curve
  // whose points overflow gives none and would otherwise split to the end.
  std::size_t looked = 0;
  while (!stack.empty()) {
    const Piece piece = stack.back();
    stack.pop_back();
    const PlanePoint pa = line.back();
    const bool last = piece.depth >= 40 || line.size() + stack.size() + 1 >= maxPoints || ++looked >= 2 * maxPoints;
    // Its middle, and unless it is the last look its quarters, which split
    // it into two pieces kept: paid before any is worked out.
    if (!meter.Charge((piece.hasMiddle ? 0 : point) + (last ? 0 : 2 * point + kCurvePieceWork))) return {};
    const double m = (piece.a + piece.b) / 2;
    const PlanePoint pm = piece.hasMiddle ? piece.pm : at(piece.span, m);
    // The quarters, where looked at: the halves' middles.
    PlanePoint q1{}, q3{};
    bool looked1 = false, looked3 = false;
    bool fine = last || !finite(pa) || !finite(pm) || !finite(piece.pb);
    if (!fine) {
      fine = Flat(pa, piece.pb, pm, tolerance2) &&
             (looked1 = true, Flat(pa, piece.pb, q1 = at(piece.span, (piece.a + m) / 2), tolerance2)) &&
             (looked3 = true, Flat(pa, piece.pb, q3 = at(piece.span, (m + piece.b) / 2), tolerance2));
    }
    if (fine) {
      if (pa.X != piece.pb.X || pa.Y != piece.pb.Y || line.size() == 1) line.push_back(piece.pb);
      continue;
    }
    stack.push_back({m, piece.b, piece.pb, q3, piece.span, piece.depth + 1, looked3});
    stack.push_back({piece.a, m, pm, q1, piece.span, piece.depth + 1, looked1});
  }
  if (line.size() == 1) line.push_back(line.front());
  out.reserve(line.size());
  std::copy_if(line.begin(), line.end(), std::back_inserter(out), finite);
  // What one rare large curve took is not held for the rest of the thread.
  if (line.capacity() > 65536) line = {};
  if (stack.capacity() > 65536) stack = {};
  if (breaks.capacity() > 65536) breaks = {}, breakPoints = {}, breakSpans = {};
  if (cubics.capacity() > 65536) cubics = {};
  return out;
}

}  // namespace korvo

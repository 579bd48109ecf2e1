#include "core/geometry/Nurbs.h"

#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

constexpr int kMaxDegree = 20;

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

// The degree + 1 basis functions that do not vanish at t in span k.
void BasisFunctions(const std::vector<double>& knots, std::size_t k, int p, double t, double* out) {
  double left[kMaxDegree + 1], right[kMaxDegree + 1];
  out[0] = 1;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - knots[k + 1 - std::size_t(j)];
    right[j] = knots[k + std::size_t(j)] - t;
    double saved = 0;
    for (int r = 0; r < j; ++r) {
      const double den = right[r + 1] + left[j - r];
      const double temp = den != 0 ? out[r] / den : 0;
      out[r] = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    out[j] = saved;
  }
}

double Distance(const PlanePoint& a, const PlanePoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

// The square of p's distance from the segment a-b, compared with a squared
// tolerance: no root for each of the many points a sampling tries.
double SegmentGap2(const PlanePoint& a, const PlanePoint& b, const PlanePoint& p) {
  const double dx = b.X - a.X, dy = b.Y - a.Y, len2 = dx * dx + dy * dy;
  double s = len2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / len2 : 0;
  s = std::clamp(s, 0.0, 1.0);
  const double gx = a.X + s * dx - p.X, gy = a.Y + s * dy - p.Y;
  return gx * gx + gy * gy;
}

double Cross(const PlanePoint& a, const PlanePoint& b) { return a.X * b.Y - a.Y * b.X; }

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

// The tangent directions at the two ends from five points each (the points
// beyond the ends continued by the differences next to them).
void EstimateEndTangents(const std::vector<PlanePoint>& p, PlanePoint& start, PlanePoint& end) {
  const std::size_t n = p.size() - 1;  // at least 2
  // q[j + 1] holds the difference q_j for j = -1 .. n + 2.
  std::vector<PlanePoint> q(n + 4);
  auto Q = [&](long j) -> PlanePoint& { return q[std::size_t(j + 1)]; };
  for (std::size_t j = 1; j <= n; ++j) Q(long(j)) = {p[j].X - p[j - 1].X, p[j].Y - p[j - 1].Y};
  auto extend = [](const PlanePoint& a, const PlanePoint& b) { return PlanePoint{2 * a.X - b.X, 2 * a.Y - b.Y}; };
  Q(0) = extend(Q(1), Q(2));
  Q(long(n) + 1) = extend(Q(long(n)), Q(long(n) - 1));
  Q(long(n) + 2) = extend(Q(long(n) + 1), Q(long(n)));
  Q(-1) = extend(Q(0), Q(1));
  auto tangent = [&](long k) {
    const double v1 = std::fabs(Cross(Q(k - 1), Q(k))), v2 = std::fabs(Cross(Q(k + 1), Q(k + 2)));
    const double alpha = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
    return PlanePoint{(1 - alpha) * Q(k).X + alpha * Q(k + 1).X, (1 - alpha) * Q(k).Y + alpha * Q(k + 1).Y};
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
  t = std::clamp(t, NurbsStart(c), NurbsEnd(c));
  const int p = c.degree;
  const std::size_t k = FindSpan(c, t);
  double basis[kMaxDegree + 1];
  BasisFunctions(c.knots, k, p, t, basis);
  double x = 0, y = 0, w = 0;
  for (int j = 0; j <= p; ++j) {
    const std::size_t i = k - std::size_t(p) + std::size_t(j);
    const double b = basis[j] * (c.weights.empty() ? 1.0 : c.weights[i]);
    x += b * c.control[i].X;
    y += b * c.control[i].Y;
    w += b;
  }
  return w != 0 ? PlanePoint{x / w, y / w} : c.control[k];
}

std::optional<Nurbs> NurbsThroughPoints(const std::vector<PlanePoint>& fit, const PlanePoint* startTangent,
                                        const PlanePoint* endTangent) {
  std::vector<PlanePoint> p;
  for (const PlanePoint& q : fit) {
    if (!std::isfinite(q.X) || !std::isfinite(q.Y)) return std::nullopt;
    if (p.empty() || Distance(p.back(), q) > 0) p.push_back(q);
  }
  if (p.size() < 2) return std::nullopt;
  const std::size_t n = p.size() - 1;
  std::vector<double> t(n + 1, 0.0);
  for (std::size_t i = 1; i <= n; ++i) t[i] = t[i - 1] + Distance(p[i - 1], p[i]);
  const double total = t[n];
  for (double& v : t) v /= total;
  t[n] = 1;

  // End tangents as first derivatives of about the whole chord's length.
  PlanePoint ts{p[1].X - p[0].X, p[1].Y - p[0].Y}, te{p[n].X - p[n - 1].X, p[n].Y - p[n - 1].Y};
  if (n >= 2) EstimateEndTangents(p, ts, te);
  auto given = [](const PlanePoint* v) { return v && std::isfinite(v->X) && std::isfinite(v->Y) && std::hypot(v->X, v->Y) > 0; };
  if (given(startTangent)) ts = *startTangent;
  if (given(endTangent)) te = *endTangent;
  auto scaled = [&](PlanePoint v) {
    const double len = std::hypot(v.X, v.Y);
    return len > 0 ? PlanePoint{v.X / len * total, v.Y / len * total} : PlanePoint{0, 0};
  };
  ts = scaled(ts);
  te = scaled(te);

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
    BasisFunctions(c.knots, k, 3, u, row.values.data());
    return row;
  };
  rows.push_back(basisRow(t[0]));
  rhs.push_back(p[0]);
  const double f0 = c.knots[4] / 3, f1 = (1 - c.knots[count - 1]) / 3;
  rows.push_back({0, {-1.0, 1.0}});
  rhs.push_back({ts.X * f0, ts.Y * f0});
  for (std::size_t i = 1; i < n; ++i) {
    rows.push_back(basisRow(t[i]));
    rhs.push_back(p[i]);
  }
  rows.push_back({count - 2, {-1.0, 1.0}});
  rhs.push_back({te.X * f1, te.Y * f1});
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
    if (c.knots.size() != n + std::size_t(c.degree) + 1) {
      c.knots.assign(std::size_t(c.degree) + 1, 0.0);
      const std::size_t inner = n - std::size_t(c.degree) - 1;
      for (std::size_t i = 1; i <= inner; ++i) c.knots.push_back(double(i) / double(inner + 1));
      c.knots.insert(c.knots.end(), std::size_t(c.degree) + 1, 1.0);
    }
    if (NurbsUsable(c)) return c;
  }
  const bool tangents = data.startTangent && data.endTangent;
  if (data.fit.size() >= 2)
    return NurbsThroughPoints(data.fit, tangents ? &*data.startTangent : nullptr,
                              tangents ? &*data.endTangent : nullptr);
  return std::nullopt;
}

std::vector<PlanePoint> NurbsPolyline(const Nurbs& c, double tolerance, std::size_t maxPoints) {
  std::vector<PlanePoint> out;
  const int p = c.degree;
  // Each knot span in a few pieces, so that a turn inside one is seen.
  std::vector<double> breaks;
  for (std::size_t i = std::size_t(p); i < c.control.size(); ++i) {
    const double a = c.knots[i], b = c.knots[i + 1];
    if (!(a < b)) continue;
    const int pieces = std::max(2, p + 1);
    for (int k = 0; k < pieces; ++k) breaks.push_back(a + (b - a) * k / pieces);
  }
  breaks.push_back(NurbsEnd(c));
  out.push_back(NurbsAt(c, breaks.front()));
  struct Piece {
    double a, b;
    PlanePoint pb;
    int depth;
  };
  std::vector<Piece> stack;
  for (std::size_t i = breaks.size() - 1; i > 0; --i)
    stack.push_back({breaks[i - 1], breaks[i], NurbsAt(c, breaks[i]), 0});
  while (!stack.empty()) {
    const Piece piece = stack.back();
    stack.pop_back();
    const PlanePoint pa = out.back();
    const double m = (piece.a + piece.b) / 2;
    const PlanePoint pm = NurbsAt(c, m);
    bool fine = piece.depth >= 40 || out.size() + stack.size() + 1 >= maxPoints;
    if (!fine) {
      const double tolerance2 = tolerance * tolerance;
      fine = SegmentGap2(pa, piece.pb, pm) <= tolerance2 &&
             SegmentGap2(pa, piece.pb, NurbsAt(c, (piece.a + m) / 2)) <= tolerance2 &&
             SegmentGap2(pa, piece.pb, NurbsAt(c, (m + piece.b) / 2)) <= tolerance2;
    }
    if (fine) {
      if (pa.X != piece.pb.X || pa.Y != piece.pb.Y || out.size() == 1) out.push_back(piece.pb);
      continue;
    }
    stack.push_back({m, piece.b, piece.pb, piece.depth + 1});
    stack.push_back({piece.a, m, pm, piece.depth + 1});
  }
  if (out.size() == 1) out.push_back(out.front());
  return out;
}

}  // namespace korvo

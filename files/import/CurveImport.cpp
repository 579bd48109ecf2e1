#include "files/import/CurveImport.h"

#include "core/geometry/Geometry.h"
#include "core/geometry/Nurbs.h"
#include "core/geometry/WorkMeter.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/view/FigureEmitter.h"

#include <algorithm>
#include <cmath>

namespace korvo {

namespace {

// Whether a point lies within gap of the samples first..last. The chord
// near the last point's is looked at first (hint, kept up to date): points
// taken along the curve in order find theirs at once.
bool NearSamples(std::span<const PlanePoint> p, std::size_t first, std::size_t last, double x, double y,
                 double gap2, std::size_t& hint) {
  if (last == first) {
    const double ex = p[first].X - x, ey = p[first].Y - y;
    return ex * ex + ey * ey <= gap2;
  }
  const auto near = [&](std::size_t i) { return SegmentWithin(p[i].X, p[i].Y, p[i + 1].X, p[i + 1].Y, x, y, gap2); };
  hint = std::clamp(hint, first, last - 1);
  for (std::size_t i = hint; i < last; ++i)
    if (near(i)) return hint = i, true;
  for (std::size_t i = hint; i-- > first;)
    if (near(i)) return hint = i, true;
  return false;
}

// Whether the chord from sample `from` to sample `to` passes within gap of every sample between.
bool ChordFits(std::span<const PlanePoint> p, std::size_t from, std::size_t to, double gap2) {
  for (std::size_t i = from + 1; i < to; ++i)
    if (!SegmentWithin(p[from].X, p[from].Y, p[to].X, p[to].Y, p[i].X, p[i].Y, gap2)) return false;
  return true;
}

// The last sample a line from `from` reaches: the samples are taken one by
// one while each longer chord fits; past a few dozen (a straight run) the
// reach doubles and is then halved back, so that a long run costs its
// length times its logarithm instead of its square.
std::size_t LineReach(std::span<const PlanePoint> p, std::size_t from, double gap2) {
  constexpr std::size_t kOneByOne = 32;
  std::size_t to = from + 1;
  while (to + 1 < p.size() && to - from < kOneByOne) {
    if (!ChordFits(p, from, to + 1, gap2)) return to;
    ++to;
  }
  if (to + 1 >= p.size()) return to;
  std::size_t step = kOneByOne;
  std::size_t fits = to, fails = p.size();
  while (fits + step < p.size()) {
    if (!ChordFits(p, from, fits + step, gap2)) {
      fails = fits + step;
      break;
    }
    fits += step;
    step *= 2;
  }
  if (fails == p.size()) {
    if (ChordFits(p, from, p.size() - 1, gap2)) return p.size() - 1;
    fails = p.size() - 1;
  }
  while (fails - fits > 1) {
    const std::size_t mid = fits + (fails - fits) / 2;
    (ChordFits(p, from, mid, gap2) ? fits : fails) = mid;
  }
  return fits;
}

// The samples at n points spread evenly along the spline's length; false
// when there are too few samples for n distinct ones.
bool Pick(std::span<const PlanePoint> p, std::span<const double> along, int n, std::vector<std::size_t>& at) {
  at.clear();
  const double total = along.back();
  std::size_t i = 0;
  for (int k = 0; k < n; ++k) {
    const double want = total * k / (n - 1);
    // The last sample at or before want, from the last one picked on:
    // galloping, then halving, so that a few picks far apart and many
    // close together both cost little.
    std::size_t step = 1;
    while (i + step < p.size() && along[i + step] <= want) i += step, step *= 2;
    const auto end = along.begin() + std::ptrdiff_t(std::min(i + step, p.size()));
    i = std::size_t(std::upper_bound(along.begin() + std::ptrdiff_t(i + 1), end, want) - along.begin()) - 1;
    std::size_t pick = i;
    if (i + 1 < p.size() && along[i + 1] - want < want - along[i]) pick = i + 1;
    if (k == n - 1) pick = p.size() - 1;
    if (!at.empty() && pick <= at.back()) pick = at.back() + 1;
    if (pick >= p.size()) return false;
    at.push_back(pick);
  }
  return at.back() == p.size() - 1;
}

// Whether the painters' curve through the picked samples, in single
// precision, follows the samples within the gap, both ways. It is judged
// about its first point: the same figure is then fitted alike wherever it
// lies, and what single precision does far from the origin (where the store
// rounds every figure's coordinates) comes beside, as for lines.
bool CurveFollows(std::span<const PlanePoint> p, const std::vector<std::size_t>& at, double gap,
                  std::vector<float>& x, std::vector<float>& y, bool middlesOnly = false) {
  const double gap2 = gap * gap;
  const int n = int(at.size());
  const double ox = p[at[0]].X, oy = p[at[0]].Y;
  x.resize(std::size_t(n));
  y.resize(std::size_t(n));
  for (int k = 0; k < n; ++k) {
    x[std::size_t(k)] = float(p[at[std::size_t(k)]].X - ox);
    y[std::size_t(k)] = float(p[at[std::size_t(k)]].Y - oy);
  }
  static float outX[kMaxCurveOutput], outY[kMaxCurveOutput];
  // The middle of each span first, where a curve through too few points
  // strays most: a curve that fails mostly fails there, before the full look.
  // Two chords a span give those middles alone, the very points the full
  // curve has there (each point of a span is its polynomial at its own step).
  CurveSplinePoints(x.data(), y.data(), n, outX, outY, nullptr, nullptr, 2);
  for (int span = 0; span + 1 < n; ++span) {
    const std::size_t first = at[std::size_t(span)], last = at[std::size_t(span) + 1];
    std::size_t sample = first + (last - first) / 2;
    if (!NearSamples(p, first, last, outX[2 * span + 1] + ox, outY[2 * span + 1] + oy, gap2, sample)) return false;
  }
  if (middlesOnly) return true;
  CurveSplinePoints(x.data(), y.data(), n, outX, outY, nullptr, nullptr, kCurveChordsPerSpan);
  // The end spans first, where the curve's natural ends stray from a bending
  // spline: a long curve that fails mostly fails there.
  for (int nth = 0; nth + 1 < n; ++nth) {
    const int span = nth == 0 ? 0 : nth == 1 ? n - 2 : nth - 1;
    const std::size_t first = at[std::size_t(span)], last = at[std::size_t(span) + 1];
    const int from = span * kCurveChordsPerSpan, to = from + kCurveChordsPerSpan;
    std::size_t sample = first;
    for (int k = from; k <= to; ++k)
      if (!NearSamples(p, first, last, outX[k] + ox, outY[k] + oy, gap2, sample)) return false;
    // Each sample near a chord of the span, looked for outward from the
    // chord as far into the span as the sample is into its samples: the
    // chords outnumber the samples, and a scan along them would look at
    // several for each.
    for (std::size_t i = first; i <= last; ++i) {
      const double px = p[i].X - ox, py = p[i].Y - oy;
      const auto near = [&](int k) { return SegmentWithin(outX[k], outY[k], outX[k + 1], outY[k + 1], px, py, gap2); };
      const int guess = std::min(to - 1, from + int((i - first) * kCurveChordsPerSpan / (last - first)));
      bool found = false;
      for (int d = 0; !found && (guess - d >= from || guess + d < to); ++d)
        found = (guess + d < to && near(guess + d)) || (d > 0 && guess - d >= from && near(guess - d));
      if (!found) return false;
    }
  }
  return true;
}

}  // namespace

double PlanePlace::Stretch() const {
  // The larger root of the eigenvalues of M^T M.
  const double a = xx * xx + xy * xy, b = xx * yx + xy * yy, c = yx * yx + yy * yy;
  const double half = (a + c) / 2, d = std::hypot((a - c) / 2, b);
  return std::sqrt(half + d);
}

namespace {

// The most curves one spline lands as, and the records a curve piece is
// counted as when they are weighed against lines (its most points).
constexpr std::size_t kMostCurvePieces = 8;
constexpr std::size_t kCurvePieceRecords = (kMaxCurvePoints + kCurvePointsPerRecord - 1) / kCurvePointsPerRecord;

// The counts of points a fitted curve is tried with, fewest first.
constexpr int kCurveCounts[] = {4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 160, kMaxCurvePoints};

// The fewest points, of at least least, spread along the samples whose
// curve follows them (or, where middlesOnly, follows them in its spans'
// middles): that count, at holding their indices. 0 when none does.
int FitCurveCount(std::span<const PlanePoint> p, std::span<const double> along, double gap,
                  std::vector<std::size_t>& at, std::vector<float>& x, std::vector<float>& y, int least,
                  bool middlesOnly) {
  for (int n : kCurveCounts)
    if (n >= least && Pick(p, along, n, at) && CurveFollows(p, at, gap, x, y, middlesOnly)) return n;
  return 0;
}

// The fewest points spread along the samples whose curve follows them: at
// holds their indices. False when none does.
bool FitCurve(std::span<const PlanePoint> p, std::span<const double> along, double gap,
              std::vector<std::size_t>& at, std::vector<float>& x, std::vector<float>& y, int least = 4) {
  return FitCurveCount(p, along, gap, at, x, y, least, false) > 0;
}

// The samples cut into pieces of equal length at their nearest samples, each
// a curve that follows its samples: into figure, false when one fails. Every
// piece first finds the fewest points whose curve follows it in its spans'
// middles, where fewer fail already: a count one piece fails that way spends
// no whole fits on the others, and each piece's fit starts from there.
bool PieceCurves(const std::vector<PlanePoint>& p, const std::vector<double>& along, std::size_t pieces, double gap,
                 SplineFigure& figure) {
  thread_local std::vector<double> partAlong;
  std::span<const PlanePoint> part;
  thread_local std::vector<std::size_t> at, cuts;
  thread_local std::vector<int> least;
  thread_local std::vector<float> x, y;
  cuts.assign(1, 0);
  for (std::size_t k = 1; k <= pieces; ++k) {
    const std::size_t from = cuts.back();
    if (from + 1 >= p.size()) return false;
    const double want = along.back() * double(k) / double(pieces);
    std::size_t to = k == pieces ? p.size() - 1 : std::size_t(std::lower_bound(along.begin(), along.end(), want) - along.begin());
    to = std::min(std::max(to, from + 2), p.size() - 1);
    if (to <= from + 1) return false;
    cuts.push_back(to);
  }
  const auto take = [&](std::size_t k) {
    const std::size_t from = cuts[k], to = cuts[k + 1];
    part = std::span<const PlanePoint>(p).subspan(from, to - from + 1);
    partAlong.clear();
    for (std::size_t i = from; i <= to; ++i) partAlong.push_back(along[i] - along[from]);
  };
  least.clear();
  for (std::size_t k = 0; k < pieces; ++k) {
    take(k);
    // No piece does with points as far apart as the whole curve's most.
    least.push_back(FitCurveCount(part, partAlong, gap, at, x, y, int(kMaxCurvePoints / pieces), true));
    if (least.back() == 0) return false;
  }
  figure.points.clear();
  figure.counts.clear();
  for (std::size_t k = 0; k < pieces; ++k) {
    take(k);
    if (!FitCurve(part, partAlong, gap, at, x, y, least[k])) return false;
    for (std::size_t i : at) figure.points.push_back(part[i]);
    figure.counts.push_back(int(at.size()));
  }
  return true;
}

}  // namespace

SplineFigure FitSampledSpline(std::span<const PlanePoint> samples, double stretch, double size) {
  // Kept from spline to spline (a preview reads on a thread of its own): an
  // import of many small ones would spend more on taking and freeing memory
  // than on looking at them.
  thread_local std::vector<PlanePoint> p;
  thread_local std::vector<double> along;
  thread_local std::vector<std::size_t> at;
  thread_local std::vector<float> x, y;
  SplineFigure figure;
  p.clear();
  for (const PlanePoint& q : samples)
    if (std::isfinite(q.X) && std::isfinite(q.Y) && (p.empty() || q.X != p.back().X || q.Y != p.back().Y))
      p.push_back(q);
  if (p.size() < 2) return figure;
  along.assign(p.size(), 0.0);
  double x0 = p[0].X, x1 = x0, y0 = p[0].Y, y1 = y0;
  for (std::size_t i = 1; i < p.size(); ++i) {
    along[i] = along[i - 1] + PlaneLength(p[i].X - p[i - 1].X, p[i].Y - p[i - 1].Y);
    x0 = std::min(x0, p[i].X), x1 = std::max(x1, p[i].X), y0 = std::min(y0, p[i].Y), y1 = std::max(y1, p[i].Y);
  }
  // What the element may stray from the samples: the rest of the spline's
  // tolerance (the larger of the absolute one and its share of its size)
  // past the samples' own. Both in the placed figure, whose lengths are at
  // most stretch times these, and whose size is at least the one given.
  size = std::min(size, stretch * std::max(x1 - x0, y1 - y0));
  const double gap =
      (std::max(kImportTolerance, kImportRelativeTolerance * size) - SplineSampleGap(kSplineSampleGap, size)) / stretch;
  if (p.size() > 2 && FitCurve(p, along, gap, at, x, y)) {
    figure.curve = true;
    for (std::size_t k : at) figure.points.push_back(p[k]);
    figure.counts = {int(at.size())};
    return figure;
  }
  // Lines: from each kept sample to the farthest one whose chord keeps the
  // samples between within the element's share of the tolerance.
  figure.points.push_back(p[0]);
  for (std::size_t from = 0; from + 1 < p.size();) {
    from = LineReach(p, from, gap * gap);
    figure.points.push_back(p[from]);
  }
  // A long curve no one curve of the store follows closely enough (its
  // natural ends stray where the spline bends, its most points too far
  // apart for the detail its samples hold) may in a few, each of the same
  // length: taken where they make fewer records than the lines.
  const std::size_t lines = figure.points.size() - 1;
  if (p.size() < 2 * std::size_t(kMaxCurvePoints)) return figure;
  SplineFigure curves;
  curves.curve = true;
  for (std::size_t pieces = 2; pieces <= kMostCurvePieces && pieces * kCurvePieceRecords < lines; ++pieces) {
    if (PieceCurves(p, along, pieces, gap, curves)) return curves;
  }
  return figure;
}

std::int64_t SplineFigureElements(const SplineFigure& figure) {
  if (!figure.curve) return figure.points.empty() ? 0 : std::int64_t(figure.points.size()) - 1;
  std::int64_t records = 0;
  for (const int n : figure.counts) records += (n + kCurvePointsPerRecord - 1) / kCurvePointsPerRecord;
  return records;
}

bool AppendSplineFigure(TDrawing* drawing, const SplineFigure& figure, const PlanePlace& place) {
  const std::vector<PlanePoint>& points = figure.points;
  if (points.size() < 2) return true;
  thread_local std::vector<PlanePoint> placed;
  placed.clear();
  bool finite = true;
  for (const PlanePoint& q : points) {
    placed.push_back(place(q));
    finite = finite && std::isfinite(placed.back().X) && std::isfinite(placed.back().Y);
  }
  if (figure.curve && finite) {
    thread_local std::vector<float> x, y;
    x.clear(), y.clear();
    for (const PlanePoint& q : placed) x.push_back(float(q.X)), y.push_back(float(q.Y));
    if (StoreRoom(drawing) < SplineFigureElements(figure)) return false;
    int first = 0;
    for (const int n : figure.counts) {
      AppendCurve(drawing, false, x.data() + first, y.data() + first, n);
      first += n;
    }
    return true;
  }
  // Lines, and a curve a placement overflowed as lines between what it left
  // finite (its pieces meet at a point each holds).
  for (std::size_t i = 1; i < placed.size(); ++i) {
    const PlanePoint &a = placed[i - 1], &b = placed[i];
    if (!std::isfinite(a.X) || !std::isfinite(a.Y) || !std::isfinite(b.X) || !std::isfinite(b.Y)) continue;
    if (figure.curve && a.X == b.X && a.Y == b.Y) continue;
    if (StoreFull(drawing)) return false;
    AppendLine(drawing, false, a.X, a.Y, b.X, b.Y);
  }
  return true;
}

double CurveShapes::ClassSize(double size) {
  if (!(size > 0) || !std::isfinite(size)) return size;
  // 2^(k/8) for k = 0..7. A size's class is found by its binary exponent and
  // its mantissa against these, so that it is one and the same whatever
  // rounding a logarithm would bring, and its least size (a step scaled by a
  // power of two, exactly) is never more than the size.
  static constexpr double kSteps[] = {1.0,
                                      kSizeSpread,
                                      1.189207115002721,
                                      1.2968395546510096,
                                      1.4142135623730951,
                                      1.5422108254079407,
                                      1.681792830507429,
                                      1.8340080864093424};
  int exponent = 0;
  const double mantissa = 2 * std::frexp(size, &exponent);  // in [1, 2)
  int step = 7;
  while (mantissa < kSteps[step]) --step;
  // Below the least allowance size every size is allowed alike.
  return std::max(SplineAllowanceSize(0), std::ldexp(kSteps[step], exponent - 1));
}

CurveShapes::Shape* CurveShapes::Find(const void* source, double stretch, double size) {
  // Copies turned alike may differ in the stretch's last bits.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(source);
  const double least = ClassSize(size);
  for (auto it = kept_.lower_bound({at, stretch - 1e-12 * stretch, -HUGE_VAL});
       it != kept_.end() && std::get<0>(it->first) == at && std::get<1>(it->first) <= stretch + 1e-12 * stretch; ++it) {
    if (it->second.size == least) return &it->second;
  }
  return nullptr;
}

CurveShapes::Shape& CurveShapes::Keep(const void* source, double stretch, double size) {
  const double least = ClassSize(size);
  Shape& shape = kept_[{reinterpret_cast<std::uintptr_t>(source), stretch, least}];
  shape = {source, stretch, least, {}, std::nullopt};
  return shape;
}

std::uint64_t CurveShapes::ShapeWork(std::size_t samples) {
  // A node of the map holds the shape's vectors and its keys: some 120 bytes.
  constexpr std::uint64_t kPlace = 8;
  return kPlace + 2 * ((std::uint64_t(samples) * sizeof(PlanePoint) + kUnitBytes - 1) / kUnitBytes);
}

namespace {

// The key a spline's copies share: its count of samples and the offsets of a
// few of them from its first, on a grid far coarser than what rounding moves
// a copy's samples by (kSameMove): copies fall on one key but where an offset
// lies within a rounding of the grid's line, and then only fit again.
std::uint64_t MovedKey(std::span<const PlanePoint> samples) {
  constexpr double kGrid = 1e-3;
  std::uint64_t key = samples.size() * 0x9E3779B97F4A7C15ull;
  const std::size_t n = samples.size(), step = std::max<std::size_t>(1, n / 8);
  const auto mix = [&](double v) {
    const double q = std::nearbyint(v / kGrid);
    const std::int64_t bits = std::isfinite(q) && std::fabs(q) < 0x1p62 ? std::int64_t(q) : 0;
    key = (key ^ std::uint64_t(bits)) * 0x100000001B3ull;
    key ^= key >> 29;
  };
  for (std::size_t k = step; k < n; k += step) {
    mix(samples[k].X - samples[0].X);
    mix(samples[k].Y - samples[0].Y);
  }
  return key;
}

}  // namespace

const SplineFigure& MovedSplineFits::Fit(std::span<const PlanePoint> samples, PlanePlace& move) {
  // Copies moved by their placements' differences, which rounding leaves
  // this much apart at most: far below what the figure may stray.
  constexpr double kSameMove = 1e-6;
  move = {};
  const std::uint64_t key = MovedKey(samples);
  const auto [first, last] = byKey_.equal_range(key);
  for (auto found = first; found != last; ++found) {
    const std::span<const PlanePoint> p = found->second->samples;
    if (p.size() != samples.size() || p.empty()) continue;
    const double dx = samples[0].X - p[0].X, dy = samples[0].Y - p[0].Y;
    std::size_t k = 0;
    while (k < p.size() && std::fabs(samples[k].X - p[k].X - dx) <= kSameMove &&
           std::fabs(samples[k].Y - p[k].Y - dy) <= kSameMove)
      ++k;
    if (k < p.size()) continue;
    move.dx = dx, move.dy = dy;
    used_.splice(used_.begin(), used_, found->second);
    return used_.front().figure;
  }
  SplineFigure figure = FitSampledSpline(samples);
  used_.push_front({key, samples, std::move(figure)});
  byKey_.emplace(key, used_.begin());
  points_ += used_.front().samples.size() + used_.front().figure.points.size();
  // The least lately used dropped past the cap, never the one just fitted.
  while (points_ > kMostKeptPoints && used_.size() > 1) {
    const Kept& old = used_.back();
    const auto [from, to] = byKey_.equal_range(old.key);
    for (auto it = from; it != to; ++it)
      if (&*it->second == &old) {
        byKey_.erase(it);
        break;
      }
    points_ -= old.samples.size() + old.figure.points.size();
    used_.pop_back();
  }
  return used_.front().figure;
}

}  // namespace korvo

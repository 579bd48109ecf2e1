#include "core/geometry/HatchLines.h"

#include "core/geometry/Geometry.h"
#include "core/geometry/Nurbs.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvo {

namespace {

constexpr double kFar = 99999.0;
constexpr double kSampleStep = 0.087;  // radians between the sampled points of circles and arcs
constexpr int kMostArcSamples = 1 << 20;  // of an arc of many turns
constexpr double kVertexGap = 0.00005;

struct Crossing {
  double x, y, d;  // d: distance from the scan line's start A
};

// The extent of an element along the pitch direction (nx, ny).
void Extent(const HatchBoundary& b, double nx, double ny, double& lo, double& hi) {
  if (b.kind == 1) {
    const double a = b.v[0] * nx + b.v[1] * ny, c = b.v[2] * nx + b.v[3] * ny;
    lo = std::min(a, c);
    hi = std::max(a, c);
  } else {
    const double c = b.v[0] * nx + b.v[1] * ny;
    lo = c - std::fabs(b.v[2]);
    hi = c + std::fabs(b.v[2]);
  }
}

// Whether the crossing lies on the closed segment. The crossing of a scan
// line through a vertex, computed from each of the two segments meeting
// there, may fall a rounding error beyond either end: both must count, so
// that the pair of crossings moves the scan line off the vertex.
bool OnClosedSegment(double x1, double y1, double x2, double y2, double px, double py) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double length2 = dx * dx + dy * dy;
  if (length2 < GeomTolerance) return ProjectsOnSegment(x1, y1, x2, y2, px, py);
  const double t = ((px - x1) * dx + (py - y1) * dy) / length2;
  constexpr double kSlack = 1e-9;
  return t >= -kSlack && t <= 1.0 + kSlack;
}

// The crossings of one element with the scan line A-B.
void Cross(const HatchBoundary& b, double ax, double ay, double bx, double by, std::vector<Crossing>& out) {
  if (b.kind == 1) {
    double x = 0, y = 0;
    if (IntersectLineLine(b.v[0], b.v[1], b.v[2], b.v[3], ax, ay, bx, by, x, y) == 1 &&
        OnClosedSegment(b.v[0], b.v[1], b.v[2], b.v[3], x, y))
      out.push_back({x, y, 0});
    return;
  }
  double xa = 0, ya = 0, xb = 0, yb = 0;
  const int n = IntersectLineCircle(ax, ay, bx, by, b.v[0], b.v[1], b.v[2], xa, ya, xb, yb);
  const auto take = [&](double x, double y) {
    if (b.kind == 2 || PseudoAngleOnArc(b.v[0], b.v[1], b.v[3], b.v[4], x, y)) out.push_back({x, y, 0});
  };
  if (n >= 1) take(xa, ya);
  if (n == 2) take(xb, yb);
}

}  // namespace

HatchStatus GenerateHatchLines(const std::vector<HatchBoundary>& boundary, double angleDeg, double pitch,
                               std::vector<HatchSegment>& out) {
  out.clear();
  std::vector<const HatchBoundary*> items;
  for (const HatchBoundary& b : boundary)
    if (b.kind >= 1 && b.kind <= 3) items.push_back(&b);
  if (items.empty()) return hsOk;

  const double t = DegToRadian(angleDeg);
  const double ex = kFar * std::cos(t - kPi / 2), ey = kFar * std::sin(t - kPi / 2);

  // The boundary point nearest to the far point; a later one only when strictly nearer.
  bool haveNearest = false;
  double nx0 = 0, ny0 = 0, nearest = 0;
  const auto consider = [&](double x, double y) {
    const double d = PointDistance(x, y, ex, ey);
    if (!haveNearest || d < nearest) {
      haveNearest = true;
      nearest = d;
      nx0 = x;
      ny0 = y;
    }
  };
  for (const HatchBoundary* b : items) {
    if (b->kind == 1) {
      consider(b->v[0], b->v[1]);
      consider(b->v[2], b->v[3]);
      continue;
    }
    const double from = b->kind == 2 ? 0.0 : b->v[3];
    const double to = b->kind == 2 ? kTwoPi : b->v[4];
    // The steps counted once, one to spare for rounding: far from zero a
    // step may not move the angle at all.
    int steps = StepsBelow(to - from, kSampleStep, kMostArcSamples) + 2;
    for (double a = from; steps > 0 && a < to; --steps, a += kSampleStep)
      consider(b->v[0] + b->v[2] * std::cos(a), b->v[1] + b->v[2] * std::sin(a));
  }

  const double ux = std::cos(t), uy = std::sin(t);
  const double nx = std::cos(t + kPi / 2), ny = std::sin(t + kPi / 2);
  const double px = pitch * nx, py = pitch * ny;
  double sx = nx0 + px, sy = ny0 + py;

  // Elements in the order their extent begins along the pitch direction, so
  // that each scan line looks only at the elements it can meet. The order of
  // the crossings does not depend on it: they are sorted by distance, and two
  // at the same distance move the scan line.
  struct Band {
    double lo, hi;
    const HatchBoundary* b;
  };
  std::vector<Band> bands;
  bands.reserve(items.size());
  for (const HatchBoundary* b : items) {
    double lo = 0, hi = 0;
    Extent(*b, nx, ny, lo, hi);
    bands.push_back({lo, hi, b});
  }
  std::sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.lo < b.lo; });
  std::size_t next = 0;
  std::vector<const Band*> active;

  std::vector<Crossing> crossings;
  for (;;) {
    const double ax = sx + kFar * ux, ay = sy + kFar * uy;
    const double bx = sx - kFar * ux, by = sy - kFar * uy;
    const double level = sx * nx + sy * ny;
    const double margin = 1e-9 * (std::fabs(level) + 1.0) + 1e-6;
    while (next < bands.size() && bands[next].lo <= level + margin) active.push_back(&bands[next++]);
    std::erase_if(active, [&](const Band* b) { return b->hi < level - margin; });

    crossings.clear();
    for (const Band* b : active) {
      Cross(*b->b, ax, ay, bx, by, crossings);
      if (int(crossings.size()) >= kHatchCrossingLimit) {
        out.clear();
        return hsTooManyCrossings;
      }
    }
    if (crossings.empty()) break;
    for (Crossing& c : crossings) c.d = PointDistance(ax, ay, c.x, c.y);
    std::stable_sort(crossings.begin(), crossings.end(), [](const Crossing& a, const Crossing& b) { return a.d < b.d; });
    bool shift = crossings.size() % 2 != 0;
    for (std::size_t k = 1; k < crossings.size() && !shift; ++k)
      if (PointDistance(crossings[k - 1].x, crossings[k - 1].y, crossings[k].x, crossings[k].y) < kVertexGap)
        shift = true;
    if (shift) {
      sx += 0.01 * px;
      sy += 0.01 * py;
      continue;
    }
    for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
      if (int(out.size()) + 1 >= kHatchSegmentLimit) {
        out.clear();
        return hsTooManySegments;
      }
      out.push_back({float(crossings[k].x), float(crossings[k].y), float(crossings[k + 1].x), float(crossings[k + 1].y)});
    }
    sx += px;
    sy += py;
  }
  return hsOk;
}

}  // namespace korvo

// ---- hatches read from drawing exchange files ----

namespace korvo {

namespace {

// A loop edge for the clipping: a straight line from (x1, y1) to (x2, y2), or
// a conic c + p cos t + q sin t for t from t0 to t1.
struct ClipEdge {
  bool straight;
  double x1, y1, x2, y2;   // line ends; conic centre in x1, y1
  double px, py, qx, qy;   // conic
  double t0, t1;
};

constexpr double kMinSpacing = 1e-9;

void ConicPoint(const ClipEdge& e, double t, double& x, double& y) {
  x = e.x1 + e.px * std::cos(t) + e.qx * std::sin(t);
  y = e.y1 + e.py * std::cos(t) + e.qy * std::sin(t);
}

// An edge's ends as it runs, from its start to its end; a spline's are its
// samples' (xy), none when it has fewer than two.
struct EdgeEnds {
  double sx, sy, ex, ey;
  EdgeEnds(const HatchEdge& e, const std::vector<double>& xy) {
    switch (e.kind) {
      case HatchEdge::kLine:
        sx = e.v[0], sy = e.v[1], ex = e.v[2], ey = e.v[3];
        break;
      case HatchEdge::kArc:
        sx = e.v[0] + e.v[2] * std::cos(e.v[3]), sy = e.v[1] + e.v[2] * std::sin(e.v[3]);
        ex = e.v[0] + e.v[2] * std::cos(e.v[4]), ey = e.v[1] + e.v[2] * std::sin(e.v[4]);
        break;
      case HatchEdge::kEllipse: {
        const double mx = e.v[2], my = e.v[3], nx = -my * e.v[4], ny = mx * e.v[4];
        sx = e.v[0] + mx * std::cos(e.v[5]) + nx * std::sin(e.v[5]);
        sy = e.v[1] + my * std::cos(e.v[5]) + ny * std::sin(e.v[5]);
        ex = e.v[0] + mx * std::cos(e.v[6]) + nx * std::sin(e.v[6]);
        ey = e.v[1] + my * std::cos(e.v[6]) + ny * std::sin(e.v[6]);
        break;
      }
      case HatchEdge::kSpline:
        if (xy.size() < 4) {
          sx = sy = ex = ey = std::nan("");
          break;
        }
        sx = xy[0], sy = xy[1], ex = xy[xy.size() - 2], ey = xy.back();
        break;
    }
  }
  bool Finite() const { return std::isfinite(sx) && std::isfinite(sy) && std::isfinite(ex) && std::isfinite(ey); }
  // The ends in the loop's order.
  EdgeEnds InLoop(const HatchEdge& e) const { return e.reversed ? EdgeEnds{ex, ey, sx, sy} : *this; }

 private:
  EdgeEnds(double a, double b, double c, double d) : sx(a), sy(b), ex(c), ey(d) {}
};

// Whether every end of the loop's edges meets an end of another edge: the
// edges then close on their own whatever their order and direction, as some
// writers leave them, and bridging the order's gaps would cancel them out.
bool EdgesCloseThemselves(const std::vector<EdgeEnds>& edges) {
  constexpr double kMeet = 1e-6;
  // Each end in its cell of a grid of kMeet: another end it meets lies in
  // the same cell or a neighbouring one, found by halving the sorted ends.
  struct End {
    double cx, cy, x, y;
    std::size_t edge;
    bool operator<(const End& o) const { return cx < o.cx || (cx == o.cx && cy < o.cy); }
  };
  std::vector<End> ends;
  ends.reserve(2 * edges.size());
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const EdgeEnds& e = edges[k];
    if (!e.Finite()) return false;
    for (const auto& [x, y] : {std::pair{e.sx, e.sy}, std::pair{e.ex, e.ey}})
      ends.push_back({std::floor(x / kMeet), std::floor(y / kMeet), x, y, k});
  }
  if (ends.size() < 4) return false;
  std::sort(ends.begin(), ends.end());
  for (const End& e : ends) {
    bool met = false;
    for (int dx = -1; dx <= 1 && !met; ++dx) {
      for (int dy = -1; dy <= 1 && !met; ++dy) {
        End key = e;
        key.cx += dx, key.cy += dy;
        const auto [first, last] = std::equal_range(ends.begin(), ends.end(), key);
        for (auto it = first; it != last && !met; ++it)
          met = it->edge != e.edge && std::hypot(it->x - e.x, it->y - e.y) <= kMeet;
      }
    }
    if (!met) return false;
  }
  return true;
}

// The clip edges of one loop, closed: a gap between two edges, or between the
// last and the first, is bridged by a line, unless the edges close on their
// own. Each spline edge is sampled once, for its ends and its chords, and
// every chord kept is charged; false when the meter stopped.
bool LoopClipEdges(const HatchLoop& loop, std::vector<ClipEdge>& out, WorkMeter& meter) {
  std::vector<std::vector<double>> samples(loop.edges.size());
  std::vector<EdgeEnds> ends;
  ends.reserve(loop.edges.size());
  for (std::size_t k = 0; k < loop.edges.size(); ++k) {
    const HatchEdge& e = loop.edges[k];
    if (e.kind == HatchEdge::kSpline) {
      HatchEdgePoints(e, kHatchEdgeFlatness, samples[k], meter);
      if (meter.stopped()) return false;
      const std::size_t chords = samples[k].size() / 2;
      if (chords > 1 && !meter.Charge((chords - 1) * kClipChordWork)) return false;
    }
    ends.emplace_back(e, samples[k]);
  }
  const bool bridge = !EdgesCloseThemselves(ends);
  bool have = false;
  double fx = 0, fy = 0, lx = 0, ly = 0;
  const auto line = [&](double x1, double y1, double x2, double y2) {
    if (x1 == x2 && y1 == y2) return;
    out.push_back({true, x1, y1, x2, y2, 0, 0, 0, 0, 0, 0});
  };
  for (std::size_t k = 0; k < loop.edges.size(); ++k) {
    const HatchEdge& e = loop.edges[k];
    const EdgeEnds at = ends[k].InLoop(e);
    if (!std::isfinite(at.sx) || !std::isfinite(at.ex)) continue;
    if (!have) {
      have = true;
      fx = at.sx, fy = at.sy;
    } else if (bridge) {
      line(lx, ly, at.sx, at.sy);
    }
    lx = at.ex, ly = at.ey;
    switch (e.kind) {
      case HatchEdge::kLine: line(e.v[0], e.v[1], e.v[2], e.v[3]); break;
      case HatchEdge::kArc:
        if (e.v[2] > 0)
          out.push_back({false, e.v[0], e.v[1], 0, 0, e.v[2], 0, 0, e.v[2], e.v[3], e.v[4]});
        break;
      case HatchEdge::kEllipse:
        out.push_back({false, e.v[0], e.v[1], 0, 0, e.v[2], e.v[3], -e.v[3] * e.v[4], e.v[2] * e.v[4], e.v[5],
                       e.v[6]});
        break;
      case HatchEdge::kSpline: {
        const std::vector<double>& xy = samples[k];
        for (std::size_t i = 2; i + 1 < xy.size(); i += 2) line(xy[i - 2], xy[i - 1], xy[i], xy[i + 1]);
        // Its samples are not kept past their chords.
        samples[k] = {};
        break;
      }
    }
  }
  if (have && bridge) line(lx, ly, fx, fy);
  return true;
}

// The crossings of one clip edge with the scan lines it spans, by position
// along each line. A scan line divides the plane into the side above it and
// the rest (on it or below); a crossing is a change of side along the edge,
// so that a scan line through a vertex or touching a curve counts once for a
// loop passing through and not at all for one turning back.
struct Scan {
  double ux, uy, nx, ny;  // direction and normal of the scan lines
  double bx, by;          // base point of line 0
  double ox, oy;          // offset from one line to the next
  double spacing;         // the offset along the normal, > 0
  long long first;        // the first line's index
  std::vector<std::vector<double>>* lines;
  // Each test of an edge against a scan line is charged before it is made.
  WorkMeter* meter;
  // Counting: the crossings are counted, not kept, so that a hatch learns
  // what they would cost before it keeps them.
  std::size_t* counted = nullptr;

  double Normal(double x, double y) const { return (x - bx) * nx + (y - by) * ny; }
  void Add(long long k, double x, double y) const {
    const std::size_t i = std::size_t(k - first);
    if (i >= lines->size()) return;
    if (counted) ++*counted;
    else (*lines)[i].push_back((x - bx - double(k) * ox) * ux + (y - by - double(k) * oy) * uy);
  }
  // The lines an edge from lo to hi along the normal may cross; none for
  // an edge beyond them all (or whose extent is no number).
  void Lines(double lo, double hi, long long& k0, long long& k1) const {
    const double last = double(first) + double(lines->size()) - 1;
    const double from = std::max(double(first), std::ceil(lo / spacing) - 1);
    const double to = std::min(last, std::floor(hi / spacing) + 1);
    if (!(from <= to)) {
      k0 = 0, k1 = -1;
      return;
    }
    k0 = (long long)from, k1 = (long long)to;
  }

  // The tests of lines k0 to k1 against an edge, charged, and the edge's own
  // look at the lines where it meets none; false when the meter stopped.
  bool Tests(long long k0, long long k1) const { return meter->Charge(k1 < k0 ? 1 : std::uint64_t(k1 - k0 + 1)); }

  // False when the meter stopped.
  bool Cross(const ClipEdge& e) const {
    long long k0, k1;
    if (e.straight) {
      const double d0 = Normal(e.x1, e.y1), d1 = Normal(e.x2, e.y2);
      Lines(std::min(d0, d1), std::max(d0, d1), k0, k1);
      if (!Tests(k0, k1)) return false;
      for (long long k = k0; k <= k1; ++k) {
        const double level = double(k) * spacing;
        if ((d0 > level) == (d1 > level)) continue;
        const double t = (level - d0) / (d1 - d0);
        Add(k, e.x1 + t * (e.x2 - e.x1), e.y1 + t * (e.y2 - e.y1));
      }
      return true;
    }
    // d(t) = h + r cos(t - psi)
    const double h = Normal(e.x1, e.y1), a = e.px * nx + e.py * ny, b = e.qx * nx + e.qy * ny;
    const double r = std::hypot(a, b), psi = std::atan2(b, a);
    const double span = e.t1 - e.t0;
    if (!(span > 0) || !(r > 0)) return true;
    const auto above = [&](double t, double level) { return h + r * std::cos(t - psi) > level; };
    Lines(h - r, h + r, k0, k1);
    if (!Tests(k0, k1)) return false;
    double breaks[4];
    for (long long k = k0; k <= k1; ++k) {
      const double level = double(k) * spacing;
      const double c = (level - h) / r;
      int n = 0;
      breaks[n++] = e.t0;
      if (c > -1 && c < 1) {
        const double w = std::acos(c);
        double roots[2] = {psi - w, psi + w};
        for (double& t : roots) t = e.t0 + std::fmod(std::fmod(t - e.t0, kTwoPi) + kTwoPi, kTwoPi);
        if (roots[0] > roots[1]) std::swap(roots[0], roots[1]);
        const double eps = 1e-12 * (1 + std::fabs(e.t0) + span);
        for (double t : roots)
          if (t > e.t0 + eps && t < e.t1 - eps) breaks[n++] = t;
      }
      breaks[n++] = e.t1;
      bool side = above(e.t0, level);
      for (int i = 0; i + 1 < n; ++i) {
        const bool mid = above(0.5 * (breaks[i] + breaks[i + 1]), level);
        if (mid != side) {
          double x, y;
          ConicPoint(e, breaks[i], x, y);
          Add(k, x, y);
          side = mid;
        }
      }
      if (above(e.t1, level) != side) {
        double x, y;
        ConicPoint(e, e.t1, x, y);
        Add(k, x, y);
      }
    }
    return true;
  }
};

}  // namespace

bool HatchLoopClips(const HatchFill& fill, const HatchLoop& loop) {
  if (loop.flags & 8) return false;
  if (fill.style == 1) return (loop.flags & (1 | 16)) != 0;
  if (fill.style == 2) return (loop.flags & 1) != 0;
  return true;
}

namespace {

constexpr std::uint64_t kMostUnits = std::numeric_limits<std::uint64_t>::max();

// Sums and products of counts, held at the most a count holds: a meter
// refuses that, and a store never has room for it.
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > kMostUnits - b ? kMostUnits : a + b; }
std::uint64_t Times(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kMostUnits / b ? kMostUnits : a * b; }

// Numbers of scan lines or dash repeats beyond what a double counts exactly
// cannot be told apart: a loop over them would stand still.
constexpr double kExact = 0x1p52;

// The repeats of a dash pattern of the length that the span from a to b
// meets, by number; false where the numbers lie past what a double counts
// exactly, or are no numbers (a span far out, or a dash too short for it).
bool Repeats(double a, double b, double length, std::int64_t& first, std::int64_t& last) {
  const double from = std::floor(a / length), to = std::floor(b / length);
  if (!(std::fabs(from) < kExact && std::fabs(to) < kExact && from <= to)) return false;
  first = std::int64_t(from), last = std::int64_t(to);
  return true;
}

}  // namespace

HatchClip ClipHatchPattern(const HatchFill& fill, std::vector<HatchPiece>& out, WorkMeter& meter) {
  out.clear();
  if (fill.solid) return {};
  std::vector<ClipEdge> edges;
  const auto refuse = [&](HatchClip::Status status) {
    out.clear();
    return HatchClip{status, 0};
  };
  for (const HatchLoop& loop : fill.loops)
    if (HatchLoopClips(fill, loop) && !LoopClipEdges(loop, edges, meter)) return refuse(HatchClip::kStopped);
  if (edges.empty()) return {};
  // A piece lands as an element: it is paid by the store, which must have
  // room for it, not by the file. Each pattern line's pieces are counted
  // before any is made; once they pass the room left, none is made and the
  // rest of the pattern is counted only, to tell how many it needs.
  const std::uint64_t left = meter.storeRoom() - std::min(meter.landed(), meter.storeRoom());
  std::uint64_t needed = 0;
  bool counting = false;
  std::vector<std::vector<double>> lines;
  for (const HatchPatternLine& p : fill.pattern) {
    Scan s{std::cos(p.angle), std::sin(p.angle), -std::sin(p.angle), std::cos(p.angle), p.baseX, p.baseY,
           p.offsetX, p.offsetY, 0, 0, &lines, &meter};
    s.spacing = s.ox * s.nx + s.oy * s.ny;
    if (s.spacing < 0) s.ox = -s.ox, s.oy = -s.oy, s.spacing = -s.spacing;
    if (!(s.spacing > kMinSpacing) || !std::isfinite(s.spacing)) continue;  // every line the same one
    if (!meter.Charge(edges.size())) return refuse(HatchClip::kStopped);
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const ClipEdge& e : edges) {
      if (e.straight) {
        for (double d : {s.Normal(e.x1, e.y1), s.Normal(e.x2, e.y2)}) lo = std::min(lo, d), hi = std::max(hi, d);
      } else {
        const double h = s.Normal(e.x1, e.y1);
        const double r = std::hypot(e.px * s.nx + e.py * s.ny, e.qx * s.nx + e.qy * s.ny);
        lo = std::min(lo, h - r), hi = std::max(hi, h + r);
      }
    }
    if (!(std::fabs(lo / s.spacing) < kExact && std::fabs(hi / s.spacing) < kExact && lo <= hi))
      return refuse(HatchClip::kUnplaceable);
    s.first = std::int64_t(std::ceil(lo / s.spacing)) - 1;
    const std::uint64_t count = std::uint64_t(std::int64_t(std::floor(hi / s.spacing)) + 1 - s.first + 1);
    // A scan line holds a list of its crossings: three words.
    if (!meter.Charge(Times(count, kHatchScanLineWork))) return refuse(HatchClip::kStopped);
    lines.assign(count, {});
    // Counted first, kept after: the crossings of edges that each cross
    // every line would take far more memory than the pieces they make.
    std::size_t crossings = 0;
    s.counted = &crossings;
    for (const ClipEdge& e : edges)
      if (!s.Cross(e)) return refuse(HatchClip::kStopped);
    if (!meter.Charge(crossings)) return refuse(HatchClip::kStopped);
    s.counted = nullptr;
    for (const ClipEdge& e : edges)
      if (!s.Cross(e)) return refuse(HatchClip::kStopped);

    double length = 0;
    for (double d : p.dashes) length += std::fabs(d);
    const bool dashed = length > 1e-9;
    const auto drawn = std::uint64_t(std::count_if(p.dashes.begin(), p.dashes.end(), [](double d) { return d >= 0; }));
    // The pieces of the line: a span each, or a piece a drawn dash of every
    // repeat the span meets.
    std::uint64_t need = 0;
    for (std::vector<double>& at : lines) {
      if (at.size() < 2) continue;
      std::sort(at.begin(), at.end());
      for (std::size_t j = 0; j + 1 < at.size(); j += 2) {
        const double a = at[j], b = at[j + 1];
        if (!(b > a)) continue;
        std::int64_t first = 0, last = 0;
        if (dashed && !Repeats(a, b, length, first, last)) return refuse(HatchClip::kUnplaceable);
        need = Plus(need, dashed ? Times(std::uint64_t(last - first) + 1, drawn) : 1);
      }
    }
    if (!counting && Plus(out.size(), need) > left) {
      counting = true;
      needed = out.size();
      out = {};
    }
    if (counting) {
      needed = Plus(needed, need);
      continue;
    }

    // A dot as a dash short enough to read as one: a point prints nothing.
    const double dot = std::min(kHatchDotLength, length / 4);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::vector<double>& at = lines[i];
      if (at.size() < 2) continue;
      const double k = double(s.first + (long long)i);
      const double ox = s.bx + k * s.ox, oy = s.by + k * s.oy;
      const auto piece = [&](double a, double b) {
        out.push_back({ox + a * s.ux, oy + a * s.uy, ox + b * s.ux, oy + b * s.uy});
      };
      for (std::size_t j = 0; j + 1 < at.size(); j += 2) {
        const double a = at[j], b = at[j + 1];
        if (!(b > a)) continue;
        if (!dashed) {
          piece(a, b);
          continue;
        }
        // The dashes of every repeat the span meets are tried: each is work,
        // and each that falls within it a piece.
        std::int64_t first = 0, last = 0;
        Repeats(a, b, length, first, last);
        if (!meter.Charge(Times(std::uint64_t(last - first) + 1, p.dashes.size()))) return refuse(HatchClip::kStopped);
        for (std::int64_t rep = first; rep <= last; ++rep) {
          double pos = double(rep) * length;
          for (double d : p.dashes) {
            const double end = pos + std::fabs(d);
            if (d > 0) {
              const double from = std::max(a, pos), to = std::min(b, end);
              if (to > from) piece(from, to);
            } else if (d == 0 && pos >= a && pos <= b) {
              const double from = std::max(a, pos - dot / 2), to = std::min(b, pos + dot / 2);
              if (to > from) piece(from, to);
            }
            pos = end;
          }
        }
      }
    }
  }
  if (!counting) return {};
  // More than the store holds when empty: the pattern's own fault, told with
  // its need; within that, the store is full.
  if (needed > meter.storeRoom()) return {HatchClip::kOverStore, needed};
  meter.StoreFilled();
  return refuse(HatchClip::kStopped);
}

void HatchEdgePoints(const HatchEdge& e, double tolerance, std::vector<double>& xy, WorkMeter& meter, double gapExtent) {
  xy.clear();
  switch (e.kind) {
    case HatchEdge::kLine:
      xy = {e.v[0], e.v[1], e.v[2], e.v[3]};
      return;
    case HatchEdge::kArc:
    case HatchEdge::kEllipse: {
      const bool arc = e.kind == HatchEdge::kArc;
      const double r = arc ? e.v[2] : std::hypot(e.v[2], e.v[3]);
      const double t0 = arc ? e.v[3] : e.v[5], t1 = arc ? e.v[4] : e.v[6];
      if (!(r > 0) || !(t1 > t0)) return;
      // A step of the circle of radius r keeps within tolerance of it; an
      // ellipse, curved at most as a circle of b^2 / a, takes b / a of it.
      const double c = std::clamp(1 - tolerance / r, -1.0, 1.0);
      double step = 2 * std::acos(c);
      if (!arc) step *= std::clamp(std::fabs(e.v[4]), 1e-3, 1.0);
      const int n = int(std::clamp(std::ceil((t1 - t0) / std::max(step, 1e-6)), 1.0, 100000.0));
      if (!meter.Charge((std::uint64_t(n) + 1) * kArcPointWork)) return;
      const double mx = arc ? r : e.v[2], my = arc ? 0 : e.v[3];
      const double qx = arc ? 0 : -my * e.v[4], qy = arc ? r : mx * e.v[4];
      for (int i = 0; i <= n; ++i) {
        const double t = t0 + (t1 - t0) * i / n;
        xy.push_back(e.v[0] + mx * std::cos(t) + qx * std::sin(t));
        xy.push_back(e.v[1] + my * std::cos(t) + qy * std::sin(t));
      }
      return;
    }
    case HatchEdge::kSpline: {
      const HatchSpline& s = e.Spline();
      SplineData data;
      data.degree = s.degree;
      data.knots = s.knots;
      data.weights = s.weights;
      for (std::size_t i = 0; i + 1 < s.control.size(); i += 2) data.control.push_back({s.control[i], s.control[i + 1]});
      for (std::size_t i = 0; i + 1 < s.fit.size(); i += 2) data.fit.push_back({s.fit[i], s.fit[i + 1]});
      if (s.hasTangents) {
        data.startTangent = PlanePoint{s.startTangent[0], s.startTangent[1]};
        data.endTangent = PlanePoint{s.endTangent[0], s.endTangent[1]};
      }
      const std::optional<Nurbs> curve = SplineCurve(data);
      if (!curve) return;
      for (const PlanePoint& p : NurbsPolyline(*curve, tolerance, meter, kMostCurveSamples, gapExtent)) {
        xy.push_back(p.X);
        xy.push_back(p.Y);
      }
      return;
    }
  }
}

namespace {

// A cursor over a hatch record's groups.
struct Groups {
  const std::vector<HatchGroup>& g;
  std::size_t i = 0;
  bool At(int code) const { return i < g.size() && g[i].code == code; }
  double Take(int code, double fallback = 0) {
    if (!At(code)) return fallback;
    const double v = g[i++].value;
    return std::isfinite(v) ? v : fallback;
  }
  // A flag or type as an int; the fallback where the number lies beyond one.
  int Int(int code, int fallback) {
    const double v = Take(code, fallback);
    return v >= -2147483648.0 && v <= 2147483647.0 ? int(v) : fallback;
  }
  int Count(int code) {
    const double v = Take(code, 0);
    return v > 0 && v < 1e7 ? int(v) : 0;
  }
  // Passes over groups up to the next of the given code, if one comes before any of the stop codes.
  void SkipTo(std::initializer_list<int> codes) {
    while (i < g.size() && std::find(codes.begin(), codes.end(), g[i].code) == codes.end()) ++i;
  }
};

double Radians(double degrees) { return degrees * kPi / 180.0; }

// Start and end in radians running counter-clockwise, from the file's
// degrees; a clockwise edge stores the complements.
void CounterClockwise(double start, double end, bool ccw, double& s, double& e) {
  if (!ccw) {
    const double a = 360.0 - end;
    end = 360.0 - start;
    start = a;
  }
  if (std::fabs(end - start) >= 360.0 - 1e-9) {
    s = Radians(start);
    e = s + kTwoPi;
    return;
  }
  start = std::fmod(start, 360.0);
  end = std::fmod(end, 360.0);
  if (end <= start) end += 360.0;
  s = Radians(start);
  e = Radians(end);
}

void ReadEdge(Groups& q, HatchLoop& loop) {
  const int type = q.Int(72, 0);
  HatchEdge e;
  if (type == 1) {
    e.kind = HatchEdge::kLine;
    e.v[0] = q.Take(10), e.v[1] = q.Take(20), e.v[2] = q.Take(11), e.v[3] = q.Take(21);
  } else if (type == 2) {
    e.kind = HatchEdge::kArc;
    e.v[0] = q.Take(10), e.v[1] = q.Take(20), e.v[2] = q.Take(40);
    const double a = q.Take(50), b = q.Take(51);
    e.reversed = q.Take(73, 1) == 0;
    CounterClockwise(a, b, !e.reversed, e.v[3], e.v[4]);
  } else if (type == 3) {
    e.kind = HatchEdge::kEllipse;
    e.v[0] = q.Take(10), e.v[1] = q.Take(20), e.v[2] = q.Take(11), e.v[3] = q.Take(21), e.v[4] = q.Take(40, 1);
    const double a = q.Take(50), b = q.Take(51);
    double s, en;
    e.reversed = q.Take(73, 1) == 0;
    CounterClockwise(a, b, !e.reversed, s, en);
    // The file gives angles seen from the centre; the ellipse runs by parameters.
    const double ratio = e.v[4] != 0 ? e.v[4] : 1;
    const auto param = [&](double angle) {
      const double t = std::atan2(std::sin(angle) / ratio, std::cos(angle));
      return t + kTwoPi * std::floor((angle - t + kPi) / kTwoPi);  // on the angle's turn
    };
    e.v[5] = param(s);
    e.v[6] = en - s >= kTwoPi - 1e-12 ? e.v[5] + kTwoPi : param(en);
    if (e.v[6] <= e.v[5]) e.v[6] += kTwoPi;
  } else if (type == 4) {
    e.kind = HatchEdge::kSpline;
    HatchSpline& s = e.Spline();
    s.degree = q.Int(94, 3);
    const bool rational = q.Take(73, 0) != 0;
    q.Take(74);
    const int knots = q.Count(95), controls = q.Count(96);
    for (int k = 0; k < knots && q.At(40); ++k) s.knots.push_back(q.Take(40));
    for (int k = 0; k < controls && q.At(10); ++k) {
      s.control.push_back(q.Take(10));
      s.control.push_back(q.Take(20));
      if (q.At(42)) s.weights.push_back(q.Take(42, 1));
    }
    if (!rational && s.weights.size() != std::size_t(controls)) s.weights.clear();
    // The fit data (R2010 on) begins with its count, as the path's source
    // objects do: it is the fit data when fit points, another count or the
    // loop's next edge follow.
    if (q.At(97) && q.i + 1 < q.g.size() &&
        (q.g[q.i + 1].code == 11 || q.g[q.i + 1].code == 97 || q.g[q.i + 1].code == 12 ||
         q.g[q.i + 1].code == 13 || q.g[q.i + 1].code == 72)) {
      const int fits = q.Count(97);
      for (int k = 0; k < fits && q.At(11); ++k) {
        s.fit.push_back(q.Take(11));
        s.fit.push_back(q.Take(21));
      }
      if (q.At(12)) {
        s.hasTangents = true;
        s.startTangent[0] = q.Take(12), s.startTangent[1] = q.Take(22);
        s.endTangent[0] = q.Take(13), s.endTangent[1] = q.Take(23);
      }
    }
  } else {
    return;
  }
  loop.edges.push_back(std::move(e));
}

// A polyline path's vertices and bulges as line and arc edges.
void PolylineEdges(const std::vector<double>& v, HatchLoop& loop) {
  const std::size_t n = v.size() / 3;
  // An edge a vertex, taken at once: a file of many small hatches spent a
  // good part of its read growing these one edge at a time.
  loop.edges.reserve(loop.edges.size() + n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    if (n == 2 && i == 1 && v[2] == 0 && v[5] == 0) break;
    const double x1 = v[3 * i], y1 = v[3 * i + 1], bulge = v[3 * i + 2], x2 = v[3 * j], y2 = v[3 * j + 1];
    const double chord = std::hypot(x2 - x1, y2 - y1);
    if (chord == 0) continue;
    HatchEdge e;
    if (std::fabs(bulge) < 1e-12) {
      e.kind = HatchEdge::kLine;
      e.v[0] = x1, e.v[1] = y1, e.v[2] = x2, e.v[3] = y2;
    } else {
      // The bulge is the tangent of a quarter of the included angle, positive counter-clockwise.
      const double nx = -(y2 - y1) / chord, ny = (x2 - x1) / chord;
      const double offset = chord / 2 * (1 - bulge * bulge) / (2 * bulge);
      const double cx = (x1 + x2) / 2 + nx * offset, cy = (y1 + y2) / 2 + ny * offset;
      const double sweep = 4 * std::atan(std::fabs(bulge));
      e.kind = HatchEdge::kArc;
      e.v[0] = cx, e.v[1] = cy, e.v[2] = std::hypot(x1 - cx, y1 - cy);
      // A clockwise arc runs counter-clockwise from its end.
      const double from = bulge > 0 ? std::atan2(y1 - cy, x1 - cx) : std::atan2(y2 - cy, x2 - cx);
      e.v[3] = from, e.v[4] = from + sweep;
      e.reversed = bulge < 0;
    }
    loop.edges.push_back(e);
  }
}

}  // namespace

void MirrorHatchX(HatchFill& fill) {
  for (HatchLoop& loop : fill.loops) {
    for (HatchEdge& e : loop.edges) {
      switch (e.kind) {
        case HatchEdge::kLine:
          e.v[0] = -e.v[0], e.v[2] = -e.v[2];
          break;
        case HatchEdge::kArc: {
          const double start = kPi - e.v[4];
          e.v[0] = -e.v[0], e.v[4] = kPi - e.v[3], e.v[3] = start;
          e.reversed = !e.reversed;
          break;
        }
        case HatchEdge::kEllipse: {
          // With the major axis mirrored, the minor axis taken from it points
          // the other way: the parameters run backwards.
          const double start = -e.v[6];
          e.v[0] = -e.v[0], e.v[2] = -e.v[2], e.v[6] = -e.v[5], e.v[5] = start;
          e.reversed = !e.reversed;
          break;
        }
        case HatchEdge::kSpline: {
          HatchSpline& s = e.Spline();
          for (std::size_t i = 0; i < s.control.size(); i += 2) s.control[i] = -s.control[i];
          for (std::size_t i = 0; i < s.fit.size(); i += 2) s.fit[i] = -s.fit[i];
          s.startTangent[0] = -s.startTangent[0], s.endTangent[0] = -s.endTangent[0];
          break;
        }
      }
    }
  }
  for (HatchPatternLine& line : fill.pattern) {
    line.angle = kPi - line.angle;
    line.baseX = -line.baseX, line.offsetX = -line.offsetX;
  }
}

HatchFill ReadHatchGroups(const std::vector<HatchGroup>& groups) {
  HatchFill fill;
  Groups q{groups};
  bool fromBelow = false;
  for (; q.i < groups.size() && groups[q.i].code != 91; ++q.i) {
    if (groups[q.i].code == 70) fill.solid = groups[q.i].value == 1;
    if (groups[q.i].code == 230) fromBelow = groups[q.i].value < 0;
  }
  const int paths = q.Count(91);
  for (int p = 0; p < paths && q.At(92); ++p) {
    HatchLoop loop;
    loop.flags = std::uint32_t(std::max(0, q.Int(92, 0)));
    if (loop.flags & 2) {
      const bool bulges = q.Take(72, 0) != 0;
      q.Take(73);
      const int n = q.Count(93);
      std::vector<double> v;
      v.reserve(3 * std::size_t(std::max(0, std::min(n, int(groups.size())))));
      for (int k = 0; k < n && q.At(10); ++k) {
        v.push_back(q.Take(10));
        v.push_back(q.Take(20));
        v.push_back(bulges || q.At(42) ? q.Take(42, 0) : 0);
      }
      PolylineEdges(v, loop);
    } else {
      const int n = q.Count(93);
      for (int k = 0; k < n && q.At(72); ++k) ReadEdge(q, loop);
    }
    const int sources = q.Count(97);
    for (int k = 0; k < sources && q.At(330); ++k) ++q.i;
    fill.loops.push_back(std::move(loop));
    q.SkipTo({92, 75, 78});
    if (!q.At(92)) break;
  }
  q.SkipTo({75, 78});
  fill.style = q.Int(75, 0);
  q.SkipTo({78});
  const int lines = q.Count(78);
  for (int k = 0; k < lines && q.At(53); ++k) {
    HatchPatternLine line;
    line.angle = Radians(q.Take(53));
    line.baseX = q.Take(43), line.baseY = q.Take(44), line.offsetX = q.Take(45), line.offsetY = q.Take(46);
    const int dashes = q.Count(79);
    for (int d = 0; d < dashes && q.At(49); ++d) line.dashes.push_back(q.Take(49));
    fill.pattern.push_back(std::move(line));
  }
  if (fromBelow) MirrorHatchX(fill);
  return fill;
}

}  // namespace korvo

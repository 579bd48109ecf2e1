#include "core/geometry/ContourGeometry.h"

#include "core/geometry/Geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

namespace korvo {

namespace {

bool IsArc(int kind) { return kind == csArcCw || kind == csArcCcw; }

void ArcPoint(double cx, double cy, double r, double a, double& x, double& y) {
  x = cx + r * std::cos(a);
  y = cy + r * std::sin(a);
}

// Angle of a point seen from a centre, in [0, 2 pi).
double AngleSeen(double cx, double cy, double x, double y) {
  return PseudoAngleToRadian(DirectionToPseudoAngle(cx, cy, x, y));
}

// ---- crossing candidates ----

struct Box {
  double x0, y0, x1, y1;
  bool Contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  bool Overlaps(const Box& o) const {
    return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
  }
};

// Bounding box of a segment with a margin for rounding. A crossing point must lie
// inside the boxes of both segments; that is what lets the search skip pairs
// whose boxes do not meet, and it keeps a degenerate line (which "projects
// inside" for any point) from crossing far-away arcs along its extension.
Box SegmentBox(const ContourSegment& s) {
  Box b;
  if (s.kind == csLine) {
    b = {std::min(s.d1, s.d3), std::min(s.d2, s.d4), std::max(s.d1, s.d3), std::max(s.d2, s.d4)};
  } else if (IsArc(s.kind)) {
    double x, y;
    ArcPoint(s.d1, s.d2, s.d3, s.d4, x, y);
    b = {x, y, x, y};
    ArcPoint(s.d1, s.d2, s.d3, s.d5, x, y);
    b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
    const double r = std::fabs(s.d3);
    // The extreme point in an axis direction belongs to the arc when that
    // direction (seen through a negative radius, the opposite one) lies in the
    // arc's range; the axes' PseudoAngles are 0, 1, 2 and 3.
    const double l = RadianToPseudoAngle(s.d4);
    const double m = RadianToPseudoAngle(s.d5);
    const double axes[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int q = 0; q < 4; ++q) {
      const double h = s.d3 < 0 ? (q + 2) % 4 : q;
      const bool on = m >= l ? (l <= h && h <= m) : (h >= l || h <= m);
      if (on) {
        x = s.d1 + axes[q][0] * r;
        y = s.d2 + axes[q][1] * r;
        b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
      }
    }
  } else {
    return {1, 1, -1, -1};  // contains nothing, overlaps nothing
  }
  const double margin = GeomTolerance + 1e-9 * std::max({std::fabs(b.x0), std::fabs(b.y0),
                                                         std::fabs(b.x1), std::fabs(b.y1)});
  return {b.x0 - margin, b.y0 - margin, b.x1 + margin, b.y1 + margin};
}

// A crossing candidate lies strictly inside a line segment, or strictly inside
// an arc's angular range.
bool CandidateOn(const ContourSegment& s, const Box& box, double x, double y) {
  if (!box.Contains(x, y)) return false;
  if (s.kind == csLine) return ProjectsInsideSegment(s.d1, s.d2, s.d3, s.d4, x, y);
  return PseudoAngleInArc(s.d1, s.d2, s.d4, s.d5, x, y);
}

// Whether segment i is crossed by the later segment j. Only the intersection
// point that the pair of kinds makes relevant is tested; arcs take part only
// when their intersection gives two points.
bool SegmentsCross(const ContourSegment& si, const Box& bi, const ContourSegment& sj,
                   const Box& bj) {
  if (!bi.Overlaps(bj)) return false;
  double xa, ya, xb, yb;
  auto both = [&](double x, double y) {
    return CandidateOn(si, bi, x, y) && CandidateOn(sj, bj, x, y);
  };
  if (si.kind == csLine) {
    if (sj.kind == csLine)
      return IntersectSegments(xa, ya, si.d1, si.d2, si.d3, si.d4, sj.d1, sj.d2, sj.d3, sj.d4) == 1;
    if (!IsArc(sj.kind)) return false;
    if (IntersectLineCircle(si.d1, si.d2, si.d3, si.d4, sj.d1, sj.d2, sj.d3, xa, ya, xb, yb) != 2)
      return false;
    return sj.kind == csArcCw ? both(xa, ya) : both(xb, yb);
  }
  if (!IsArc(si.kind)) return false;
  if (sj.kind == csLine) {
    if (IntersectLineCircle(sj.d1, sj.d2, sj.d3, sj.d4, si.d1, si.d2, si.d3, xa, ya, xb, yb) != 2)
      return false;
    return si.kind == csArcCw ? both(xb, yb) : both(xa, ya);
  }
  if (!IsArc(sj.kind)) return false;
  if (IntersectCircleCircle(sj.d1, sj.d2, sj.d3, si.d1, si.d2, si.d3, xa, ya, xb, yb) != 2)
    return false;
  if (si.kind == csArcCw) return sj.kind == csArcCw ? both(xb, yb) : both(xa, ya);
  if (sj.kind == csArcCw) return both(xa, ya) || both(xb, yb);
  return both(xb, yb);
}

// A uniform grid over the boxes of a contour's segments, for visiting the
// segments whose boxes meet a given box. A segment covering many cells is kept
// in a list of its own that every visit looks at.
class SegmentGrid {
 public:
  SegmentGrid(const Contour& list, double minCell)
      : n_(static_cast<int>(list.size())) {
    boxes_.reserve(n_);
    Box all{0, 0, 0, 0};
    bool any = false;
    for (const ContourSegment& s : list) {
      boxes_.push_back(SegmentBox(s));
      const Box& b = boxes_.back();
      if (b.x0 > b.x1) continue;
      all = any ? Box{std::min(all.x0, b.x0), std::min(all.y0, b.y0), std::max(all.x1, b.x1),
                      std::max(all.y1, b.y1)}
                : b;
      any = true;
    }
    x0_ = all.x0;
    y0_ = all.y0;
    const double w = all.x1 - all.x0;
    const double h = all.y1 - all.y0;
    const double cells = std::max(1, n_);
    double side = std::sqrt(w * h / cells);
    if (!(side > 0)) side = std::max(w, h) / cells;
    side = std::max(side, minCell);
    nx_ = side > 0 ? std::clamp(static_cast<int>(std::ceil(w / side)), 1, 2048) : 1;
    ny_ = side > 0 ? std::clamp(static_cast<int>(std::ceil(h / side)), 1, 2048) : 1;
    sx_ = w > 0 ? w / nx_ : 1.0;
    sy_ = h > 0 ? h / ny_ : 1.0;

    // Counting pass, then fill (compressed rows).
    cellStart_.assign(static_cast<std::size_t>(nx_) * ny_ + 1, 0);
    std::vector<std::array<int, 4>> ranges(n_);
    for (int k = 0; k < n_; ++k) {
      const Box& b = boxes_[k];
      if (b.x0 > b.x1) {
        ranges[k] = {1, 0, 1, 0};
        continue;
      }
      ranges[k] = {CellX(b.x0), CellX(b.x1), CellY(b.y0), CellY(b.y1)};
      const auto& r = ranges[k];
      if (long(r[1] - r[0] + 1) * (r[3] - r[2] + 1) > kBigCells) {
        big_.push_back(k);
        ranges[k] = {1, 0, 1, 0};
        continue;
      }
      for (int cy = r[2]; cy <= r[3]; ++cy)
        for (int cx = r[0]; cx <= r[1]; ++cx) ++cellStart_[Cell(cx, cy) + 1];
    }
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    items_.resize(cellStart_.back());
    std::vector<int> fill(cellStart_.begin(), cellStart_.end() - 1);
    for (int k = 0; k < n_; ++k) {
      const auto& r = ranges[k];
      for (int cy = r[2]; cy <= r[3]; ++cy)
        for (int cx = r[0]; cx <= r[1]; ++cx) items_[fill[Cell(cx, cy)]++] = k;
    }
    stamp_.assign(n_, -1);
  }

  int size() const { return n_; }
  const Box& box(int k) const { return boxes_[k]; }

  // Calls visit(k) once for every segment whose box meets the box; a box
  // covering many cells makes it visit every segment.
  template <typename Visit>
  void ForEachNear(const Box& b, Visit&& visit) {
    ++query_;
    auto once = [&](int k) {
      if (stamp_[k] == query_) return;
      stamp_[k] = query_;
      if (b.Overlaps(boxes_[k])) visit(k);
    };
    const int x0 = CellX(b.x0), x1 = CellX(b.x1), y0 = CellY(b.y0), y1 = CellY(b.y1);
    if (long(x1 - x0 + 1) * (y1 - y0 + 1) > kBigCells) {
      for (int k = 0; k < n_; ++k) once(k);
      return;
    }
    for (int cy = y0; cy <= y1; ++cy)
      for (int cx = x0; cx <= x1; ++cx) {
        const int c = Cell(cx, cy);
        for (int p = cellStart_[c]; p < cellStart_[c + 1]; ++p) once(items_[p]);
      }
    for (int k : big_) once(k);
  }

 private:
  static constexpr long kBigCells = 64;

  int CellX(double x) const {
    return std::clamp(static_cast<int>((x - x0_) / sx_), 0, nx_ - 1);
  }
  int CellY(double y) const {
    return std::clamp(static_cast<int>((y - y0_) / sy_), 0, ny_ - 1);
  }
  int Cell(int cx, int cy) const { return cy * nx_ + cx; }

  int n_;
  std::vector<Box> boxes_;
  double x0_ = 0, y0_ = 0, sx_ = 1, sy_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<int> cellStart_;
  std::vector<int> items_;
  std::vector<int> big_;
  std::vector<int> stamp_;
  int query_ = 0;
};

// The search for the segment crossing a given one, looking at its neighbourhood
// only. It answers exactly as the plain scan from the last segment down does.
class CrossingIndex {
 public:
  explicit CrossingIndex(const Contour& list) : list_(list), grid_(list, 0.0) {}

  // The largest j above `after` (and alive) whose segment crosses segment i, or 0.
  int Find(int i, int after, const std::vector<char>* alive) {
    const Box& bi = grid_.box(i);
    if (bi.x0 > bi.x1) return 0;
    candidates_.clear();
    grid_.ForEachNear(bi, [&](int j) {
      if (j > after && (!alive || (*alive)[j])) candidates_.push_back(j);
    });
    std::sort(candidates_.begin(), candidates_.end(), std::greater<int>());
    for (int j : candidates_)
      if (SegmentsCross(list_[i], bi, list_[j], grid_.box(j))) return j;
    return 0;
  }

 private:
  const Contour& list_;
  SegmentGrid grid_;
  std::vector<int> candidates_;
};

// Distance of a point from a line or arc segment.
double DistanceFromSegment(const ContourSegment& s, double x, double y) {
  if (s.kind == csLine) return SegmentDistance(s.d1, s.d2, s.d3, s.d4, x, y);
  const double r = std::fabs(s.d3);
  const double sign = s.d3 < 0 ? -1.0 : 1.0;
  // Direction of the point as the arc's angles see it (a negative radius
  // places the arc opposite its angles).
  if (PseudoAngleOnArc(s.d1, s.d2, s.d4, s.d5, s.d1 + sign * (x - s.d1), s.d2 + sign * (y - s.d2)))
    return std::fabs(std::hypot(x - s.d1, y - s.d2) - r);
  double ax, ay, bx, by;
  ArcPoint(s.d1, s.d2, s.d3, s.d4, ax, ay);
  ArcPoint(s.d1, s.d2, s.d3, s.d5, bx, by);
  return std::min(std::hypot(x - ax, y - ay), std::hypot(x - bx, y - by));
}

// Whether no point of the offset comes nearer to the original contour than the
// distance. An offset that has run past the contour's middle (a shape offset
// inward by more than half its width) still joins up into a closed chain, but
// turned inside out, and some of its points then lie nearer to the original.
// The margin lets through the small shortfalls the loop removal leaves at some
// corners (a fraction of a percent of the distance).
bool KeepsItsDistance(const Contour& original, const Contour& offset, double d) {
  const double tolerance = 0.001 + 0.02 * std::fabs(d);
  const double limit = std::fabs(d) - tolerance;
  if (limit <= 0) return true;
  SegmentGrid grid(original, std::fabs(d) / 2);
  auto tooNear = [&](double x, double y) {
    bool near = false;
    grid.ForEachNear({x - limit, y - limit, x + limit, y + limit}, [&](int k) {
      if (near) return;
      const ContourSegment& s = original[k];
      // The distance from an arc's circle bounds the distance from the arc.
      if (s.kind != csLine && std::fabs(std::hypot(x - s.d1, y - s.d2) - std::fabs(s.d3)) >= limit)
        return;
      if (DistanceFromSegment(s, x, y) < limit) near = true;
    });
    return near;
  };
  for (const ContourSegment& s : offset) {
    if (s.kind != csLine && !IsArc(s.kind)) continue;
    double x, y;
    ContourTravelStart(s, x, y);
    if (tooNear(x, y)) return false;
    if (s.kind == csLine) {
      x = (s.d1 + s.d3) / 2;
      y = (s.d2 + s.d4) / 2;
    } else {
      ArcPoint(s.d1, s.d2, s.d3, (s.d4 + s.d5) / 2, x, y);
    }
    if (tooNear(x, y)) return false;
  }
  return true;
}

// ---- joining ----

bool IsDegenerate(const ContourSegment& s) {
  if (s.kind == csLine) return PointDistance(s.d1, s.d2, s.d3, s.d4) < GeomTolerance;
  return std::fabs(s.d5 - s.d4) < GeomTolerance;
}

// An arc whose joined ends met a hair the wrong way round would be wrapped to a
// whole turn; one that spanned less than half a turn before has shrunk to
// nothing instead, and is left with no span, to be dropped as degenerate.
void SettleJoinedArc(ContourSegment& s, double previousSpan, bool startMoved) {
  if (previousSpan < kPi && s.d5 - s.d4 > kTwoPi - GeomTolerance) {
    if (startMoved) {
      s.d4 = s.d5;
    } else {
      s.d5 = s.d4;
    }
  }
}

// Makes (x, y) the travel end of p and the travel start of c.
void SetJoint(ContourSegment& p, ContourSegment& c, double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (p.kind == csLine) {
    p.d3 = x;
    p.d4 = y;
  } else {
    const double span = p.d5 - p.d4;
    const double a = AngleSeen(p.d1, p.d2, x, y);
    if (p.kind == csArcCw) {
      p.d4 = a;
    } else {
      p.d5 = a;
    }
    if (p.d5 < p.d4) {
      if (p.kind == csArcCcw && c.kind == csLine) {
        p.d5 += kTwoPi;
      } else {
        p.d4 -= kTwoPi;
      }
    }
    NormalizeArcAngles(p.d4, p.d5);
    SettleJoinedArc(p, span, p.kind == csArcCw);
  }
  if (c.kind == csLine) {
    c.d1 = x;
    c.d2 = y;
  } else {
    const double span = c.d5 - c.d4;
    const double a = AngleSeen(c.d1, c.d2, x, y);
    if (c.kind == csArcCw) {
      c.d5 = a;
    } else {
      c.d4 = a;
    }
    if (c.d5 < c.d4) c.d4 -= kTwoPi;
    NormalizeArcAngles(c.d4, c.d5);
    SettleJoinedArc(c, span, c.kind == csArcCcw);
  }
}

void JoinPair(Contour& list, int k) {
  switch (list[k].kind) {
    case csLine:
      JoinToLine(list, k);
      break;
    case csArcCw:
      JoinToCwArc(list, k);
      break;
    case csArcCcw:
      JoinToCcwArc(list, k);
      break;
    default:
      break;
  }
}

// The point of a line/circle or circle/circle intersection the joins use.
enum class Pick { First, SecondWhenTwo };

bool Chosen(int n, Pick pick, double xa, double ya, double xb, double yb, double& x, double& y) {
  if (n == 0) return false;
  if (n == 2 && pick == Pick::SecondWhenTwo) {
    x = xb;
    y = yb;
  } else {
    x = xa;
    y = ya;
  }
  return true;
}

bool LineWithCircle(const ContourSegment& line, const ContourSegment& arc, Pick pick, double& x,
                    double& y) {
  double xa, ya, xb, yb;
  const int n =
      IntersectLineCircle(line.d1, line.d2, line.d3, line.d4, arc.d1, arc.d2, arc.d3, xa, ya, xb, yb);
  return Chosen(n, pick, xa, ya, xb, yb, x, y);
}

bool CircleWithCircle(const ContourSegment& a, double ra, const ContourSegment& b, double rb,
                      Pick pick, double& x, double& y) {
  double xa, ya, xb, yb;
  const int n = IntersectCircleCircle(a.d1, a.d2, ra, b.d1, b.d2, rb, xa, ya, xb, yb);
  return Chosen(n, pick, xa, ya, xb, yb, x, y);
}

bool ConcentricArcs(const ContourSegment& a, const ContourSegment& b) {
  return PointDistance(a.d1, a.d2, b.d1, b.d2) < GeomTolerance;
}

}  // namespace

// ---- travel ----

void ContourTravelStart(const ContourSegment& s, double& x, double& y) {
  switch (s.kind) {
    case csLine:
      x = s.d1;
      y = s.d2;
      break;
    case csArcCw:
      ArcPoint(s.d1, s.d2, s.d3, s.d5, x, y);
      break;
    default:
      ArcPoint(s.d1, s.d2, s.d3, s.d4, x, y);
      break;
  }
}

void ContourTravelEnd(const ContourSegment& s, double& x, double& y) {
  switch (s.kind) {
    case csLine:
      x = s.d3;
      y = s.d4;
      break;
    case csArcCw:
      ArcPoint(s.d1, s.d2, s.d3, s.d4, x, y);
      break;
    default:
      ArcPoint(s.d1, s.d2, s.d3, s.d5, x, y);
      break;
  }
}

// ---- crossings ----

int IntersectSegments(double& x, double& y, double ix1, double iy1, double ix2, double iy2,
                      double jx1, double jy1, double jx2, double jy2) {
  const double ax = ix1 - ix2, ay = iy1 - iy2;
  const double bx = jx1 - jx2, by = jy1 - jy2;
  const double det = bx * ay - by * ax;
  if (std::fabs(det) < GeomTolerance) return 0;
  const double wx = jx2 - ix2, wy = jy2 - iy2;
  const double t = (bx * wy - by * wx) / det;
  const double s = (ax * wy - ay * wx) / det;
  if (!(t >= 0.0 && t <= 1.0 && s >= 0.0 && s <= 1.0)) return 0;
  x = ix2 + t * ax;
  y = iy2 + t * ay;
  return 1;
}

int FindContourCrossing(const Contour& list, int i) {
  const int n = static_cast<int>(list.size());
  if (i < 0 || i >= n) return 0;
  const Box bi = SegmentBox(list[i]);
  for (int j = n - 1; j >= i + 2; --j)
    if (SegmentsCross(list[i], bi, list[j], SegmentBox(list[j]))) return j;
  return 0;
}

bool RemoveContourLoops(Contour& list) {
  const int n = static_cast<int>(list.size());
  if (n > 2) {
    // Removal keeps the order, so segments keep their original index here and
    // the removed ones are skipped through a list of successors.
    CrossingIndex index(list);
    std::vector<int> next(n);
    for (int k = 0; k < n; ++k) next[k] = k + 1;
    std::vector<char> alive(n, 1);
    for (int i = 0; i < n; i = next[i]) {
      for (;;) {
        const int neighbour = next[i];
        if (neighbour >= n) break;
        const int k = index.Find(i, neighbour, &alive);
        if (k == 0) break;
        for (int m = neighbour; m < k; m = next[m]) alive[m] = 0;
        next[i] = k;
      }
    }
    int w = 0;
    for (int k = 0; k < n; ++k)
      if (alive[k]) list[w++] = list[k];
    list.resize(w);
  }
  return list.size() > 1;
}

int IsContourSelfCrossing(const Contour& contour) {
  const int n = static_cast<int>(contour.size());
  if (n < 3) return 1;
  CrossingIndex index(contour);
  for (int i = 0; i < n; ++i)
    if (index.Find(i, i + 1, nullptr) != 0) return 0;
  return 1;
}

// ---- joins ----

void JoinToLine(Contour& list, int k) {
  ContourSegment& p = list[k - 1];
  ContourSegment& c = list[k];
  double x, y;
  switch (p.kind) {
    case csLine:
      if (PointDistance(p.d3, p.d4, c.d1, c.d2) < GeomTolerance) return;
      if (!IntersectLineLine(c.d1, c.d2, c.d3, c.d4, p.d1, p.d2, p.d3, p.d4, x, y)) return;
      break;
    case csArcCw:
      if (!LineWithCircle(c, p, Pick::SecondWhenTwo, x, y)) return;
      break;
    case csArcCcw:
      if (!LineWithCircle(c, p, Pick::First, x, y)) return;
      break;
    default:
      return;
  }
  SetJoint(p, c, x, y);
}

void JoinToCwArc(Contour& list, int k) {
  ContourSegment& p = list[k - 1];
  ContourSegment& c = list[k];
  double x, y;
  switch (p.kind) {
    case csLine:
      if (!LineWithCircle(p, c, Pick::First, x, y)) return;
      break;
    case csArcCw:
      if (ConcentricArcs(p, c)) return;
      if (!CircleWithCircle(p, p.d3, c, c.d3, Pick::First, x, y)) return;
      break;
    case csArcCcw:
      if (!CircleWithCircle(p, p.d3, c, -c.d3, Pick::SecondWhenTwo, x, y)) return;
      break;
    default:
      return;
  }
  SetJoint(p, c, x, y);
}

void JoinToCcwArc(Contour& list, int k) {
  ContourSegment& p = list[k - 1];
  ContourSegment& c = list[k];
  double x, y;
  switch (p.kind) {
    case csLine:
      if (!LineWithCircle(p, c, Pick::SecondWhenTwo, x, y)) return;
      break;
    case csArcCw:
      if (!CircleWithCircle(c, c.d3, p, -p.d3, Pick::First, x, y)) return;
      break;
    case csArcCcw:
      if (ConcentricArcs(p, c)) return;
      if (!CircleWithCircle(p, p.d3, c, c.d3, Pick::First, x, y)) return;
      break;
    default:
      return;
  }
  SetJoint(p, c, x, y);
}

bool JoinOffsetSegments(Contour& list) {
  // The joined prefix list[0..w) is kept as a stack: a degenerate segment is
  // dropped where it stands, so the next pair is always the stack's top and the
  // next input, as with removal from the list, without moving the rest of it.
  std::size_t w = 0;
  for (std::size_t r = 0; r < list.size(); ++r) {
    list[w] = list[r];
    ++w;
    if (w == 1) continue;
    const int k = static_cast<int>(w) - 1;
    JoinPair(list, k);
    if (IsDegenerate(list[k - 1])) {
      list[k - 1] = list[k];
      --w;
    }
    if (IsDegenerate(list[w - 1])) --w;
  }
  list.resize(w);
  return list.size() > 1;
}

// ---- offset ----

void AppendCornerArc(Contour& list, int previousKind, int kind, double d, double cornerX,
                     double cornerY, double previousEndX, double previousEndY, double newStartX,
                     double newStartY) {
  constexpr double tol = 0.00005;
  double a1 = AngleSeen(cornerX, cornerY, previousEndX, previousEndY);
  double a2 = AngleSeen(cornerX, cornerY, newStartX, newStartY);
  const double pa1 = DirectionToPseudoAngle(cornerX, cornerY, previousEndX, previousEndY);
  if (std::fabs(a1 - a2) > kPi) {
    if (std::fabs(a1) < tol) {
      a1 = kTwoPi;
    } else if (std::fabs(a2) < tol) {
      a2 = kTwoPi;
    } else if (a1 > a2) {
      a1 -= kTwoPi;
    } else {
      a2 -= kTwoPi;
    }
  }
  const double turn = std::fabs(a1 - a2);
  if (turn > kPi - tol && turn < kPi + tol) {
    // A half turn: which way round is decided by the orientation.
    int orientation = previousKind;
    if (previousKind == csLine) orientation = IsArc(kind) ? kind : 0;
    if (orientation == csArcCw) {
      if (std::fabs(RadianToPseudoAngle(a1) - pa1) > tol) {
        a1 -= kPi;
        a2 -= kPi;
        NormalizeArcAngles(a1, a2);
      }
      if (a1 > a2) std::swap(a1, a2);
    } else if (orientation == csArcCcw) {
      if (std::fabs(RadianToPseudoAngle(a2) - pa1) > tol) {
        a1 -= kPi;
        a2 -= kPi;
        NormalizeArcAngles(a1, a2);
      }
      if (a1 < a2) std::swap(a1, a2);
    }
  }
  if (a1 > a2) {
    ContourSegment arc;
    arc.kind = csArcCw;
    arc.d1 = cornerX;
    arc.d2 = cornerY;
    arc.d3 = d;
    arc.d4 = a2;
    arc.d5 = a1;
    list.push_back(arc);
  }
}

namespace {

// BuildOffsetSegments without its message: false when the list overflows.
bool BuildOffsetList(const Contour& source, Contour& list, double d) {
  list.clear();
  list.reserve(source.size() + source.size() / 2 + 4);
  double ex = 0, ey = 0;       // previous end
  bool haveEnd = false;
  int previousKind = 0;
  for (const ContourSegment& s : source) {
    const bool emitted = !list.empty();
    switch (s.kind) {
      case csLine: {
        double ux, uy;
        UnitVector(s.d1, s.d2, s.d3, s.d4, ux, uy);
        ContourSegment m;
        m.kind = csLine;
        m.d1 = s.d1 - uy * d;
        m.d2 = s.d2 + ux * d;
        m.d3 = s.d3 - uy * d;
        m.d4 = s.d4 + ux * d;
        if (emitted && PointDistance(m.d1, m.d2, ex, ey) > 0.0001)
          AppendCornerArc(list, previousKind, csLine, d, s.d1, s.d2, ex, ey, m.d1, m.d2);
        list.push_back(m);
        ex = m.d3;
        ey = m.d4;
        haveEnd = true;
        break;
      }
      case csArcCw: {
        ContourSegment m = s;
        m.element = -1;
        m.link = -1;
        m.d3 = s.d3 + d;
        double sx, sy, nx, ny;
        ArcPoint(s.d1, s.d2, s.d3, s.d5, sx, sy);
        ArcPoint(m.d1, m.d2, m.d3, m.d5, nx, ny);
        if (emitted && PointDistance(nx, ny, ex, ey) > 0.0001)
          AppendCornerArc(list, previousKind, csArcCw, d, sx, sy, ex, ey, nx, ny);
        list.push_back(m);
        ArcPoint(m.d1, m.d2, m.d3, m.d4, ex, ey);
        haveEnd = true;
        break;
      }
      case csArcCcw: {
        const double r = s.d3 - d;
        if (std::fabs(r) < GeomTolerance) break;  // shrinks to its centre: dropped
        double sx, sy;
        ArcPoint(s.d1, s.d2, s.d3, s.d4, sx, sy);
        if (r < 0.0001) {
          // Shrinks to nothing or turns inside out: the contour goes round its
          // start corner to the centre instead. A first arc has no previous end
          // to come from, so it only sets one.
          if (haveEnd) AppendCornerArc(list, csLine, csArcCcw, d, sx, sy, ex, ey, s.d1, s.d2);
          ex = s.d1;
          ey = s.d2;
          haveEnd = true;
          break;
        }
        ContourSegment m = s;
        m.element = -1;
        m.link = -1;
        m.d3 = r;
        double nx, ny;
        ArcPoint(m.d1, m.d2, m.d3, m.d4, nx, ny);
        if (emitted && PointDistance(nx, ny, ex, ey) > 0.00005)
          AppendCornerArc(list, previousKind, csArcCcw, d, sx, sy, ex, ey, nx, ny);
        list.push_back(m);
        ArcPoint(m.d1, m.d2, m.d3, m.d5, ex, ey);
        haveEnd = true;
        break;
      }
      default:
        break;
    }
    previousKind = s.kind;
    if (static_cast<int>(list.size()) >= kContourWorkLimit) return false;
  }
  return true;
}

enum class OffsetOutcome { Done, TooMany, Failed, Inexact };

// The offset steps on one contour (a copy of original); contour holds the
// last completed step.
OffsetOutcome OffsetInSteps(Contour& contour, const Contour& original, double d) {
  double step = 0.01;
  double total = 0.01;
  Contour out;
  for (;;) {
    if (!BuildOffsetList(contour, out, step)) return OffsetOutcome::TooMany;
    if (!RemoveContourLoops(out) || !JoinOffsetSegments(out)) return OffsetOutcome::Failed;
    for (ContourSegment& s : out)
      if (IsArc(s.kind)) NormalizeArcAngles(s.d4, s.d5);
    contour.swap(out);
    if (total == d)
      return KeepsItsDistance(original, contour, d) ? OffsetOutcome::Done : OffsetOutcome::Inexact;
    if (total + 2.0 > d) {
      step = d - total;
      total = d;
    } else {
      step = 2.0;
      total += 2.0;
    }
  }
}

// Whether segment 0 and the last segment are the halves SplitFirstSegment cut.
bool HoldsSplitHalves(const Contour& c) {
  if (c.size() < 3) return false;
  const ContourSegment& a = c.front();
  const ContourSegment& b = c.back();
  if (a.kind != b.kind) return false;
  if (a.kind == csLine) {
    if (a.d1 != b.d3 || a.d2 != b.d4) return false;
    const double cross = (a.d3 - a.d1) * (b.d4 - b.d2) - (a.d4 - a.d2) * (b.d3 - b.d1);
    const double scale = std::hypot(a.d3 - a.d1, a.d4 - a.d2) * std::hypot(b.d3 - b.d1, b.d4 - b.d2);
    return std::fabs(cross) <= 1e-9 * scale;
  }
  if (!IsArc(a.kind) || a.d1 != b.d1 || a.d2 != b.d2 || a.d3 != b.d3) return false;
  return a.kind == csArcCw ? a.d5 == b.d4 : a.d4 == b.d5;
}

double SegmentLength(const ContourSegment& s) {
  if (s.kind == csLine) return std::hypot(s.d3 - s.d1, s.d4 - s.d2);
  return std::fabs(s.d3 * (s.d5 - s.d4));
}

}  // namespace

const char* ContourFailureText(ContourFailure failure) {
  switch (failure) {
    case ContourFailure::TooManySegments: return "輪郭構成要素超過";
    case ContourFailure::OffsetFailed: return "輪郭オフセットに失敗しました";
    default: return "";
  }
}

int BuildOffsetSegments(const Contour& source, Contour& list, double d, ContourFailure& failure) {
  if (BuildOffsetList(source, list, d)) return 1;
  failure = ContourFailure::TooManySegments;
  return 0;
}



int OffsetContour(Contour& contour, double d, ContourFailure& failure) {
  if (!std::isfinite(d) || std::fabs(d) < GeomTolerance) return 0;
  const Contour given = contour;
  OffsetOutcome outcome = OffsetInSteps(contour, given, d);
  if (outcome == OffsetOutcome::Inexact && HoldsSplitHalves(given)) {
    // A loop across the joint cannot be cut out (loops are removed between a
    // segment and a later one), so when the joint lies on a piece the offset
    // consumes, what is left is not the offset. The joint then goes into the
    // middle of one of the longest other segments, and the offset is redone.
    // The retries' own failures are not reported: only the outcome counts.
    ContourFailure ignored = ContourFailure::None;
    Contour whole = given;
    if (MergeSplitSegment(whole, ignored)) {
      std::vector<int> order;
      for (int k = 1; k < static_cast<int>(whole.size()); ++k) order.push_back(k);
      std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return SegmentLength(whole[a]) > SegmentLength(whole[b]);
      });
      if (order.size() > 4) order.resize(4);
      for (int first : order) {
        Contour attempt(whole.begin() + first, whole.end());
        attempt.insert(attempt.end(), whole.begin(), whole.begin() + first);
        if (!SplitFirstSegment(attempt, ignored)) break;
        const Contour start = attempt;
        if (OffsetInSteps(attempt, start, d) == OffsetOutcome::Done) {
          contour.swap(attempt);
          return 1;
        }
      }
    }
  }
  switch (outcome) {
    case OffsetOutcome::Done:
      return 1;
    case OffsetOutcome::TooMany:
      failure = ContourFailure::TooManySegments;
      return 0;
    default:
      failure = ContourFailure::OffsetFailed;
      return 0;
  }
}

int SplitFirstSegment(Contour& contour, ContourFailure& failure) {
  if (contour.empty()) return 0;
  if (static_cast<int>(contour.size()) >= kContourWorkLimit) {
    failure = ContourFailure::TooManySegments;
    return 0;
  }
  ContourSegment first = contour[0];
  ContourSegment copy = first;
  switch (first.kind) {
    case csLine: {
      const double mx = (first.d1 + first.d3) / 2.0;
      const double my = (first.d2 + first.d4) / 2.0;
      first.d1 = mx;
      first.d2 = my;
      copy.d3 = mx;
      copy.d4 = my;
      break;
    }
    case csArcCw: {
      const double mid = first.d4 + std::fabs(first.d5 - first.d4) / 2.0;
      first.d5 = mid;
      copy.d4 = mid;
      break;
    }
    case csArcCcw: {
      const double mid = first.d4 + std::fabs(first.d5 - first.d4) / 2.0;
      first.d4 = mid;
      copy.d5 = mid;
      break;
    }
    default:
      break;
  }
  contour[0] = first;
  contour.push_back(copy);
  return 1;
}

int MergeSplitSegment(Contour& contour, ContourFailure& failure) {
  if (contour.size() < 2) return 0;
  const ContourSegment last = contour.back();
  contour.pop_back();
  ContourSegment& first = contour[0];
  if (first.kind != last.kind) {
    failure = ContourFailure::OffsetFailed;
    return 0;
  }
  constexpr double tol = 0.00005;
  // Arc angles that are a whole turn apart name the same point.
  auto matchAngles = [&](double target, double value, double& shift) {
    shift = 0.0;
    const double diff = target - value;
    if (std::fabs(diff) <= tol) return true;
    if (std::fabs(diff - kTwoPi) <= tol) shift = kTwoPi;
    else if (std::fabs(diff + kTwoPi) <= tol) shift = -kTwoPi;
    else return false;
    return true;
  };
  double shift;
  switch (first.kind) {
    case csLine:
      if (PointDistance(first.d1, first.d2, last.d3, last.d4) > tol) return 0;
      first.d1 = last.d1;
      first.d2 = last.d2;
      return 1;
    case csArcCw:
      if (!matchAngles(first.d5, last.d4, shift)) {
        failure = ContourFailure::OffsetFailed;
        return 0;
      }
      first.d5 = last.d5 + shift;
      return 1;
    case csArcCcw:
      if (!matchAngles(first.d4, last.d5, shift)) {
        failure = ContourFailure::OffsetFailed;
        return 0;
      }
      first.d4 = last.d4 + shift;
      return 1;
    default:
      return 0;
  }
}

// ---- containment and reversal ----

bool IsPointInContour(const Contour& contour, double x, double y) {
  // Crossings of the upward ray from the point, unbounded. Every piece counts
  // under the half-open rule "one end at or left of x, the other right of it",
  // so a ray through a shared end point is counted once; arcs are cut into
  // pieces that run one way in x (at the angles 0 and pi) for the same rule.
  // Each segment starts exactly where the one before it ended, so that small
  // gaps in the chain, or one point computed from angles a turn apart, cannot
  // make a crossing count twice or not at all.
  double px = 0, py = 0;
  bool any = false;
  for (auto it = contour.rbegin(); it != contour.rend() && !any; ++it) {
    if (it->kind == csLine || IsArc(it->kind)) {
      ContourTravelEnd(*it, px, py);
      any = true;
    }
  }
  if (!any) return false;
  bool inside = false;
  auto piece = [&](double xs, double xe, double yAtX) {
    if ((xs <= x) != (xe <= x) && yAtX > y) inside = !inside;
  };
  for (const ContourSegment& s : contour) {
    if (s.kind == csLine) {
      if ((px <= x) != (s.d3 <= x)) piece(px, s.d3, py + (x - px) * (s.d4 - py) / (s.d3 - px));
      px = s.d3;
      py = s.d4;
      continue;
    }
    if (!IsArc(s.kind)) continue;
    const double cx = s.d1, cy = s.d2, r = s.d3;
    // The arc runs counter-clockwise from d4 to d5, at most one turn.
    const double a0 = s.d4;
    double a1 = s.d5;
    if (a1 < a0) a1 += kTwoPi * std::ceil((a0 - a1) / kTwoPi);
    if (a1 - a0 > kTwoPi) a1 = a0 + kTwoPi;
    // Angles where the arc is cut, in travel order.
    double cuts[8];
    int n = 0;
    cuts[n++] = a0;
    for (double c = (std::floor(a0 / kPi) + 1.0) * kPi; c < a1 && n < 7; c += kPi) cuts[n++] = c;
    cuts[n++] = a1;
    if (s.kind == csArcCw) std::reverse(cuts, cuts + n);
    double endX, endY;
    ContourTravelEnd(s, endX, endY);
    const double dx = x - cx;
    const double h = std::sqrt(std::max(0.0, r * r - dx * dx));
    for (int i = 0; i + 1 < n; ++i) {
      const double xe = i + 2 == n ? endX : cx + r * std::cos(cuts[i + 1]);
      const double upper = r * std::sin((cuts[i] + cuts[i + 1]) / 2.0) > 0 ? 1.0 : -1.0;
      piece(px, xe, cy + upper * h);
      px = xe;
    }
    py = endY;
  }
  return inside;
}

void ReverseContour(Contour& contour) {
  const std::size_t n = contour.size();
  for (std::size_t i = 0; i < n / 2; ++i) {
    ContourSegment& a = contour[i];
    ContourSegment& b = contour[n - 1 - i];
    std::swap(a.kind, b.kind);
    std::swap(a.element, b.element);
    std::swap(a.d1, b.d1);
    std::swap(a.d2, b.d2);
    std::swap(a.d3, b.d3);
    std::swap(a.d4, b.d4);
    std::swap(a.d5, b.d5);
  }
  for (ContourSegment& s : contour) {
    if (s.kind == csLine) {
      std::swap(s.d1, s.d3);
      std::swap(s.d2, s.d4);
    } else if (s.kind == csArcCw) {
      s.kind = csArcCcw;
    } else if (s.kind == csArcCcw) {
      s.kind = csArcCw;
    }
  }
}

}  // namespace korvo

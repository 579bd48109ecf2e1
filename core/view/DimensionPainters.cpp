/*
 * Lays out the dimension kinds in drawing units into a GeometrySink. LayoutKind builds a
 * DimLayouter over the sink, the layout sizes and the window whose pool holds the texts, then
 * calls the method for the element's kind. Each method reads points from float slot pairs and
 * texts from pool indices. The shared pieces are DimLine for straight dimension lines with their
 * arrows, DimArcLine for angle arcs, and text helpers that lift the main text off its line and
 * stack tolerances after it. The Paint functions run the same layouts through a ScreenSink with
 * ScreenDimLayout, and PaintDimension stores the result in the element's esDisplayed bit.
 */
#include "core/view/DimensionPainters.h"

#include "core/Child.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/view/GeometrySink.h"
#include "core/view/StrokeFont.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace korvo {

namespace {

struct Pt {
  double x, y;
};
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }
double Dist(Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y); }
Pt Unit(Pt from, Pt to) {
  Pt u;
  UnitVector(from.x, from.y, to.x, to.y, u.x, u.y);
  return u;
}
Pt Dir(double angle) { return {std::cos(angle), std::sin(angle)}; }
// Moved by h perpendicular to a text's base line, towards its top.
Pt Lift(Pt p, double angle, double h) { return p + h * Dir(angle + kPi / 2); }
// Direction of p seen from v in [0, 2 pi).
double DirectionAngle(Pt v, Pt p) { return PseudoAngleToRadian(DirectionToPseudoAngle(v.x, v.y, p.x, p.y)); }
// kept comes from ComputeUprightTextAngle; the layouts below use it to decide where the text's
// length is added to a line or arrow tail.
double Upright(Pt a, Pt b, int& kept) { return ComputeUprightTextAngle(nullptr, kept, a.x, a.y, b.x, b.y); }

Pt SlotPoint(const ElementData& r, int slot) { return {r.Float(slot), r.Float(slot + 1)}; }

// One dimension being laid out.
class DimLayouter {
 public:
  DimLayouter(GeometrySink& sink, const DimLayout& layout, const TDrawing* texts, bool slant)
      : sink_(sink), L_(layout), texts_(texts), slant_(slant) {}

  const std::string& TextOf(std::int32_t index) const { return GetPoolText(texts_, index); }

  bool Line(Pt a, Pt b) { return sink_.Segment(a.x, a.y, b.x, b.y); }

  bool Arrowhead(Pt tail, Pt tip) { return LayoutArrowhead(sink_, L_, tail.x, tail.y, tip.x, tip.y); }

  // The two strokes of an arrow with its tip at p and its base at base, the
  // wings along n.
  void Wings(Pt base, Pt n, Pt p) {
    Line(base + L_.ArrowHalfWidth * n, p);
    Line(p, base - L_.ArrowHalfWidth * n);
  }

  // Returns the text angle. a becomes the end nearer t. When t projects within a-b, the line joins
  // the ends and each arrow's base lies ArrowLength inside, so the heads point out. When t lies
  // past an end, the line runs past it by t's distance plus len (len is dropped if kept), runs out
  // by OutLen at the other end, and the bases move outside so the heads point in. Example: a
  // (0,0), b (10,0) and ArrowLength 2 put the bases at 2 and 8 inside, at -2 and 12 outside.
  double DimLine(Pt a, Pt b, Pt t, double len) {
    if (Dist(a, t) > Dist(b, t)) std::swap(a, b);
    int kept;
    const double angle = Upright(a, b, kept);
    const Pt u = Unit(a, b), n{-u.y, u.x};
    double s = L_.ArrowLength;
    switch (ProjectionSide(a.x, a.y, b.x, b.y, t.x, t.y)) {
      case -1: {
        const double d = Dist(a, t) + (kept ? 0 : len);
        Line(a - d * u, b + L_.OutLen * u);
        s = -L_.ArrowLength;
        break;
      }
      case 1: {
        const double d = Dist(b, t) + (kept ? 0 : len);
        Line(a - L_.OutLen * u, b + d * u);
        s = -L_.ArrowLength;
        break;
      }
      default: Line(a, b); break;
    }
    Wings(a + s * u, n, a);
    Wings(b - s * u, n, b);
    return angle;
  }

  // r is t's distance from v, kept above zero because the run-out angles below divide by it. The
  // whole arc from a1 to a2 is drawn first.
  void DimArcLine(Pt v, double a1, double a2, Pt t, double half) {
    double r = Dist(t, v);
    if (r < 0.0001) r = 0.00005;
    sink_.Arc(v.x, v.y, r, a1, a2);
    const Pt m1 = Dir(a1), m2 = Dir(a2);
    const Pt s = v + r * m1, e = v + r * m2;
    const double aw = L_.ArrowLength, ah = L_.ArrowHalfWidth;
    if (PseudoAngleInArc(v.x, v.y, a1, a2, t.x, t.y)) {
      // Text inside the angle: the heads inside, pointing out.
      const Pt bs = s + aw * Pt{-m1.y, m1.x}, be = e + aw * Pt{m2.y, -m2.x};
      Line(s, bs - ah * m1);
      Line(s, bs + ah * m1);
      Line(e, be + ah * m2);
      Line(e, be - ah * m2);
      return;
    }
    // Text outside the angle: over is the angle of the run-out and text is the angle of half the
    // text's width. The end nearer t gets an arc out to t's direction plus that half-width, so the
    // arc runs under the text; the other end runs on by over. Example: r 20 and half 5 give text =
    // atan(0.25), about 0.245 rad.
    const double over = std::atan(1.5 * L_.ArcRunOut / r), text = std::atan(half / r);
    const double at = DirectionAngle(v, t);
    double sx, sy, ex, ey;
    PointOnCircleAt(v.x, v.y, r, RadianToPseudoAngle(a1), sx, sy);
    PointOnCircleAt(v.x, v.y, r, RadianToPseudoAngle(a2), ex, ey);
    auto arc = [&](double from, double to) {
      if (L_.NormalizeArcs) NormalizeArcAngles(from, to);
      sink_.Arc(v.x, v.y, r, from, to);
    };
    if (Dist({sx, sy}, t) < Dist({ex, ey}, t)) {
      arc(at - text, a1);
      arc(a2, a2 + over);
    } else {
      arc(a1 - over, a1);
      arc(a2, at + text);
    }
    // The heads outside, pointing in.
    const Pt bs = s + aw * Pt{m1.y, -m1.x}, be = e + aw * Pt{-m2.y, m2.x};
    Line(s, bs + ah * m1);
    Line(s, bs - ah * m1);
    Line(e, be - ah * m2);
    Line(e, be + ah * m2);
  }

  // Main texts are laid out at size 3.2 and tolerances at 1.6; an empty tolerance draws nothing.
  bool MainText(const std::string& text, Pt at, double angle) {
    return sink_.Text(slant_, text, at.x, at.y, angle, 3.2);
  }
  void SmallText(const std::string& text, Pt at, double angle) {
    if (!text.empty()) sink_.Text(slant_, text, at.x, at.y, angle, 1.6);
  }

  // Tolerances are drawn when a dimension has any (a missing one stays
  // empty), or only when it has both where the layout asks so.
  bool HasTolerances(std::int32_t upper, std::int32_t lower) const {
    return L_.BothTolerances ? upper != -1 && lower != -1 : upper != -1 || lower != -1;
  }

  // Width of the tolerance column, by bytes or by characters.
  double ToleranceWidth(std::int32_t upper, std::int32_t lower, bool bytes) const {
    if (!HasTolerances(upper, lower)) return 0;
    auto len = [&](std::int32_t i) {
      const std::string& t = TextOf(i);
      return bytes ? TextByteCount(t) : TextCharCount(t);
    };
    // Example: tolerances of 4 and 5 give 5 * 1.6 * DimScale = 8 * DimScale.
    return std::max(len(upper), len(lower)) * 1.6 * L_.DimScale;
  }

  // The main text lifted off the line at T and the tolerances after it.
  bool TextsAlongLine(Pt t, double angle, std::int32_t main, std::int32_t upper, std::int32_t lower) {
    const std::string& text = TextOf(main);
    const bool visible = MainText(text, Lift(t, angle, L_.TextShift), angle);
    if (HasTolerances(upper, lower)) {
      // The tolerances start where the main text ends, chars * Pitch along the angle. The lower
      // one is lifted 0.7 DimScale and the upper 3.1 DimScale. Only the main text's visibility is
      // returned.
      const Pt base = t + TextCharCount(text) * L_.Pitch * Dir(angle);
      SmallText(TextOf(lower), Lift(base, angle, 0.7 * L_.DimScale), angle);
      SmallText(TextOf(upper), Lift(base, angle, 3.1 * L_.DimScale), angle);
    }
    return visible;
  }

  // Slots 0-1 hold the text point t, 2-5 the two measured points, and 6-7 the extension direction
  // d. q is a second point on the dimension line through t, at right angles to d. e is each
  // point's signed distance to that line, and f is the point moved along d by e, onto the
  // dimension line.
  bool Linear(const ElementData& r) {
    const Pt t = SlotPoint(r, 0), p[2] = {SlotPoint(r, 2), SlotPoint(r, 4)}, d = SlotPoint(r, 6);
    const Pt q = t + 100 * Pt{d.y, -d.x};
    Pt f[2];
    double e[2];
    for (int i = 0; i < 2; ++i) {
      e[i] = SignedLineDistance(q.x, q.y, t.x, t.y, p[i].x, p[i].y);
      f[i] = p[i] + e[i] * d;
    }
    sink_.RefMark(t.x, t.y);
    for (int i = 0; i < 2; ++i) {
      // A point already on the dimension line gets no extension line. Otherwise the line runs from
      // Gap off the point to OverLen past the dimension line; for example, e 10, Gap 1 and OverLen
      // 2 draw it from 1 to 12 along d.
      if (std::fabs(e[i]) <= 0.00005) continue;
      if (e[i] > 0)
        Line(p[i] + L_.Gap * d, p[i] + (e[i] + L_.OverLen) * d);
      else
        Line(p[i] - L_.Gap * d, p[i] + (e[i] - L_.OverLen) * d);
    }
    const std::int32_t main = r.Int(10), upper = r.Int(11), lower = r.Int(12);
    // The main text plus a tolerance column counted in bytes is how far DimLine extends the line
    // when the text sits outside.
    const double len = TextCharCount(TextOf(main)) * L_.Pitch + ToleranceWidth(upper, lower, true);
    const double angle = DimLine(f[0], f[1], t, len);
    return TextsAlongLine(t, angle, main, upper, lower);
  }

  // Slots hold the text point t, the edge ends p1 and p2, and the direction d. x is where the
  // leader through t along d's normal meets the edge line.
  bool Chamfer(const ElementData& r) {
    Pt t = SlotPoint(r, 0);
    const Pt p1 = SlotPoint(r, 2), p2 = SlotPoint(r, 4), d = SlotPoint(r, 6);
    const Pt normal{-d.y, d.x};
    const Pt q = t + 100 * normal;
    sink_.RefMark(t.x, t.y);
    // An edge parallel to its leader has no foot; the text point stands in.
    Pt x = t;
    IntersectLineLine(p1.x, p1.y, p2.x, p2.y, t.x, t.y, q.x, q.y, x.x, x.y);
    // A foot falling on t moves t 0.1 along the normal, so the arrow and the text angle have a
    // direction.
    if (Dist(x, t) < 0.00005) t = t + 0.1 * normal;
    int kept;
    const double angle = Upright(x, t, kept);
    const std::string& text = TextOf(r.Int(10));
    // When kept is set, the arrow's tail moves past t by the text's byte length, so the leader
    // runs under the text.
    if (kept)
      Arrowhead(t + TextByteCount(text) * L_.Pitch * Unit(x, t), x);
    else
      Arrowhead(t, x);
    // When t projects outside the edge, an extension line runs from p1 (side -1) or p2 (side 1),
    // starting Gap off the edge and reaching OverLen beyond x; otherwise none is drawn.
    switch (ProjectionSide(p1.x, p1.y, p2.x, p2.y, t.x, t.y)) {
      case -1: Line(p1 - L_.Gap * d, x - L_.OverLen * d); break;
      case 1: Line(p2 + L_.Gap * d, x + L_.OverLen * d); break;
      default: break;
    }
    return MainText(text, Lift(t, angle, L_.TextShift), angle);
  }

  // Slots hold the text point t, the centre c, the radius at 4, the offset at 5 and the text at 8.
  // A t on the centre is moved 1 along x so the directions below exist.
  bool Radius(const ElementData& r, bool inside) {
    Pt t = SlotPoint(r, 0);
    const Pt c = SlotPoint(r, 2);
    const double radius = r.Float(4), offset = r.Float(5);
    if (t.x == c.x && t.y == c.y) t.x += 1;
    sink_.RefMark(t.x, t.y);
    const std::string& text = TextOf(r.Int(8));
    const double textLength = TextByteCount(text) * L_.Pitch;
    int kept;
    double angle;
    if (inside) {
      // Inside: the arrow runs from t to the circle point a on the far side of c; its tail moves
      // back by the text length when kept is set.
      const Pt u = Unit(t, c), a = c + radius * u;
      angle = Upright(a, c, kept);
      Arrowhead(t + (kept ? -textLength : 0.0) * u, a);
    } else {
      const Pt u = Unit(c, t);
      // Outside: a is the circle point toward t, and s is the centre moved out by offset. A t
      // beyond the circle gets the line s-a plus an arrow from t onto the circle; a t inside gets
      // a single arrow from s to a. Example: c (0,0), radius 10, offset 0 and t (20,0) draw the
      // line from 0 to 10 and an arrow from 20 to 10.
      const Pt s = offset != 0 ? c + offset * u : c, a = c + radius * u;
      angle = Upright(s, a, kept);
      if (Dist(t, c) > radius) {
        Line(s, a);
        Arrowhead(t + (kept ? textLength : 0.0) * u, a);
      } else {
        Arrowhead(s, a);
      }
    }
    return MainText(text, Lift(t, angle, L_.TextShift), angle);
  }

  bool Diameter(const ElementData& r) {
    const Pt t = SlotPoint(r, 0), c = SlotPoint(r, 2);
    const double radius = r.Float(4);
    sink_.RefMark(t.x, t.y);
    // The dimension line is the diameter toward t, or along x when t sits on the centre. Example:
    // centre (0,0), radius 5 and t (3,4) give the ends (3,4) and (-3,-4).
    const Pt u = Dist(t, c) < 0.00005 ? Pt{1, 0} : Unit(c, t);
    const std::int32_t main = r.Int(8), upper = r.Int(9), lower = r.Int(10);
    const double len = TextCharCount(TextOf(main)) * L_.Pitch + ToleranceWidth(upper, lower, true);
    const double angle = DimLine(c + radius * u, c - radius * u, t, len);
    return TextsAlongLine(t, angle, main, upper, lower);
  }

  // Slots hold the text point t, the vertex v, the arc angles a1 and a2 in radians, leg lengths at
  // 6 and 7, the text at 10, and tolerances at 11 and 12. A t on the vertex moves 0.1 along the
  // bisector.
  bool Angle(const ElementData& r) {
    Pt t = SlotPoint(r, 0);
    const Pt v = SlotPoint(r, 2);
    const double a1 = r.Float(4), a2 = r.Float(5), leg[2] = {r.Float(6), r.Float(7)};
    const std::string& text = TextOf(r.Int(10));
    const int chars = TextCharCount(text);
    const double R = Dist(t, v), h = chars * 1.6 * L_.DimScale;
    sink_.RefMark(t.x, t.y);
    if (R < 0.00005) t = t + 0.1 * Dir(a1 + (a2 - a1) / 2);
    const double a = DirectionAngle(v, t);
    Pt start;
    double textAngle;
    // The text runs across the radius through t. Example: t straight above v (a = pi/2) gives
    // angle 0 and a start moved left by h and up by DimScale. Straight below (3 pi/2) also gives
    // 0, with the start moved left by h and up by 2 DimScale.
    if (a < kPi) {
      start = t + L_.DimScale * Dir(a) + h * Dir(a + kPi / 2);
      textAngle = a - kPi / 2;
    } else {
      start = t - 2 * L_.DimScale * Dir(a) + h * Dir(a - kPi / 2);
      textAngle = a - 3 * kPi / 2;
    }
    DimArcLine(v, a1, a2, t, chars * 0.5 * L_.Pitch);
    const double angles[2] = {a1, a2};
    for (int i = 0; i < 2; ++i) {
      // A leg gets an extension line only when its end is more than LegThreshold from the arc
      // radius R. The line starts Gap off the leg's end (0 with LegFromEnd) and runs OverLen past
      // the arc. Example: Gap 1 and OverLen 2 with R 30 draw from 11 to 32 for leg 10, and from 39
      // to 28 for leg 40.
      if (!(std::fabs(R - leg[i]) > L_.LegThreshold)) continue;
      const Pt e = Dir(angles[i]);
      const double gap = L_.LegFromEnd ? 0.0 : L_.Gap;
      Line(v + (R > leg[i] ? leg[i] + gap : leg[i] - gap) * e,
           v + (leg[i] < R ? R + L_.OverLen : R - L_.OverLen) * e);
    }
    const bool visible = MainText(text, start, textAngle);
    const std::int32_t upper = r.Int(11), lower = r.Int(12);
    if (HasTolerances(upper, lower)) {
      // The tolerances follow t moved by half the characters, using integer division, at the
      // pitch; the text's start is not used.
      const Pt base = t + (chars / 2) * L_.Pitch * Dir(textAngle);
      SmallText(TextOf(lower), Lift(base, textAngle, 0.7 * L_.DimScale), textAngle);
      SmallText(TextOf(upper), Lift(base, textAngle, 3.1 * L_.DimScale), textAngle);
    }
    return visible;
  }

  // Slots hold the leader point l, the target p, and texts at 4 and 5. A shelf as long as the
  // first text's bytes at the pitch leaves l away from p, and both rows start at its left end.
  // Example: l.x 10, p.x 20 and len 8 give a shelf from 10 to 2, with both texts at x 2. Only the
  // second row's visibility is returned.
  bool Coordinate(const ElementData& r) {
    const Pt l = SlotPoint(r, 0), p = SlotPoint(r, 2);
    const std::string& xText = TextOf(r.Int(4));
    const double len = TextByteCount(xText) * L_.Pitch;
    Arrowhead(l, p);
    double x0;
    if (p.x > l.x) {
      x0 = l.x - len;
      Line(l, {x0, l.y});
    } else {
      x0 = l.x;
      Line(l, {l.x + len, l.y});
    }
    MainText(xText, {x0, l.y + 4.7 * L_.DimScale}, 0);
    return MainText(TextOf(r.Int(5)), {x0, l.y + L_.TextShift}, 0);
  }

  // Slots hold the text point t, the measured point p, the jog point j, the shelf length at 6
  // (times DimScale) and the text at 9. Other directions draw nothing and return false. e is the
  // shelf's far end and from is p moved Gap along the direction. A p on t's row (right, left) or
  // column (up, down) gets one line from from to e; otherwise the path is from, j, t, e. The text
  // always starts at the shelf's left or lower end: t for right and up, e for left and down.
  bool Auto(const ElementData& r, int direction) {
    const Pt t = SlotPoint(r, 0), p = SlotPoint(r, 2), j = SlotPoint(r, 4);
    const double lt = r.Float(6) * L_.DimScale, gap = L_.Gap, shift = L_.TextShift;
    Pt e, from, at;
    bool aligned;
    double angle = 0;
    switch (direction) {
      case adRight:
        e = {t.x + lt, t.y}, from = {p.x + gap, p.y}, aligned = p.y == t.y, at = {t.x, t.y + shift};
        break;
      case adUp:
        e = {t.x, t.y + lt}, from = {p.x, p.y + gap}, aligned = p.x == t.x, at = {t.x - shift, t.y};
        angle = kPi / 2;
        break;
      case adLeft:
        e = {t.x - lt, t.y}, from = {p.x - gap, p.y}, aligned = p.y == t.y, at = {e.x, t.y + shift};
        break;
      case adDown:
        e = {t.x, t.y - lt}, from = {p.x, p.y - gap}, aligned = p.x == t.x, at = {t.x - shift, e.y};
        angle = kPi / 2;
        break;
      default: return false;
    }
    if (aligned) {
      Line(from, e);
    } else {
      Line(from, j);
      Line(j, t);
      Line(t, e);
    }
    return MainText(TextOf(r.Int(9)), at, angle);
  }

  // Datum dimensions: vertical (x) or horizontal (y) leader from the point.
  bool Datum(const ElementData& r, bool alongY) {
    const Pt p = SlotPoint(r, 2);
    const std::int32_t main = r.Int(9), upper = r.Int(10), lower = r.Int(11);
    const std::string& text = TextOf(main);
    // len adds the tolerance column, counted in bytes or characters as the layout says, so a
    // leader reaching past the text covers the tolerances too. run is the main text alone, where
    // the tolerances start.
    const double len = TextCharCount(text) * L_.Pitch + ToleranceWidth(upper, lower, L_.DatumColumnInBytes);
    const double run = TextCharCount(text) * L_.Pitch;
    const double ds = L_.DimScale;
    bool visible;
    if (alongY) {  // ekDimDatumX: text up the leader at x = P.x
      const double ty = r.Float(1);
      sink_.RefMark(p.x, ty);
      if (p.y < ty)
        Line({p.x, p.y + L_.Gap}, {p.x, ty + len});
      else
        Line({p.x, p.y - L_.Gap}, {p.x, ty});
      visible = MainText(text, {p.x - L_.TextShift, ty}, kPi / 2);
      if (HasTolerances(upper, lower)) {
        SmallText(TextOf(lower), {p.x - 0.7 * ds, ty + run}, kPi / 2);
        SmallText(TextOf(upper), {p.x - 3.1 * ds, ty + run}, kPi / 2);
      }
    } else {  // ekDimDatumY: text along the leader at y = P.y
      const double tx = r.Float(0);
      sink_.RefMark(tx, p.y);
      if (p.x < tx)
        Line({p.x + L_.Gap, p.y}, {tx + len, p.y});
      else
        Line({p.x - L_.Gap, p.y}, {tx, p.y});
      visible = MainText(text, {tx, p.y + L_.TextShift}, 0);
      if (HasTolerances(upper, lower)) {
        SmallText(TextOf(lower), {tx + run, p.y + 0.7 * ds}, 0);
        SmallText(TextOf(upper), {tx + run, p.y + 3.1 * ds}, 0);
      }
    }
    return visible;
  }

 private:
  GeometrySink& sink_;
  // The sink and layout are held by reference, so a layouter must not outlive them; PaintDimLine
  // and PaintDimArcLine keep the layout in a local for that reason.
  const DimLayout& L_;
  const TDrawing* texts_;
  bool slant_;
};

// inside matters only to radius dimensions and direction only to auto dimensions.
bool LayoutKind(GeometrySink& sink, const DimLayout& layout, const TDrawing* texts, int kind,
                bool slant, bool inside, int direction, const ElementData& r) {
  DimLayouter d(sink, layout, texts, slant);
  switch (kind) {
    case ekDimLinear: return d.Linear(r);
    case ekDimChamfer: return d.Chamfer(r);
    case ekDimRadius: return d.Radius(r, inside);
    case ekDimDiameter: return d.Diameter(r);
    case ekDimAngle: return d.Angle(r);
    case ekDimCoordinate: return d.Coordinate(r);
    case ekDimAuto: return d.Auto(r, direction);
    case ekDimDatumX: return d.Datum(r, true);
    case ekDimDatumY: return d.Datum(r, false);
    default: return false;
  }
}

bool PaintKind(TChildForm* form, int kind, bool slant, bool inside, int direction,
               const ElementData& r) {
  ScreenSink sink(form, 0);
  return LayoutKind(sink, ScreenDimLayout(form), form, kind, slant, inside, direction, r);
}

}  // namespace

// Fills the layout from the form's seven scaled sizes and the current page's DimScale; s[2] fills
// both the third member and the last.
DimLayout ScreenDimLayout(const TChildForm* form) {
  const double* s = form->ScaledDimSizes;
  return {s[0], s[1], s[2], s[3], s[4], s[5], s[6], form->Pages[form->CurrentPage].DimScale, s[2]};
}

// The base lies ArrowLength back from the tip along tail-to-tip, with the wings ArrowHalfWidth
// either side of it. The shaft comes last and its result is returned. Example: tail (0,0), tip
// (10,0), length 3 and half-width 1 give wings to (7,1) and (7,-1).
bool LayoutArrowhead(GeometrySink& sink, const DimLayout& layout, double x1, double y1, double x2,
                     double y2) {
  double ux, uy;
  UnitVector(x1, y1, x2, y2, ux, uy);
  const double bx = x2 - layout.ArrowLength * ux, by = y2 - layout.ArrowLength * uy;
  const double nx = -uy * layout.ArrowHalfWidth, ny = ux * layout.ArrowHalfWidth;
  sink.Segment(x2, y2, bx + nx, by + ny);
  sink.Segment(x2, y2, bx - nx, by - ny);
  return sink.Segment(x1, y1, x2, y2);
}

bool LayoutDimension(GeometrySink& sink, const DimLayout& layout, const TDrawing* texts,
                     const ElementHeader& header, const ElementData& record) {
  // The header's line-type field is passed as the direction, which only auto dimensions read.
  return LayoutKind(sink, layout, texts, header.Kind(), header.Slant(), header.Inside(),
                    header.LineType(), record);
}

bool PaintArrowhead(TChildForm* form, double x1, double y1, double x2, double y2) {
  ScreenSink sink(form, 0);
  return LayoutArrowhead(sink, ScreenDimLayout(form), x1, y1, x2, y2);
}

double PaintDimLine(TChildForm* form, double ax, double ay, double bx, double by, double tx,
                    double ty, double len) {
  ScreenSink sink(form, 0);
  const DimLayout layout = ScreenDimLayout(form);
  return DimLayouter(sink, layout, form, false).DimLine({ax, ay}, {bx, by}, {tx, ty}, len);
}

void PaintDimArcLine(TChildForm* form, double vx, double vy, double a1, double a2, double tx,
                     double ty, double half) {
  ScreenSink sink(form, 0);
  const DimLayout layout = ScreenDimLayout(form);
  DimLayouter(sink, layout, form, false).DimArcLine({vx, vy}, a1, a2, {tx, ty}, half);
}

bool PaintDimLinear(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekDimLinear, slant, false, 0, record);
}
bool PaintDimChamfer(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekDimChamfer, slant, false, 0, record);
}
bool PaintDimRadius(TChildForm* form, bool slant, bool inside, const ElementData& record) {
  return PaintKind(form, ekDimRadius, slant, inside, 0, record);
}
bool PaintDimDiameter(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekDimDiameter, slant, false, 0, record);
}
bool PaintDimAngle(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekDimAngle, slant, false, 0, record);
}
bool PaintDimCoordinate(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekDimCoordinate, slant, false, 0, record);
}
bool PaintDimAuto(TChildForm* form, bool slant, int direction, const ElementData& record) {
  return PaintKind(form, ekDimAuto, slant, false, direction, record);
}
bool PaintDimDatumX(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekDimDatumX, slant, false, 0, record);
}
bool PaintDimDatumY(TChildForm* form, bool slant, const ElementData& record) {
  return PaintKind(form, ekDimDatumY, slant, false, 0, record);
}

// Indices outside the store and kinds that are not dimensions are left untouched. Otherwise the
// layout is drawn, and esDisplayed is set or cleared by whether it showed.
void PaintDimension(TChildForm* form, std::int32_t index) {
  if (index < 0 || index >= form->ElementCount) return;
  const ElementHeader& h = form->ElementHeaders[index];
  if (h.Kind() < ekDimLinear || h.Kind() > ekDimDatumY) return;
  ScreenSink sink(form, 0);
  const bool visible = LayoutDimension(sink, ScreenDimLayout(form), form, h, form->ElementRecords[index]);
  ElementState& state = form->ElementStates[index];
  state = visible ? (state | esDisplayed) : (state & ~esDisplayed);
}

}  // namespace korvo

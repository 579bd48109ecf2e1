#include "annotation/DimCommands.h"

#include "annotation/DimAuto.h"

#include "core/input/CommandSteps.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementRecords.h"
#include "core/geometry/Geometry.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>
#include <utility>

namespace korvo {

namespace {


constexpr double kCoordTolerance = 0.00005;  // coordinates that count as equal
constexpr double kMinDistance = 0.001;       // shorter distances are no distance

enum class Measure { Horizontal, Vertical, Distance };

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

bool PointLike(std::uint8_t kind) { return kind == ekPoint || kind == ekSymbol || kind == ekEllipse; }
bool Round(std::uint8_t kind) { return kind == ekCircle || kind == ekArc; }

// One side of the pick pair, so that both sides go through the same rules.
struct Pick {
  std::uint8_t& Kind;
  ElementData& Data;
  double& X;  // where the element was picked
  double& Y;
  bool& Shift;

  void SetPoint(double x, double y) {
    Kind = ekPoint;
    Data.SetDouble(0, x);
    Data.SetDouble(1, y);
  }
  double D(int n) const { return Data.Double(n); }
};

Pick First() { return {PickPair.Kind1, PickPair.Data1, PickPair.Pick1X, PickPair.Pick1Y, PickPair.Shift1}; }
Pick Second() { return {PickPair.Kind2, PickPair.Data2, PickPair.Pick2X, PickPair.Pick2Y, PickPair.Shift2}; }

// A picked circle or arc stands for its centre while Shift was held.
void CentreWhenShifted(Pick p) {
  if (Round(p.Kind) && p.Shift) p.SetPoint(p.D(0), p.D(1));
}

void AddLinear(TChildForm* form, const DimensionRecord& record, double value) {
  AddDimension(form, ekDimLinear, record, DimValueText(ekDimLinear, value));
}

// ---- the x or y distance ----

// The measured coordinate pair of one pick along axis a (0 x, 1 y) for the
// placement point p.
void AxisPair(Pick s, int a, const double p[2], double m[2]) {
  const int o = 1 - a;
  if (s.Kind == ekLine) {
    // A line across the axis: its own coordinate, the other one from the
    // placement where it lies beside the line, else the nearer end.
    const double e1[2] = {s.D(0), s.D(1)}, e2[2] = {s.D(2), s.D(3)};
    m[a] = e1[a];
    m[o] = ProjectsInsideSegment(e1[0], e1[1], e2[0], e2[1], p[0], p[1]) ? p[o] : NearerValue(p[o], e1[o], e2[o]);
  } else if (Round(s.Kind)) {
    // The extreme of the full circle on the side where it was picked.
    const double c[2] = {s.D(0), s.D(1)}, r = s.D(2), pick[2] = {s.X, s.Y};
    m[a] = NearerValue(pick[a], c[a] - r, c[a] + r);
    m[o] = c[o];
  } else {
    m[0] = s.D(0);
    m[1] = s.D(1);
  }
}

void PlaceAxisDimension(TChildForm* form, int a) {
  const int o = 1 - a;
  const double p[2] = {CursorX, CursorY};
  for (Pick s : {First(), Second()}) {
    // A line not across the axis is measured at its end nearer the pick.
    if (s.Kind == ekLine && std::fabs(s.D(a) - s.D(2 + a)) > kCoordTolerance) {
      double x = 0, y = 0;
      NearerPoint(s.D(0), s.D(1), s.D(2), s.D(3), s.X, s.Y, x, y);
      s.SetPoint(x, y);
    }
    CentreWhenShifted(s);
  }
  double m1[2], m2[2];
  AxisPair(First(), a, p, m1);
  AxisPair(Second(), a, p, m2);
  if (PickPair.Kind1 == ekLine && PointLike(PickPair.Kind2)) std::swap(m1, m2);
  if (!(std::fabs(m1[a] - m2[a]) > kCoordTolerance)) {
    Warn("二つの要素に距離はありません。");
    return;
  }
  double u[2];
  u[a] = 0;
  u[o] = 1;
  const double value = std::fabs(m2[a] - m1[a]);
  AddLinear(form, LinearRecord(p[0], p[1], m1[0], m1[1], m2[0], m2[1], u[0], u[1], value), value);
}

// ---- the true distance ----

// A pick as the distance sees it: a point, a line or a circle.
struct Feature {
  enum Type { Point, Line, Circle } type;
  double x1, y1, x2, y2;  // the point; the line's ends; the circle's centre
  double r;
  double pickX, pickY;
};

Feature FeatureOf(const Pick& s) {
  if (s.Kind == ekLine) return {Feature::Line, s.D(0), s.D(1), s.D(2), s.D(3), 0, s.X, s.Y};
  if (Round(s.Kind)) return {Feature::Circle, s.D(0), s.D(1), 0, 0, s.D(2), s.X, s.Y};
  return {Feature::Point, s.D(0), s.D(1), 0, 0, 0, s.X, s.Y};
}

// The foot of (px, py) on the infinite line of f.
void LineFoot(const Feature& f, double px, double py, double& fx, double& fy) {
  LineFootProjected(f.x1, f.y1, f.x2, f.y2, px, py, fx, fy);
}

void PlaceDistanceDimension(TChildForm* form) {
  CentreWhenShifted(First());
  CentreWhenShifted(Second());
  Feature f1 = FeatureOf(First()), f2 = FeatureOf(Second());
  const double px = CursorX, py = CursorY;
  double ax = 0, ay = 0, bx = 0, by = 0, w = 0;
  const Feature* slideA = nullptr;  // the line each measured point slides on
  const Feature* slideB = nullptr;

  // Cases with a line or a point take A on the line, or at the point.
  if (f2.type == Feature::Line && f1.type != Feature::Line) std::swap(f1, f2);
  if (f1.type == Feature::Circle && f2.type == Feature::Point) std::swap(f1, f2);

  if (f1.type == Feature::Line && f2.type == Feature::Line) {
    double a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
    LineEquation(f1.x1, f1.y1, f1.x2, f1.y2, a1, b1, c1);
    LineEquation(f2.x1, f2.y1, f2.x2, f2.y2, a2, b2, c2);
    if (std::fabs(a1 * b2 - a2 * b1) > 0.001) {
      Warn("この直線は平行ではありません。");
      return;
    }
    // Where the normal of line 1 through the origin meets each line.
    const double t1 = -c1, t2 = -c2 / (a1 * a2 + b1 * b2);
    if (std::fabs(t1 - t2) >= kMinDistance) {
      ax = (f1.x1 + f1.x2) / 2;
      ay = (f1.y1 + f1.y2) / 2;
      LineFoot(f2, ax, ay, bx, by);
      w = PointDistance(ax, ay, bx, by);
      slideA = &f1;
      slideB = &f2;
    }
  } else if (f1.type == Feature::Line && f2.type == Feature::Circle) {
    double a = 0, b = 0, c = 0;
    LineEquation(f1.x1, f1.y1, f1.x2, f1.y2, a, b, c);
    const double cx = f2.x1, cy = f2.y1, r = f2.r;
    NearerPoint(cx - r * a, cy - r * b, cx + r * a, cy + r * b, f2.pickX, f2.pickY, bx, by);
    LineFoot(f1, cx, cy, ax, ay);
    w = PointDistance(ax, ay, bx, by);
    slideA = &f1;
  } else if (f1.type == Feature::Line && f2.type == Feature::Point) {
    ax = f2.x1;
    ay = f2.y1;
    LineFoot(f1, ax, ay, bx, by);
    w = PointDistance(ax, ay, bx, by);
    slideB = &f1;
  } else if (f1.type == Feature::Circle && f2.type == Feature::Circle) {
    const double dx = std::fabs(f1.x1 - f2.x1), dy = std::fabs(f1.y1 - f2.y1), dr = std::fabs(f1.r - f2.r);
    if (dx < kCoordTolerance && dy < kCoordTolerance && dr < kCoordTolerance) {
      Warn("違う要素を選択して下さい。");
      return;
    }
    if (dx < kCoordTolerance && dy < kCoordTolerance) {
      double ux = 0, uy = 0;
      UnitVector(f1.x1, f1.y1, px, py, ux, uy);
      ax = f1.x1 + f1.r * ux;
      ay = f1.y1 + f1.r * uy;
      bx = f2.x1 + f2.r * ux;
      by = f2.y1 + f2.r * uy;
      w = dr;
    } else {
      double ux = 0, uy = 0;
      UnitVector(f1.x1, f1.y1, f2.x1, f2.y1, ux, uy);
      NearerPoint(f1.x1 - f1.r * ux, f1.y1 - f1.r * uy, f1.x1 + f1.r * ux, f1.y1 + f1.r * uy, f1.pickX,
                  f1.pickY, ax, ay);
      NearerPoint(f2.x1 - f2.r * ux, f2.y1 - f2.r * uy, f2.x1 + f2.r * ux, f2.y1 + f2.r * uy, f2.pickX,
                  f2.pickY, bx, by);
      w = PointDistance(ax, ay, bx, by);
    }
  } else if (f1.type == Feature::Point && f2.type == Feature::Circle) {
    ax = f1.x1;
    ay = f1.y1;
    const double cx = f2.x1, cy = f2.y1, r = f2.r;
    const double d = PointDistance(ax, ay, cx, cy);
    if (std::fabs(d - r) >= kMinDistance) {
      double ux = 1, uy = 0;
      if (d >= kCoordTolerance) {
        UnitVector(ax, ay, cx, cy, ux, uy);
        NearerPoint(cx - r * ux, cy - r * uy, cx + r * ux, cy + r * uy, f2.pickX, f2.pickY, bx, by);
      } else {
        // From the centre towards the placement.
        if (PointDistance(ax, ay, px, py) >= kCoordTolerance) UnitVector(ax, ay, px, py, ux, uy);
        bx = ax + r * ux;
        by = ay + r * uy;
      }
      w = PointDistance(ax, ay, bx, by);
    }
  } else {
    ax = f1.x1;
    ay = f1.y1;
    bx = f2.x1;
    by = f2.y1;
    w = PointDistance(ax, ay, bx, by);
  }

  if (w < kMinDistance) {
    Warn("二つの要素に距離はありません。");
    return;
  }
  // The extension lines run along the normal of AB on the placement's side;
  // a point on a line follows the placement along it, or stops at its end.
  double ux = 0, uy = 0;
  UnitVector(ax, ay, bx, by, ux, uy);
  const double k = SignedLineDistance(ax, ay, bx, by, px, py);
  const double nx = k > 0 ? -uy : uy, ny = k > 0 ? ux : -ux;
  auto slide = [&](const Feature* line, double& x, double& y) {
    if (!line) return;
    if (ProjectsInsideSegment(line->x1, line->y1, line->x2, line->y2, px, py)) {
      x += std::fabs(k) * nx;
      y += std::fabs(k) * ny;
    } else {
      NearerPoint(line->x1, line->y1, line->x2, line->y2, px, py, x, y);
    }
  };
  slide(slideA, ax, ay);
  slide(slideB, bx, by);
  AddLinear(form, LinearRecord(px, py, ax, ay, bx, by, nx, ny, w), w);
}

// ---- the steps the three commands share ----

// An element pick keeps the element and where and how it was picked; a
// snapped intersection is a point.
void TakePick(TChildForm* form, int event, Pick p, bool first, Measure measure) {
  if (event == ceElement) {
    const std::int32_t i = form->PickedElement;
    p.Kind = form->ElementHeaders[i].Kind();
    p.Data = form->ElementRecords[i];
    p.X = CursorX;
    p.Y = CursorY;
    p.Shift = KeyModifiers().testFlag(Qt::ShiftModifier);
    if (first && measure == Measure::Distance) PickPair.Index1 = i;
  } else {
    p.SetPoint(CursorX, CursorY);
    p.Shift = false;
    // A snapped first point refuses no second element.
    if (first && measure == Measure::Distance) PickPair.Index1 = -1;
  }
}

void AskPlacement(TChildForm* form) {
  SetPrompt(form, "寸法配置位置を指示して下さい。");
  SetPickFilter(form, 0);
  SetInputFlags(form, ifCoordinate | ifRightClick);
  CommandStep = 3;
}

void LinearDimCommand(TChildForm* form, int event, Measure measure) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "寸法要素１を選択して下さい。");
      SetPickFilter(form, kPointStepFilter);
      SetInputFlags(form, ifIntersection);
      CommandStep = 1;
      break;
    case 1: {
      if (event == ceValue || event == cePoint) break;
      if (event != ceElement && event != ceIntersection) {
        Beep();
        break;
      }
      TakePick(form, event, First(), true, measure);
      // A line along the measured axis is dimensioned by itself, end to end.
      if (measure != Measure::Distance && PickPair.Kind1 == ekLine) {
        const ElementData d = PickPair.Data1;
        const int o = measure == Measure::Horizontal ? 1 : 0;
        if (std::fabs(d.Double(o) - d.Double(2 + o)) < kCoordTolerance) {
          PickPair.SetPoint1(d.Double(0), d.Double(1));
          PickPair.SetPoint2(d.Double(2), d.Double(3));
          AskPlacement(form);
          break;
        }
      }
      SetPrompt(form, "寸法要素２を選択して下さい。");
      CommandStep = 2;
      break;
    }
    case 2:
      if (event == ceValue || event == cePoint) break;
      if (event != ceElement && event != ceIntersection) {
        Beep();
        break;
      }
      if (measure == Measure::Distance && event == ceElement && PickPair.Index1 != -1 &&
          form->PickedElement == PickPair.Index1) {
        Warn("違う要素を選択して下さい。");
        break;
      }
      TakePick(form, event, Second(), false, measure);
      AskPlacement(form);
      break;
    case 3:
      if (event != ceValue && event != cePoint) {
        Beep();
        break;
      }
      switch (measure) {
        case Measure::Horizontal: PlaceAxisDimension(form, 0); break;
        case Measure::Vertical: PlaceAxisDimension(form, 1); break;
        case Measure::Distance: PlaceDistanceDimension(form); break;
      }
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

}  // namespace

void CmdDimHorizontal(TChildForm* form, int event) { LinearDimCommand(form, event, Measure::Horizontal); }
void CmdDimVertical(TChildForm* form, int event) { LinearDimCommand(form, event, Measure::Vertical); }
void CmdDimDistance(TChildForm* form, int event) { LinearDimCommand(form, event, Measure::Distance); }

void RegisterDimCommands() {
  RegisterCommand(1024, CmdDimHorizontal);
  RegisterCommand(1025, CmdDimVertical);
  RegisterCommand(1026, CmdDimDistance);
  RegisterCommand(1027, CmdDimChamfer);
  RegisterCommand(1028, CmdDimRadius);
  RegisterCommand(1029, CmdDimRadiusInside);
  RegisterCommand(1030, CmdDimRadiusShorten);
  RegisterCommand(1031, CmdDimDiameter);
  RegisterCommand(1032, CmdDimAngle);
  RegisterCommand(1033, CmdDimCoordinate);
  RegisterCommand(1034, CmdDimDatum);
  RegisterCommand(1035, CmdDimAuto);
  RegisterCommand(1036, CmdDimMove);
  RegisterCommand(1037, CmdDimAlign);
  RegisterCommand(1038, CmdDimEdit);
  RegisterCommand(1039, CmdDimArcLength);
}

}  // namespace korvo

#include "commands/calc/CalcCommands.h"

#include "commands/calc/CalcReports.h"
#include "core/Child.h"
#include "core/input/ContourTrace.h"
#include "core/geometry/ContourMeasure.h"
#include "core/geometry/ContourSegment.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>

namespace korvo {

namespace {

constexpr double kTouch = 0.00005;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

void Report(TChildForm* window, const std::string& text) {
  ShowReport(text);
  window->setFocus();
}

// ---- distance ----

enum PickClass { kPointPick, kLinePick, kCirclePick };

PickClass ClassOf(std::uint8_t kind) {
  if (kind == ekLine) return kLinePick;
  if (kind == ekCircle || kind == ekArc) return kCirclePick;
  return kPointPick;
}

struct Pick {
  PickClass cls;
  const ElementData& d;
  double px, py;  // the cursor at an element pick
};

double PointCircle(const Pick& p, const Pick& c, PickMeasure& m) {
  const double r = c.d.Double(2);
  const double d = PointDistance(p.d.Double(0), p.d.Double(1), c.d.Double(0), c.d.Double(1));
  m.hasCentre = true;
  m.centreDistance = d;
  if (std::fabs(d - r) < kTouch) return 0;
  if (d < kTouch) return r;
  return std::fabs(d - r);
}

double LineCircle(const Pick& l, const Pick& c) {
  const double x1 = l.d.Double(0), y1 = l.d.Double(1), x2 = l.d.Double(2), y2 = l.d.Double(3);
  const double cx = c.d.Double(0), cy = c.d.Double(1), r = c.d.Double(2);
  double ux = 0, uy = 0;
  UnitVector(x1, y1, x2, y2, ux, uy);
  const double qx = cx + r * uy, qy = cy - r * ux;
  double xa = 0, ya = 0, xb = 0, yb = 0, nx = 0, ny = 0;
  if (IntersectLineCircle(qx, qy, cx, cy, cx, cy, r, xa, ya, xb, yb) < 2) {
    nx = qx, ny = qy;
  } else {
    NearerPoint(xa, ya, xb, yb, c.px, c.py, nx, ny);
  }
  double x = 0, y = 0;
  if (IntersectLineLine(nx, ny, cx, cy, x1, y1, x2, y2, x, y) == 0) return 0;
  return PointDistance(x, y, nx, ny);
}

// The point of the circle on the line through the two centres nearer to the pick.
void CentreLinePoint(const Pick& c, double ox, double oy, double& x, double& y) {
  const double cx = c.d.Double(0), cy = c.d.Double(1), r = c.d.Double(2);
  double xa = 0, ya = 0, xb = 0, yb = 0;
  if (IntersectLineCircle(cx, cy, ox, oy, cx, cy, r, xa, ya, xb, yb) < 2) {
    x = xa, y = ya;
    return;
  }
  NearerPoint(xa, ya, xb, yb, c.px, c.py, x, y);
}

// The foot of (px, py) on the line of the record.
void Foot(const ElementData& d, double px, double py, double& fx, double& fy) {
  double a = 0, b = 0, c = 0;
  LineEquation(d.Double(0), d.Double(1), d.Double(2), d.Double(3), a, b, c);
  const double t = a * px + b * py + c;
  fx = px - t * a;
  fy = py - t * b;
}

void LineLine(const Pick& p1, const Pick& p2, PickMeasure& m) {
  const ElementData& a = p1.d;
  const ElementData& b = p2.d;
  double x = 0, y = 0;
  if (IntersectLineLine(a.Double(0), a.Double(1), a.Double(2), a.Double(3), b.Double(0), b.Double(1), b.Double(2),
                        b.Double(3), x, y) == 0) {
    double la = 0, lb = 0, lc = 0;
    LineEquation(a.Double(0), a.Double(1), a.Double(2), a.Double(3), la, lb, lc);
    const double f1x = -la * lc, f1y = -lb * lc;
    double f2x = 0, f2y = 0;
    if (IntersectLineLine(0, 0, la, lb, b.Double(0), b.Double(1), b.Double(2), b.Double(3), f2x, f2y) == 0) {
      m.value = 0;
      return;
    }
    m.value = PointDistance(f1x, f1y, f2x, f2y);
    return;
  }
  double f1x = 0, f1y = 0, f2x = 0, f2y = 0;
  Foot(a, p1.px, p1.py, f1x, f1y);
  Foot(b, p2.px, p2.py, f2x, f2y);
  double a1 = PseudoAngleToRadian(DirectionToPseudoAngle(x, y, f1x, f1y));
  const double a2 = PseudoAngleToRadian(DirectionToPseudoAngle(x, y, f2x, f2y));
  if (a2 < a1) a1 -= kTwoPi;
  m.kind = PickMeasure::Angle;
  m.value = RadianToDeg(a2 - a1);
}

double CircleCircle(const Pick& c1, const Pick& c2, PickMeasure& m) {
  const double x1 = c1.d.Double(0), y1 = c1.d.Double(1), r1 = c1.d.Double(2);
  const double x2 = c2.d.Double(0), y2 = c2.d.Double(1), r2 = c2.d.Double(2);
  const double centres = PointDistance(x1, y1, x2, y2);
  m.hasCentre = true;
  m.centreDistance = centres;
  if (centres == 0) return std::fabs(r1 - r2);
  if (std::fabs(x1 - x2) < kTouch && std::fabs(y1 - y2) < kTouch && std::fabs(r1 - r2) < kTouch) {
    m.kind = PickMeasure::SameCircle;
    return 0;
  }
  double ax = 0, ay = 0, bx = 0, by = 0;
  CentreLinePoint(c1, x2, y2, ax, ay);
  CentreLinePoint(c2, x1, y1, bx, by);
  return PointDistance(ax, ay, bx, by);
}

// ---- the contour commands ----

double pickX = 0, pickY = 0;  // the pick of the area and centroid commands
bool firstWasElement = false;

void StartContourStep(TChildForm* window, const char* prompt) {
  SetPrompt(window, prompt);
  SetPickFilter(window, pfLine | pfArc);
  SetInputFlags(window, 0);
  CommandStep = 1;
}

// Step 1 and 2 of the contour commands; true when the contour is there to measure.
bool TraceStep(TChildForm* window, int event) {
  if (CommandStep == 1) {
    if (event != ceElement) {
      Beep();
      return false;
    }
    pickX = CursorX;
    pickY = CursorY;
    TracePickedContour(window, 2);
    return false;
  }
  if (event == ceContourCancel) {
    ResetCommand(window, -1);
    return false;
  }
  if (event != ceContourDone) {
    Beep();
    return false;
  }
  return true;
}

void Restart(TChildForm* window) {
  window->setFocus();
  ResetCommand(window, -1);
}

}  // namespace

PickMeasure MeasurePicks(const PickPairRecord& picks) {
  const Pick p1{ClassOf(picks.Kind1), picks.Data1, picks.Pick1X, picks.Pick1Y};
  const Pick p2{ClassOf(picks.Kind2), picks.Data2, picks.Pick2X, picks.Pick2Y};
  PickMeasure m;
  const auto point = [](const Pick& p, double& x, double& y) {
    x = p.d.Double(0);
    y = p.d.Double(1);
  };
  const auto lineDistance = [&](const Pick& l, const Pick& p) {
    double x = 0, y = 0;
    point(p, x, y);
    return std::fabs(SignedLineDistance(l.d.Double(0), l.d.Double(1), l.d.Double(2), l.d.Double(3), x, y));
  };
  switch (p1.cls * 3 + p2.cls) {
    case kPointPick * 3 + kPointPick: {
      double ax = 0, ay = 0, bx = 0, by = 0;
      point(p1, ax, ay);
      point(p2, bx, by);
      m.value = PointDistance(ax, ay, bx, by);
      break;
    }
    case kPointPick * 3 + kLinePick: m.value = lineDistance(p2, p1); break;
    case kLinePick * 3 + kPointPick: m.value = lineDistance(p1, p2); break;
    case kPointPick * 3 + kCirclePick: m.value = PointCircle(p1, p2, m); break;
    case kCirclePick * 3 + kPointPick: m.value = PointCircle(p2, p1, m); break;
    case kLinePick * 3 + kLinePick: LineLine(p1, p2, m); break;
    case kLinePick * 3 + kCirclePick: m.value = LineCircle(p1, p2); break;
    case kCirclePick * 3 + kLinePick: m.value = LineCircle(p2, p1); break;
    default: m.value = CircleCircle(p1, p2, m); break;
  }
  return m;
}

void CmdAnalyzeElement(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "解析要素選択して下さい。");
      SetPickFilter(form, pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse | pfAnnotation);
      SetInputFlags(form, 0);
      CommandStep = 1;
      break;
    case 1: {
      if (event != ceElement) {
        Beep();
        Restart(form);
        break;
      }
      const std::string report = ElementReport(form, form->PickedElement);
      if (report.empty()) {
        Beep();
        break;
      }
      Report(form, report);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdMeasureDistance(TChildForm* form, int event) {
  const auto take = [&](bool first) {
    std::uint8_t& kind = first ? PickPair.Kind1 : PickPair.Kind2;
    ElementData& data = first ? PickPair.Data1 : PickPair.Data2;
    if (event == ceElement) {
      const std::int32_t i = form->PickedElement;
      if (first) {
        PickPair.Index1 = i;
        PickPair.Pick1X = CursorX;
        PickPair.Pick1Y = CursorY;
      } else {
        PickPair.Pick2X = CursorX;
        PickPair.Pick2Y = CursorY;
      }
      kind = form->ElementHeaders[i].Kind();
      data = form->ElementRecords[i];
    } else {
      kind = 0;
      data.SetDouble(0, CursorX);
      data.SetDouble(1, CursorY);
    }
  };
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "距離測定要素１を選択して下さい。");
      SetPickFilter(form, pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse);
      SetInputFlags(form, ifIntersection);
      CommandStep = 1;
      break;
    case 1:
      if (event == ceValue || event == cePoint) break;
      if (event != ceElement && event != ceIntersection) {
        Beep();
        break;
      }
      take(true);
      firstWasElement = event == ceElement;
      SetPrompt(form, "距離測定要素２を選択して下さい。");
      CommandStep = 2;
      break;
    case 2: {
      if (event == ceValue || event == cePoint) break;
      if (event != ceElement && event != ceIntersection) {
        Beep();
        break;
      }
      if (event == ceElement && firstWasElement && form->PickedElement == PickPair.Index1) {
        Warn("違う要素を選択して下さい。");
        break;
      }
      take(false);
      const PickMeasure m = MeasurePicks(PickPair);
      if (m.kind == PickMeasure::SameCircle) {
        Warn("違う要素を選択して下さい。");
      } else if (m.kind == PickMeasure::Angle) {
        ShowReport(CrossingAngleReport(m.value));
      } else if (m.value < kTouch) {
        Warn("二つの要素は接しています。");
      } else {
        ShowReport(m.hasCentre ? DistanceReport(m.value, m.centreDistance) : DistanceReport(m.value));
      }
      RepaintDrawing(form, false);
      Restart(form);
      break;
    }
    default: break;
  }
}

void CmdMeasurePerimeter(TChildForm* form, int event) {
  if (CommandStep == 0) {
    StartContourStep(form, "周長測定輪郭要素を選択して下さい。");
    return;
  }
  if (!TraceStep(form, event)) return;
  if (ContourTraceResult == 0)
    Warn("輪郭が異常です。");
  else
    Report(form, PerimeterReport(ContourLength(ContourSegments)));
  ResetCommand(form, -1);
}

void CmdMeasureArea(TChildForm* form, int event) {
  if (CommandStep == 0) {
    StartContourStep(form, "面積測定輪郭要素を選択して下さい。");
    return;
  }
  if (!TraceStep(form, event)) return;
  if (ContourTraceResult < 2)
    Warn("輪郭が切れています。");
  else
    Report(form, AreaReport(ContourArea(ContourSegments)));
  ResetCommand(form, -1);
}

void CmdMeasureCentroid(TChildForm* form, int event) {
  if (CommandStep == 0) {
    StartContourStep(form, "重心測定輪郭要素を選択して下さい。");
    return;
  }
  if (!TraceStep(form, event)) return;
  if (ContourTraceResult < 2) {
    Warn("輪郭が切れています。");
    ResetCommand(form, -1);
    return;
  }
  double cx = 0, cy = 0;
  switch (ContourCentroid(ContourSegments, cx, cy)) {
    case ctTooManyPoints: Warn("重心解析要素が多すぎます。"); break;
    case ctDegenerate: Warn("システムエラ－ 'Balance'"); break;
    case ctOk: {
      const std::int32_t index = AppendPoint(form, true, cx, cy);
      if (JournalElement(form, uaAdded, index)) CommitUndoStep(form);
      ShowReport(CentroidReport(cx, cy));
      break;
    }
  }
  Restart(form);
}

void RegisterCalcCommands() {
  RegisterCommand(2048, CmdAnalyzeElement);
  RegisterCommand(2049, CmdMeasureDistance);
  RegisterCommand(2050, CmdMeasurePerimeter);
  RegisterCommand(2051, CmdMeasureArea);
  RegisterCommand(2052, CmdMeasureCentroid);
  RegisterCommand(2053, CmdDeleteDuplicates);
}

}  // namespace korvo

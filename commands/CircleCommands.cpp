#include "commands/CircleCommands.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/input/Picking.h"
#include "core/input/RubberBand.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>

namespace korvo {

double CircleRadius = 10.0;

namespace {

// ---- inputs kept for the whole run ----
double p1x = 0, p1y = 0, p2x = 0, p2y = 0;  // centre, first and second points entered
double candidateX[2] = {}, candidateY[2] = {};
std::int32_t arcElement = -1;               // the circle or ellipse becoming an arc
double startDegrees = 0.0, endDegrees = 0.0;

constexpr double kMinRadius = 0.01;
constexpr double kStoreMinRadius = 0.0001;  // the store refuses smaller circles and arcs

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

void StoreAdded(TChildForm* form, std::int32_t index) {
  if (JournalElement(form, uaAdded, index)) CommitUndoStep(form);
}

double Direction(double cx, double cy, double x, double y) {
  return PseudoAngleToRadian(DirectionToPseudoAngle(cx, cy, x, y));
}

// The radius of a circle around (cx, cy) that a picked element gives: through
// a point, symbol or ellipse's position; touching a line's extension; touching
// a circle or arc, from outside or enclosing it by the side picked, from
// inside when the centre lies within it.
double RadiusFromElement(const TChildForm* form, double cx, double cy) {
  const std::int32_t i = form->PickedElement;
  const ElementData& d = form->ElementRecords[i];
  switch (form->ElementHeaders[i].Kind()) {
    case ekLine: return std::fabs(SignedLineDistance(d.Double(0), d.Double(1), d.Double(2), d.Double(3), cx, cy));
    case ekCircle:
    case ekArc: {
      const double m = d.Double(2);
      const double l = PointDistance(cx, cy, d.Double(0), d.Double(1));
      if (l <= m) return m - l;
      const double pick = PointDistance(cx, cy, CursorX, CursorY);
      return std::fabs(l - m - pick) <= std::fabs(l + m - pick) ? l - m : l + m;
    }
    default: return PointDistance(cx, cy, d.Double(0), d.Double(1));
  }
}

// The circle and the arc through three points share their steps: two points
// apart with the three-point band, then the third; store makes the figure
// from the circle and the three points.
using ThreePointStore = void (*)(TChildForm* form, double cx, double cy, double r, double x3, double y3);

void ThreePointCommand(TChildForm* form, int event, const char* const (&prompts)[3], ThreePointStore store) {
  double x = 0, y = 0;
  if (CommandStep == 0) {
    SetPrompt(form, prompts[0]);
    SetPointStep(form);
    CommandStep = 1;
    return;
  }
  if (!TakePoint(form, event, x, y) || (CommandStep == 2 && PointDistance(p1x, p1y, x, y) < GeomTolerance)) {
    Beep();
    return;
  }
  switch (CommandStep) {
    case 1:
      p1x = x;
      p1y = y;
      SetPrompt(form, prompts[1]);
      TrackCircle3Points(form, rfStart, x, y);
      CommandStep = 2;
      break;
    case 2:
      p2x = x;
      p2y = y;
      SetPrompt(form, prompts[2]);
      TrackCircle3Points(form, rfSecondPoint | rfDraw, x, y);
      CommandStep = 3;
      break;
    case 3: {
      double cx = 0, cy = 0, r = 0;
      EraseRubberBand(form);
      if (SolveCircle3Points(form, cx, cy, p1x, p1y, p2x, p2y, x, y, r))
        store(form, cx, cy, r, x, y);
      else
        Warn("三点を通過する円は成立しません。");
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

// Asks for the element of a change: an element of the current page of the kinds.
void PromptElement(TChildForm* form, const char* prompt, std::int32_t filter) {
  SetPrompt(form, prompt);
  SetPickFilter(form, filter | pfCurrentPage);
  SetInputFlags(form, 0);
  CommandStep = 1;
}

bool PickedKind(const TChildForm* form, int event, std::uint8_t a, std::uint8_t b) {
  const std::int32_t i = form->PickedElement;
  if (event != ceElement || i < 0 || i >= form->ElementCount) return false;
  const std::uint8_t kind = form->ElementHeaders[i].Kind();
  return kind == a || kind == b;
}

// Changes an element in place as one undo step.
template <typename F>
void ChangeElement(TChildForm* form, std::int32_t index, F change) {
  BeginElementChange(form, index);
  change(form->ElementHeaders[index], form->ElementRecords[index]);
  EndElementChange(form, index);
}

}  // namespace

void CmdCircleCenterRadius(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "中心点を入力して下さい。");
      SetPointStep(form);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1: {
      double x = 0, y = 0;
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      p1x = x;
      p1y = y;
      SetPrompt(form, "半径を入力して下さい。");
      SetPickFilter(form, kPointStepFilter);
      SetInputFlags(form, ifNumber | ifRightClick | ifIntersection);
      ShowLastValue(form, true, CircleRadius);
      TrackCircleCentre(form, rfStart | rfDraw, x, y);
      CommandStep = 2;
      break;
    }
    case 2:
      switch (event) {
        case ceValue: CircleRadius = InputValue; break;
        case cePoint:
        case ceIntersection: CircleRadius = PointDistance(p1x, p1y, CursorX, CursorY); break;
        case ceElement: CircleRadius = RadiusFromElement(form, p1x, p1y); break;
        default: Beep(); return;
      }
      if (!(CircleRadius >= kMinRadius)) {
        Beep();
        break;
      }
      EraseRubberBand(form);
      StoreAdded(form, AppendCircle(form, true, p1x, p1y, CircleRadius));
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdCircle3Points(TChildForm* form, int event) {
  static const char* const prompts[3] = {"通過点１を入力して下さい。", "通過点２を入力して下さい。", "通過点３を入力して下さい。"};
  ThreePointCommand(form, event, prompts, [](TChildForm* f, double cx, double cy, double r, double, double) {
    StoreAdded(f, AppendCircle(f, true, cx, cy, r));
  });
}

void CmdArcEndsRadius(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "開始点を入力か選択して下さい。");
      SetPointStep(form);
      CommandStep = 1;
      break;
    case 1:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      p1x = x;
      p1y = y;
      SetPrompt(form, "終了点を入力か選択して下さい。");
      CommandStep = 2;
      break;
    case 2:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      if (PointDistance(p1x, p1y, x, y) < GeomTolerance) {
        Warn("座標値が不正です。");
        break;
      }
      p2x = x;
      p2y = y;
      SetPrompt(form, "半径を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, CircleRadius);
      CommandStep = 3;
      break;
    case 3: {
      if (event != ceValue) {
        Beep();
        break;
      }
      CircleRadius = InputValue;
      ShowLastValue(form, false, 0);
      // A radius the store would refuse has no arc either.
      const int n = CircleRadius < kStoreMinRadius
                        ? 0
                        : IntersectCircleCircle(p1x, p1y, CircleRadius, p2x, p2y, CircleRadius, candidateX[0],
                                                candidateY[0], candidateX[1], candidateY[1]);
      if (n != 2) {
        Warn("半径の値が不正です。");
        break;
      }
      ClearFeedback(form);
      for (int k = 0; k < 2; ++k) AddFeedback(form, 2, candidateX[k], candidateY[k], CircleRadius, 0);
      DrawFeedback(form);
      SetPrompt(form, "円を選択して下さい。");
      SetPickFilter(form, pfFreePoint);
      SetInputFlags(form, 0);
      CommandStep = 4;
      break;
    }
    case 4: {
      if (event != ceFreeClick) {
        Beep();
        break;
      }
      DrawFeedback(form);
      ClearFeedback(form);
      const double r = CircleRadius;
      const double d1 = ArcDistance(candidateX[0], candidateY[0], r, 0, kTwoPi, CursorX, CursorY);
      const double d2 = ArcDistance(candidateX[1], candidateY[1], r, 0, kTwoPi, CursorX, CursorY);
      const int k = d1 < d2 ? 0 : 1;
      const double mx = candidateX[k], my = candidateY[k];
      double start = Direction(mx, my, p1x, p1y), end = Direction(mx, my, p2x, p2y);
      NormalizeArcAngles(start, end);
      StoreAdded(form, AppendArc(form, true, mx, my, r, start, end));
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdArc3Points(TChildForm* form, int event) {
  static const char* const prompts[3] = {"開始点を入力して下さい。", "通過点を入力して下さい。", "終了点を入力して下さい。"};
  ThreePointCommand(form, event, prompts, [](TChildForm* f, double cx, double cy, double r, double x, double y) {
    // Counter-clockwise from the start when the points turn that way, else from the end.
    const bool ccw = PointSideOfLine(p1x, p1y, p2x, p2y, x, y);
    double start = Direction(cx, cy, ccw ? p1x : x, ccw ? p1y : y);
    double end = Direction(cx, cy, ccw ? x : p1x, ccw ? y : p1y);
    NormalizeArcAngles(start, end);
    StoreAdded(f, AppendArc(f, true, cx, cy, r, start, end));
  });
}

void CmdArcToCircle(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: PromptElement(form, "真円化円弧か楕円弧を選択して下さい。", pfArc | pfEllipse); break;
    case 1:
      if (!PickedKind(form, event, ekArc, ekEllipse)) {
        Beep();
        break;
      }
      ChangeElement(form, form->PickedElement, [](ElementHeader& h, ElementData& d) {
        if (h.Kind() == ekArc) {
          h.SetKind(ekCircle);
          d.SetDouble(3, 0.0);
          d.SetDouble(4, kTwoPi);
        } else {
          d.SetDouble(5, 0.0);
          d.SetDouble(6, kTwoPi);
        }
      });
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdCircleToArc(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: PromptElement(form, "円弧化する円か楕円を選択して下さい。", pfCircle | pfEllipse); break;
    case 1:
      if (!PickedKind(form, event, ekCircle, ekEllipse)) {
        Beep();
        break;
      }
      arcElement = form->PickedElement;
      SetPrompt(form, "円弧開始角度を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, startDegrees);
      CommandStep = 2;
      break;
    case 2:
      if (event != ceValue) {
        Beep();
        break;
      }
      if (std::fabs(InputValue) >= 360) {
        Warn("開始角度の値がおかしい。");
        break;
      }
      startDegrees = InputValue;
      SetPrompt(form, "円弧終了角度を入力して下さい。");
      ShowLastValue(form, true, endDegrees);
      CommandStep = 3;
      break;
    case 3: {
      if (event != ceValue || arcElement < 0 || arcElement >= form->ElementCount) {
        Beep();
        break;
      }
      if (std::fabs(InputValue) > 360) {
        Warn("終了角度の値がおかしい。");
        break;
      }
      endDegrees = InputValue;
      const char* refusal = startDegrees > endDegrees           ? "開始角が終角より大きい。"
                            : endDegrees - startDegrees >= 360  ? "始角と終角の差が大きい。"
                            : endDegrees - startDegrees < 0.0001 ? "始角と終角の差が小さい。"
                                                                 : nullptr;
      if (refusal) {
        Warn(refusal);
        ResetCommand(form, -1);
        break;
      }
      const double start = DegToRadian(startDegrees), end = DegToRadian(endDegrees);
      ChangeElement(form, arcElement, [&](ElementHeader& h, ElementData& d) {
        if (h.Kind() == ekCircle) {
          h.SetKind(ekArc);
          d.SetDouble(3, start);
          d.SetDouble(4, end);
        } else {
          d.SetDouble(5, start);
          d.SetDouble(6, end);
        }
      });
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void RegisterCircleCommands() {
  RegisterCommand(512, CmdCircleCenterRadius);
  RegisterCommand(515, CmdCircle3Points);
  RegisterCommand(516, CmdArcEndsRadius);
  RegisterCommand(517, CmdArc3Points);
  RegisterCommand(521, CmdArcToCircle);
  RegisterCommand(522, CmdCircleToArc);
}

}  // namespace korvo

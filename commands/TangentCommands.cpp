#include "commands/TangentCommands.h"

#include "commands/CircleCommands.h"
#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/geometry/Tangents.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/input/Picking.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QString>
#include <exception>

namespace korvo {

namespace {

// An operand: a picked element, or (index -1) the free point of an intersection snap.
struct Operand {
  std::int32_t Index = -1;
  double X = 0, Y = 0;
};

enum OperandKind { okPoint, okLine, okCircle, okOther };

// ---- inputs kept for the whole run ----
Operand operands[2];
TangentCircleTable circleCandidates;
TangentLineTable lineCandidates;
std::int32_t tangent3Elements[3] = {-1, -1, -1};
TangentCircleTable tangent3Candidates;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// The operand's kind and its values: a point's position (a symbol's insertion
// point), a line's ends, a circle's or arc's full circle.
OperandKind KindOf(const TChildForm* form, const Operand& o, double (&v)[4]) {
  if (o.Index < 0) {
    v[0] = o.X;
    v[1] = o.Y;
    return okPoint;
  }
  const ElementData& d = form->ElementRecords[o.Index];
  for (int k = 0; k < 4; ++k) v[k] = d.Double(k);
  switch (form->ElementHeaders[o.Index].Kind()) {
    case ekPoint:
    case ekSymbol: return okPoint;
    case ekLine: return okLine;
    case ekCircle:
    case ekArc: return okCircle;
    default: return okOther;
  }
}

// Takes an operand of a picking step: a picked element or an intersection snap.
bool TakeOperand(TChildForm* form, int event, Operand& o) {
  const std::int32_t i = form->PickedElement;
  if (event == ceIntersection) {
    o = {-1, CursorX, CursorY};
    return true;
  }
  if (event != ceElement || i < 0 || i >= form->ElementCount) return false;
  o = {i, CursorX, CursorY};
  return true;
}

void StoreCircle(TChildForm* form, double cx, double cy, double r) {
  if (JournalElement(form, uaAdded, AppendCircle(form, true, cx, cy, r))) CommitUndoStep(form);
}

void StoreLine(TChildForm* form, const TangentLineCandidate& c) {
  if (JournalElement(form, uaAdded, AppendLine(form, true, c.X1, c.Y1, c.X2, c.Y2))) CommitUndoStep(form);
}

// Shows the circles of a table for the choosing click.
void OfferCircles(TChildForm* form, const TangentCircleTable& table, double radius, const char* prompt) {
  ClearFeedback(form);
  for (int n = 0; n < table.Count; ++n) {
    const TangentCircleCandidate& c = table.Entries[n];
    AddFeedback(form, 2, c.CentreX, c.CentreY, radius > 0 ? radius : c.Radius, 0);
  }
  DrawFeedback(form);
  SetPrompt(form, prompt);
  SetPickFilter(form, pfFreePoint);
  SetInputFlags(form, 0);
}

// The candidate circle nearest the click (ties to the earlier one) is stored.
void ChooseCircle(TChildForm* form, TangentCircleTable& table, double radius) {
  for (int n = 0; n < table.Count; ++n) {
    TangentCircleCandidate& c = table.Entries[n];
    if (radius > 0) c.Radius = radius;
    c.Distance = ArcDistance(c.CentreX, c.CentreY, c.Radius, 0, kTwoPi, CursorX, CursorY);
  }
  SortByDistance(table);
  DrawFeedback(form);
  ClearFeedback(form);
  StoreCircle(form, table.Entries[0].CentreX, table.Entries[0].CentreY, table.Entries[0].Radius);
}

// The candidates of the radius command by the operands' kinds. False when a
// point operand lay on a circle's centre (told before the message of none).
void BuildRadiusCandidates(TChildForm* form, double r) {
  TangentCircleTable& t = circleCandidates;
  t.Count = 0;
  double a[4], b[4];
  OperandKind ka = KindOf(form, operands[0], a), kb = KindOf(form, operands[1], b);
  if (ka == okLine && kb == okLine) {
    TangentCentresLineLine(t, a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], r);
  } else if ((ka == okLine && kb == okCircle) || (ka == okCircle && kb == okLine)) {
    const double(&l)[4] = ka == okLine ? a : b;
    const double(&c)[4] = ka == okLine ? b : a;
    TangentCentresLineCircle(t, l[0], l[1], l[2], l[3], c[0], c[1], c[2], r);
  } else if (ka == okCircle && kb == okCircle) {
    TangentCentresCircleCircle(t, a[0], a[1], a[2], b[0], b[1], b[2], r);
  } else if ((ka == okPoint && kb == okLine) || (ka == okLine && kb == okPoint)) {
    const double(&p)[4] = ka == okPoint ? a : b;
    const double(&l)[4] = ka == okPoint ? b : a;
    TangentCentresPointLine(t, p[0], p[1], l[0], l[1], l[2], l[3], r);
  } else if ((ka == okPoint && kb == okCircle) || (ka == okCircle && kb == okPoint)) {
    const double(&p)[4] = ka == okPoint ? a : b;
    const double(&c)[4] = ka == okPoint ? b : a;
    if (!TangentCentresPointCircle(t, p[0], p[1], c[0], c[1], c[2], r)) Warn("点 と 中心点 が 一致しています。");
  } else if (ka == okPoint && kb == okPoint) {
    // A free point goes first when the other operand is an element.
    const bool swap = operands[1].Index < 0 && operands[0].Index >= 0;
    const double(&p)[4] = swap ? b : a;
    const double(&q)[4] = swap ? a : b;
    TangentCentresPointPoint(t, p[0], p[1], q[0], q[1], r);
  }
}

void BuildLineCandidates(TChildForm* form) {
  TangentLineTable& t = lineCandidates;
  t.Count = 0;
  double a[4], b[4];
  OperandKind ka = KindOf(form, operands[0], a), kb = KindOf(form, operands[1], b);
  if (ka == okPoint && kb == okPoint) {
    t.Add(a[0], a[1], b[0], b[1]);
  } else if ((ka == okPoint && kb == okCircle) || (ka == okCircle && kb == okPoint)) {
    const double(&p)[4] = ka == okPoint ? a : b;
    const double(&c)[4] = ka == okPoint ? b : a;
    TangentLinesFromPoint(t, p[0], p[1], c[0], c[1], c[2]);
  } else if (ka == okCircle && kb == okCircle) {
    const double signs[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const auto& s : signs) CommonTangentLine(t, a[0], a[1], s[0] * a[2], b[0], b[1], s[1] * b[2]);
  }
}

// The hourglass while a search runs; the normal cursor on every way out.
class BusyCursor {
 public:
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The circles touching the three picked elements; false after the message of a failure.
bool BuildTangent3Candidates(TChildForm* form) {
  TangentCircleTable& t = tangent3Candidates;
  t.Count = 0;
  double lines[3][4];
  SolverCurve curves[3];
  double circles[3][3];
  int circleCount = 0, lineCount = 0;
  for (int n = 0; n < 3; ++n) {
    const std::int32_t i = tangent3Elements[n];
    const ElementData& d = form->ElementRecords[i];
    switch (form->ElementHeaders[i].Kind()) {
      case ekLine:
        for (int k = 0; k < 4; ++k) lines[n][k] = d.Double(k);
        curves[n] = SolverLine(d.Double(0), d.Double(1), d.Double(2), d.Double(3));
        ++lineCount;
        break;
      case ekCircle:
      case ekArc:
        curves[n] = SolverCircle(d.Double(0), d.Double(1), d.Double(2));
        circles[circleCount][0] = d.Double(0);
        circles[circleCount][1] = d.Double(1);
        circles[circleCount++][2] = d.Double(2);
        break;
      default:
        curves[n] = SolverPoint(d.Double(0), d.Double(1));
        circles[circleCount][0] = d.Double(0);
        circles[circleCount][1] = d.Double(1);
        circles[circleCount++][2] = curves[n].radius;
        break;
    }
  }
  if (lineCount == 3) {
    switch (TangentCirclesThreeLines(t, lines)) {
      case tlAllParallel: Warn("全ての線が平行です。"); return false;
      case tlParallelTooClose: Warn("平行線の距離が少な過ぎます。"); return false;
      case tlNoTriangle: Warn("接円が計算できません。"); return false;
      default: return true;
    }
  }
  try {
    BusyCursor busy;
    TangentCirclesSearch(t, curves, circles, circleCount);
  } catch (const std::exception&) {
    t.Count = 0;
    Warn("接円計算で失敗しました。");
    return false;
  }
  if (t.Count == 0) {
    Warn("接円が計算できません。");
    return false;
  }
  return true;
}

// Steps 1 and 2 of the commands of two operands.
bool TakeOperandStep(TChildForm* form, int event, int n, const char* nextPrompt) {
  if (!TakeOperand(form, event, operands[n])) {
    Beep();
    return false;
  }
  if (nextPrompt) SetPrompt(form, nextPrompt);
  return true;
}

}  // namespace

void CmdCircleTangentRadius(TChildForm* form, int event) {
  constexpr std::int32_t filter = pfPoint | pfLine | pfCircle | pfArc | pfSymbol;
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "接円対象要素１を選択して下さい。");
      SetPickFilter(form, filter);
      SetInputFlags(form, ifIntersection);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1:
      if (TakeOperandStep(form, event, 0, "接円対象要素２を選択して下さい。")) CommandStep = 2;
      break;
    case 2:
      if (!TakeOperandStep(form, event, 1, "半径を入力して下さい。")) break;
      SetValueStep(form);
      ShowLastValue(form, true, CircleRadius);
      CommandStep = 3;
      break;
    case 3: {
      if (event != ceValue) {
        Beep();
        break;
      }
      // A radius the store would refuse has no circle either.
      if (!(InputValue >= 0.0001)) {
        Beep();
        break;
      }
      CircleRadius = InputValue;
      ShowLastValue(form, false, 0);
      BuildRadiusCandidates(form, CircleRadius);
      const TangentCircleTable& t = circleCandidates;
      if (t.Count == 0) {
        Warn("接円 は 存在しません。");
      } else if (t.Count == 1) {
        StoreCircle(form, t.Entries[0].CentreX, t.Entries[0].CentreY, CircleRadius);
      } else {
        OfferCircles(form, t, CircleRadius, "接円を選択して下さい。");
        CommandStep = 4;
        break;
      }
      ResetCommand(form, -1);
      break;
    }
    case 4:
      if (event != ceFreeClick || circleCandidates.Count == 0) {
        Beep();
        break;
      }
      ChooseCircle(form, circleCandidates, CircleRadius);
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdCircleTangent3(TChildForm* form, int event) {
  constexpr std::int32_t filter = pfPoint | pfLine | pfCircle | pfArc;
  static const char* const prompts[3] = {"接円対象要素２を選択して下さい。", "接円対象要素３を選択して下さい。", nullptr};
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "接円対象要素１を選択して下さい。");
      SetPickFilter(form, filter);
      SetInputFlags(form, 0);
      CommandStep = 1;
      break;
    case 1:
    case 2:
    case 3: {
      const std::int32_t i = form->PickedElement;
      if (event != ceElement || i < 0 || i >= form->ElementCount) {
        Beep();
        break;
      }
      tangent3Elements[CommandStep - 1] = i;
      if (CommandStep < 3) {
        SetPrompt(form, prompts[CommandStep - 1]);
        ++CommandStep;
        break;
      }
      if (!BuildTangent3Candidates(form)) {
        ResetCommand(form, -1);
        break;
      }
      OfferCircles(form, tangent3Candidates, 0, "接円を選択して下さい。");
      CommandStep = 4;
      break;
    }
    case 4:
      if (event != ceFreeClick || tangent3Candidates.Count == 0) {
        Beep();
        break;
      }
      ChooseCircle(form, tangent3Candidates, 0);
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdTangentLine(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "接線対象要素１を選択して下さい。");
      SetPickFilter(form, pfPoint | pfCircle | pfArc | pfSymbol);
      SetInputFlags(form, ifIntersection);
      CommandStep = 1;
      break;
    case 1:
      if (TakeOperandStep(form, event, 0, "接線対象要素２を選択して下さい。")) CommandStep = 2;
      break;
    case 2: {
      if (!TakeOperandStep(form, event, 1, nullptr)) break;
      BuildLineCandidates(form);
      const TangentLineTable& t = lineCandidates;
      if (t.Count == 0) {
        Warn("接線 は 存在しません。");
      } else if (t.Count == 1) {
        StoreLine(form, t.Entries[0]);
      } else {
        ClearFeedback(form);
        for (int n = 0; n < t.Count; ++n) AddFeedback(form, 1, t.Entries[n].X1, t.Entries[n].Y1, t.Entries[n].X2, t.Entries[n].Y2);
        DrawFeedback(form);
        SetPrompt(form, "接線を選択して下さい。");
        SetPickFilter(form, pfFreePoint);
        SetInputFlags(form, 0);
        CommandStep = 3;
        break;
      }
      ResetCommand(form, -1);
      break;
    }
    case 3: {
      TangentLineTable& t = lineCandidates;
      if (event != ceFreeClick || t.Count == 0) {
        Beep();
        break;
      }
      for (int n = 0; n < t.Count; ++n) {
        TangentLineCandidate& c = t.Entries[n];
        c.Distance = SegmentDistance(c.X1, c.Y1, c.X2, c.Y2, CursorX, CursorY);
      }
      SortByDistance(t);
      DrawFeedback(form);
      ClearFeedback(form);
      StoreLine(form, t.Entries[0]);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void RegisterTangentCommands() {
  RegisterCommand(265, CmdTangentLine);
  RegisterCommand(513, CmdCircleTangentRadius);
  RegisterCommand(514, CmdCircleTangent3);
}

}  // namespace korvo

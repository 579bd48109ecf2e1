#include "commands/PointCommands.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/input/RubberBand.h"
#include "core/model/UndoJournal.h"
#include "core/geometry/FigurePoints.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>

namespace korvo {

namespace {

// ---- inputs kept for the whole run ----
double baseX = 0.0, baseY = 0.0;  // the relative point's base
std::int32_t firstElement = -1;   // the first element of a crossing
std::int32_t dividedElement = -1;
int divisionCount = 2;

constexpr std::int32_t kDefinitionFilter = pfLine | pfCircle | pfArc | pfCurve;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// Step 0 of every point command: prompt, filters, step 1.
void Begin(TChildForm* form, const char* prompt, std::int32_t filter, std::int32_t flags) {
  SetPrompt(form, prompt);
  SetPickFilter(form, filter);
  SetInputFlags(form, flags);
  CommandStep = 1;
}

// One point as its own undo step.
void StorePoint(TChildForm* form, double x, double y) {
  if (JournalElement(form, uaAdded, AppendPoint(form, true, x, y))) CommitUndoStep(form);
}

// Several points as one undo step; those that do not fit are told once by the store.
class PointGroup {
 public:
  explicit PointGroup(TChildForm* form) : form_(form) {}
  void Add(double x, double y) {
    if (full_) return;
    const std::int32_t index = AppendPoint(form_, true, x, y);
    if (index < 0) full_ = true;
    if (JournalElement(form_, uaGroupAdded, index)) journaled_ = true;
  }
  void Commit() {
    if (journaled_) CommitUndoStep(form_);
  }

 private:
  TChildForm* form_;
  bool journaled_ = false;
  bool full_ = false;
};

// The crossing of elements a and b (arcs as their full circles) as one
// point, the one nearer the second pick of two; the message when there is none.
void StoreCrossing(TChildForm* form, std::int32_t a, std::int32_t b) {
  const std::uint8_t ka = form->ElementHeaders[a].Kind(), kb = form->ElementHeaders[b].Kind();
  const ElementData& da = form->ElementRecords[a];
  const ElementData& db = form->ElementRecords[b];
  double xa = 0, ya = 0, xb = 0, yb = 0;
  int n = 0;
  if (ka == ekLine && kb == ekLine) {
    n = IntersectLineLine(da.Double(0), da.Double(1), da.Double(2), da.Double(3), db.Double(0), db.Double(1),
                          db.Double(2), db.Double(3), xa, ya);
    if (n == 0 || !std::isfinite(xa) || !std::isfinite(ya)) {
      Warn("２つの直線は 同じ か 平行です。");
      return;
    }
  } else if (ka == ekLine || kb == ekLine) {
    const ElementData& line = ka == ekLine ? da : db;
    const ElementData& circle = ka == ekLine ? db : da;
    n = IntersectLineCircle(line.Double(0), line.Double(1), line.Double(2), line.Double(3), circle.Double(0),
                            circle.Double(1), circle.Double(2), xa, ya, xb, yb);
    if (n == 0) {
      Warn("直線と円 の 交点 接点 は 存在しません。");
      return;
    }
  } else {
    n = IntersectCircleCircleStrict(da.Double(0), da.Double(1), da.Double(2), db.Double(0), db.Double(1),
                                    db.Double(2), xa, ya, xb, yb);
    if (n == 0) {
      Warn("円と円 の 交点 接点 は 存在しません。");
      return;
    }
  }
  if (n == 2) NearerPoint(xa, ya, xb, yb, CursorX, CursorY, xa, ya);
  StorePoint(form, xa, ya);
}

void StoreDefinitionPoints(TChildForm* form, std::int32_t index) {
  const ElementData& d = form->ElementRecords[index];
  PointGroup group(form);
  switch (form->ElementHeaders[index].Kind()) {
    case ekLine:
      group.Add(d.Double(0), d.Double(1));
      group.Add(d.Double(2), d.Double(3));
      break;
    case ekCircle: StorePoint(form, d.Double(0), d.Double(1)); return;
    case ekArc: {
      const double cx = d.Double(0), cy = d.Double(1), r = d.Double(2);
      group.Add(cx, cy);
      for (int slot : {3, 4}) {
        double x = 0, y = 0;
        PointOnCircleAt(cx, cy, r, RadianToPseudoAngle(d.Double(slot)), x, y);
        group.Add(x, y);
      }
      break;
    }
    case ekCurve: {
      float x[kMaxCurvePoints], y[kMaxCurvePoints];
      const int n = CurveChainPoints(form, index, x, y);
      for (int k = 0; k < n; ++k) group.Add(x[k], y[k]);
      break;
    }
    default: return;
  }
  group.Commit();
}

void StoreDivisionPoints(TChildForm* form, std::int32_t index, int parts) {
  const ElementData d = form->ElementRecords[index];
  PointGroup group(form);
  switch (form->ElementHeaders[index].Kind()) {
    case ekLine: {
      double ux = 0, uy = 0;
      const double len = UnitVector(d.Double(0), d.Double(1), d.Double(2), d.Double(3), ux, uy);
      for (int i = 1; i < parts; ++i)
        group.Add(d.Double(0) + i * len / parts * ux, d.Double(1) + i * len / parts * uy);
      break;
    }
    case ekCircle:
    case ekArc: {
      const bool arc = form->ElementHeaders[index].Kind() == ekArc;
      const double start = arc ? d.Double(3) : 0.0;
      const double step = arc ? (d.Double(4) - start) / parts : kTwoPi / parts;
      const double cx = d.Double(0), cy = d.Double(1), r = d.Double(2);
      for (int i = 1; i <= parts; ++i)
        group.Add(cx + r * std::cos(start + i * step), cy + r * std::sin(start + i * step));
      break;
    }
    case ekCurve: {
      // Equal lengths along the curve as the painter draws it.
      float px[kMaxCurvePoints], py[kMaxCurvePoints];
      static float outX[kMaxCurveOutput], outY[kMaxCurveOutput];
      const int m = CurveSplinePoints(px, py, CurveChainPoints(form, index, px, py), outX, outY);
      for (const PlanePoint& p : DividePolyline(outX, outY, m, parts)) group.Add(p.X, p.Y);
      break;
    }
    default: return;
  }
  group.Commit();
}

bool Picked(const TChildForm* form, int event, std::int32_t filter) {
  const std::int32_t i = form->PickedElement;
  if (event != ceElement || i < 0 || i >= form->ElementCount) return false;
  const std::uint8_t kind = form->ElementHeaders[i].Kind();
  switch (kind) {
    case ekLine: return (filter & pfLine) != 0;
    case ekCircle: return (filter & pfCircle) != 0;
    case ekArc: return (filter & pfArc) != 0;
    case ekCurve: return (filter & pfCurve) != 0;
    default: return false;
  }
}

// The yes/no commands: the question, then the action on yes; both ask again.
void YesNoCommand(TChildForm* form, int event, const char* question, void (*action)(TChildForm*)) {
  switch (CommandStep) {
    case 0: Begin(form, question, 0, ifYesNo); break;
    case 1:
      if (event == ceYes) {
        action(form);
        ResetCommand(form, -1);
      } else if (event == ceNo) {
        ResetCommand(form, -1);
      } else {
        Beep();
      }
      break;
    default: break;
  }
}

// Calls f(index) for every shown point of the current page.
template <typename F>
void ForEachPagePoint(TChildForm* form, F f) {
  const std::int32_t page = form->CurrentPage;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    const ElementHeader& h = form->ElementHeaders[i];
    if (h.Kind() != ekPoint || h.Page() != page || (form->ElementStates[i] & esDeleted)) continue;
    f(i);
  }
}

void DeletePagePoints(TChildForm* form) {
  form->DrawCanvas->SetPenMode(pmCopy);
  SelectPen(form, ltSolid, pcScreen, 0);
  bool journaled = false;
  ForEachPagePoint(form, [&](std::int32_t i) {
    if (JournalElement(form, uaGroupDeleted, i)) journaled = true;
    form->ElementStates[i] |= esDeleted;
    const ElementData& d = form->ElementRecords[i];
    PaintPointMark(form, d.Double(0), d.Double(1));
  });
  if (journaled) CommitUndoStep(form);
  form->update();
}

void HighlightPagePoints(TChildForm* form) {
  form->DrawCanvas->SetPenMode(pmCopy);
  SelectPen(form, ltSolid, pcTrap, 0);
  ForEachPagePoint(form, [&](std::int32_t i) {
    const ElementData& d = form->ElementRecords[i];
    PaintPointMark(form, d.Double(0), d.Double(1));
  });
  form->update();
}

}  // namespace

void CmdPoint(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      Begin(form, "点座標入力して下さい。", 0, kPointStepFlags);
      EraseRubberBand(form);
      break;
    case 1:
      if (event != ceValue && event != cePoint && event != ceIntersection) {
        Beep();
        break;
      }
      StorePoint(form, CursorX, CursorY);
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdPointRelative(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: Begin(form, "相対基準点を選択して下さい。", kPointStepFilter, ifRightClick | ifIntersection); break;
    case 1: {
      double x = 0, y = 0;
      if (event == ceValue || !TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      baseX = x;
      baseY = y;
      SetPrompt(form, "相対座標を入力して下さい。");
      SetPickFilter(form, 0);
      SetInputFlags(form, ifCoordinate);
      EraseRubberBand(form);
      CommandStep = 2;
      break;
    }
    case 2: {
      if (event != ceValue) {
        Beep();
        break;
      }
      // The offset as typed: the input line added the local origin.
      const double dx = CursorX - (form->LocalOriginSet ? form->LocalOriginX : 0.0);
      const double dy = CursorY - (form->LocalOriginSet ? form->LocalOriginY : 0.0);
      // An offset of nothing would put the point on its base.
      if (std::hypot(dx, dy) < GeomTolerance) {
        Beep();
        break;
      }
      baseX += dx;
      baseY += dy;
      StorePoint(form, baseX, baseY);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdPointIntersection(TChildForm* form, int event) {
  constexpr std::int32_t filter = pfLine | pfCircle | pfArc;
  switch (CommandStep) {
    case 0: Begin(form, "交差要素１を選択して下さい。", filter, 0); break;
    case 1:
      if (!Picked(form, event, filter)) {
        Beep();
        break;
      }
      firstElement = form->PickedElement;
      SetPrompt(form, "交差要素２を選択して下さい。");
      CommandStep = 2;
      break;
    case 2:
      if (!Picked(form, event, filter) || firstElement < 0 || firstElement >= form->ElementCount) {
        Beep();
        break;
      }
      StoreCrossing(form, firstElement, form->PickedElement);
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdPointDefinition(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: Begin(form, "定義点要素を選択して下さい。", kDefinitionFilter, 0); break;
    case 1:
      if (!Picked(form, event, kDefinitionFilter)) {
        Beep();
        break;
      }
      StoreDefinitionPoints(form, form->PickedElement);
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdPointDivide(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: Begin(form, "分割点要素を選択して下さい。", kDefinitionFilter, 0); break;
    case 1:
      if (!Picked(form, event, kDefinitionFilter)) {
        Beep();
        break;
      }
      dividedElement = form->PickedElement;
      SetPrompt(form, "分割個数を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, divisionCount);
      CommandStep = 2;
      break;
    case 2: {
      ShowLastValue(form, false, divisionCount);
      if (event != ceValue || dividedElement < 0 || dividedElement >= form->ElementCount) {
        Beep();
        break;
      }
      const double v = std::fabs(InputValue);
      if (v < 2 || v > 100) {
        Warn("分割個数の値が範囲外です。");
        break;
      }
      divisionCount = int(v);
      StoreDivisionPoints(form, dividedElement, divisionCount);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdPointDeleteAll(TChildForm* form, int event) {
  YesNoCommand(form, event, "点をすべて削除しますか ｙ/ｎ", DeletePagePoints);
}

void CmdPointHighlight(TChildForm* form, int event) {
  YesNoCommand(form, event, "点強調表示しますか ｙ/ｎ", HighlightPagePoints);
}

void RegisterPointCommands() {
  RegisterCommand(0, CmdPoint);
  RegisterCommand(1, CmdPointRelative);
  RegisterCommand(2, CmdPointIntersection);
  RegisterCommand(3, CmdPointDefinition);
  RegisterCommand(4, CmdPointDivide);
  RegisterCommand(5, CmdPointDeleteAll);
  RegisterCommand(6, CmdPointHighlight);
}

}  // namespace korvo

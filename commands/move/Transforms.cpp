/*
 * Implements the move commands (translation, move by two base points, rotation, mirror about a
 * picked line and scaling) and the offset copy of a single line, circle or arc. Each command
 * gathers its inputs over CommandStep steps into a Transform. Apply then takes the trapped
 * elements of the current page, whole chains at a time, and transforms them in place. When
 * CopyOnMove is set, it appends transformed copies instead and leaves the last copies trapped.
 * TransformRecord changes a record's points through MapPoints and adjusts the angles, radii and
 * sizes that each operation needs, with every change journalled so that one command is one undo
 * step.
 */
#include "commands/move/Transforms.h"

#include "commands/move/ElementPoints.h"
#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/input/RubberBand.h"
#include "core/model/ElementStore.h"
#include "core/model/KindFacts.h"
#include "core/model/Trap.h"
#include "core/model/UndoJournal.h"
#include "core/view/Pens.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>
#include <vector>

namespace korvo {

// The offset copy's distance, kept between runs.
double OffsetDistance = 10.0;

namespace {

enum class Op { Translate, Rotate, Mirror, Scale };

// Which fields are used depends on op. sinA and cosA must match angle, because points are rotated
// with them rather than with angle.
struct Transform {
  Op op = Op::Translate;
  double dx = 0, dy = 0;               // translation
  double cx = 0, cy = 0, angle = 0;    // rotation centre and angle (radians)
  double sinA = 0, cosA = 1;
  bool vertical = false;               // mirror axis x = axisX, else y = m x + q
  double axisX = 0, m = 0, q = 0;
  double bx = 0, by = 0, f = 1;        // scaling base and factor
};

// One element of the trap: its first and last record.
struct Trapped {
  std::int32_t first, last;
};

// ---- inputs kept between steps ----
Transform pending;
double baseX = 0, baseY = 0;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// Translation moves any kind with KindFacts, rotation and mirror take figures only, and scaling
// takes figures and notes. Other trapped elements stay where they are.
bool Handles(Op op, int kind) {
  switch (op) {
    case Op::Translate: return FactsOf(kind) != nullptr;
    case Op::Rotate:
    case Op::Mirror: return IsFigureKind(kind);
    case Op::Scale: return IsFigureKind(kind) || kind == ekNote;
  }
  return false;
}

// Brings an angle within two turns of zero by whole turns; an arc moves both
// its angles by the turns its start or end needs.
void WrapAngles(double& a, double* b) {
  // Infinite and NaN angles are left unchanged.
  if (!std::isfinite(a)) return;
  // For example, a = −7 lies below −2π (about −6.283), so turns = ceil(0.717 / 6.283) = 1 and a
  // becomes about −0.717. An arc's end moves by the same turn, which keeps the sweep.
  if (a < -kTwoPi) {
    const double turns = std::ceil((-kTwoPi - a) / kTwoPi);
    a += turns * kTwoPi;
    if (b) *b += turns * kTwoPi;
  } else if ((b ? *b : a) > kTwoPi) {
    const double turns = std::ceil(((b ? *b : a) - kTwoPi) / kTwoPi);
    a -= turns * kTwoPi;
    if (b) *b -= turns * kTwoPi;
  }
}

void Mirror(const Transform& t, double& x, double& y) {
  if (t.vertical)
    x = MirrorCoordinate(t.axisX, x);
  else
    ReflectPoint(x, y, t.m, t.q, x, y);
}

// The direction rule: the angle of a mirrored direction turned by a half turn.
double MirroredDirection(const Transform& t, double x, double y, double angle) {
  // A point 100 units out along the direction is mirrored together with the base point. The new
  // angle is taken between the two images, with the points in the order shown.
  double fx = 0, fy = 0;
  PointOnCircleAt(x, y, 100, RadianToPseudoAngle(angle), fx, fy);
  Mirror(t, x, y);
  Mirror(t, fx, fy);
  return PseudoAngleToRadian(DirectionToPseudoAngle(fx, fy, x, y));
}

void TransformRecord(int kind, int count, ElementData& d, const Transform& t) {
  switch (t.op) {
    // Translation only moves points; sizes and angles stay as they are.
    case Op::Translate: MapPoints(kind, count, d, [&](double& x, double& y) { x += t.dx, y += t.dy; }); return;
    case Op::Rotate:
      MapPoints(kind, count, d, [&](double& x, double& y) {
        const double rx = x - t.cx, ry = y - t.cy;
        x = rx * t.cosA - ry * t.sinA + t.cx;
        y = rx * t.sinA + ry * t.cosA + t.cy;
      });
      // Arc angles (slots 3 and 4) and the direction of symbols and ellipses (slot 2) turn with
      // the rotation and are then wrapped.
      if (kind == ekArc) {
        double start = d.Double(3) + t.angle, end = d.Double(4) + t.angle;
        WrapAngles(start, &end);
        d.SetDouble(3, start);
        d.SetDouble(4, end);
      } else if (kind == ekSymbol || kind == ekEllipse) {
        double a = d.Double(2) + t.angle;
        WrapAngles(a, nullptr);
        d.SetDouble(2, a);
      }
      return;
    case Op::Mirror:
      // Mirroring reverses the sense of turning, so the sweep |end − start| is kept and laid back
      // from the new end. For example, a sweep of 1.5 radians ending at 0.4 starts at −1.1.
      if (kind == ekArc) {
        double cx = d.Double(0), cy = d.Double(1), px = 0, py = 0;
        const double start = d.Double(3), end = d.Double(4);
        PointOnCircleAt(cx, cy, d.Double(2), RadianToPseudoAngle(start), px, py);
        Mirror(t, cx, cy);
        Mirror(t, px, py);
        // The old start's image ends the new arc: it keeps its counter-clockwise sense.
        const double newEnd = PseudoAngleToRadian(DirectionToPseudoAngle(cx, cy, px, py));
        d.SetDouble(4, newEnd);
        d.SetDouble(3, newEnd - std::fabs(end - start));
      } else if (kind == ekSymbol || kind == ekEllipse) {
        d.SetDouble(2, MirroredDirection(t, d.Double(0), d.Double(1), d.Double(2)));
        if (kind == ekEllipse) {
          // The parameters run the other way round: an arc of it lands on its mirror image.
          const double start = d.Double(5), end = d.Double(6);
          // For example, parameters 0 to π/2 become π/2 to π.
          d.SetDouble(5, kPi - end);
          d.SetDouble(6, kPi - start);
        }
      }
      // Points are mirrored last, because the angles above are computed from the unmirrored
      // record.
      MapPoints(kind, count, d, [&](double& x, double& y) { Mirror(t, x, y); });
      return;
    case Op::Scale:
      MapPoints(kind, count, d, [&](double& x, double& y) {
        // Each point moves toward or away from the base point by the factor f: with base (0, 0)
        // and f = 2, the point (3, 4) becomes (6, 8).
        x = (1 - t.f) * t.bx + t.f * x;
        y = (1 - t.f) * t.by + t.f * y;
      });
      // Sizes scale with the points: the radius, a symbol's slot 3, ellipse slots 3 and 4, and a
      // note's float slot 3. Lines and other kinds change only through their points.
      switch (kind) {
        case ekCircle:
        case ekArc: d.SetDouble(2, d.Double(2) * t.f); break;
        case ekSymbol: d.SetDouble(3, d.Double(3) * t.f); break;
        case ekEllipse:
          d.SetDouble(3, d.Double(3) * t.f);
          d.SetDouble(4, d.Double(4) * t.f);
          break;
        case ekNote: d.SetFloat(3, float(d.Float(3) * t.f)); break;
        default: break;
      }
      return;
  }
}

std::vector<Trapped> TrappedElements(const TChildForm* form, Op op) {
  std::vector<Trapped> out;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    const ElementState s = form->ElementStates[i];
    const ElementHeader& h = form->ElementHeaders[i];
    // Only a chain's first record is checked; the whole chain from it to ChainEnd is then taken
    // and skipped over.
    if (!(s & esTrapped) || (s & esDeleted) || h.Page() != form->CurrentPage || !Handles(op, h.Kind())) continue;
    const std::int32_t last = ChainEnd(form, i);
    out.push_back({i, last});
    i = last;
  }
  return out;
}

// esDisplayed follows whether ShowElement drew the element.
void ShowDrawn(TChildForm* form, std::int32_t i, int pen) {
  if (form->ShowElement(i, pen))
    form->ElementStates[i] |= esDisplayed;
  else
    form->ElementStates[i] &= ~esDisplayed;
}

void MoveInPlace(TChildForm* form, const std::vector<Trapped>& elements, const Transform& t) {
  // Every element is hidden first; only then is each one transformed and redrawn.
  for (const Trapped& e : elements) form->HideElement(e.first);
  for (const Trapped& e : elements) {
    for (std::int32_t j = e.first; j <= e.last; ++j) {
      // Each record is journalled before the transform, so the undo step holds the record as it
      // was.
      JournalElement(form, uaGroupChanged, j);
      TransformRecord(form->ElementHeaders[j].Kind(), form->ElementHeaders[j].Count(), form->ElementRecords[j], t);
    }
    form->ShowAsRepainted(e.first);  // in the trap colour, under what comes after it
  }
  if (!elements.empty()) CommitUndoStep(form);
}

// Copy k of every element, k = 1..copies, each from the source by next(k);
// the last copies are trapped, the sources not.
template <typename Next>
void MakeCopies(TChildForm* form, const std::vector<Trapped>& elements, int copies, Op op, Next next) {
  for (const Trapped& e : elements) {
    // The sources lose their trap and mark flags and are redrawn as plain elements before any copy
    // is made.
    for (std::int32_t j = e.first; j <= e.last; ++j) form->ElementStates[j] &= ~(esTrapped | esMarked);
    form->ShowAsRepainted(e.first);
  }
  bool journalled = false;
  for (int k = 1; k <= copies; ++k) {
    // next is called once per k, in order, which the running sums in ApplyTranslation and
    // ApplyRotation rely on. Each copy is made from the source, not from the previous copy.
    const Transform t = next(k);
    const bool lastCopy = k == copies;
    for (const Trapped& e : elements) {
      const std::int32_t first = form->ElementCount;
      for (std::int32_t j = e.first; j <= e.last; ++j) {
        const std::int32_t v = form->ElementCount;
        const ElementHeader h = form->ElementHeaders[j];
        ElementData d = form->ElementRecords[j];
        TransformRecord(h.Kind(), h.Count(), d, t);
        // Single-record elements get texts of their own, while each record of a chain keeps the
        // source's data as it is.
        if (e.first == e.last) d = DuplicateElementStrings(form, j, d);
        form->ElementHeaders[v] = h;
        form->ElementHeaders[v].SetPage(std::uint8_t(form->CurrentPage));
        form->ElementRecords[v] = d;
        // The mirror traps a copied chain by its first record only.
        const bool trap = lastCopy && (op != Op::Mirror || j == e.first);
        form->ElementStates[v] = trap ? ElementState(esTrapped) : ElementState(0);
        ++form->ElementCount;
        journalled |= JournalElement(form, uaGroupAdded, v);
      }
      // The last copies are drawn in the trap colour and earlier copies in their own pen.
      ShowDrawn(form, first, lastCopy ? int(pcTrap) : form->ElementHeaders[first].Pen());
    }
  }
  if (journalled) CommitUndoStep(form);
}

// The trapped elements moved, or copied `copies` times; next(k) is the
// transform of copy k (and next(1) the move).
template <typename Next>
void Apply(TChildForm* form, Op op, int copies, Next next) {
  const std::vector<Trapped> elements = TrappedElements(form, op);
  if (elements.empty()) {
    Warn("トラップ要素がありません。");
    ResetCommand(form, -1);
    return;
  }
  // Without CopyOnMove only next(1) is used, whatever the number of copies.
  if (!CopyOnMove) {
    MoveInPlace(form, elements, next(1));
  } else {
    std::int64_t records = 0, texts = 0;
    for (const Trapped& e : elements) {
      records += e.last - e.first + 1;
      texts += ElementTextCount(form, e.first);
    }
    // The copies leave at least one slot of the store free, and every copied text finds room.
    if (records * copies >= StoreRoom(form) || texts * copies > PoolRoom(form)) {
      Warn("総要素量を超過します。");
      ResetCommand(form, -1);
      return;
    }
    MakeCopies(form, elements, copies, op, next);
  }
  form->update();
  ResetCommand(form, -1);
}

void ApplyOnce(TChildForm* form, const Transform& t) {
  // Mirror and scaling always make exactly one move or one copy.
  Apply(form, t.op, 1, [&](int) { return t; });
}

// The translation of copy k: k offsets, summed copy by copy.
void ApplyTranslation(TChildForm* form, int copies) {
  // sum starts at zero offset and gains one offset per call, so copy k is moved by k times (dx,
  // dy). With dx = 10, the copies land 10, 20 and 30 away.
  Transform sum = pending;
  sum.dx = sum.dy = 0;
  Apply(form, Op::Translate, copies, [&](int) {
    sum.dx += pending.dx;
    sum.dy += pending.dy;
    return sum;
  });
}

void ApplyRotation(TChildForm* form, int copies) {
  // As with translation, copy k is turned by k times the angle, with the sine and cosine
  // recomputed for each copy.
  Transform sum = pending;
  sum.angle = 0;
  Apply(form, Op::Rotate, copies, [&](int) {
    sum.angle += pending.angle;
    sum.sinA = std::sin(sum.angle);
    sum.cosA = std::cos(sum.angle);
    return sum;
  });
}

void AskCopies(TChildForm* form, std::int32_t step) {
  SetPrompt(form, "移動回数を入力して下さい。");
  SetValueStep(form);
  CommandStep = step;
}

// The copies typed, truncated toward zero; 0 after the warning.
int TakeCopies() {
  // For example, 2.9 gives 2, while 0.5 gives 0 and the warning; NaN fails the test too, and at
  // most 256 copies are allowed.
  const double n = std::trunc(InputValue);
  if (!(n >= 1 && n <= 256)) {
    Warn("移動回数が範囲外");
    return 0;
  }
  return int(n);
}

// An offset counts as too small only when both of its components are under 0.00005.
bool OffsetTooSmall(double dx, double dy) { return std::fabs(dx) < 0.00005 && std::fabs(dy) < 0.00005; }

void AskPoint(TChildForm* form, const char* prompt, std::int32_t step) {
  SetPrompt(form, prompt);
  SetPointStep(form);
  CommandStep = step;
}

void OffsetCopy(TChildForm* form) {
  const std::int32_t i = form->PickedElement;
  // A pick outside the store does nothing.
  if (i < 0 || i >= form->ElementCount) return;
  const ElementData& d = form->ElementRecords[i];
  const double dist = OffsetDistance;
  std::int32_t added = -1;
  switch (form->ElementHeaders[i].Kind()) {
    case ekLine: {
      double a = 0, b = 0, c = 0, ux = 0, uy = 0;
      const double x1 = d.Double(0), y1 = d.Double(1), x2 = d.Double(2), y2 = d.Double(3);
      LineEquation(x1, y1, x2, y2, a, b, c);
      // The sign of the cursor's value in the line equation picks the side, making t either −dist
      // or dist. Both ends then shift by t along (uy, −ux), which is perpendicular to the line's
      // unit direction.
      const double t = a * CursorX + b * CursorY + c >= 0 ? -dist : dist;
      UnitVector(x1, y1, x2, y2, ux, uy);
      added = AppendLine(form, true, x1 + t * uy, y1 - t * ux, x2 + t * uy, y2 - t * ux);
      break;
    }
    case ekCircle:
    case ekArc: {
      const double cx = d.Double(0), cy = d.Double(1), r = d.Double(2);
      // A cursor on or outside the circle grows the radius, and one inside shrinks it. For
      // example, r = 5 and dist = 10 with the cursor inside give −5 and the warning.
      const double radius = PointDistance(cx, cy, CursorX, CursorY) >= r ? r + dist : r - dist;
      if (radius <= 0.00005) {
        Warn("半径 が 負になります。");
        return;
      }
      added = form->ElementHeaders[i].Kind() == ekCircle ? AppendCircle(form, true, cx, cy, radius)
                                                          : AppendArc(form, true, cx, cy, radius, d.Double(3), d.Double(4));
      break;
    }
    // Other kinds add nothing.
    default: return;
  }
  if (JournalElement(form, uaGroupAdded, added)) CommitUndoStep(form);
  form->update();
}

}  // namespace

// Reflects b in a: with the axis at 5, the value 7 becomes 3.
double MirrorCoordinate(double a, double b) { return 2 * a - b; }

// Reflects (x, y) in the line y = m x + q; for example, m = 0 and q = 1 map (2, 3) to (2, −1).
// Because x and y are taken by value, the outputs may be the same variables, as Mirror passes
// them.
void ReflectPoint(double x, double y, double m, double q, double& rx, double& ry) {
  const double k = 1 + m * m;
  const double outX = ((1 - m * m) * x + 2 * m * (y - q)) / k;
  const double outY = q + (2 * m * x - (1 - m * m) * (y - q)) / k;
  rx = outX;
  ry = outY;
}

// Applies the same reflection, with the results narrowed to float.
void ReflectPointFloat(double x, double y, double m, double q, float& rx, float& ry) {
  double dx = 0, dy = 0;
  ReflectPoint(x, y, m, q, dx, dy);
  rx = float(dx);
  ry = float(dy);
}

void CmdParallelMove(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "平行移動量を入力して下さい。");
      SetPickFilter(form, 0);
      SetInputFlags(form, ifCoordinate | ifQuickText);
      EraseRubberBand(form);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1:
      // A typed offset or a picked point is taken from CursorX and CursorY.
      if (event != ceValue && event != cePoint) {
        Beep();
        return;
      }
      pending = Transform{};
      pending.dx = CursorX;
      pending.dy = CursorY;
      if (OffsetTooSmall(pending.dx, pending.dy)) {
        Warn("移動量が少なすぎます。");
        ResetCommand(form, -1);
      } else if (CopyOnMove) {
        // With CopyOnMove the number of copies is asked for at step 2; otherwise the move happens
        // at once.
        AskCopies(form, 2);
      } else {
        ApplyTranslation(form, 1);
      }
      break;
    case 2:
      if (event != ceValue) {
        Beep();
        return;
      }
      if (const int n = TakeCopies()) ApplyTranslation(form, n);
      break;
    default: ResetCommand(form, -1);
  }
}

void CmdBaseMove(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0: AskPoint(form, "移動元基準座標を入力して下さい。", 1); break;
    case 1:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        return;
      }
      baseX = x;
      baseY = y;
      AskPoint(form, "移動先基準座標を入力して下さい。", 2);
      break;
    case 2:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        return;
      }
      pending = Transform{};
      pending.dx = x - baseX;
      pending.dy = y - baseY;
      if (OffsetTooSmall(pending.dx, pending.dy)) {
        Warn("移動量が少なすぎます。");
        ResetCommand(form, -1);
        return;
      }
      // No copy count is asked for here, so with CopyOnMove this makes exactly one copy.
      ApplyTranslation(form, 1);
      break;
    default: ResetCommand(form, -1);
  }
}

void CmdRotateMove(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0: AskPoint(form, "回転中心座標を入力して下さい。", 1); break;
    case 1:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        return;
      }
      pending = Transform{};
      pending.op = Op::Rotate;
      pending.cx = x;
      pending.cy = y;
      SetPrompt(form, "回転角度を入力して下さい。");
      SetValueStep(form);
      CommandStep = 2;
      break;
    case 2:
      if (event != ceValue) {
        Beep();
        return;
      }
      // Angles of a full turn or more, in either direction, are refused, and the step waits.
      if (std::fabs(InputValue) >= 360) {
        Warn("回転角度が異常です。");
        return;
      }
      pending.angle = DegToRadian(InputValue);
      if (CopyOnMove)
        AskCopies(form, 3);
      else
        ApplyRotation(form, 1);
      break;
    case 3:
      if (event != ceValue) {
        Beep();
        return;
      }
      if (const int n = TakeCopies()) ApplyRotation(form, n);
      break;
    default: ResetCommand(form, -1);
  }
}

void CmdMirrorMove(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetElementStep(form, "反転基準直線を選択して下さい。", pfLine);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = form->PickedElement;
      if (event != ceElement || i < 0 || i >= form->ElementCount || form->ElementHeaders[i].Kind() != ekLine) {
        Beep();
        return;
      }
      const ElementData& d = form->ElementRecords[i];
      const double x1 = d.Double(0), y1 = d.Double(1), x2 = d.Double(2), y2 = d.Double(3);
      Transform t;
      t.op = Op::Mirror;
      // An axis with |x2 − x1| under 0.00005 is treated as vertical at x1, since no slope can be
      // formed for it. Otherwise the slope m and the intercept q are kept.
      if (std::fabs(x2 - x1) < 0.00005) {
        t.vertical = true;
        t.axisX = x1;
      } else {
        t.m = (y2 - y1) / (x2 - x1);
        t.q = y1 - t.m * x1;
      }
      ApplyOnce(form, t);
      break;
    }
    default: ResetCommand(form, -1);
  }
}

void CmdScaling(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0:
      AskPoint(form, "スケーリング基準点を入力して下さい。", 1);
      ShowLastValue(form, false, 0);
      break;
    case 1:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        return;
      }
      baseX = x;
      baseY = y;
      SetPrompt(form, "倍率を入力して下さい。");
      SetValueStep(form);
      CommandStep = 2;
      break;
    case 2: {
      if (event != ceValue) {
        Beep();
        return;
      }
      const double f = std::fabs(InputValue);
      // The factor is taken by magnitude. A factor of 1 is refused because it changes nothing, and
      // values outside 0.01 to 100 and NaN are refused as well.
      if (!(f >= 0.01 && f <= 100) || f == 1) {
        Warn("倍率が異常です。");
        return;
      }
      Transform t;
      t.op = Op::Scale;
      t.bx = baseX;
      t.by = baseY;
      t.f = f;
      ApplyOnce(form, t);
      break;
    }
    default: ResetCommand(form, -1);
  }
}

void CmdOffset(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "オフセット量を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, OffsetDistance);
      CommandStep = 1;
      break;
    case 1:
      if (event != ceValue) {
        Beep();
        return;
      }
      // Because the test is negated, NaN is refused too.
      if (!(InputValue >= 0.001 && InputValue <= 100000)) {
        Warn("オフセット量が範囲外です(0～100000)");
        return;
      }
      OffsetDistance = InputValue;
      SetElementStep(form, "オフセット要素を選択して下さい。", pfLine | pfCircle | pfArc);
      ShowLastValue(form, false, 0);
      CommandStep = 2;
      break;
    case 2:
      if (event != ceElement) {
        Beep();
        return;
      }
      // The side of the offset is taken from the cursor position at the pick.
      OffsetCopy(form);
      ResetCommand(form, -1);
      break;
    default: ResetCommand(form, -1);
  }
}

void RegisterTransformCommands() {
  RegisterCommand(1797, CmdParallelMove);
  RegisterCommand(1798, CmdBaseMove);
  RegisterCommand(1799, CmdRotateMove);
  RegisterCommand(1800, CmdMirrorMove);
  RegisterCommand(1801, CmdScaling);
  RegisterCommand(1802, CmdOffset);
}

}  // namespace korvo

/*
 * Runs the Line-page commands as step machines keyed on CommandStep. Each call handles one input
 * event, then beeps and keeps its step, or advances, or stores and resets. Several commands share
 * a construction-line path. The form's RubberBandAngle is set first, from a typed angle or a
 * picked line. TakeConstructionStart then fixes the start point, and FinishConstruction projects
 * or intersects the end onto that direction. Start points and last-typed values live in file-scope
 * variables shared by every window. Finished lines go through StoreLine or StoreLines, and the
 * end-moving command journals its own change.
 */
#include "commands/LineCommands.h"

#include "commands/StoreLines.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/input/RubberBand.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>

namespace korvo {

namespace {

// ---- inputs kept for the whole run ----
double startX = 0.0, startY = 0.0;  // start point, first corner or construction start
// The full length of each arm of a centre-line cross. Accepted values run from 1 to 10000, taken
// as absolute.
double centerLineLength = 0.0;
// Multiplied by the radius to give half an arm. For example, r = 10 and factor 1.5 give arms from
// cx - 15 to cx + 15, which is 30, the diameter times 1.5.
double centerLineFactor = 1.5;
double relativeAngle = 0.0;          // degrees
// A copy of the first line taken at pick time. Step 2 then uses that state even if the record
// later moves.
ElementData bisectorLine{};          // the bisector's first line, as picked
std::int32_t bisectorIndex = -1;
double bisectorPickX = 0.0, bisectorPickY = 0.0;
std::int32_t movedLine = -1;         // the line whose end moves
bool moveFirstEnd = false;           // (x1, y1) moves; else (x2, y2)

// Lines whose ends are closer than this are refused with a beep.
constexpr double kMinLength = 0.0001;
// The least distance from the fixed end that a moved end must keep.
constexpr double kMinEndMove = 0.00005;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

bool PickedKind(const TChildForm* form, std::uint8_t kind) {
  const std::int32_t i = form->PickedElement;
  return i >= 0 && i < form->ElementCount && form->ElementHeaders[i].Kind() == kind;
}

const ElementData& PickedRecord(const TChildForm* form) { return form->ElementRecords[form->PickedElement]; }

// A line's direction from its first to its second end, radians in [0, 2 pi).
double LineDirection(const ElementData& d) {
  return PseudoAngleToRadian(DirectionToPseudoAngle(d.Double(0), d.Double(1), d.Double(2), d.Double(3)));
}

// Keeps the end on the horizontal or vertical through (sx, sy), whichever its
// offset favours (vertical on a tie).
void Straighten(double sx, double sy, double& ex, double& ey) {
  // Example from start (0,0). End (5,3) has the larger x offset and becomes (5,0). On the tie
  // (3,3) the end becomes (0,3), on the vertical.
  if (std::fabs(sx - ex) > std::fabs(sy - ey))
    ey = sy;
  else
    ex = sx;
}

// ---- the construction line: start and end rules ----

// Takes the start point S for the direction RubberBandAngle, prompts for the
// end and starts the construction band. False (with a beep) for an event that
// gives no point.
bool TakeConstructionStart(TChildForm* form, int event, const char* prompt) {
  // Point events keep the cursor as the start. An element pick snaps through AngleLineSnapPoint,
  // which reads RubberBandAngle, so the direction must be set before this step.
  double x = CursorX, y = CursorY;
  switch (event) {
    case ceValue:
    case cePoint:
    case ceIntersection: break;
    case ceElement: AngleLineSnapPoint(form, x, y); break;
    default: Beep(); return false;
  }
  startX = x;
  startY = y;
  SetPrompt(form, prompt);
  SetPickFilter(form, kPointStepFilter);
  // The band is drawn from S along RubberBandAngle, so the end is shown on the construction line.
  TrackAngleLine(form, rfStart | rfDraw, x, y);
  return true;
}

// Takes the end E on the construction line through S and stores S -> E, then
// restarts. A refused end beeps and keeps the step.
void FinishConstruction(TChildForm* form, int event) {
  const double a = form->RubberBandAngle;
  // Unit vectors along the construction direction and along its normal, 90 degrees
  // counter-clockwise.
  const double ux = std::cos(a), uy = std::sin(a);
  const double nx = std::cos(a + kPi / 2), ny = std::sin(a + kPi / 2);
  // A second point 100 units along the direction gives MeetLines two distinct points for the
  // construction line.
  const double sx2 = startX + 100 * ux, sy2 = startY + 100 * uy;
  // The foot of a point on the construction line; perpendicular lines always meet.
  auto foot = [&](double qx, double qy, double& fx, double& fy) {
    return MeetLines(startX, startY, sx2, sy2, qx, qy, qx + 100 * nx, qy + 100 * ny, fx, fy);
  };
  double ex = 0, ey = 0;
  switch (event) {
    case ceValue:
    case cePoint:
    case ceIntersection:
      // A typed or clicked end is projected onto the construction line. For example, angle 0, S =
      // (0,0) and cursor (5,3) give the end (5,0).
      if (!foot(CursorX, CursorY, ex, ey)) {
        Beep();
        return;
      }
      break;
    case ceElement: {
      const ElementData& d = PickedRecord(form);
      switch (form->ElementHeaders[form->PickedElement].Kind()) {
        case ekLine:
          // The end is where the picked line crosses the construction line. A parallel line gives
          // no crossing and beeps.
          if (!MeetLines(d.Double(0), d.Double(1), d.Double(2), d.Double(3), startX, startY, sx2, sy2, ex, ey)) {
            Beep();
            return;
          }
          break;
        case ekCircle:
        case ekArc: {
          double xa = 0, ya = 0, xb = 0, yb = 0;
          // Only centre and radius are used, so an arc counts as its full circle. With two
          // crossings, the one nearer the cursor is kept.
          const int n = MeetLineCircle(startX, startY, sx2, sy2, d.Double(0), d.Double(1), d.Double(2), xa, ya, xb, yb);
          if (n == 0) {
            Beep();
            return;
          }
          if (n == 1) {
            ex = xa;
            ey = ya;
          } else {
            NearerPoint(xa, ya, xb, yb, CursorX, CursorY, ex, ey);
          }
          break;
        }
        case ekPoint:
        case ekSymbol:
        case ekEllipse:
          // Point-like elements are projected by their reference point in fields 0 and 1.
          if (!foot(d.Double(0), d.Double(1), ex, ey)) {
            Beep();
            return;
          }
          break;
        default: Beep(); return;
      }
      break;
    }
    default: Beep(); return;
  }
  if (PointDistance(startX, startY, ex, ey) < kMinLength) {
    Beep();
    return;
  }
  // The band is erased before the line is stored and drawn, then the command restarts at step 0.
  EraseRubberBand(form);
  StoreLine(form, startX, startY, ex, ey);
  ResetCommand(form, -1);
}

// The parallel and perpendicular lines differ only in their prompt and the
// angle added to the picked line's direction.
void ReferenceLineCommand(TChildForm* form, int event, const char* firstPrompt, double turn) {
  switch (CommandStep) {
    case 0:
      // Step 1 takes the picked line's direction plus turn. Steps 2 and 3 use the shared
      // construction path.
      SetElementStep(form, firstPrompt, pfLine);
      CommandStep = 1;
      break;
    case 1:
      if (event != ceElement || !PickedKind(form, ekLine)) {
        Beep();
        break;
      }
      form->RubberBandAngle = LineDirection(PickedRecord(form)) + turn;
      SetPrompt(form, "始点座標を入力して下さい。");
      SetPointStep(form);
      CommandStep = 2;
      break;
    case 2:
      if (TakeConstructionStart(form, event, "終点座標を入力して下さい。")) CommandStep = 3;
      break;
    case 3: FinishConstruction(form, event); break;
    default: break;
  }
}

// Paints the line in its own line type, with the palette entry paletteIndex. With pcScreen,
// esDisplayed is left as it was. With any other index, esDisplayed is set or cleared by whether
// any of the line fell in the window.
void RedrawLine(TChildForm* form, std::int32_t index, int paletteIndex) {
  const ElementHeader& h = form->ElementHeaders[index];
  const ElementData& d = form->ElementRecords[index];
  form->DrawCanvas->SetPenMode(pmCopy);
  SelectPen(form, h.LineType(), paletteIndex, h.Thick() ? 1 : 0);
  const bool visible = PaintWorldLine(form, d.Double(0), d.Double(1), d.Double(2), d.Double(3));
  if (paletteIndex != pcScreen) {
    if (visible)
      form->ElementStates[index] |= esDisplayed;
    else
      form->ElementStates[index] &= ~esDisplayed;
  }
  form->update();
}

}  // namespace

// An out-of-range pick leaves x, y unchanged, so the caller keeps the cursor position.
void AngleLineSnapPoint(TChildForm* form, double& x, double& y) {
  const std::int32_t i = form->PickedElement;
  if (i < 0 || i >= form->ElementCount) return;
  const ElementData& d = form->ElementRecords[i];
  // With Shift held, a line gives its midpoint and a circle or arc gives its centre. Without
  // Shift, a line gives the end nearer the cursor.
  const bool shift = KeyModifiers().testFlag(Qt::ShiftModifier);
  switch (form->ElementHeaders[i].Kind()) {
    case ekPoint:
    case ekSymbol:
    case ekEllipse:
      x = d.Double(0);
      y = d.Double(1);
      break;
    case ekLine:
      if (shift) {
        x = (d.Double(0) + d.Double(2)) * 0.5;
        y = (d.Double(1) + d.Double(3)) * 0.5;
      } else {
        NearerPoint(d.Double(0), d.Double(1), d.Double(2), d.Double(3), CursorX, CursorY, x, y);
      }
      break;
    case ekCircle:
    case ekArc:
      if (shift) {
        x = d.Double(0);
        y = d.Double(1);
      } else {
        // Where the circle's tangent runs along the construction line.
        const double a = form->RubberBandAngle;
        const double cx = d.Double(0), cy = d.Double(1), r = d.Double(2);
        // The offset from the centre is perpendicular to the construction direction, so the
        // tangent there runs along it. For example, a = 0 and r = 5 about (0,0) give (0,5) and
        // (0,-5), and the one nearer the cursor is kept.
        const double px = -std::sin(a) * r, py = std::cos(a) * r;
        NearerPoint(cx + px, cy + py, cx - px, cy - py, CursorX, CursorY, x, y);
      }
      break;
    default: break;
  }
}

void CmdLine2Points(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "始点を入力して下さい。");
      SetPointStep(form);
      CommandStep = 1;
      break;
    case 1:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      startX = x;
      startY = y;
      SetPrompt(form, "終点を入力して下さい。");
      TrackLine(form, rfStart | rfDraw, x, y);
      CommandStep = 2;
      break;
    case 2:
      // A second point closer than kMinLength to the start beeps and waits at this step.
      if (!TakePoint(form, event, x, y) || PointDistance(startX, startY, x, y) < kMinLength) {
        Beep();
        break;
      }
      EraseRubberBand(form);
      StoreLine(form, startX, startY, x, y);
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdOrthoLine(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "始点を入力して下さい。");
      SetPointStep(form);
      CommandStep = 1;
      break;
    case 1:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      startX = x;
      startY = y;
      SetPrompt(form, "終点を入力して下さい。");
      TrackOrthoLine(form, rfStart | rfDraw, x, y);
      CommandStep = 2;
      break;
    case 2: {
      // Without a pick, the cursor is the end. Straighten at the bottom then puts it on the
      // horizontal or vertical through the start.
      double ex = CursorX, ey = CursorY;
      if (event == ceElement) {
        // A picked element ends the line where it meets the horizontal or
        // vertical through the start that the click favours.
        Straighten(startX, startY, ex, ey);
        const ElementData& d = PickedRecord(form);
        switch (form->ElementHeaders[form->PickedElement].Kind()) {
          case ekPoint:
          case ekSymbol:
          case ekEllipse:
            ex = d.Double(0);
            ey = d.Double(1);
            break;
          case ekLine:
            // When the picked line is parallel, the end falls back to the start. The length check
            // below then refuses it with a beep.
            if (!MeetLines(d.Double(0), d.Double(1), d.Double(2), d.Double(3), startX, startY, ex, ey, ex, ey)) {
              ex = startX;
              ey = startY;
            }
            break;
          case ekCircle:
          case ekArc: {
            double xa = 0, ya = 0, xb = 0, yb = 0;
            const int n = MeetLineCircle(startX, startY, ex, ey, d.Double(0), d.Double(1), d.Double(2), xa, ya, xb, yb);
            if (n == 0) {
              // When the axis misses the circle, the centre becomes the end. The final Straighten
              // then keeps only its horizontal or vertical offset.
              ex = d.Double(0);
              ey = d.Double(1);
            } else if (n == 1) {
              ex = xa;
              ey = ya;
            } else {
              NearerPoint(xa, ya, xb, yb, ex, ey, ex, ey);
            }
            break;
          }
          default: Beep(); return;
        }
      } else if (event != ceValue && event != cePoint && event != ceIntersection) {
        Beep();
        break;
      }
      if (PointDistance(startX, startY, ex, ey) < kMinLength) {
        Beep();
        break;
      }
      // A snapped point is straightened here. For example, start (0,0) and a picked point at (5,3)
      // give (5,0).
      Straighten(startX, startY, ex, ey);
      EraseRubberBand(form);
      StoreLine(form, startX, startY, ex, ey);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdRectangle(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "対角１を入力して下さい。");
      SetPointStep(form);
      CommandStep = 1;
      break;
    case 1:
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      startX = x;
      startY = y;
      SetPrompt(form, "対角２を入力して下さい。");
      TrackRectangle(form, rfStart | rfDraw, x, y);
      CommandStep = 2;
      break;
    case 2: {
      if (!TakePoint(form, event, x, y) || PointDistance(startX, startY, x, y) < kMinLength) {
        Beep();
        break;
      }
      const double x1 = startX, y1 = startY;
      // The sides go round the corners start, (x, y1), (x, y) and (x1, y). For example, (0,0) and
      // (4,2) give four sides that close back at (0,0).
      const LineSegment sides[] = {{x1, y1, x, y1}, {x, y1, x, y}, {x, y, x1, y}, {x1, y, x1, y1}};
      EraseRubberBand(form);
      StoreLines(form, sides);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdCenterLine(TChildForm* form, int event) {
  double x = 0, y = 0;
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "中心線の長さを入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, centerLineLength);
      CommandStep = 1;
      break;
    case 1: {
      if (event != ceValue) {
        Beep();
        break;
      }
      const double v = std::fabs(InputValue);
      // Both bounds are inclusive after the absolute value. For example, -50 is taken as 50.
      if (v > 10000 || v < 1) {
        Warn("長さの値が範囲外です。");
        break;
      }
      centerLineLength = v;
      SetPrompt(form, "中心座標を入力して下さい。");
      SetPointStep(form);
      ShowLastValue(form, false, 0);
      CommandStep = 2;
      break;
    }
    case 2: {
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      // Every further point places another cross of the same length.
      const double h = centerLineLength / 2;
      const LineSegment cross[] = {{x - h, y, x + h, y}, {x, y + h, x, y - h}};
      StoreLines(form, cross);
      break;
    }
    default: break;
  }
}

void CmdCircleCenterLines(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "中心線の長さ係数（直径×）を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, centerLineFactor);
      CommandStep = 1;
      break;
    case 1: {
      if (event != ceValue) {
        Beep();
        break;
      }
      const double v = std::fabs(InputValue);
      if (v > 10 || v < 1) {
        Warn("係数値が範囲外です。");
        break;
      }
      centerLineFactor = v;
      SetElementStep(form, "円または円弧を選択して下さい。", pfCircle | pfArc);
      ShowLastValue(form, false, 0);
      CommandStep = 2;
      break;
    }
    case 2: {
      // Point and value events are ignored without a beep while waiting for a circle.
      if (event == ceValue || event == cePoint || event == ceIntersection) break;
      if (event != ceElement || !(PickedKind(form, ekCircle) || PickedKind(form, ekArc))) {
        Beep();
        break;
      }
      // Every further circle gets a cross of the same factor.
      const ElementData& d = PickedRecord(form);
      const double cx = d.Double(0), cy = d.Double(1), h = d.Double(2) * centerLineFactor;
      const LineSegment cross[] = {{cx - h, cy, cx + h, cy}, {cx, cy + h, cx, cy - h}};
      const std::int32_t lineType = CurrentLineType;
      // The crosses are stored in the chain line type, and the user's current type is put back
      // right after.
      CurrentLineType = ltChain;
      StoreLines(form, cross);
      CurrentLineType = lineType;
      break;
    }
    default: break;
  }
}

void CmdAngleLine(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "角度を入力して下さい。");
      SetPickFilter(form, pfLine);
      SetInputFlags(form, ifNumber);
      // The default shown is the form's last construction angle, converted to degrees.
      ShowLastValue(form, true, RadianToDeg(form->RubberBandAngle));
      CommandStep = 1;
      break;
    case 1:
      if (event == ceValue) {
        form->RubberBandAngle = DegToRadian(InputValue);
      } else if (event == ceElement && PickedKind(form, ekLine)) {
        form->RubberBandAngle = LineDirection(PickedRecord(form));
      } else {
        Beep();
        break;
      }
      SetPrompt(form, "始点を入力して下さい。");
      SetPointStep(form);
      ShowLastValue(form, false, 0);
      CommandStep = 2;
      break;
    case 2:
      if (TakeConstructionStart(form, event, "終点を入力して下さい。")) CommandStep = 3;
      break;
    case 3: FinishConstruction(form, event); break;
    default: break;
  }
}

void CmdRelativeAngleLine(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetElementStep(form, "角度基準直線を選択して下さい。", pfLine);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1:
      if (event != ceElement || !PickedKind(form, ekLine)) {
        Beep();
        break;
      }
      form->RubberBandAngle = LineDirection(PickedRecord(form));
      SetPrompt(form, "相対角度を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, relativeAngle);
      CommandStep = 2;
      break;
    case 2:
      if (event != ceValue) {
        Beep();
        break;
      }
      // Only magnitudes above 90 are refused, so ±90 is kept.
      if (std::fabs(InputValue) > 90) {
        Warn("角度が範囲外です。");
        break;
      }
      relativeAngle = InputValue;
      // The offset is added to the reference line's direction set in step 1.
      form->RubberBandAngle += DegToRadian(InputValue);
      SetPrompt(form, "始点座標を入力して下さい。");
      SetPointStep(form);
      ShowLastValue(form, false, 0);
      CommandStep = 3;
      break;
    case 3:
      if (TakeConstructionStart(form, event, "終点座標を入力して下さい。")) CommandStep = 4;
      break;
    case 4: FinishConstruction(form, event); break;
    default: break;
  }
}

void CmdParallelLine(TChildForm* form, int event) {
  ReferenceLineCommand(form, event, "平行基準直線を選択して下さい。", 0.0);
}

void CmdPerpendicularLine(TChildForm* form, int event) {
  // π/2 radians, so the construction runs square to the picked line.
  ReferenceLineCommand(form, event, "直角基準直線を選択して下さい。", 1.5707963267948966);
}

void CmdBisectorLine(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetElementStep(form, "中線対象直線１を選択して下さい。", pfLine);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1:
      // Points and values are ignored silently; only a line pick moves on.
      if (event == ceValue || event == cePoint) break;
      if (event != ceElement || !PickedKind(form, ekLine)) {
        Beep();
        break;
      }
      bisectorLine = PickedRecord(form);
      bisectorIndex = form->PickedElement;
      bisectorPickX = CursorX;
      bisectorPickY = CursorY;
      SetPrompt(form, "中線対象直線２を選択して下さい。");
      CommandStep = 2;
      break;
    case 2: {
      if (event == ceValue || event == cePoint) break;
      if (event != ceElement || !PickedKind(form, ekLine)) {
        Beep();
        break;
      }
      // Picking the same line twice is refused with a warning, and the step stays at 2.
      if (form->PickedElement == bisectorIndex) {
        Warn("違う要素を選択して下さい。");
        break;
      }
      const ElementData& l1 = bisectorLine;
      const ElementData& l2 = PickedRecord(form);
      double xx = 0, xy = 0;
      if (!MeetLines(l1.Double(0), l1.Double(1), l1.Double(2), l1.Double(3), l2.Double(0), l2.Double(1),
                     l2.Double(2), l2.Double(3), xx, xy)) {
        Warn("直線１と直線２は同じか平行です。");
        break;
      }
      // The middle of the counter-clockwise sweep from the ray towards the
      // first pick to the ray towards the second.
      double f1x = 0, f1y = 0, f2x = 0, f2y = 0;
      // The picks are dropped onto their lines, so each ray runs from the crossing towards the
      // side that was clicked.
      LineFootSolved(l1.Double(0), l1.Double(1), l1.Double(2), l1.Double(3), bisectorPickX, bisectorPickY, f1x,
                     f1y);
      LineFootSolved(l2.Double(0), l2.Double(1), l2.Double(2), l2.Double(3), CursorX, CursorY, f2x, f2y);
      double a1 = PseudoAngleToRadian(DirectionToPseudoAngle(xx, xy, f1x, f1y));
      const double a2 = PseudoAngleToRadian(DirectionToPseudoAngle(xx, xy, f2x, f2y));
      // Makes a1 no greater than a2, so the midpoint is taken on the counter-clockwise sweep. For
      // example, 350° and 10° become -10° and 10°, giving 0°, while 30° and 90° give 60°.
      if (a1 > a2) a1 -= kTwoPi;
      form->RubberBandAngle = a1 + (a2 - a1) * 0.5;
      // The crossing becomes the construction start. The command goes straight to the end step
      // without TakeConstructionStart.
      startX = xx;
      startY = xy;
      SetPrompt(form, "終点座標を入力して下さい。");
      SetPointStep(form);
      TrackAngleLine(form, rfStart | rfDraw, xx, xy);
      CommandStep = 3;
      break;
    }
    case 3: FinishConstruction(form, event); break;
    default: break;
  }
}

void CmdMoveLineEnd(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetElementStep(form, "端点を移動する直線を選択して下さい。", pfLine | pfCurrentPage);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1: {
      if (event != ceElement || !PickedKind(form, ekLine)) {
        Beep();
        break;
      }
      movedLine = form->PickedElement;
      form->ExcludedElement = movedLine;
      RedrawLine(form, movedLine, pcScreen);
      const ElementData& d = form->ElementRecords[movedLine];
      const double d1 = PointDistance(d.Double(0), d.Double(1), CursorX, CursorY);
      const double d2 = PointDistance(d.Double(2), d.Double(3), CursorX, CursorY);
      // The end nearer the click moves. On a tie the second end moves. The band is anchored at the
      // end that stays.
      moveFirstEnd = d1 < d2;
      if (moveFirstEnd)
        TrackLine(form, rfStart | rfDraw, d.Double(2), d.Double(3));
      else
        TrackLine(form, rfStart | rfDraw, d.Double(0), d.Double(1));
      SetPrompt(form, "移動先の座標を入力して下さい。");
      SetPointStep(form);
      CommandStep = 2;
      break;
    }
    case 2: {
      // The remembered index is checked again, since the elements may have changed between steps.
      if (movedLine < 0 || movedLine >= form->ElementCount) {
        ResetCommand(form, -1);
        break;
      }
      double nx = 0, ny = 0;
      if (!TakePoint(form, event, nx, ny)) {
        Beep();
        break;
      }
      // A pick for the new end changed PickedElement; the line being moved is
      // the one a restart must show again.
      form->PickedElement = movedLine;
      ElementData& d = form->ElementRecords[movedLine];
      const int fixed = moveFirstEnd ? 2 : 0;
      // An end landing within kMinEndMove of the fixed end is refused, so the line cannot shrink
      // to almost nothing.
      if (PointDistance(nx, ny, d.Double(fixed), d.Double(fixed + 1)) < kMinEndMove) {
        Beep();
        break;
      }
      // The line is journaled before its record is written, and the undo step is committed only
      // when journaling succeeded.
      if (JournalElement(form, uaChanged, movedLine)) CommitUndoStep(form);
      const int moving = moveFirstEnd ? 0 : 2;
      d.SetDouble(moving, nx);
      d.SetDouble(moving + 1, ny);
      EraseRubberBand(form);
      // Repainted with the line's own pen once the new end is in place.
      RedrawLine(form, movedLine, form->ElementHeaders[movedLine].Pen());
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

// Binds codes 256 to 264, 266 and 269 to their step functions.
void RegisterLineCommands() {
  RegisterCommand(256, CmdLine2Points);
  RegisterCommand(257, CmdOrthoLine);
  RegisterCommand(258, CmdRectangle);
  RegisterCommand(259, CmdCenterLine);
  RegisterCommand(260, CmdCircleCenterLines);
  RegisterCommand(261, CmdAngleLine);
  RegisterCommand(262, CmdRelativeAngleLine);
  RegisterCommand(263, CmdParallelLine);
  RegisterCommand(264, CmdPerpendicularLine);
  RegisterCommand(266, CmdBisectorLine);
  RegisterCommand(269, CmdMoveLineEnd);
}

}  // namespace korvo

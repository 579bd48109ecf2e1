/*
 * Adds dimensions to the drawing: chamfer, radius, diameter and arc length from one picked
 * element, the angle between two lines, and coordinate and datum dimensions of picked points. It
 * also provides two commands that change a radius dimension already in the drawing. Each public
 * command is a step machine driven by the global CommandStep. Step 0 sets the prompt and pick
 * filter. Later steps accept an event and keep what was picked in PickPair or in the file-scope
 * globals. The last step builds a DimensionRecord at the cursor and adds it. Coordinate and datum
 * commands go back to their target step after each placement, so several points share one origin
 * or base line; the others end with ResetCommand.
 */
#include "annotation/DimCommands.h"

#include "annotation/ElementChange.h"

#include "core/input/CommandSteps.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementRecords.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/input/Picking.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>
#include <string>

namespace korvo {

namespace {

// Serves two purposes: a placement closer than this to the target point counts as on it, and a
// base line whose x or y ends differ by less than this counts as vertical or horizontal.
constexpr double kCoordTolerance = 0.00005;
// Figures a reference point or a dimensioned point is taken from (no lines).
constexpr std::int32_t kPointFigureFilter = pfPoint | pfCircle | pfArc | pfSymbol | pfEllipse;

const char* const kPlacePrompt = "寸法配置位置を指示して下さい。";
const char* const kRadiusOnly = "対象は半径寸法のみです。";

// Converts the UTF-8 literal for WarningBox.
void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// Clears the pick filter and accepts only typed coordinates and right clicks. The caller passes
// the step to land in: 2 for the feature commands, 3 for angle, coordinate and datum.
void AskPlacement(TChildForm* form, std::int32_t step) {
  SetPrompt(form, kPlacePrompt);
  SetPickFilter(form, 0);
  SetInputFlags(form, ifCoordinate | ifRightClick);
  CommandStep = step;
}

void AskElement(TChildForm* form, const char* prompt, std::int32_t filter) {
  SetElementStep(form, prompt, filter);
}

// A pick step that ignores typed values and right clicks and beeps at
// anything else but a pick.
bool TakeElementPick(int event) {
  if (event == ceElement) return true;
  // Typed values and point inputs are dropped silently, so the step waits for a pick without a
  // beep.
  if (event != ceValue && event != cePoint) Beep();
  return false;
}

// A placement step takes a typed coordinate or a right click; anything else beeps.
bool TakePlacement(int event) {
  if (event == ceValue || event == cePoint) return true;
  Beep();
  return false;
}

// Checks the bounds before reading the header, so a PickedElement of -1 or past the end gives
// false.
bool PickedKind(const TChildForm* form, std::uint8_t kind) {
  const std::int32_t i = form->PickedElement;
  return i >= 0 && i < form->ElementCount && form->ElementHeaders[i].Kind() == kind;
}

// A point takes two consecutive float slots (slot, slot+1); the doubles are narrowed to float.
void SetPoint(DimensionRecord& r, int slot, double x, double y) {
  r.SetFloat(slot, float(x));
  r.SetFloat(slot + 1, float(y));
}

// ---- the single-feature commands: pick, place ----

enum class Feature { Chamfer, Radius, Diameter, ArcLength };

void AddFeatureDimension(TChildForm* form, Feature feature) {
  // The element was picked in step 1; if its index is no longer valid, nothing is added.
  const std::int32_t i = PickPair.Index1;
  if (i < 0 || i >= form->ElementCount) return;
  const ElementData& d = form->ElementRecords[i];
  double px = CursorX, py = CursorY;
  DimensionRecord r{};
  switch (feature) {
    case Feature::Chamfer: {
      // The leg length of a 45-degree chamfer whose slanted edge the line is.
      double ux = 0, uy = 0;
      // A 45-degree chamfer's slanted edge is the hypotenuse of two equal legs, so leg = edge ×
      // √0.5; an edge of 10 gives 7.07.
      const double value = PointDistance(d.Double(0), d.Double(1), d.Double(2), d.Double(3)) * std::sqrt(0.5);
      UnitVector(d.Double(0), d.Double(1), d.Double(2), d.Double(3), ux, uy);
      // Slots 0-1 hold the text position, 2-5 the line's ends and 6-7 its unit direction.
      SetPoint(r, 0, px, py);
      SetPoint(r, 2, d.Double(0), d.Double(1));
      SetPoint(r, 4, d.Double(2), d.Double(3));
      SetPoint(r, 6, ux, uy);
      // The numeric value is also stored as a double at the kind's own offset, beside the float
      // slots.
      r.SetDoubleAt(DimValueOffset(ekDimChamfer), value);
      AddDimension(form, ekDimChamfer, r, DimValueText(ekDimChamfer, value));
      break;
    }
    case Feature::Radius:
    case Feature::Diameter: {
      const double cx = d.Double(0), cy = d.Double(1), radius = d.Double(2);
      // A text at the centre would give the leader no direction.
      if (px == cx && py == cy) px += 1;
      const std::int32_t kind = feature == Feature::Radius ? ekDimRadius : ekDimDiameter;
      // A circle of radius 5 gives 5 for a radius dimension and 10 for a diameter. Slot 4 always
      // holds the radius, and slot 5 starts at 0; CmdDimRadiusShorten later writes into slot 5.
      const double value = feature == Feature::Radius ? radius : 2 * radius;
      SetPoint(r, 0, px, py);
      SetPoint(r, 2, cx, cy);
      r.SetFloat(4, float(radius));
      r.SetFloat(5, 0);
      r.SetDoubleAt(DimValueOffset(kind), value);
      AddDimension(form, kind, r, DimValueText(kind, value));
      break;
    }
    case Feature::ArcLength: {
      const double radius = d.Double(2), start = d.Double(3), end = d.Double(4);
      // Takes start and end as radians: radius 10 from 0 to π/2 gives 15.71. The result is stored
      // as an angle-kind record with both legs equal to the radius.
      const double value = radius * (end - start);
      SetPoint(r, 0, px, py);
      SetPoint(r, 2, d.Double(0), d.Double(1));
      r.SetFloat(4, float(start));
      r.SetFloat(5, float(end));
      r.SetFloat(6, float(radius));
      r.SetFloat(7, float(radius));
      r.SetDoubleAt(DimValueOffset(ekDimAngle), value);
      AddDimension(form, ekDimAngle, r, DimValueText(ekDimAngle, value, true));
      break;
    }
  }
}

// Step 0 asks for the element. Step 1 keeps the pick in PickPair.Index1 and asks for placement.
// Step 2 adds the dimension and resets. Any other step resets.
void FeatureCommand(TChildForm* form, int event, Feature feature, const char* prompt, std::int32_t filter) {
  switch (CommandStep) {
    case 0:
      AskElement(form, prompt, filter);
      CommandStep = 1;
      break;
    case 1:
      if (!TakeElementPick(event)) break;
      PickPair.Index1 = form->PickedElement;
      AskPlacement(form, 2);
      break;
    case 2:
      if (!TakePlacement(event)) break;
      AddFeatureDimension(form, feature);
      ResetCommand(form, -1);
      break;
    default: ResetCommand(form, -1); break;
  }
}

// ---- changes of radius dimensions ----

void AskRadiusDimension(TChildForm* form, const char* prompt) {
  AskElement(form, prompt, pfDimension);
  ShowLastValue(form, false, 0);
  CommandStep = 1;
}

// A pick of a radius dimension; another dimension is told, other events beep.
bool TakeRadiusDimension(TChildForm* form, int event) {
  if (event != ceElement) {
    Beep();
    return false;
  }
  // A pick of a dimension of another kind warns and leaves the step at 1, so the user can pick
  // again.
  if (!PickedKind(form, ekDimRadius)) {
    Warn(kRadiusOnly);
    return false;
  }
  return true;
}

// ---- angle ----

double angleVertexX = 0, angleVertexY = 0;

// Direction from the vertex to the foot of the pick on the line's infinite line.
double RayAngle(const ElementData& line, double qx, double qy) {
  double a = 0, b = 0, c = 0;
  LineEquation(line.Double(0), line.Double(1), line.Double(2), line.Double(3), a, b, c);
  // Signed offset of the pick from the infinite line. Moving the pick back by off along (a, b)
  // gives the perpendicular foot when LineEquation returns a unit normal.
  const double off = a * qx + b * qy + c;
  return PseudoAngleToRadian(DirectionToPseudoAngle(angleVertexX, angleVertexY, qx - off * a, qy - off * b));
}

// The leg of a line: the arc's radius where the arc meets the line itself,
// else out to the line's end on the picked side.
double Leg(const ElementData& line, double angle, double radius, double qx, double qy) {
  const double x1 = line.Double(0), y1 = line.Double(1), x2 = line.Double(2), y2 = line.Double(3);
  const double ax = angleVertexX + radius * std::cos(angle), ay = angleVertexY + radius * std::sin(angle);
  // If the point at the arc's radius along this ray lies within the segment, the leg ends at the
  // arc.
  if (ProjectsInsideSegment(x1, y1, x2, y2, ax, ay)) return radius;
  double ex = 0, ey = 0;
  // Otherwise the leg runs to the segment end nearer the pick.
  NearerPoint(x1, y1, x2, y2, qx, qy, ex, ey);
  return PointDistance(angleVertexX, angleVertexY, ex, ey);
}

void AddAngleDimension(TChildForm* form) {
  const double px = CursorX, py = CursorY;
  // Not const, because it may be shifted down by a full turn below.
  double a1 = RayAngle(PickPair.Data1, PickPair.Pick1X, PickPair.Pick1Y);
  const double a2 = RayAngle(PickPair.Data2, PickPair.Pick2X, PickPair.Pick2Y);
  // Counter-clockwise from the first ray to the second.
  if (a1 > a2) a1 -= 2 * kPi;
  // Example: a1 = 5.5 and a2 = 0.5 give a1 = 5.5 − 2π ≈ −0.783, a sweep of 1.283 rad ≈ 73.5
  // degrees.
  const double value = RadianToDeg(a2 - a1);
  // The dimension arc passes through the placement point.
  const double radius = PointDistance(angleVertexX, angleVertexY, px, py);
  DimensionRecord r{};
  SetPoint(r, 0, px, py);
  SetPoint(r, 2, angleVertexX, angleVertexY);
  r.SetFloat(4, float(a1));
  r.SetFloat(5, float(a2));
  r.SetFloat(6, float(Leg(PickPair.Data1, a1, radius, PickPair.Pick1X, PickPair.Pick1Y)));
  r.SetFloat(7, float(Leg(PickPair.Data2, a2, radius, PickPair.Pick2X, PickPair.Pick2Y)));
  // The stored value keeps the scale; only the shown text is divided by DimOutScale.
  r.SetDoubleAt(DimValueOffset(ekDimAngle), value);
  // The false scale is for lengths; it is taken back out of an angle.
  AddDimension(form, ekDimAngle, r, DimValueText(ekDimAngle, value / DimOutScale));
}

// ---- coordinate and datum ----

double originX = 0, originY = 0;  // coordinate origin, kept for the run of the command
// Set by TakeTarget in step 2 and read at placement in step 3.
double targetX = 0, targetY = 0;  // the point being dimensioned
// The x of a vertical base line or the y of a horizontal one.
double datumBase = 0;
bool datumAlongX = true;  // vertical base line: x distances (kind 23)

// The dimensioned point of a coordinate or datum step.
bool TakeTarget(TChildForm* form, int event) {
  // Only an element pick or an intersection gives a target; the point is read from it by
  // TakePoint.
  if (event == ceElement || event == ceIntersection) {
    TakePoint(form, event, targetX, targetY);
    return true;
  }
  Beep();
  return false;
}

void AskTarget(TChildForm* form, const char* prompt, std::int32_t filter) {
  SetPrompt(form, prompt);
  SetPickFilter(form, filter);
  // Always lands in step 2; the coordinate and datum commands come back here after each dimension.
  SetInputFlags(form, ifIntersection);
  CommandStep = 2;
}

void AddCoordinateDimension(TChildForm* form) {
  // Coordinates are relative to the origin entered in step 1.
  std::string tx = FormatDimValue(targetX - originX, false);
  std::string ty = FormatDimValue(targetY - originY, false);
  // Both numbers the same length, the shorter one right-aligned.
  if (tx.size() < ty.size()) tx = BlankString(int(ty.size() - tx.size())) + tx;
  if (ty.size() < tx.size()) ty = BlankString(int(tx.size() - ty.size())) + ty;
  double px = CursorX, py = CursorY;
  // Moves a placement that sits on the target point by 0.01.
  if (PointDistance(px, py, targetX, targetY) < kCoordTolerance) px += 0.01;
  // Both texts or nothing: a coordinate without one of its texts is lost.
  if (StoreFull(form) || PoolRoom(form) < 2) {
    WarnCapacity(form);
    return;
  }
  DimensionRecord r{};
  SetPoint(r, 0, px, py);
  SetPoint(r, 2, targetX, targetY);
  r.SetInt(4, AddPoolText(form, "X" + tx));
  r.SetInt(5, AddPoolText(form, "Y" + ty));
  // AppendDimension is called directly because both texts are already pooled. The undo step is
  // committed only if the journal record was written.
  const std::int32_t index = AppendDimension(form, true, ekDimCoordinate, r);
  if (JournalElement(form, uaAdded, index)) CommitUndoStep(form);
}

void AddDatumDimension(TChildForm* form) {
  // The distance from the base line across it: a vertical base at x = 20 and a target at x = 35
  // give 15.
  const double v = datumAlongX ? std::fabs(targetX - datumBase) : std::fabs(targetY - datumBase);
  DimensionRecord r{};
  // For a vertical base the text keeps the target's x and takes the cursor's y; for a horizontal
  // base it is the other way round.
  if (datumAlongX)
    SetPoint(r, 0, targetX, CursorY);
  else
    SetPoint(r, 0, CursorX, targetY);
  SetPoint(r, 2, targetX, targetY);
  // The value goes into slot 6 and into the kind's value slot.
  r.SetFloat(6, float(v));
  const std::int32_t kind = datumAlongX ? ekDimDatumX : ekDimDatumY;
  r.SetDoubleAt(DimValueOffset(kind), v);
  AddDimension(form, kind, r, DimValueText(kind, v));
}

}  // namespace

void CmdDimChamfer(TChildForm* form, int event) {
  FeatureCommand(form, event, Feature::Chamfer, "面取り寸法要素を選択してください。", pfLine);
}

void CmdDimRadius(TChildForm* form, int event) {
  FeatureCommand(form, event, Feature::Radius, "半径寸法要素を 選択してください。", pfCircle | pfArc);
}

void CmdDimDiameter(TChildForm* form, int event) {
  FeatureCommand(form, event, Feature::Diameter, "直径寸法要素を選択して下さい。", pfCircle | pfArc);
}

void CmdDimArcLength(TChildForm* form, int event) {
  FeatureCommand(form, event, Feature::ArcLength, "円弧を選択して下さい。", pfArc);
}

void CmdDimRadiusInside(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: AskRadiusDimension(form, "拡張する半径寸法を選択して下さい。"); break;
    case 1:
      if (!TakeRadiusDimension(form, event)) break;
      // The record itself is untouched; only the header's Inside flag toggles. ChangeInPlace
      // journals and redraws the change as one undo step. The step stays at 1, so more dimensions
      // can be picked.
      ChangeInPlace(form, form->PickedElement, [form](ElementData&) {
        ElementHeader& h = form->ElementHeaders[form->PickedElement];
        h.SetInside(!h.Inside());
      });
      break;
    default: ResetCommand(form, -1); break;
  }
}

void CmdDimRadiusShorten(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: AskRadiusDimension(form, "補助線短縮半径寸法を選択して下さい。"); break;
    case 1:
      if (!TakeRadiusDimension(form, event)) break;
      // Kept so step 2 knows which dimension to change.
      PickPair.Index1 = form->PickedElement;
      SetPrompt(form, "短縮位置を入力して下さい。");
      SetPointStep(form);
      CommandStep = 2;
      break;
    case 2: {
      const std::int32_t i = PickPair.Index1;
      // If the dimension's index is no longer in range, the command resets.
      if (i < 0 || i >= form->ElementCount) {
        ResetCommand(form, -1);
        break;
      }
      double qx = 0, qy = 0;
      if (!TakePoint(form, event, qx, qy)) {
        Beep();
        break;
      }
      const ElementData& r = form->ElementRecords[i];
      // The distance from the dimension's centre (slots 2-3) to the entered point. It must be
      // below the radius in slot 4: radius 10 and a point 6 from the centre store 6 in slot 5.
      const double d = PointDistance(r.Float(2), r.Float(3), qx, qy);
      // The negated test also rejects a NaN distance.
      if (!(d < r.Float(4))) {
        Warn("位置が適切でありません。");
        break;
      }
      ChangeInPlace(form, i, [d](ElementData& rec) { rec.SetFloat(5, float(d)); });
      ResetCommand(form, -1);
      break;
    }
    default: ResetCommand(form, -1); break;
  }
}

void CmdDimAngle(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskElement(form, "角度寸法直線１を選択して下さい。", pfLine);
      CommandStep = 1;
      break;
    case 1:
      if (!TakeElementPick(event)) break;
      PickPair.Index1 = form->PickedElement;
      PickPair.Pick1X = CursorX;
      PickPair.Pick1Y = CursorY;
      // A copy of the first line's record, used by step 2 and by placement.
      PickPair.Data1 = form->ElementRecords[form->PickedElement];
      SetPrompt(form, "角度寸法直線２を選択して下さい。");
      CommandStep = 2;
      break;
    case 2: {
      if (!TakeElementPick(event)) break;
      // Picking the same line again gives a warning and stays at step 2.
      if (form->PickedElement == PickPair.Index1) {
        Warn("違う要素を選択して下さい。");
        break;
      }
      const ElementData& l1 = PickPair.Data1;
      const ElementData& l2 = form->ElementRecords[form->PickedElement];
      double vx = 0, vy = 0;
      // A zero result means the lines have no single meeting point, and the command stays at step
      // 2.
      if (IntersectLineLine(l1.Double(0), l1.Double(1), l1.Double(2), l1.Double(3), l2.Double(0), l2.Double(1),
                            l2.Double(2), l2.Double(3), vx, vy) == 0) {
        Warn("直線１と直線２は同じか平行です。");
        break;
      }
      PickPair.Pick2X = CursorX;
      PickPair.Pick2Y = CursorY;
      PickPair.Data2 = l2;
      // The vertex is shared with RayAngle and Leg through these globals.
      angleVertexX = vx;
      angleVertexY = vy;
      AskPlacement(form, 3);
      break;
    }
    case 3:
      if (!TakePlacement(event)) break;
      AddAngleDimension(form);
      ResetCommand(form, -1);
      break;
    default: ResetCommand(form, -1); break;
  }
}

void CmdDimCoordinate(TChildForm* form, int event) {
  const char* const targetPrompt = "座標寸法要素を選択して下さい。";
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "寸法原点を入力して下さい。");
      SetPickFilter(form, kPointFigureFilter);
      SetInputFlags(form, kPointStepFlags);
      CommandStep = 1;
      break;
    case 1:
      // The origin is kept for every later target of this run; a failed input beeps and stays at
      // step 1.
      if (!TakePoint(form, event, originX, originY)) {
        Beep();
        break;
      }
      AskTarget(form, targetPrompt, kPointFigureFilter);
      break;
    case 2:
      if (!TakeTarget(form, event)) break;
      AskPlacement(form, 3);
      break;
    case 3:
      if (!TakePlacement(event)) break;
      AddCoordinateDimension(form);
      // Returns to step 2 with the origin kept, so the next point is measured from it.
      AskTarget(form, targetPrompt, kPointFigureFilter);
      break;
    default: ResetCommand(form, -1); break;
  }
}

void CmdDimDatum(TChildForm* form, int event) {
  const char* const targetPrompt = "累進寸法要素を選択して下さい。";
  switch (CommandStep) {
    case 0:
      AskElement(form, "累進基準直線を選択して下さい。", pfLine);
      CommandStep = 1;
      break;
    case 1: {
      if (event != ceElement) {
        Beep();
        break;
      }
      // The base line's orientation decides which axis is measured.
      const ElementData& d = form->ElementRecords[form->PickedElement];
      // A degenerate base line counts as vertical.
      if (std::fabs(d.Double(0) - d.Double(2)) < kCoordTolerance) {
        datumBase = d.Double(0);
        datumAlongX = true;
      } else if (std::fabs(d.Double(1) - d.Double(3)) < kCoordTolerance) {
        datumBase = d.Double(1);
        datumAlongX = false;
      } else {
        Warn("基準直線が水平か垂直でない。");
        break;
      }
      // Targets of a datum use kPointStepFilter, not the point-figure filter of the coordinate
      // command.
      AskTarget(form, targetPrompt, kPointStepFilter);
      break;
    }
    case 2:
      if (!TakeTarget(form, event)) break;
      AskPlacement(form, 3);
      break;
    case 3:
      if (!TakePlacement(event)) break;
      AddDatumDimension(form);
      // Loops to the next target against the same base line.
      AskTarget(form, targetPrompt, kPointStepFilter);
      break;
    default: ResetCommand(form, -1); break;
  }
}

}  // namespace korvo

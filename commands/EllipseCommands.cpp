/*
 * Runs three Circle-page commands as step machines keyed on CommandStep. Each call handles one
 * input event: it either beeps or warns and keeps the step, or stores the input and prompts for
 * the next step. ResetCommand(form, -1) ends a run. Inputs live in file-scope variables shared by
 * every window, so the last diameters, angles and count are offered again as defaults. The
 * rotation and explosion commands remember the picked index between steps and check it again
 * before use. ExplodeEllipse also works on its own and journals all its changes as one undo step.
 */
#include "commands/EllipseCommands.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/model/UndoJournal.h"
#include "core/geometry/FigurePoints.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>
#include <vector>

namespace korvo {

namespace {

// ---- inputs kept for the whole run ----
double centreX = 0.0, centreY = 0.0;
double firstDiameter = 10.0, secondDiameter = 5.0;
double placementAngle = 0.0;  // degrees, of a new ellipse
double rotationAngle = 0.0;   // degrees, of the rotation command
int explosionCount = 32;
// Index of the ellipse picked in step 1. Step 2 checks it again with ValidEllipse before touching
// the record.
std::int32_t pickedEllipse = -1;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// A diameter step: a typed value above 0.01 and below 100000 is kept; others
// beep or show the step's message.
bool TakeDiameter(int event, const char* refusal, double& diameter) {
  if (event != ceValue) {
    Beep();
    return false;
  }
  // A non-value event only beeps. An out-of-range value shows the step's own warning, and the
  // stored diameter keeps its last value.
  if (!(InputValue > 0.01 && InputValue < 100000)) {
    Warn(refusal);
    return false;
  }
  diameter = InputValue;
  return true;
}
// Strict bound: 180 and -180 are refused, while 179.9 and -179.9 are kept.
bool AngleInRange(double v) { return std::fabs(v) < 180; }

void AskValue(TChildForm* form, const char* prompt, double last) {
  SetPrompt(form, prompt);
  SetValueStep(form);
  ShowLastValue(form, true, last);
}

void PromptEllipse(TChildForm* form, const char* prompt) {
  SetPrompt(form, prompt);
  // Only ellipses on the current page can be picked. The step moves to 1, where the pick is
  // checked.
  SetPickFilter(form, pfEllipse | pfCurrentPage);
  SetInputFlags(form, 0);
  CommandStep = 1;
}

bool PickedEllipse(const TChildForm* form, int event) {
  const std::int32_t i = form->PickedElement;
  // The index is checked against ElementCount before the header is read, so a missing or stale
  // pick fails instead of indexing out of range.
  return event == ceElement && i >= 0 && i < form->ElementCount && form->ElementHeaders[i].Kind() == ekEllipse;
}

bool ValidEllipse(const TChildForm* form, std::int32_t i) {
  return i >= 0 && i < form->ElementCount && form->ElementHeaders[i].Kind() == ekEllipse;
}

}  // namespace

bool ExplodeEllipse(TChildForm* form, std::int32_t index, int pieces) {
  const ElementData d = form->ElementRecords[index];
  const ElementHeader h = form->ElementHeaders[index];
  // Field layout read here: centre, rotation in radians, the two semi-axes, then the start and end
  // parameters.
  const double cx = d.Double(0), cy = d.Double(1), rot = d.Double(2), a = d.Double(3), b = d.Double(4);
  const double start = d.Double(5), end = d.Double(6);
  // The points from start to end; the last piece ends at the end exactly.
  std::vector<PlanePoint> points;
  // Worked example for a full ellipse (start 0, end 2π) with pieces 32. The step is π/16. Step 30
  // sees t + step equal to 2π, which is still within limit. Step 31 is the last one and adds the
  // end exactly. The result is 33 points and 32 lines.
  const double step = std::fabs(end - start) / pieces;
  const double limit = end + GeomTolerance;
  auto add = [&](double t) {
    double x = 0, y = 0;
    EllipsePoint(cx, cy, rot, a, b, t, x, y);
    points.push_back({x, y});
  };
  add(start);
  double t = start + step;
  for (int k = 0; k < pieces; ++k) {
    // The tolerance lets rounding in the running t end the loop early with the exact end parameter
    // instead of a point just short of it.
    const bool last = t + step > limit || k == pieces - 1;
    add(last ? end : t);
    if (last) break;
    t += step;
  }
  // The room check comes before any change, so a refusal leaves the ellipse and the journal
  // untouched.
  if (StoreRoom(form) < std::int32_t(points.size()) - 1) {
    WarnCapacity(form);
    return false;
  }
  JournalElement(form, uaGroupDeleted, index);
  // The ellipse is flagged deleted and repainted with pcScreen, both under the same undo step as
  // the added lines.
  form->ElementStates[index] |= esDeleted;
  DrawElement(form, index, pcScreen);
  // The lines take the ellipse's line type and pen; the current ones stay.
  const std::int32_t lineType = CurrentLineType, pen = CurrentPen;
  CurrentLineType = h.LineType();
  CurrentPen = h.Pen();
  for (std::size_t i = 1; i < points.size(); ++i)
    JournalElement(form, uaGroupAdded,
                   AppendLine(form, true, points[i - 1].X, points[i - 1].Y, points[i].X, points[i].Y));
  CurrentLineType = lineType;
  CurrentPen = pen;
  // The deletion and every added line are committed together, so one undo restores the ellipse.
  CommitUndoStep(form);
  return true;
}

void CmdEllipse(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "楕円中心点を入力して下さい。");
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
      centreX = x;
      centreY = y;
      AskValue(form, "長軸径を入力して下さい。", firstDiameter);
      CommandStep = 2;
      break;
    }
    case 2:
      if (TakeDiameter(event, "長軸径の値がおかしい。", firstDiameter)) {
        AskValue(form, "短軸径を入力して下さい。", secondDiameter);
        CommandStep = 3;
      }
      break;
    case 3:
      if (TakeDiameter(event, "短軸径の値がおかしい。", secondDiameter)) {
        AskValue(form, "配置角度を入力して下さい。", placementAngle);
        CommandStep = 4;
      }
      break;
    case 4: {
      if (event != ceValue) {
        Beep();
        break;
      }
      if (!AngleInRange(InputValue)) {
        Warn("配置角度の値がおかしい。");
        break;
      }
      placementAngle = InputValue;
      // The diameters are halved into semi-axes. The parameter runs from 0 to 2π, giving a closed
      // ellipse, and the angle is stored in radians.
      const EllipseValues values{centreX, centreY, DegToRadian(placementAngle), firstDiameter * 0.5,
                                 secondDiameter * 0.5, 0.0, kTwoPi};
      // The undo step is committed only when journaling succeeded. The command resets either way.
      if (JournalElement(form, uaAdded, AppendEllipse(form, true, values))) CommitUndoStep(form);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdRotateEllipse(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: PromptEllipse(form, "配置角度変更楕円を選択して下さい。"); break;
    case 1:
      if (!PickedEllipse(form, event)) {
        Beep();
        break;
      }
      pickedEllipse = form->PickedElement;
      SetPrompt(form, "配置角度を入力して下さい。");
      SetInputFlags(form, ifNumber);
      ShowLastValue(form, true, rotationAngle);
      CommandStep = 2;
      break;
    case 2: {
      // Rechecks the remembered index, since the window's elements may have changed since step 1.
      if (event != ceValue || !ValidEllipse(form, pickedEllipse)) {
        Beep();
        break;
      }
      if (!AngleInRange(InputValue)) {
        Warn("配置角度の値がおかしい。");
        break;
      }
      rotationAngle = InputValue;
      const std::int32_t i = pickedEllipse;
      BeginElementChange(form, i);
      // Field 2 is the rotation that ExplodeEllipse passes to EllipsePoint, stored in radians.
      form->ElementRecords[i].SetDouble(2, DegToRadian(rotationAngle));
      EndElementChange(form, i);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdExplodeEllipse(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: PromptEllipse(form, "分解する楕円を選択して下さい。"); break;
    case 1:
      if (!PickedEllipse(form, event)) {
        Beep();
        break;
      }
      pickedEllipse = form->PickedElement;
      AskValue(form, "分割数を入力して下さい。", explosionCount);
      CommandStep = 2;
      break;
    case 2:
      if (event != ceValue || !ValidEllipse(form, pickedEllipse)) {
        Beep();
        break;
      }
      // The value is made positive and truncated. For example, -20 gives 20 and 10.7 gives 10.
      explosionCount = int(std::fabs(InputValue));
      if (explosionCount < 10 || explosionCount > 360) {
        Warn("分割数が範囲外です。（１０～３６０）");
        ShowLastValue(form, true, explosionCount);
        break;
      }
      // The result is not checked. When the lines do not fit, ExplodeEllipse has already warned,
      // and the command still resets.
      ExplodeEllipse(form, pickedEllipse, explosionCount);
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

// Binds codes 518 to 520 to their step functions.
void RegisterEllipseCommands() {
  RegisterCommand(518, CmdEllipse);
  RegisterCommand(519, CmdRotateEllipse);
  RegisterCommand(520, CmdExplodeEllipse);
}

}  // namespace korvo

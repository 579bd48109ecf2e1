#include "annotation/NoteCommands.h"

#include "annotation/ElementChange.h"
#include "annotation/NoteSteps.h"

#include "core/input/CommandSteps.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementRecords.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>
#include <optional>
#include <string>

namespace korvo {

double BalloonDiameter = 10.0;
double NoteAngle = 0.0;

namespace notes {

const char* const kNoteLengthMessage = "注記文字数は２５４文字までです。";

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

void AskPoint(TChildForm* form, const char* prompt) {
  SetPrompt(form, prompt);
  SetPointStep(form);
}

void AskAnnotation(TChildForm* form, const char* prompt) {
  SetElementStep(form, prompt, pfAnnotation | pfCurrentPage);
  ShowLastValue(form, false, 0);
}

bool TakeTip(TChildForm* form, int event, double& x, double& y) {
  if (event != ceElement) return TakePoint(form, event, x, y);
  x = CursorX;
  y = CursorY;
  LeaderStartPoint(form, form->PickedElement, CursorX, CursorY, x, y);
  return true;
}

bool IsKind(const TChildForm* form, std::int32_t index, std::uint8_t kind) {
  return index >= 0 && index < form->ElementCount && form->ElementHeaders[index].Kind() == kind;
}

}  // namespace notes

namespace {

using namespace notes;

// ---- the points the running command has taken ----
double textX = 0, textY = 0;  // text position, free end or balloon centre
double tipX = 0, tipY = 0;
double bend1X = 0, bend1Y = 0;
double bend2X = 0, bend2Y = 0;
std::int32_t balloon = -1;  // the balloon whose diameter changes

constexpr double kMinBalloonDiameter = 0.05;
constexpr double kMaxBalloonDiameter = 300.0;

const char* const kBalloonLengthMessage = "バルーン文字数は２５４文字までです。";

// Steps that take a point; false (with a beep) for an event that gives none.
bool TakeTextPoint(TChildForm* form, int event) {
  if (TakePoint(form, event, textX, textY)) return true;
  Beep();
  return false;
}
bool TakeTipPoint(TChildForm* form, int event) {
  if (TakeTip(form, event, tipX, tipY)) return true;
  Beep();
  return false;
}

// The text step: typed text, or (with quoting) the text of a picked note.
void AskText(TChildForm* form, const char* prompt, bool quoting) {
  SetPrompt(form, prompt);
  SetPickFilter(form, quoting ? pfAnnotation : 0);
  SetInputFlags(form, ifText | ifQuickText);
  ShowLastValue(form, false, 0);
}

std::optional<std::string> TakeText(TChildForm* form, int event, const char* lengthMessage) {
  std::string text;
  if (event == ceValue) {
    text = InputText;
    if (static_cast<int>(text.size()) > kMaxNoteTextBytes) {
      Warn(lengthMessage);
      return std::nullopt;
    }
  } else if (event == ceElement && (form->PickFilter & pfAnnotation)) {
    const std::int32_t i = form->PickedElement;
    const std::uint8_t kind = form->ElementHeaders[i].Kind();
    if (kind != ekNote && kind != ekLeaderNote) {
      Warn("引用出来るのは注記のみです。");
      return std::nullopt;
    }
    text = GetPoolText(form, form->ElementRecords[i].Int(4));
  } else {
    Beep();
    return std::nullopt;
  }
  if (text.empty()) {
    Warn("無効な文字列です。");
    return std::nullopt;
  }
  return text;
}

// Adds an annotation with its text (textSlot -1: none) as one undo step. A
// full store, or a full pool for an element with a text, is told and adds
// nothing, so that neither an element without its text nor an orphan text
// is left.
void CreateNote(TChildForm* form, std::int32_t kind, ElementData record, int textSlot, const std::string& text) {
  if (StoreFull(form) || (textSlot >= 0 && TextPoolFull(form))) {
    WarnCapacity(form);
    return;
  }
  if (textSlot >= 0) record.SetInt(textSlot, AddPoolText(form, text));
  const std::int32_t index = AppendNote(form, true, kind, record);
  if (JournalElement(form, uaAdded, index)) CommitUndoStep(form);
}

ElementData Points(double x0, double y0, double x1, double y1) {
  ElementData r{};
  r.SetFloat(0, float(x0));
  r.SetFloat(1, float(y0));
  r.SetFloat(2, float(x1));
  r.SetFloat(3, float(y1));
  return r;
}

void CreateTextNote(TChildForm* form, double angle, const std::string& text) {
  ElementData r = Points(textX, textY, angle, CurrentTextSize);
  CreateNote(form, ekNote, r, 4, text);
}

void AskBalloonDiameter(TChildForm* form) {
  SetPrompt(form, "バルーン直径を入力して下さい。");
  SetValueStep(form);
  ShowLastValue(form, true, BalloonDiameter);
}

// A typed diameter within its range becomes BalloonDiameter.
bool TakeBalloonDiameter(int event) {
  if (event != ceValue) {
    Beep();
    return false;
  }
  if (InputValue < kMinBalloonDiameter || InputValue > kMaxBalloonDiameter) {
    Warn("バルーン直径が範囲外\n（３００以内）");
    return false;
  }
  BalloonDiameter = InputValue;
  return true;
}

}  // namespace

void LeaderStartPoint(const TChildForm* form, std::int32_t index, double cx, double cy, double& x, double& y) {
  if (index < 0 || index >= form->ElementCount) return;
  const ElementData& d = form->ElementRecords[index];
  switch (form->ElementHeaders[index].Kind()) {
    case ekPoint:
    case ekSymbol:
    case ekEllipse:
      x = d.Double(0);
      y = d.Double(1);
      break;
    case ekLine: {
      double a = 0, b = 0, c = 0;
      LineEquation(d.Double(0), d.Double(1), d.Double(2), d.Double(3), a, b, c);
      const double off = a * cx + b * cy + c;
      x = cx - off * a;
      y = cy - off * b;
      break;
    }
    case ekCircle:
    case ekArc:
      PointOnCircleAt(d.Double(0), d.Double(1), d.Double(2), DirectionToPseudoAngle(d.Double(0), d.Double(1), cx, cy),
                      x, y);
      break;
    default: break;
  }
}

void CmdNote(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskPoint(form, "注記配置座標を入力して下さい。");
      CommandStep = 1;
      break;
    case 1:
      if (!TakeTextPoint(form, event)) break;
      AskText(form, "注記文字を入力してください。", true);
      CommandStep = 2;
      break;
    case 2: {
      const std::optional<std::string> text = TakeText(form, event, kNoteLengthMessage);
      if (!text) break;
      CreateTextNote(form, 0.0, *text);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdNoteAngled(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "注記配置角度を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, RadianToDeg(NoteAngle));
      CommandStep = 1;
      break;
    case 1:
      if (event != ceValue) {
        Beep();
        break;
      }
      if (std::fabs(InputValue) > 360) {
        Warn("角度設定範囲は ±360.0度です。");
        break;
      }
      NoteAngle = DegToRadian(InputValue);
      AskPoint(form, "注記配置座標を入力して下さい。");
      ShowLastValue(form, false, 0);
      CommandStep = 2;
      break;
    case 2:
      if (!TakeTextPoint(form, event)) break;
      AskText(form, "注記文字を入力してください。", true);
      CommandStep = 3;
      break;
    case 3: {
      const std::optional<std::string> text = TakeText(form, event, kNoteLengthMessage);
      if (!text) break;
      CreateTextNote(form, NoteAngle, *text);
      // The next note of the series at the same angle.
      AskPoint(form, "注記配置座標を入力して下さい。");
      CommandStep = 2;
      break;
    }
    default: break;
  }
}

void CmdLeaderNote(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskPoint(form, "引き出し位置を入力して下さい。");
      CommandStep = 1;
      break;
    case 1:
      if (!TakeTipPoint(form, event)) break;
      SetPrompt(form, "注記配置座標を入力して下さい。");
      CommandStep = 2;
      break;
    case 2:
      if (!TakeTextPoint(form, event)) break;
      AskText(form, "注記文字を入力してください。", true);
      CommandStep = 3;
      break;
    case 3: {
      const std::optional<std::string> text = TakeText(form, event, kNoteLengthMessage);
      if (!text) break;
      CreateNote(form, ekLeaderNote, Points(textX, textY, tipX, tipY), 4, *text);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdArrow(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskPoint(form, "引き出し位置を入力して下さい。");
      CommandStep = 1;
      break;
    case 1:
      if (!TakeTipPoint(form, event)) break;
      SetPrompt(form, "終了位置を入力して下さい。");
      CommandStep = 2;
      break;
    case 2:
      if (!TakeTextPoint(form, event)) break;
      CreateNote(form, ekArrow, Points(textX, textY, tipX, tipY), -1, {});
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void CmdArrow2(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskPoint(form, "引き出し位置を入力して下さい。");
      CommandStep = 1;
      break;
    case 1:
      if (!TakeTipPoint(form, event)) break;
      SetPrompt(form, "折れ位置を入力して下さい。");
      CommandStep = 2;
      break;
    case 2:
      if (!TakePoint(form, event, bend1X, bend1Y)) {
        Beep();
        break;
      }
      SetPrompt(form, "終了位置を入力して下さい。");
      CommandStep = 3;
      break;
    case 3: {
      if (!TakeTextPoint(form, event)) break;
      ElementData r = Points(textX, textY, tipX, tipY);
      r.SetFloat(4, float(bend1X));
      r.SetFloat(5, float(bend1Y));
      CreateNote(form, ekArrow2, r, -1, {});
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdArrow3(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskPoint(form, "引き出し位置を入力して下さい。");
      CommandStep = 1;
      break;
    case 1:
      if (!TakeTipPoint(form, event)) break;
      SetPrompt(form, "折れ位置１を入力して下さい。");
      CommandStep = 2;
      break;
    case 2:
      if (!TakePoint(form, event, bend1X, bend1Y)) {
        Beep();
        break;
      }
      SetPrompt(form, "折れ位置２を入力して下さい。");
      CommandStep = 3;
      break;
    case 3:
      if (!TakePoint(form, event, bend2X, bend2Y)) {
        Beep();
        break;
      }
      SetPrompt(form, "終了位置を入力して下さい。");
      CommandStep = 4;
      break;
    case 4: {
      if (!TakeTextPoint(form, event)) break;
      ElementData r = Points(textX, textY, tipX, tipY);
      r.SetFloat(4, float(bend1X));
      r.SetFloat(5, float(bend1Y));
      r.SetFloat(6, float(bend2X));
      r.SetFloat(7, float(bend2Y));
      CreateNote(form, ekArrow3, r, -1, {});
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdBalloon(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskPoint(form, "引き出し位置を入力して下さい。");
      CommandStep = 1;
      break;
    case 1:
      if (!TakeTipPoint(form, event)) break;
      SetPrompt(form, "終了位置を入力して下さい。");
      CommandStep = 2;
      break;
    case 2:
      if (!TakeTextPoint(form, event)) break;
      AskBalloonDiameter(form);
      CommandStep = 3;
      break;
    case 3:
      if (!TakeBalloonDiameter(event)) break;
      AskText(form, "バルーン文字を入力してください。", false);
      CommandStep = 4;
      break;
    case 4: {
      const std::optional<std::string> text = TakeText(form, event, kBalloonLengthMessage);
      if (!text) break;
      ElementData r = Points(textX, textY, tipX, tipY);
      r.SetFloat(4, float(BalloonDiameter / 2));
      r.SetInt(6, -1);
      CreateNote(form, ekBalloon, r, 5, *text);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdBalloonDiameter(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskAnnotation(form, "直径変更バルーンを選択してください。");
      CommandStep = 1;
      break;
    case 1:
      if (event != ceElement) {
        Beep();
        break;
      }
      if (!IsKind(form, form->PickedElement, ekBalloon)) {
        Warn("バルーンのみ対象です。");
        break;
      }
      balloon = form->PickedElement;
      AskBalloonDiameter(form);
      CommandStep = 2;
      break;
    case 2: {
      if (!TakeBalloonDiameter(event)) break;
      if (!IsKind(form, balloon, ekBalloon)) {
        ResetCommand(form, -1);
        break;
      }
      ChangeInPlace(form, balloon, [](ElementData& d) { d.SetFloat(4, float(BalloonDiameter / 2)); });
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void RegisterNoteCommands() {
  RegisterCommand(1280, CmdNote);
  RegisterCommand(1281, CmdNoteAngled);
  RegisterCommand(1282, CmdLeaderNote);
  RegisterCommand(1283, CmdArrow);
  RegisterCommand(1284, CmdArrow2);
  RegisterCommand(1285, CmdArrow3);
  RegisterCommand(1286, CmdBalloon);
  RegisterCommand(1287, CmdBalloonDiameter);
}

}  // namespace korvo

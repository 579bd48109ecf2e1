#include "annotation/NoteEditCommands.h"

#include "annotation/ElementChange.h"
#include "annotation/NoteCommands.h"
#include "annotation/NoteSteps.h"
#include "core/Child.h"
#include "core/input/CommandSteps.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/input/ElementTrackers.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/input/InputLine.h"
#include "core/input/RubberBand.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "core/view/ViewMapping.h"
#include "platform/Dialogs.h"
#include "platform/Pointer.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>

namespace korvo {

using notes::AskAnnotation;
using notes::IsKind;
using notes::Warn;

double NoteChangeAngle = 0.0;

namespace {

constexpr std::size_t kMaxBalloonEditBytes = 10;

std::int32_t edited = -1;  // the element the running command changes

bool IsAnnotation(const TChildForm* form, std::int32_t i) {
  return i >= 0 && i < form->ElementCount && IsAnnotationKind(form->ElementHeaders[i].Kind());
}

// The picked annotation of a pick step; -1 (after a beep) for any other event.
std::int32_t TakeAnnotation(const TChildForm* form, int event) {
  if (event == ceElement && IsAnnotation(form, form->PickedElement)) return form->PickedElement;
  Beep();
  return -1;
}

// The point of the leader next to the tip: the text position, free end or
// centre, or the first bend of a bent arrow.
void TipNeighbour(const TChildForm* form, std::int32_t i, double& x, double& y) {
  const ElementData& d = form->ElementRecords[i];
  const std::uint8_t kind = form->ElementHeaders[i].Kind();
  const int slot = kind == ekArrow2 || kind == ekArrow3 ? 4 : 0;
  x = d.Float(slot);
  y = d.Float(slot + 1);
}

// The element leaves the screen and follows the cursor with a rubber band
// until its new point comes.
void CarryElement(TChildForm* form, std::int32_t i, const char* prompt,
                  void (*track)(TChildForm*, int, double, double, std::int32_t)) {
  edited = i;
  SetPrompt(form, prompt);
  SetPointStep(form);
  DrawElement(form, i, pcScreen);
  form->ExcludedElement = i;
  track(form, rfStart | rfDraw, CursorX, CursorY, i);
}

// The carried element put down with the point at slot (and slot + 1).
void PutDown(TChildForm* form, int slot, double x, double y) {
  if (JournalElement(form, uaChanged, edited)) CommitUndoStep(form);
  EraseRubberBand(form);
  form->ElementRecords[edited].SetFloat(slot, float(x));
  form->ElementRecords[edited].SetFloat(slot + 1, float(y));
  RedrawElement(form, edited);
  form->ExcludedElement = -1;
  ResetCommand(form, -1);
}

// The new text of an element through the input line, which opens with its
// present text; nothing when the line is closed without OK or the text is refused.
std::optional<std::string> AskNewText(TChildForm* form, std::int32_t i) {
  const bool balloon = form->ElementHeaders[i].Kind() == ekBalloon;
  const int slot = balloon ? 5 : 4;
  if (RunInputLine(form, FromSjis(GetPoolText(form, form->ElementRecords[i].Int(slot)))) != mrOk)
    return std::nullopt;
  const std::string& text = InputText;
  if (text.empty()) {
    Warn("無効な文字列です。");
    return std::nullopt;
  }
  if (balloon && text.size() > kMaxBalloonEditBytes) {
    Warn("バルーン文字数は１０文字までです。");
    return std::nullopt;
  }
  if (!balloon && text.size() > std::size_t(kMaxNoteTextBytes)) {
    Warn(notes::kNoteLengthMessage);
    return std::nullopt;
  }
  return text;
}

}  // namespace

QPoint PointerPositionOf(const TChildForm* form, double x, double y) {
  double sx = 0, sy = 0;
  WorldToScreen(form, x, y, sx, sy);
  const QPoint origin = form->mapToGlobal(QPoint(0, 0));
  const double px = std::clamp(double(origin.x()) + sx, double(origin.x()), double(origin.x() + form->width()));
  const double py = std::clamp(double(origin.y()) + sy, double(origin.y()), double(origin.y() + form->height()));
  return QPoint(int(px), int(py));
}

void CmdArrowMove(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskAnnotation(form, "移動する矢印を選択してください。");
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeAnnotation(form, event);
      if (i < 0) break;
      if (form->ElementHeaders[i].Kind() < ekLeaderNote) {
        Warn("矢印ではありません。");
        break;
      }
      const ElementData& d = form->ElementRecords[i];
      PlaceMousePointer(PointerPositionOf(form, d.Float(2), d.Float(3)));
      CarryElement(form, i, "移動先を入力してください。", TrackArrowHead);
      CommandStep = 2;
      break;
    }
    case 2: {
      double x, y, nx, ny;
      if (!notes::TakeTip(form, event, x, y)) {
        Beep();
        break;
      }
      TipNeighbour(form, edited, nx, ny);
      if (PointDistance(x, y, nx, ny) < 0.00005) {
        // The carried element stays the one a change of command draws back.
        form->PickedElement = edited;
        Beep();
        break;
      }
      PutDown(form, 2, x, y);
      break;
    }
    default: break;
  }
}

void CmdNoteChangeText(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskAnnotation(form, "文字変更注記を選択してください。");
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeAnnotation(form, event);
      if (i < 0) break;
      const std::uint8_t kind = form->ElementHeaders[i].Kind();
      if (kind != ekNote && kind != ekLeaderNote && kind != ekBalloon) {
        Warn("対象外の注記です。");
        break;
      }
      edited = i;
      SetPrompt(form, "更新文字を入力してください。");
      SetInputFlags(form, ifText | ifQuickText);
      const std::optional<std::string> text = AskNewText(form, i);
      if (!text) break;
      // The new text is a pool entry of its own: undo brings the old slot,
      // and with it the old text, back.
      if (TextPoolFull(form)) {
        WarnCapacity(form);
        break;
      }
      const int slot = kind == ekBalloon ? 5 : 4;
      ChangeInPlace(form, i, [&](ElementData& d) { d.SetInt(slot, AddPoolText(form, *text)); });
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdNoteChangeSize(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskAnnotation(form, "文字サイズ変更注記を選択して下さい。");
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeAnnotation(form, event);
      if (i < 0) break;
      if (!IsKind(form, i, ekNote)) {
        Warn("文字サイズ変更できるのは注記のみです。");
        break;
      }
      ChangeInPlace(form, i, [](ElementData& d) { d.SetFloat(3, float(CurrentTextSize)); });
      break;
    }
    default: break;
  }
}

void CmdNoteChangeAngle(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "注記変更角度を入力して下さい。");
      SetValueStep(form);
      ShowLastValue(form, true, NoteChangeAngle);
      CommandStep = 1;
      break;
    case 1:
      if (event != ceValue) {
        Beep();
        break;
      }
      // Kept even when refused: the refused value is the one offered again.
      NoteChangeAngle = InputValue;
      if (std::fabs(NoteChangeAngle) >= 360) {
        ShowLastValue(form, true, NoteChangeAngle);
        Warn("設定角度が範囲外です。");
        break;
      }
      AskAnnotation(form, "角度変更注記を選択してください。");
      CommandStep = 2;
      break;
    case 2: {
      const std::int32_t i = TakeAnnotation(form, event);
      if (i < 0) break;
      if (!IsKind(form, i, ekNote)) {
        Warn("角度変更できるのは注記のみです。");
        break;
      }
      ChangeInPlace(form, i, [](ElementData& d) { d.SetFloat(2, float(DegToRadian(NoteChangeAngle))); });
      break;
    }
    default: break;
  }
}

void CmdNoteRelocate(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      AskAnnotation(form, "再配置注記を選択して下さい。");
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = TakeAnnotation(form, event);
      if (i < 0) break;
      CarryElement(form, i, "再配置座標を入力して下さい。", TrackNote);
      CommandStep = 2;
      break;
    }
    case 2: {
      double x, y;
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      PutDown(form, 0, x, y);
      break;
    }
    default: break;
  }
}

void CmdNoteSizeAll(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "注記サイズすべて変更しますか ｙ/ｎ");
      SetPickFilter(form, 0);
      SetInputFlags(form, ifYesNo);
      CommandStep = 1;
      break;
    case 1: {
      if (event == ceNo) {
        ResetCommand(form, -1);
        break;
      }
      if (event != ceYes) {
        Beep();
        break;
      }
      bool journaled = false;
      for (std::int32_t i = 0; i < form->ElementCount; ++i) {
        const ElementHeader& h = form->ElementHeaders[i];
        if (h.Page() != form->CurrentPage || (form->ElementStates[i] & esDeleted) || h.Kind() != ekNote) continue;
        journaled |= ChangeElement(form, i, uaGroupChanged,
                                   [](ElementData& d) { d.SetFloat(3, float(CurrentTextSize)); });
      }
      if (journaled) CommitUndoStep(form);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void RegisterNoteEditCommands() {
  RegisterCommand(1288, CmdArrowMove);
  RegisterCommand(1289, CmdNoteChangeText);
  RegisterCommand(1290, CmdNoteChangeSize);
  RegisterCommand(1291, CmdNoteChangeAngle);
  RegisterCommand(1292, CmdNoteRelocate);
  RegisterCommand(1293, CmdNoteSizeAll);
}

}  // namespace korvo

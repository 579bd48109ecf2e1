#include "commands/CurveCommands.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/ShellLink.h"
#include "core/view/StrokeFont.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>
#include <cstdio>
#include <string>

namespace korvo {

namespace {

// ---- inputs kept for the whole run ----
int resolution = 10;
std::int32_t pickedCurve = -1;

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

void PromptPoint(TChildForm* form, int number) {
  char text[64];
  std::snprintf(text, sizeof text, "曲線座標[%i]を入力して下さい。", number);
  SetPrompt(form, text);
}

void PaintNumber(TChildForm* form, int k, int paletteIndex) {
  PaintCurvePointLabel(form, k, paletteIndex);
  form->update();
}

void AddCurvePoint(TChildForm* form, int event) {
  const int n = CurvePointCount;
  if (n >= kCurvePointCapacity) {
    Warn("曲線構成点は最大２００個です。");
    return;
  }
  double x = 0, y = 0;
  if (!TakePoint(form, event, x, y)) {
    Beep();
    return;
  }
  // The second point may repeat the first: a closed curve begins and ends alike.
  if (n >= 2 && x == CurvePointX[n - 1] && y == CurvePointY[n - 1]) {
    Beep();
    return;
  }
  CurvePointX[n] = x;
  CurvePointY[n] = y;
  PaintNumber(form, n, pcPointLabel);
  CurvePointCount = n + 1;
  PromptPoint(form, n + 2);
}

void TakeBackCurvePoint(TChildForm* form) {
  const int n = CurvePointCount;
  if (n == 0) {
    Beep();
    return;
  }
  CurvePointCount = n - 1;
  PaintNumber(form, n - 1, pcScreen);
  PromptPoint(form, n);
}

void FinishCurve(TChildForm* form) {
  const int n = CurvePointCount;
  if (n < 3) {
    Warn("曲線の生成には３点以上必要です。");
    return;
  }
  if (CurrentLineType == ltConstruction) {
    MessageBox(QString::fromUtf8("線種が作図線になっているので点線に変更します。"), MessageCaption, MsgIcon::None,
               MsgButtons::Ok);
    CurrentLineType = ltDotted;
    Shell().ShowDrawingAttributes();
  }
  float x[kCurvePointCapacity], y[kCurvePointCapacity];
  for (int i = 0; i < n; ++i) {
    x[i] = float(CurvePointX[i]);
    y[i] = float(CurvePointY[i]);
  }
  // A curve that does not fit keeps its points for another try.
  const std::int32_t first = AppendCurve(form, true, x, y, n);
  if (first < 0) return;
  if (JournalElement(form, uaAdded, first)) CommitUndoStep(form);
  ResetCommand(form, -1);
}

}  // namespace

bool CurveToLines(TChildForm* form, std::int32_t first, int pieces) {
  float px[kMaxCurvePoints], py[kMaxCurvePoints];
  const int n = CurveChainPoints(form, first, px, py);
  static float outX[kMaxCurveOutput], outY[kMaxCurveOutput];
  const int m = CurveSplinePoints(px, py, n, outX, outY, nullptr, nullptr, pieces);
  if (StoreRoom(form) < m - 1) {
    WarnCapacity(form);
    return false;
  }
  // The curve goes first, so that erasing it leaves the new lines whole.
  JournalElement(form, uaGroupDeleted, first);
  DrawElement(form, first, pcScreen);
  for (std::int32_t i = first; i <= ChainEnd(form, first); ++i) form->ElementStates[i] |= esDeleted;
  for (int i = 1; i < m; ++i) {
    const std::int32_t index = AppendLine(form, true, outX[i - 1], outY[i - 1], outX[i], outY[i]);
    JournalElement(form, uaGroupAdded, index);
  }
  CommitUndoStep(form);
  return true;
}

void CmdCurve(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      CurvePointCount = 0;
      PromptPoint(form, 1);
      SetPickFilter(form, kPointStepFilter);
      SetInputFlags(form, kPointStepFlags | ifBackspace | ifEnd);
      CommandStep = 1;
      break;
    case 1:
      switch (event) {
        case ceBackspace: TakeBackCurvePoint(form); break;
        case ceEnd: FinishCurve(form); break;
        default: AddCurvePoint(form, event); break;
      }
      break;
    default: break;
  }
}

void CmdCurveToLines(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "直線化する曲線を選択して下さい。");
      SetPickFilter(form, pfCurve | pfCurrentPage);
      SetInputFlags(form, 0);
      CommandStep = 1;
      break;
    case 1: {
      const std::int32_t i = form->PickedElement;
      if (event != ceElement || i < 0 || i >= form->ElementCount || form->ElementHeaders[i].Kind() != ekCurve) {
        Beep();
        break;
      }
      pickedCurve = i;
      SetPrompt(form, "分解能を入力して下さい(3～20)");
      SetValueStep(form);
      ShowLastValue(form, true, resolution);
      CommandStep = 2;
      break;
    }
    case 2: {
      if (event != ceValue || pickedCurve < 0 || pickedCurve >= form->ElementCount) {
        Beep();
        break;
      }
      const double v = std::fabs(InputValue);
      if (v < 3 || v > 20) {
        Warn("分解能の値が範囲外です。");
        break;
      }
      resolution = int(v);
      CurveToLines(form, pickedCurve, resolution);
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void RegisterCurveCommands() {
  RegisterCommand(267, CmdCurve);
  RegisterCommand(268, CmdCurveToLines);
}

}  // namespace korvo

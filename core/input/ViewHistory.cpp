#include "core/input/ViewHistory.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/Picking.h"
#include "core/view/Repaint.h"
#include "core/input/RubberBand.h"
#include "core/ShellLink.h"
#include "core/view/ViewMapping.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvo {

namespace {

void PushOnto(ViewState (&ring)[kViewRingSize], std::int32_t& count, const ViewState& view) {
  if (count >= kViewRingSize) {
    for (int i = 1; i < kViewRingSize; ++i) ring[i - 1] = ring[i];
    ring[kViewRingSize - 1] = view;
    count = kViewRingSize;
    return;
  }
  ring[count++] = view;
}

ViewState CurrentView(const TChildForm* w) { return {w->ViewOffsetX, w->ViewOffsetY, w->ViewScale}; }

// Takes the newest view of one ring, keeping the current one on the other.
void StepView(TChildForm* w, ViewState (&from)[kViewRingSize], std::int32_t& fromCount,
              ViewState (&to)[kViewRingSize], std::int32_t& toCount, const char* text, const char* caption) {
  if (fromCount <= 0) {
    Beep();
    return;
  }
  PushOnto(to, toCount, CurrentView(w));
  --fromCount;
  const ViewState& v = from[fromCount];
  w->ViewOffsetX = v.OffsetX;
  w->ViewOffsetY = v.OffsetY;
  w->ViewScale = v.Scale;
  if (!(w->ViewScale >= kMinViewScale)) {
    Beep();
    MessageBox(QString::fromUtf8(text), QString::fromUtf8(caption), MsgIcon::None, MsgButtons::Ok);
    w->ViewScale = 1.0;
  }
  ShowScale(w, w->ViewScale);
  RepaintDrawing(w, true);
}

// A point of the drawing as a whole pixel of the window.
void ScreenPixel(const TChildForm* w, double x, double y, std::int64_t& px, std::int64_t& py) {
  double sx = 0, sy = 0;
  WorldToScreen(w, x, y, sx, sy);
  px = std::int64_t(std::clamp(sx, -1e15, 1e15));
  py = std::int64_t(std::clamp(sy, -1e15, 1e15));
}

double zoomCornerX = 0.0, zoomCornerY = 0.0;

}  // namespace

void PushViewState(TChildForm* window) {
  PushOnto(window->ViewUndoRing, window->ViewUndoCount, CurrentView(window));
}

void UndoView(TChildForm* window) {
  StepView(window, window->ViewUndoRing, window->ViewUndoCount, window->ViewRedoRing, window->ViewRedoCount,
           "Undo 何かへん？", "ViewUndo Worninng");
}

void RedoView(TChildForm* window) {
  StepView(window, window->ViewRedoRing, window->ViewRedoCount, window->ViewUndoRing, window->ViewUndoCount,
           "Redo 何かへん？", "ViewRedo Worninng");
}

void SaveOrRestoreView(TChildForm* window, int n, bool store) {
  if (n < 0 || n >= kStoredViewCount) return;
  StoredView& v = window->StoredViews[n];
  if (store) {
    v = {double(window->ViewOffsetX), double(window->ViewOffsetY), window->ViewScale};
    return;
  }
  // Stored views come from drawing files: only a sound one is used.
  if (!std::isfinite(v.OffsetX) || !std::isfinite(v.OffsetY) || !(v.Scale >= kMinViewScale) ||
      !(v.Scale <= kMaxViewScale)) {
    Beep();
    return;
  }
  PushViewState(window);
  window->ViewOffsetX = ClampViewOffset(v.OffsetX);
  window->ViewOffsetY = ClampViewOffset(v.OffsetY);
  window->ViewScale = v.Scale;
  ShowScale(window, window->ViewScale);
  RepaintDrawing(window, true);
}

void CmdViewCenter(TChildForm* window, int) {
  if (SubFunctionStep == 0) {
    SetPrompt(window, " 画面中心位置を指示して下さい");
    SetInputFlags(window, ifCoordinate | ifRightClick);
    SetPickFilter(window, 0);
    SubFunctionStep = 1;
    return;
  }
  double sx = 0, sy = 0;
  WorldToScreen(window, CursorX, CursorY, sx, sy);
  PushViewState(window);
  window->ViewOffsetX = ClampViewOffset(double(window->ViewOffsetX) + window->ViewCentreX - sx);
  window->ViewOffsetY = ClampViewOffset(double(window->ViewOffsetY) + window->ViewCentreY - sy);
  RepaintDrawing(window, true);
  EndSubFunction(window);
}

void CmdZoomWindow(TChildForm* window, int) {
  switch (SubFunctionStep) {
    case 0:
      SetPrompt(window, " 画面拡大対角１を指示して下さい");
      SetInputFlags(window, ifCoordinate | ifRightClick);
      SetPickFilter(window, 0);
      SubFunctionStep = 1;
      return;
    case 1:
      zoomCornerX = CursorX;
      zoomCornerY = CursorY;
      SetPrompt(window, " 画面拡大対角２を指示して下さい");
      TrackWindow(window, rfStart | rfDraw, CursorX, CursorY);
      SubFunctionStep = 2;
      return;
    default: break;
  }
  std::int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ScreenPixel(window, zoomCornerX, zoomCornerY, x1, y1);
  ScreenPixel(window, CursorX, CursorY, x2, y2);
  const std::int64_t dx = std::llabs(x2 - x1);
  const std::int64_t dy = std::llabs(y2 - y1);
  if (dx < 1 || dy < 1) {
    Beep();
    return;
  }
  const double cx = (double(x1) + double(x2)) * 0.5;
  const double cy = (double(y1) + double(y2)) * 0.5;
  const double k = std::min(2.0 * window->ViewCentreX / double(dx), 2.0 * window->ViewCentreY / double(dy));
  const double scale = window->ViewScale * k;
  TrackWindow(window, rfErase, CursorX, CursorY);
  ClearWindowBand(window);
  // A zoom the view cannot take leaves the view as it was.
  if (!(scale >= kMinViewScale && scale <= kMaxViewScale)) {
    Beep();
  } else {
    PushViewState(window);
    window->ViewOffsetX = ClampViewOffset(double(window->ViewOffsetX) + window->ViewCentreX - cx);
    window->ViewOffsetY = ClampViewOffset(double(window->ViewOffsetY) + window->ViewCentreY - cy);
    if (SetViewZoom(window, scale)) {
      RepaintDrawing(window, true);
      ShowScale(window, window->ViewScale);
    }
  }
  EndSubFunction(window);
}

void CmdLocalOrigin(TChildForm* window, int event) {
  if (SubFunctionStep == 0) {
    SetPrompt(window, " ローカル座標を入力して下さい");
    SetPickFilter(window, pfPoint | pfLine | pfCircle | pfArc | pfSymbol | pfEllipse);
    SetInputFlags(window, ifCoordinate | ifRightClick | ifIntersection);
    SubFunctionStep = 1;
    return;
  }
  double x = CursorX, y = CursorY;
  switch (event) {
    case ceValue:
    case cePoint:
    case ceIntersection: break;
    case ceElement: ElementSnapPoint(window, x, y); break;
    default: return;
  }
  if (x != 0.0 || y != 0.0) {
    window->LocalOriginX = x;
    window->LocalOriginY = y;
    window->LocalOriginSet = true;
    Shell().ShowLocalOriginTool(true);
    if (RepaintLayer.PaintAxisMark) RepaintLayer.PaintAxisMark(window, false);
  } else {
    window->LocalOriginX = 0.0;
    window->LocalOriginY = 0.0;
    window->LocalOriginSet = false;
    Shell().ShowLocalOriginTool(false);
  }
  EndSubFunction(window);
}

}  // namespace korvo

// The drawing window's key, mouse and wheel handlers: they turn input into the
// events of the command protocol and into view changes.

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/view/FigurePainters.h"
#include "core/input/InputLine.h"
#include "core/input/Picking.h"
#include "core/view/Repaint.h"
#include "core/input/RubberBand.h"
#include "core/ScriptLink.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "core/input/ViewHistory.h"
#include "core/view/ViewMapping.h"
#include "platform/Dialogs.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QWheelEvent>

namespace korvo {

namespace {

// An input-method composition is under way (its start counts as the Kanji key).
bool composing = false;

std::optional<std::string> ChooseSymbolFile(const QString& typed) {
  if (InputShell.ChooseSymbolFile) return InputShell.ChooseSymbolFile(typed);
  FileDialogOptions options;
  options.folder = QString::fromStdString(SymbolFolder);
  options.fileName = typed;
  options.takesTyping = true;
  std::optional<QString> path = OpenFileDialog(options);
  if (!path) return std::nullopt;
  return path->toStdString();
}

// A symbol file chosen in the dialog reaches the command as ceFile. The key
// that opened the dialog is the first character of the name.
void SymbolFileEvent(TChildForm* window, const QString& typed = QString()) {
  std::optional<std::string> path = ChooseSymbolFile(typed);
  if (!path) return;
  InputText = path->substr(0, kInputTextCapacity);
  RouteEvent(window, ceFile);
}

// A file chosen in the window's armed save dialog reaches the command as ceFile.
void SaveFileEvent(TChildForm* window) {
  std::optional<QString> path = SaveFileDialog(window->SaveDialog);
  if (!path) return;
  InputText = path->toStdString().substr(0, kInputTextCapacity);
  RouteEvent(window, ceFile);
}

void ScrollView(TChildForm* window, int dx, int dy) {
  PushViewState(window);
  window->ViewOffsetX = ClampViewOffset(double(window->ViewOffsetX) + dx);
  window->ViewOffsetY = ClampViewOffset(double(window->ViewOffsetY) + dy);
  RepaintDrawing(window, true);
}

void ZoomByKey(TChildForm* window, double scale) {
  if (!SetViewZoom(window, scale)) return;
  ShowScale(window, window->ViewScale);
  RepaintDrawing(window, true);
}

bool Panning(const TChildForm* window) {
  return window->testAttribute(Qt::WA_SetCursor) && window->cursor().shape() == Qt::SizeAllCursor;
}

// The window is the one the user works in: its frame is the active MDI child
// (or it stands alone) and its top-level window is active.
bool IsActiveForm(const TChildForm* window) {
  if (!window->isActiveWindow()) return false;
  auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  if (!sub || !sub->mdiArea()) return true;
  return sub->mdiArea()->activeSubWindow() == sub;
}

}  // namespace

void TChildForm::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
  if (key == Qt::Key_Alt) {
    AltPending = true;
    return;
  }
  const bool withShift = shift.testFlag(Qt::ShiftModifier);
  const int step = ScrollFac * (withShift ? 2 : 1);
  switch (key) {
    case Qt::Key_Backspace:
      if (InputFlags & ifBackspace) RouteEvent(this, ceBackspace);
      break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // The main window's view-centre and zoom-window buttons.
      StartSubFunction(this, withShift || key == Qt::Key_Backtab ? sfZoomWindow : sfViewCenter);
      break;
    case Qt::Key_Escape:
      if (ContourTrace.State && ContourTrace.State() == 3) {
        if (ContourTrace.Abandon) ContourTrace.Abandon(this);
        RouteEvent(this, ceContourCancel);
      } else if (CandidateMode != 0) {
        EndCandidates(this);
      } else if (SubFunction != 0) {
        EndSubFunction(this);
      } else if (ScriptHostLink().IsRunning()) {
        ScriptHostLink().StopScript(this);
      }
      break;
    case Qt::Key_PageUp: ZoomByKey(this, ViewScale * ZoomFac); break;
    case Qt::Key_PageDown: ZoomByKey(this, ViewScale / ZoomFac); break;
    case Qt::Key_End:
      if (InputFlags & ifEnd) RouteEvent(this, ceEnd);
      break;
    case Qt::Key_Home:
      PushViewState(this);
      if (withShift) {
        ViewOffsetX = 0;
        ViewOffsetY = 0;
      }
      RepaintDrawing(this, true);
      break;
    case Qt::Key_Left:
      // A running script owns the undo journal until its step is closed.
      if (AltPending && ScriptHostLink().IsRunning())
        Beep();
      else if (AltPending)
        UndoStep(this);
      else
        ScrollView(this, step, 0);
      break;
    case Qt::Key_Up: ScrollView(this, 0, step); break;
    case Qt::Key_Right:
      if (AltPending && ScriptHostLink().IsRunning())
        Beep();
      else if (AltPending)
        RedoStep(this);
      else
        ScrollView(this, -step, 0);
      break;
    case Qt::Key_Down: ScrollView(this, 0, -step); break;
    case Qt::Key_F1:
      if (InputShell.OpenHelp) InputShell.OpenHelp();
      break;
    case Qt::Key_Kanji:
    case Qt::Key_Zenkaku_Hankaku:
      if (CandidateMode == 0 && !(InputFlags & ifSymbolFile) && InputFlags != 0) {
        if (RunInputLine(this, QString()) == mrOk) RouteEvent(this, ceValue);
      }
      break;
    default: break;
  }
  AltPending = false;
}

void TChildForm::FormKeyPress(const QString& character) {
  if (InputLineOpen() || character.isEmpty() || !character.at(0).isPrint()) return;
  const bool space = character == QStringLiteral(" ");
  if (space && HasLastValue) {
    InputValue = LastValue;
    RouteEvent(this, ceValue);
    return;
  }
  if (CandidateMode != 0) return;
  if (InputFlags & ifYesNo) {
    if (character == QStringLiteral("y") || character == QStringLiteral("Y")) RouteEvent(this, ceYes);
    if (character == QStringLiteral("n") || character == QStringLiteral("N")) RouteEvent(this, ceNo);
    return;
  }
  if ((InputFlags & ifSymbolFile) && !NonSymbolDialog) {
    SymbolFileEvent(this, space ? QString() : character);
    return;
  }
  if (InputFlags == 0) return;
  switch (RunInputLine(this, space ? QString() : character)) {
    case mrOk: RouteEvent(this, ceValue); break;
    case mrRetry:
      if (SaveDialogArmed)
        SaveFileEvent(this);
      else
        SymbolFileEvent(this);
      break;
    default: break;
  }
}

void TChildForm::FormMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  if (!hasFocus()) {
    setFocus(Qt::MouseFocusReason);
    return;
  }
  if (button == Qt::MiddleButton) {
    PushViewState(this);
    setCursor(Qt::SizeAllCursor);
    PanLastX = x;
    PanLastY = y;
    ExcludedElement = -1;
    return;
  }
  if (button == Qt::RightButton) {
    if (InputFlags & ifYesNo)
      RouteEvent(this, ceNo);
    else if (CandidateMode != 0)
      NextCandidate(this);
    else if (!(InputFlags & ifRightClick))
      Beep();
    else
      RouteEvent(this, cePoint);
    return;
  }
  if (button != Qt::LeftButton) return;
  ScreenToWorld(this, x, y, CursorX, CursorY);
  if (ContourTrace.State && ContourTrace.State() != 0 && ContourTrace.Trace) {
    if (ContourTrace.Trace(this)) RouteEvent(this, ceContourDone);
  } else if (InputFlags & ifYesNo) {
    RouteEvent(this, ceYes);
  } else if (CandidateMode != 0) {
    AcceptCandidate(this);
    RouteEvent(this, ceElement);
  } else if (shift.testFlag(Qt::ControlModifier) && (InputFlags & ifIntersection)) {
    if (SnapIntersection(this, CursorX, CursorY)) {
      PaintSnapMark(this, CursorX, CursorY);
      update();
      RouteEvent(this, ceIntersection);
    }
  } else if (PickFilter == 0) {
    Beep();
  } else if (PickFilter & pfFreePoint) {
    RouteEvent(this, ceFreeClick);
  } else if (PickElement(this, CursorX, CursorY)) {
    RouteEvent(this, ceElement);
  }
}

void TChildForm::FormMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y) {
  if (buttons.testFlag(Qt::MiddleButton) && Panning(this)) {
    ViewOffsetX = ClampViewOffset(double(ViewOffsetX) + x - PanLastX);
    ViewOffsetY = ClampViewOffset(double(ViewOffsetY) + y - PanLastY);
    RepaintDrawing(this, false);
    PanLastX = x;
    PanLastY = y;
    return;
  }
  // The point of an event a script has not taken yet stays as it was.
  if (ScriptHostLink().IsRunning() && ScriptEvent != -1) return;
  if (shift.testFlag(Qt::ShiftModifier))
    ScreenToWorld(this, x, y, CursorX, CursorY);
  else
    ScreenToGridPoint(this, x, y, CursorX, CursorY);
  ShowCursorPos(this, CursorX, CursorY);
  if (SubFunction != 0) {
    if (WindowBandMode == kWindowBand) TrackWindow(this, rfErase | rfDraw, CursorX, CursorY);
  } else if (RubberBandMode >= rbLine && RubberBandMode <= rbNothing) {
    TrackRubberBand(this, rfErase | rfDraw, CursorX, CursorY);
  }
}

void TChildForm::FormMouseUp(Qt::MouseButton) {
  if (Panning(this)) unsetCursor();
}

void TChildForm::FormMouseWheel(int delta, int x, int y) {
  if (!IsActiveForm(this)) {
    Beep();
    return;
  }
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  double scale = 0.0;
  if (delta > 0) {
    if (ViewScale > kMaxViewScale) {
      Beep();
      return;
    }
    scale = ViewScale * ZoomFac;
  } else {
    if (ViewScale < kMinViewScale) {
      Beep();
      return;
    }
    scale = ViewScale / ZoomFac;
  }
  // The point under the mouse stays in place.
  PushViewState(this);
  const int dx = ViewCentreX - x;
  const int dy = ViewCentreY - y;
  ViewOffsetX = ClampViewOffset(double(ViewOffsetX) + dx);
  ViewOffsetY = ClampViewOffset(double(ViewOffsetY) + dy);
  SetViewZoom(this, scale);
  ShowScale(this, ViewScale);
  ViewOffsetX = ClampViewOffset(double(ViewOffsetX) - dx);
  ViewOffsetY = ClampViewOffset(double(ViewOffsetY) - dy);
  RepaintDrawing(this, true);
}

void TChildForm::keyPressEvent(QKeyEvent* e) {
  const Qt::KeyboardModifiers shift = EventModifiers(e->modifiers());
  FormKeyDown(e->key(), shift);
  // Characters typed with Alt are menu keys, not input.
  if (!shift.testFlag(Qt::AltModifier) && !e->text().isEmpty()) FormKeyPress(e->text().left(1));
}

void TChildForm::mousePressEvent(QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  FormMouseDown(e->button(), EventModifiers(e->modifiers()), p.x(), p.y());
}

void TChildForm::mouseMoveEvent(QMouseEvent* e) {
  QPoint p = e->position().toPoint();
  FormMouseMove(e->buttons(), EventModifiers(e->modifiers()), p.x(), p.y());
}

void TChildForm::mouseReleaseEvent(QMouseEvent* e) { FormMouseUp(e->button()); }

// The right button gives points and answers; it opens no menu over a drawing.
void TChildForm::contextMenuEvent(QContextMenuEvent* e) { e->accept(); }

void TChildForm::wheelEvent(QWheelEvent* e) {
  const int delta = e->angleDelta().y();
  if (delta == 0) return;  // a sideways wheel does not zoom
  QPoint p = e->position().toPoint();
  FormMouseWheel(delta, p.x(), p.y());
}

void TChildForm::inputMethodEvent(QInputMethodEvent* e) {
  const bool composingNow = !e->preeditString().isEmpty();
  const bool starts = composingNow && !composing;
  const bool wasComposing = composing;
  composing = composingNow;
  e->accept();
  if (starts) {
    FormKeyDown(Qt::Key_Kanji, Qt::NoModifier);
  } else if (!wasComposing && !composingNow && !e->commitString().isEmpty()) {
    // Text an input method hands over at once is typed text: it opens the
    // input line with all of it.
    FormKeyPress(e->commitString());
  }
}

}  // namespace korvo

// Command routing of the main window: the ribbon's pages and command buttons,
// the shortcut actions, the tool strip and the clickable status panels. A
// drawing command starts through ResetCommand in the active drawing window.

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/RubberBand.h"
#include "core/ScriptLink.h"
#include "platform/Dialogs.h"
#include "shell/Main.h"
#include "shell/Ribbon.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace korvo {

namespace {

bool ScriptRuns() { return ScriptHostLink().IsRunning(); }

struct ShortcutTarget {
  int Page;
  int Index;
};
// F11, F12, Del, Ins, keypad divide, the key left of 1.
const ShortcutTarget kShortcutTargets[TKorvoForm::kShortcutCount] = {
    {rpEdit, 0}, {rpEdit, 11}, {rpEdit, 7}, {rpMove, 10}, {rpLine, 0}, {rpSymbol, 0}};

}  // namespace

int TKorvoForm::ActivePageIndex() const { return shownPage_; }

void TKorvoForm::ShowRibbonPage(int index, bool runChange) {
  if (index == shownPage_) return;
  {
    QSignalBlocker block(ToolPanel);
    ToolPanel->setCurrentIndex(index);
  }
  shownPage_ = index;
  ToolPages->setCurrentIndex(index);
  if (runChange) ToolPanelChange(index);
}

void TKorvoForm::CommandButtonClick(int ribbonPage, int index) {
  int slot = PageSlotOf(ribbonPage);
  if (ScriptRuns()) {
    // Refused like a page change; the page's button stays as it was.
    Beep();
    int last = PageLastCommand[slot] - ribbonPage * 256;
    const auto& buttons = CommandButtons[std::size_t(ribbonPage)];
    if (last >= 0 && last < int(buttons.size())) buttons[std::size_t(last)]->setChecked(true);
    return;
  }
  std::int32_t code = ribbonPage * 256 + index;
  PageLastCommand[slot] = code;
  TChildForm* w = ActiveDrawing();
  if (!w) return;
  if (SubFunction != 0) EndSubFunction(w);
  ResetCommand(w, code);
}

bool TKorvoForm::ToolPanelChanging(int) {
  if (!ScriptRuns()) return true;
  Beep();
  return false;
}

void TKorvoForm::ToolPanelChange(int index) {
  std::int32_t code = index == kScriptPageIndex ? NoCommand : PageLastCommand[PageSlotOf(index)];
  TChildForm* w = ActiveDrawing();
  if (!w) return;
  if (SubFunction != 0) EndSubFunction(w);
  EraseRubberBand(w);
  ResetCommand(w, code);
}

void TKorvoForm::ShortcutExecute(int shortcut) {
  if (shortcut < 0 || shortcut >= kShortcutCount) return;
  if (ScriptRuns()) {
    Beep();
    return;
  }
  const ShortcutTarget& t = kShortcutTargets[shortcut];
  ShowRibbonPage(t.Page, true);
  CommandButtons[std::size_t(t.Page)][std::size_t(t.Index)]->setChecked(true);
  std::int32_t code = t.Page * 256 + t.Index;
  PageLastCommand[PageSlotOf(t.Page)] = code;
  TChildForm* w = ActiveDrawing();
  if (!w) return;
  if (SubFunction != 0) EndSubFunction(w);
  ResetCommand(w, code);
}

void TKorvoForm::ShortcutUpdate() {
  bool open = ActiveDrawing() != nullptr;
  // Del, Ins, the keypad divide key and the key left of 1 belong to the Edit
  // panel's editor while it has the focus.
  QWidget* focus = QApplication::focusWidget();
  bool editing = Editor && focus && (focus == Editor || Editor->isAncestorOf(focus));
  for (int s = 0; s < kShortcutCount; ++s)
    ShortcutActions[std::size_t(s)]->setEnabled(open && (s == scModyfy || s == scLineType || !editing));
}

void TKorvoForm::ToolSelectorSelect(int index) {
  TChildForm* w = ActiveDrawing();
  if (w && SubFunction != 0) {
    Beep();
    EndSubFunction(w);
    return;
  }
  // Under a script only the view items run: they change no drawing.
  if (ScriptRuns() && (index < 10 || index > 14)) {
    Beep();
    return;
  }
  switch (index) {
    case 0: FileNewItemClick(); break;
    case 1: FileOpenItemClick(); break;
    case 2: AcOverWriteExecute(); break;
    case 3: AcSaveAsExecute(); break;
    case 4: SpecBtnClick(); break;
    case 5: PrintBtnClick(); break;
    case 6: PlotBtnClick(); break;
    case 7: AcConfigExecute(); break;
    case 8: AcPageExecute(); break;
    case 9: LocalPosBtnClick(); break;
    case 10: WinMoveBtnClick(); break;
    case 11: BoxZoomBtnClick(); break;
    case 12: AllZoomExecute(); break;
    case 13: ViewUndoExecute(); break;
    case 14: ViewRedoExecute(); break;
    case 15: AcUndoExecute(); break;
    case 16: AcRedoExecute(); break;
    case 17: AcCutExecute(); break;
    case 18: AcCopyExecute(); break;
    case 19: AcPasteExecute(); break;
    case 20: DxfInClick(); break;
    case 21: DxfOutClick(); break;
    case 22: DwgInClick(); break;
    default: break;
  }
}

void TKorvoForm::StatusBarPanelClick(int panel) {
  TChildForm* w = ActiveDrawing();
  if (panel == spLastValue) {
    if (!w) return;
    if (ScriptRuns()) {
      Beep();
      return;
    }
    InputValue = w->LastValue;
    DispatchCommand(w, ceValue);
  } else if (panel == spGrid) {
    if (!w || SubFunction != 0) {
      Beep();
      return;
    }
    StartSubFunction(w, sfGrid);
  }
}

void TKorvoForm::ToolPanelResize() {
  ScriptSelector->setFixedWidth(std::max(300, ToolPages->width() - 135));
}

}  // namespace korvo

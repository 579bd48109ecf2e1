// The Script page of the main window: the script window (F8), loading a
// script, running it (F9, or a strip button that loads and runs its file) and
// stopping it. While a run lasts the controls that could start another run or
// change the drawing's files are disabled.

#include "shell/Main.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "platform/Dialogs.h"
#include "script/Script.h"
#include "script/ScriptShell.h"
#include "shell/MainParts.h"
#include "shell/Ribbon.h"
#include "shell/SearchDialogs.h"
#include "shell/TextSearch.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>

namespace korvo {

using mainform::U;

namespace {

// The ScriptShell hooks set in ConnectScriptPage capture nothing and reach the form only through
// this pointer; as a QPointer it reads null once the form is destroyed, so each hook then does
// nothing.
QPointer<TKorvoForm> scriptShellForm;

}  // namespace

// Connects and enables the Script page's four buttons and two actions, then gives ScriptShell the
// hooks by which a script reaches this form: attributes, help, the output editor, the find and
// replace dialogs and the search state.
void TKorvoForm::ConnectScriptPage() {
  connect(ScriptEditBtn, &QToolButton::clicked, this, &TKorvoForm::AcScriptWindowExecute);
  connect(ScriptLoadBtn, &QToolButton::clicked, this, &TKorvoForm::ScriptLoadBtnClick);
  connect(ScriptRunBtn, &QToolButton::clicked, this, &TKorvoForm::AcScriptRunExecute);
  connect(ScriptStopBtn, &QToolButton::clicked, this, &TKorvoForm::ScriptStopBtnClick);
  for (QToolButton* b : {ScriptEditBtn, ScriptLoadBtn, ScriptRunBtn, ScriptStopBtn}) b->setEnabled(true);
  connect(AcScriptWindow, &QAction::triggered, this, &TKorvoForm::AcScriptWindowExecute);
  connect(AcScriptRun, &QAction::triggered, this, &TKorvoForm::AcScriptRunExecute);
  AcScriptWindow->setEnabled(true);
  AcScriptRun->setEnabled(true);

  scriptShellForm = this;
  ScriptShell.ShowAttributes = [] {
    if (scriptShellForm) scriptShellForm->ShowAttributes();
  };
  ScriptShell.OpenHelp = [] {
    if (scriptShellForm) scriptShellForm->OpenHelpClick();
  };
  ScriptShell.InitEditor = [](const QString& caption) {
    if (!scriptShellForm) return;
    scriptShellForm->AdvPanel4->setText(caption);
    scriptShellForm->Editor->clear();
  };
  ScriptShell.Writeln = [](const QString& line) {
    if (!scriptShellForm) return;
    QsciScintilla* e = scriptShellForm->Editor;
    // The first line goes in as it is and each later one gets a leading CR LF, so lines are
    // separated rather than terminated.
    e->append(e->text().isEmpty() ? line : QStringLiteral("\r\n") + line);
  };
  ScriptShell.FindDialog = [](QWidget* parent, QString& text, std::uint32_t& options) {
    TFindDlg dialog(parent);
    dialog.Set(text, options);
    if (RunModal(dialog) != mrOk) return false;
    text = dialog.Text();
    // On OK only the four bits the find dialog shows are replaced; any other bit the caller
    // passed, such as sfrReplaceAll, passes through. Cancel leaves text and options untouched.
    options = (options & ~(sfrDown | sfrMatchCase | sfrWholeWord | sfrNoMatchZenkaku)) | dialog.Options();
    return true;
  };
  ScriptShell.ReplaceDialog = [](QWidget* parent, QString& text, QString& replacement, std::uint32_t& options) {
    TReplaceDlg dialog(parent);
    dialog.Set(text, replacement, options);
    if (RunModal(dialog) != mrOk) return false;
    text = dialog.Text();
    replacement = dialog.Replacement();
    // The mask runs the other way here: only sfrIncludeCRLF, sfrIncludeSpace and sfrWholeFile are
    // kept from the caller, and every other bit comes from the dialog, which always sets sfrDown
    // and sfrReplace.
    options = (options & (sfrIncludeCRLF | sfrIncludeSpace | sfrWholeFile)) | dialog.Options();
    return true;
  };
  ScriptShell.Search = SearchText;
  ScriptShell.SearchOptions = &SearchOptions;
}

void TKorvoForm::ShowAttributes() {
  // Line types 0-6 map to six buttons, with 0 and 5 sharing button 0, and any other type counts as
  // 0; e.g. type 6 checks button 5. Width 1 checks Dot2, any other width Dot1.
  static const int buttonOfType[7] = {0, 1, 2, 3, 4, 0, 5};
  LineTypeButtons[std::size_t(buttonOfType[CurrentLineType >= 0 && CurrentLineType <= 6 ? CurrentLineType : 0])]
      ->setChecked(true);
  (CurrentLineWidth == 1 ? Dot2 : Dot1)->setChecked(true);
  // Pens 0-15 check their own button; any other value, -1 included, checks button 16.
  PenButtons[std::size_t(CurrentPen >= 0 && CurrentPen <= 15 ? CurrentPen : 16)]->setChecked(true);
}

// ScriptStopBtn is not in this list, so it stays enabled while the other Script controls are off.
void TKorvoForm::EnableScriptControls(bool enabled) {
  for (QMenu* m : {FileMenu, TrainMenu, EditMenu, ToolMenu, ViewMenu}) m->setEnabled(enabled);
  for (QWidget* w : {static_cast<QWidget*>(ScriptEditBtn), static_cast<QWidget*>(ScriptLoadBtn),
                     static_cast<QWidget*>(ScriptRunBtn), static_cast<QWidget*>(ScriptSelector)})
    w->setEnabled(enabled);
}

void TKorvoForm::AcScriptWindowExecute() {
  if (ToolPanel->currentIndex() != kScriptPageIndex) return;
  RunModal(ScriptDlg());
}

void TKorvoForm::ScriptLoadBtnClick() { ScriptDlg().LoadScriptFile(); }

void TKorvoForm::ScriptStopBtnClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  ScriptDlg().StopScript(w);
}

void TKorvoForm::AcScriptRunExecute() {
  // Held as a QPointer because the drawing may be closed while the script runs; it is tested again
  // after the run, before ResetCommand.
  QPointer<TChildForm> w = ActiveDrawing();
  if (!w || TheScriptHost().Running) return;
  if (ToolPanel->currentIndex() != kScriptPageIndex || ScriptDlg().Edit->text().isEmpty()) {
    Beep();
    return;
  }
  // The run blanks the prompt; no command answers on the Script page to put one
  // back, so the prompt shown before the run is shown again.
  const std::string prompt = StatusPanelText(spPrompt);
  EnableScriptControls(false);
  if (!ScriptDlg().ExecuteScript(w)) RunModal(ScriptDlg());
  EnableScriptControls(true);
  if (!w) return;
  ResetCommand(w, -1);
  if (StatusPanelText(spPrompt).empty()) SetPrompt(w, prompt);
}

void TKorvoForm::ScriptSelectorSelect(QAction* item) {
  const QString path = item->data().toString();
  // The path only has to contain .pas or .PAS somewhere and name an existing file; e.g. a name
  // ending in .Pas is refused.
  if ((!path.contains(QStringLiteral(".pas")) && !path.contains(QStringLiteral(".PAS"))) ||
      !QFileInfo(path).isFile()) {
    Beep();
    return;
  }
  TScriptDlg& dlg = ScriptDlg();
  if (dlg.Edit->isModified() &&
      MessageBox(U("ファイルが編集されていますが、破棄しますか。"), U(" Quorin System Message"), MsgIcon::Question,
                 MsgButtons::OkCancel) != mrOk)
    return;
  if (!dlg.LoadFile(path)) return;
  AcScriptRunExecute();
}

}  // namespace korvo

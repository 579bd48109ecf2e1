// The Script page of the main window: F8 and F9 on the right page only, a run
// with its controls disabled and enabled again, the script window shown after
// an error but not after a stop, and the strip's buttons that load and run.

#include "ShellFixture.h"

#include "core/model/ElementStore.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"
#include "script/Script.h"
#include "shell/Ribbon.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QMenu>
#include <QTabBar>
#include <QLabel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace korvo::test {
namespace {

class ScriptPageTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // ScriptDlg() is shared by every test, so its editor is emptied, marked unmodified and
    // retitled here; a leftover modified flag would make a strip button ask its discard question
    // before loading.
    ScriptDlg().Edit->clear();
    ScriptDlg().Edit->setModified(false);
    ScriptDlg().setWindowTitle(QStringLiteral("noname.pas"));
  }
  // Switches the tool panel of the main window; the run and script-window actions act only while
  // kScriptPageIndex is the current page, as the first test shows.
  void Page(int index) { form_->ToolPanel->setCurrentIndex(index); }
  // Scans the boxes the dialog seam has recorded since its last Clear for a modal one captioned
  // with the script dialog's class name.
  bool ScriptWindowShown() const {
    for (const ShownBox& b : dialog_seam::Shown())
      if (b.kind == "modal" && b.caption == QStringLiteral("korvo::TScriptDlg")) return true;
    return false;
  }
};

TEST_F(ScriptPageTest, RunAndWindowKeysOnTheScriptPageOnly) {
  Open();
  ScriptDlg().Edit->setText(QStringLiteral("var i: Integer; begin i := Line(0, 0, 10, 0); end."));
  Page(kScriptPageIndex);
  dialog_seam::Clear();
  form_->AcScriptRun->trigger();  // no drawing: nothing at all
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
  form_->FileNewItem->trigger();
  TChildForm* w = form_->ActiveDrawing();
  Page(0);
  dialog_seam::Clear();
  // On page 0 the two actions together give exactly one beep and do nothing else: no element is
  // added and no box is recorded.
  form_->AcScriptRun->trigger();
  form_->AcScriptWindow->trigger();
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  EXPECT_EQ(w->ElementCount, 0);
  EXPECT_TRUE(dialog_seam::Shown().empty());
  Page(kScriptPageIndex);
  // Back on the script page the script runs: Line adds one element, the status bar shows the
  // normal-end text and the script window stays closed.
  form_->AcScriptRun->trigger();
  EXPECT_EQ(w->ElementCount, 1);
  EXPECT_EQ(ScriptDlg().StatusBar1->text(), QString::fromUtf8(" 正常終了"));
  EXPECT_FALSE(ScriptWindowShown());
  ScriptDlg().Edit->clear();
  dialog_seam::Clear();
  // With the editor emptied, Run only beeps.
  form_->AcScriptRun->trigger();
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  // The queued mrCancel answers the modal script window that AcScriptWindow opens, so the window
  // is recorded without the test waiting on it.
  dialog_seam::Push(mrCancel);
  form_->AcScriptWindow->trigger();
  EXPECT_TRUE(ScriptWindowShown());
}

TEST_F(ScriptPageTest, ControlsAreOffDuringARunAndOnAfterAnError) {
  Open();
  form_->FileNewItem->trigger();
  Page(kScriptPageIndex);
  bool offDuringRun = false;
  // Message and Beep compile but Nothing does not, so the run ends at compile time with the status
  // checked below.
  ScriptDlg().Edit->setText(QStringLiteral("begin Message('x'); Beep; Nothing; end."));
  // A compile error: the script window opens with the status.
  dialog_seam::Push(mrCancel);
  form_->AcScriptRun->trigger();
  EXPECT_TRUE(ScriptWindowShown());
  EXPECT_TRUE(ScriptDlg().StatusBar1->text().startsWith(QString::fromUtf8(" 未定義の識別子")));
  // After the failed run, each control that the run turned off is enabled again.
  for (QWidget* c : {static_cast<QWidget*>(form_->ScriptRunBtn), static_cast<QWidget*>(form_->ScriptSelector),
                     static_cast<QWidget*>(form_->FileMenu), static_cast<QWidget*>(form_->ViewMenu)})
    EXPECT_TRUE(c->isEnabled());
  // A stop from the button ends the run without the window.
  ScriptDlg().Edit->setText(QStringLiteral("var x, y: Double; begin if GetPos(x, y) then Beep; end."));
  // GetPos waits for a point, so the trigger below does not return until Stop; the timer fires
  // inside that wait, records the controls while the run is active, then clicks Stop.
  QTimer::singleShot(50, [&] {
    offDuringRun = !form_->ScriptRunBtn->isEnabled() && !form_->EditMenu->isEnabled() &&
                   form_->ScriptStopBtn->isEnabled();
    QTest::mouseClick(form_->ScriptStopBtn, Qt::LeftButton);
  });
  // Cleared so ScriptWindowShown sees only the boxes of this run.
  dialog_seam::Clear();
  form_->AcScriptRun->trigger();
  EXPECT_TRUE(offDuringRun);
  EXPECT_EQ(ScriptDlg().StatusBar1->text(), QString::fromUtf8(" ユーザーによる停止"));
  EXPECT_FALSE(ScriptWindowShown());
  EXPECT_TRUE(form_->ScriptRunBtn->isEnabled());
}

// The run blanks the prompt; once it has ended, or was stopped while it
// waited for a point, the prompt shown before it is back.
TEST_F(ScriptPageTest, ThePromptReturnsAfterARun) {
  Open();
  form_->FileNewItem->trigger();
  Page(kScriptPageIndex);
  // The prompt before any run; both the ended and the stopped run must restore exactly this text.
  const std::string before = StatusPanelText(spPrompt);
  ASSERT_FALSE(before.empty());
  for (bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "ended");
    ScriptDlg().Edit->setText(stopped ? QStringLiteral("var x, y: Double; begin if GetPos(x, y) then Beep; end.")
                                      : QStringLiteral("var i: Integer; begin i := Line(0, 0, 10, 0); end."));
    // In the stopped case the click comes 50 ms in, while GetPos waits for a point.
    if (stopped) QTimer::singleShot(50, [&] { QTest::mouseClick(form_->ScriptStopBtn, Qt::LeftButton); });
    form_->AcScriptRun->trigger();
    EXPECT_EQ(StatusPanelText(spPrompt), before);
  }
}

TEST_F(ScriptPageTest, StripButtonsLoadAndRunTheirFile) {
  WriteFile(SjisToU8(U8ToSjis("Script/長穴.pas")), U8ToSjis("{ 長穴 }\r\nvar i: Integer; begin i := Circle(0, 0, 5); end."));
  WriteFile("Script/other.txt", "begin end.");
  Open();
  form_->FileNewItem->trigger();
  TChildForm* w = form_->ActiveDrawing();
  Page(kScriptPageIndex);
  ASSERT_FALSE(form_->ScriptSelector->actions().isEmpty());
  // The first strip action is taken to be the .pas script written above.
  QAction* item = form_->ScriptSelector->actions()[0];
  // Unsaved text: the question first; Cancel keeps the text and runs nothing.
  ScriptDlg().Edit->setText(QStringLiteral("begin end."));
  ScriptDlg().Edit->setModified(true);
  dialog_seam::Clear();
  dialog_seam::Push(mrCancel);
  item->trigger();
  EXPECT_EQ(ScriptDlg().Edit->text(), QStringLiteral("begin end."));
  EXPECT_EQ(w->ElementCount, 0);
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("ファイルが編集されていますが、破棄しますか。"));
  // Confirming discards the edited text, loads the file and runs it (Circle adds one element),
  // titles the dialog with the file's full path and clears the modified flag.
  dialog_seam::Push(mrOk);
  item->trigger();
  EXPECT_EQ(w->ElementCount, 1);
  EXPECT_EQ(ScriptDlg().windowTitle(), QString::fromStdString(Path(SjisToU8(U8ToSjis("Script/長穴.pas")))));
  EXPECT_FALSE(ScriptDlg().Edit->isModified());
  // A file that is no script, or one that is gone: a beep, nothing loaded.
  QAction other(QStringLiteral("x"));
  // ScriptSelectorSelect takes the file path from the action's data, so a plain QAction can feed
  // it a path the strip never listed.
  other.setData(QString::fromStdString(Path("Script/other.txt")));
  dialog_seam::Clear();
  form_->ScriptSelectorSelect(&other);
  other.setData(QString::fromStdString(Path("Script/gone.pas")));
  form_->ScriptSelectorSelect(&other);
  // One beep for the non-script file and one for the missing file; neither adds an element.
  EXPECT_EQ(dialog_seam::BeepCount(), 2);
  EXPECT_EQ(w->ElementCount, 1);
}

TEST_F(ScriptPageTest, AttributeFunctionsPressTheToolBarButtons) {
  Open();
  form_->FileNewItem->trigger();
  Page(kScriptPageIndex);
  ScriptDlg().Edit->setText(QStringLiteral("begin LineType(6); LineWidth(2); PenNo(4); end."));
  form_->AcScriptRun->trigger();
  // The script numbers from one and the button arrays from zero: LineType(6) checks
  // LineTypeButtons[5] and PenNo(4) checks PenButtons[3]; LineWidth(2) checks Dot2.
  EXPECT_TRUE(form_->LineTypeButtons[5]->isChecked());
  EXPECT_TRUE(form_->Dot2->isChecked());
  EXPECT_TRUE(form_->PenButtons[3]->isChecked());
  ScriptDlg().Edit->setText(QStringLiteral("begin LineType(9); LineWidth(1); PenNo(0); end."));
  form_->AcScriptRun->trigger();
  // LineType(9) checks the first line-type button and PenNo(0) checks PenButtons[16].
  EXPECT_TRUE(form_->LineTypeButtons[0]->isChecked());
  EXPECT_TRUE(form_->Dot1->isChecked());
  EXPECT_TRUE(form_->PenButtons[16]->isChecked());
}

TEST_F(ScriptPageTest, InitEditorAndWritelnFillTheEditorPanel) {
  Open();
  form_->FileNewItem->trigger();
  Page(kScriptPageIndex);
  // Text placed in the editor first shows that InitEditor clears it instead of appending.
  form_->Editor->setText(QStringLiteral("old"));
  ScriptDlg().Edit->setText(QString::fromUtf8("begin InitEditor('結果'); Writeln('a'); Writeln('寸法'); end."));
  form_->AcScriptRun->trigger();
  EXPECT_EQ(form_->AdvPanel4->text(), QString::fromUtf8("結果"));
  // InitEditor's argument becomes the caption of AdvPanel4, and the Writeln lines are joined by CR
  // LF with no line end after the last.
  EXPECT_EQ(form_->Editor->text(), QString::fromUtf8("a\r\n寸法"));
}

}  // namespace
}  // namespace korvo::test

// The main window's menus, keys and tool strip beyond the ribbon: enabled
// states, undo and redo, the edit sub-functions, views and stored views, the
// window, help and tools items and the two information boxes.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/input/ViewHistory.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "script/ScriptHost.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace korvo::test {
namespace {

// Turns UTF-8 literals into QString so the Japanese box texts compare exactly.
QString U(const char* s) { return QString::fromUtf8(s); }

class EditActionsTest : public ShellTest {
 protected:
  void Key(int key, Qt::KeyboardModifiers mods = {}) {
    // Keys go to the active drawing when there is one, otherwise to the main window. Flush then
    // lets the events they queue run before the checks.
    QWidget* target = form_->ActiveDrawing() ? static_cast<QWidget*>(form_->ActiveDrawing()) : form_.get();
    QTest::keyClick(target, Qt::Key(key), mods);
    Flush();
  }
  void ClickToolItem(int index) {
    // Clicks the button the tool strip made for the action at that index, so the button's own
    // handler runs rather than the action's trigger.
    QTest::mouseClick(form_->ToolSelector->widgetForAction(form_->ToolItems[std::size_t(index)]), Qt::LeftButton);
    Flush();
  }
  QAction* Find(const char* name) { return form_->findChild<QAction*>(QString::fromLatin1(name)); }
  QString LastMessage() {
    // Walks from the newest box back and returns the newest of kind "message", skipping url and
    // file boxes; it is empty if there is none.
    for (auto it = dialog_seam::Shown().rbegin(); it != dialog_seam::Shown().rend(); ++it)
      if (it->kind == "message") return it->text;
    return {};
  }
  // A drawing with one line drawn and journalled: one undo step.
  TChildForm* DrawingWithAStep() {
    form_->FileNewItem->trigger();
    TChildForm* w = form_->ActiveDrawing();
    JournalElement(w, uaAdded, AppendLine(w, true, 0, 0, 50, 50));
    CommitUndoStep(w);
    w->setFocus();
    return w;
  }
};

TEST_F(EditActionsTest, EnabledStatesFollowTheDrawingTheScriptAndTheSteps) {
  Open();
  // Each row builds on the state the row before it left, so the order of rows is part of the test.
  const struct {
    const char* state;
    bool undo, redo, cut, saveAs, close;
  } expected[] = {
      {"no drawing", false, false, false, false, false},
      {"drawing without steps", false, false, true, true, true},
      {"one undo step", true, false, true, true, true},
      {"one redo step", false, true, true, true, true},
      {"a script runs", false, false, false, true, true},
  };
  for (const auto& e : expected) {
    std::string state = e.state;
    if (state == "drawing without steps") form_->FileNewItem->trigger();
    if (state == "one undo step") {
      TChildForm* w = form_->ActiveDrawing();
      JournalElement(w, uaAdded, AppendLine(w, true, 0, 0, 1, 1));
      CommitUndoStep(w);
    }
    // Undoing the only step turns it into one redo step.
    if (state == "one redo step") UndoStep(form_->ActiveDrawing());
    if (state == "a script runs") TheScriptHost().Running = true;
    Idle();
    SCOPED_TRACE(e.state);
    EXPECT_EQ(form_->AcUndo->isEnabled(), e.undo);
    EXPECT_EQ(form_->AcRedo->isEnabled(), e.redo);
    EXPECT_EQ(form_->AcCut->isEnabled(), e.cut);
    EXPECT_EQ(form_->AcPaste->isEnabled(), e.cut);
    EXPECT_EQ(form_->AcSaveAs->isEnabled(), e.saveAs);
    EXPECT_EQ(form_->FileCloseItem->isEnabled(), e.close);
    EXPECT_EQ(form_->EditMenu->isEnabled(), state != "a script runs");
  }
  // The script host is global and would disable the edit menu for later tests.
  TheScriptHost().Running = false;
}

TEST_F(EditActionsTest, UndoFromTheKeyTheMenuAndTheToolStrip) {
  Open();
  TChildForm* w = DrawingWithAStep();
  Idle();
  Key(Qt::Key_Z, Qt::ControlModifier);
  // Ctrl+Z undoes the journalled add, which marks element 0 as deleted rather than removing it.
  EXPECT_TRUE(w->ElementStates[0] & esDeleted);
  Idle();
  // No step left: the item is greyed and the key does nothing, while item 15 beeps.
  EXPECT_FALSE(form_->AcUndo->isEnabled());
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
  ClickToolItem(15);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  Key(Qt::Key_A, Qt::ControlModifier);  // redo
  EXPECT_FALSE(w->ElementStates[0] & esDeleted);
  Idle();
  form_->AcUndo->trigger();
  EXPECT_TRUE(w->ElementStates[0] & esDeleted);
}

TEST_F(EditActionsTest, CutDuringBoxZoomDoesNothingPrintBeeps) {
  Open();
  TChildForm* w = DrawingWithAStep();
  Idle();
  // Shift+Tab enters the box-zoom sub-function.
  Key(Qt::Key_Tab, Qt::ShiftModifier);  // box zoom
  ASSERT_EQ(SubFunction, sfZoomWindow);
  Key(Qt::Key_X, Qt::ControlModifier);
  // Ctrl+X leaves the sub-function running and makes no beep.
  EXPECT_EQ(SubFunction, sfZoomWindow);
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
  Key(Qt::Key_F6);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  // Ends the box zoom so later tests do not start inside it.
  EndSubFunction(w);
}

TEST_F(EditActionsTest, ViewKeysFitAndStepThroughTheViewHistory) {
  Open();
  TChildForm* w = DrawingWithAStep();
  const double fitted = w->ViewScale;
  // A zoom as the wheel makes it: the view before it enters the history.
  PushViewState(w);
  // The history now holds the fitted view, and the current view is four times as large.
  w->ViewScale = fitted * 4;
  Key(Qt::Key_F3);
  EXPECT_DOUBLE_EQ(w->ViewScale, fitted);
  Key(Qt::Key_F4);
  EXPECT_DOUBLE_EQ(w->ViewScale, fitted * 4);
  // Fitting is not a step of the history: back from it is the view before the zoom.
  Key(Qt::Key_F2);
  EXPECT_DOUBLE_EQ(w->ViewScale, fitted);
  Key(Qt::Key_F3);
  EXPECT_DOUBLE_EQ(w->ViewScale, fitted);
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
  // Item 12 fits during a script; item 15 only beeps then.
  TheScriptHost().Running = true;
  w->ViewScale = fitted * 2;
  // Item 12 fits the view while a script runs.
  ClickToolItem(12);
  EXPECT_DOUBLE_EQ(w->ViewScale, fitted);
  ClickToolItem(15);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  TheScriptHost().Running = false;
}

TEST_F(EditActionsTest, StoredViewsFromTheToolBarAndTheViewMenu) {
  Open();
  TChildForm* w = DrawingWithAStep();
  const double fitted = w->ViewScale;
  w->ViewScale = fitted * 3;
  // Button index 2 is view 3: a right click stores the current view, and a left click restores it.
  QTest::mouseClick(form_->ViewButtons[2], Qt::RightButton);  // stores view 3
  w->ViewScale = fitted;
  QTest::mouseClick(form_->ViewButtons[2], Qt::LeftButton);  // restores it
  EXPECT_DOUBLE_EQ(w->ViewScale, fitted * 3);
  w->ViewScale = fitted;
  // The menu's ViewMove3 reads the same slot that the toolbar button stored.
  Find("ViewMove3")->trigger();
  EXPECT_DOUBLE_EQ(w->ViewScale, fitted * 3);
  w->ViewScale = fitted / 2;
  Find("ViewSave1")->trigger();
  Find("ViewMove1")->trigger();
  EXPECT_DOUBLE_EQ(w->ViewScale, fitted / 2);
}

TEST_F(EditActionsTest, RunStatusAndSystemInformation) {
  Open();
  form_->findChild<QAction*>("RunEnv")->trigger();
  QString text = LastMessage();
  // With no drawing open, the use counts read "Non Active Window".
  EXPECT_TRUE(text.startsWith(U("稼動状況\n\nGetMemory : 1000\r\nGetString : 300\r\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains("UseMemory : Non Active Window\r\nUseStrings : Non Active Window\r\n"));
  DrawingWithAStep();
  // One line and one committed step give UseMemory 1, Undo 1 and UndoMax 1.
  EXPECT_TRUE(form_->RunStatusText().contains("UseMemory : 1\r\n"));
  EXPECT_TRUE(form_->RunStatusText().contains("Undo : 1\r\nUndoMax : 1\r\n"));

  // The kB figures are multiplied by 1024 and divided by one million. 2097152 kB makes 2147483648
  // bytes, shown as 2147 MByte; 524288 kB makes 536. Usage is (2097152 - 524288) / 2097152 = 75 %.
  QString info = SystemInfoText("MemTotal:       2097152 kB\nMemAvailable:    524288 kB\n");
  EXPECT_TRUE(info.startsWith(U("システム情報\n\nコンピューター名 : ")));
  EXPECT_TRUE(info.contains(U("物理メモリ(総) : 2147MByte")));
  EXPECT_TRUE(info.contains(U("物理メモリ(残) : 536MByte")));
  EXPECT_TRUE(info.endsWith(U("メモリ使用度 : 75 %")));
}

TEST_F(EditActionsTest, BackupDeletionUnderAFolderWithABlankAndAnAmpersand) {
  // The program folder itself holds a blank and "&": nothing is handed to a command line.
  std::string saved = ProgramFolder;
  ProgramFolder = Path("my & folder") + "/";
  QDir().mkpath(QString::fromStdString(ProgramFolder + "DRAW/BACKUP/sub"));
  for (const char* name : {"A.DG4", "b c.DG4", "&x.DG4"}) {
    QFile f(QString::fromStdString(ProgramFolder + "DRAW/BACKUP/" + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  Open();
  // Cancel keeps all three backups.
  dialog_seam::Push(int(mrCancel));
  Find("BackUpDel")->trigger();
  EXPECT_EQ(QDir(QString::fromStdString(ProgramFolder + "DRAW/BACKUP")).entryList(QDir::Files).size(), 3);
  dialog_seam::Push(int(mrOk));
  Find("BackUpDel")->trigger();
  // Ok deletes only the files; the sub folder is still there.
  EXPECT_TRUE(QDir(QString::fromStdString(ProgramFolder + "DRAW/BACKUP")).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(QDir(QString::fromStdString(ProgramFolder + "DRAW/BACKUP/sub")).exists());
  EXPECT_EQ(LastMessage(), U("バックアップファイル削除しますか。"));
  // Closes the window while ProgramFolder still points into the test folder, then restores it.
  Destroy();
  ProgramFolder = saved;
}

TEST_F(EditActionsTest, HelpWithAndWithoutItsFile) {
  Open();
  Key(Qt::Key_F1);
  EXPECT_EQ(LastMessage(), U("ヘルプファイルがありません。"));
  WriteFile("KORVO6.CHM", "help");
  // Clears the record so Shown holds only what the second F1 opens.
  dialog_seam::Clear();
  // With the file present, F1 opens it as a url and shows no message.
  Key(Qt::Key_F1);
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].kind, "url");
  EXPECT_TRUE(dialog_seam::Shown()[0].text.endsWith("/KORVO6.CHM"));
}

TEST_F(EditActionsTest, CloseExitAndTheWindowMenu) {
  Open();
  form_->FileNewItem->trigger();
  form_->FileNewItem->trigger();
  ASSERT_EQ(form_->DrawingCount(), 2);
  // The window menu fills its list when it pops up.
  form_->WindowMenu->popup(QPoint(0, 0));  // lists the open drawings
  Flush();
  int listed = 0;
  for (QAction* a : form_->WindowMenu->actions()) listed += a->text().contains("UNTITLE") ? 1 : 0;
  EXPECT_EQ(listed, 2);
  form_->WindowMenu->hide();
  Find("WindowMinimizeItem")->trigger();
  for (QMdiSubWindow* sub : form_->MdiArea->subWindowList()) EXPECT_TRUE(sub->isMinimized());
  // Close acts on the active drawing only.
  form_->FileCloseItem->trigger();
  Flush();
  EXPECT_EQ(form_->DrawingCount(), 1);
  // Answers the exit question so the main window closes.
  dialog_seam::Push(int(mrOk));  // 終了しますか
  form_->FileExitItem->trigger();
  Flush();
  EXPECT_FALSE(form_->isVisible());
}

TEST_F(EditActionsTest, NewWindowsCascadeInsideTheVisibleArea) {
  Open();
  for (int i = 0; i < 4; ++i) form_->FileNewItem->trigger();
  // Each window's top left must lie in the viewport, and its right edge at most one pixel past it.
  QRect area = form_->MdiArea->viewport()->rect();
  for (QMdiSubWindow* sub : form_->MdiArea->subWindowList()) {
    EXPECT_TRUE(area.contains(sub->geometry().topLeft()));
    EXPECT_LE(sub->geometry().right(), area.right() + 1);
  }
  QList<QMdiSubWindow*> subs = form_->MdiArea->subWindowList(QMdiArea::CreationOrder);
  EXPECT_NE(subs[0]->pos(), subs[1]->pos());
}

// After a tile, with one window minimised and one maximised: every window back to
// normal, each offset from the one made before it and large enough to work in, all
// within the area, the active one still active and on top.
TEST_F(EditActionsTest, CascadeLeavesEveryWindowToWorkIn) {
  Open();
  // A fixed size so the half-area checks below do not depend on the screen.
  form_->resize(1000, 700);
  for (int i = 0; i < 4; ++i) form_->FileNewItem->trigger();
  Flush();
  QList<QMdiSubWindow*> subs = form_->MdiArea->subWindowList(QMdiArea::CreationOrder);
  ASSERT_EQ(subs.size(), 4);
  Find("WindowTileItem")->trigger();
  // A minimised and a maximised window must both come back to normal.
  subs[0]->showMinimized();
  subs[1]->showMaximized();
  form_->MdiArea->setActiveSubWindow(subs[2]);
  Flush();
  Find("WindowCascadeItem")->trigger();
  Flush();
  const QRect area = form_->MdiArea->viewport()->rect();
  for (int k = 0; k < subs.size(); ++k) {
    const QRect g = subs[k]->geometry();
    EXPECT_FALSE(subs[k]->isMinimized() || subs[k]->isMaximized()) << k;
    EXPECT_TRUE(area.contains(g)) << k;
    EXPECT_GE(g.width(), area.width() / 2) << k;
    EXPECT_GE(g.height(), area.height() / 2) << k;
    if (k == 0) continue;
    const QPoint step = g.topLeft() - subs[k - 1]->geometry().topLeft();
    // Each window sits at least 20 pixels right of and below the one made before it.
    EXPECT_GE(step.x(), 20) << k;
    EXPECT_GE(step.y(), 20) << k;
  }
  EXPECT_EQ(form_->MdiArea->activeSubWindow(), subs[2]);
  EXPECT_EQ(form_->MdiArea->subWindowList(QMdiArea::StackingOrder).last(), subs[2]);
}

}  // namespace
}  // namespace korvo::test

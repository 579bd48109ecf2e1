// Command routing: each ribbon page remembers its last command, the Script
// page stops every command, shortcut keys jump to their commands, the tool
// strip and the status panels, and what is refused while a script or a
// sub-function runs.

#include "ShellFixture.h"
#include "common/RibbonTable.h"
#include "platform/Dialogs.h"
#include "script/ScriptHost.h"
#include "shell/Ribbon.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QSpontaneKeyEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace korvo::test {
namespace {

class RibbonTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (std::int32_t code : kRecorded) {
      saved_.push_back(FindCommand(code));
      RegisterCommand(code, RecordingCommand);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kRecorded); ++i) RegisterCommand(kRecorded[i], saved_[i]);
    ShellTest::TearDown();
  }
  void ClickTab(int index) {
    QTest::mouseClick(form_->ToolPanel, Qt::LeftButton, {}, form_->ToolPanel->tabRect(index).center());
  }
  void ClickButton(int page, int index) {
    QTest::mouseClick(form_->CommandButtons[std::size_t(page)][std::size_t(index)], Qt::LeftButton);
  }
  void ClickTool(int index) {
    QTest::mouseClick(form_->ToolSelector->widgetForAction(form_->ToolItems[std::size_t(index)]), Qt::LeftButton);
  }
  static constexpr std::int32_t kRecorded[] = {0, 263, 512, 516, 1024, 1026, 1280, 1536, 1547, 1792};
  std::vector<CommandFunction> saved_;
};

TEST_F(RibbonTest, PagesRememberTheirLastCommand) {
  TKorvoForm* f = Open();
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpPoint);
  EXPECT_EQ(f->ToolPanel->tabText(kScriptPageIndex), "Script");
  for (int page = 0; page < 9; ++page) EXPECT_TRUE(f->CommandButtons[std::size_t(page)][0]->isChecked()) << page;
  // Without a drawing a button only records its code.
  ClickTab(rpCircle);
  ClickButton(rpCircle, 4);
  EXPECT_TRUE(f->CommandButtons[rpCircle][4]->isChecked());
  EXPECT_FALSE(f->CommandButtons[rpCircle][0]->isChecked());
  EXPECT_EQ(PageLastCommand[psCircle], 516);
  EXPECT_TRUE(Log.starts.empty());

  // The first drawing window shows the Point page and restarts the running command.
  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpPoint);
  EXPECT_EQ(f->ToolPages->currentIndex(), rpPoint);
  EXPECT_TRUE(f->CommandButtons[rpPoint][0]->isChecked());
  Log = {};

  ClickTab(rpLine);
  ClickButton(rpLine, 7);  // 平行線
  ClickTab(rpCircle);
  ClickTab(rpLine);
  ClickTab(rpText);
  ClickTab(rpDim);
  ClickButton(rpDim, 2);
  ClickTab(rpEdit);
  EXPECT_EQ(Log.starts, (std::vector<std::int32_t>{256, 263, 516, 263, 1280, 1024, 1026, 1536}));
  // Text's slot stands before Dim's.
  EXPECT_EQ(PageLastCommand[psText], 1280);
  EXPECT_EQ(PageLastCommand[psDim], 1026);
  EXPECT_EQ(PageLastCommand[psLine], 263);

  // The Script page leaves no command running: clicks reach nothing.
  ClickTab(kScriptPageIndex);
  EXPECT_EQ(CommandCode, NoCommand);
  Log = {};
  w->setFocus();
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(50, 50));
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(60, 50));
  EXPECT_TRUE(Log.starts.empty());
  EXPECT_TRUE(Log.events.empty());
  ClickTab(rpLine);
  EXPECT_EQ(CommandCode, 263);
}

TEST_F(RibbonTest, TheFirstDrawingAfterTheLastClosedRunsThePressedPointButton) {
  TKorvoForm* f = Open();
  f->FileNewItem->trigger();
  ClickTab(rpEdit);
  ClickButton(rpEdit, 7);  // 削除
  ASSERT_EQ(CommandCode, 1543);
  f->ActiveDrawing()->close();
  Flush();
  ASSERT_EQ(f->ActiveDrawing(), nullptr);
  Log = {};
  f->FileNewItem->trigger();
  ASSERT_NE(f->ActiveDrawing(), nullptr);
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpPoint);
  EXPECT_TRUE(f->CommandButtons[rpPoint][0]->isChecked());
  // Not the delete command under the Point page's button.
  EXPECT_EQ(CommandCode, 0);
  EXPECT_EQ(Log.starts.back(), 0);
  // Leaving the page and coming back keeps what the pressed button says.
  ClickTab(rpLine);
  ClickTab(rpPoint);
  EXPECT_EQ(CommandCode, 0);
}

// Every command button: where it stands, its name and hint, and the command
// code a click starts.
TEST_F(RibbonTest, EveryButtonStartsItsCommand) {
  TKorvoForm* f = Open();
  f->FileNewItem->trigger();
  std::vector<CommandFunction> saved;
  for (const RibbonButtonRow& row : kRibbonButtons) {
    saved.push_back(FindCommand(row.Code));
    RegisterCommand(row.Code, RecordingCommand);
  }
  int perPage[9] = {};
  for (const RibbonButtonRow& row : kRibbonButtons) ++perPage[row.Page];
  for (int page = 0; page < 9; ++page)
    EXPECT_EQ(f->CommandButtons[std::size_t(page)].size(), std::size_t(perPage[page])) << page;
  for (const RibbonButtonRow& row : kRibbonButtons) {
    SCOPED_TRACE(row.Name);
    ASSERT_LT(std::size_t(row.Index), f->CommandButtons[std::size_t(row.Page)].size());
    QToolButton* button = f->CommandButtons[std::size_t(row.Page)][std::size_t(row.Index)];
    EXPECT_EQ(button->objectName(), QString::fromLatin1(row.Name));
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(row.Hint));
    if (f->ToolPanel->currentIndex() != row.Page) ClickTab(row.Page);
    Log = {};
    ClickButton(row.Page, row.Index);
    EXPECT_EQ(Log.starts, std::vector<std::int32_t>{row.Code});
    EXPECT_EQ(CommandCode, row.Code);
  }
  for (std::size_t i = 0; i < std::size(kRibbonButtons); ++i) RegisterCommand(kRibbonButtons[i].Code, saved[i]);
}

TEST_F(RibbonTest, ScriptRunRefusesPagesButtonsShortcutsAndTools) {
  TKorvoForm* f = Open();
  f->FileNewItem->trigger();
  ClickTab(rpLine);
  ClickButton(rpLine, 7);
  Log = {};
  dialog_seam::Clear();
  TheScriptHost().Running = true;

  ClickTab(rpCircle);
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpLine);
  EXPECT_EQ(f->ToolPages->currentIndex(), rpLine);
  ClickButton(rpLine, 2);
  EXPECT_TRUE(f->CommandButtons[rpLine][7]->isChecked());
  EXPECT_EQ(PageLastCommand[psLine], 263);
  f->ShortcutActions[TKorvoForm::scLineType]->trigger();
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpLine);
  QTest::mouseClick(f->StatusPanels[spLastValue], Qt::LeftButton);
  ClickTool(0);
  EXPECT_EQ(f->DrawingCount(), 1);
  EXPECT_EQ(dialog_seam::BeepCount(), 5);
  EXPECT_TRUE(Log.starts.empty());
  EXPECT_TRUE(Log.events.empty());
  EXPECT_EQ(CommandCode, 263);
}

TEST_F(RibbonTest, ShortcutKeysJumpToTheirCommands) {
  TKorvoForm* f = Open();
  // No drawing: the actions are disabled and their keys do nothing.
  EXPECT_FALSE(f->ShortcutActions[TKorvoForm::scLineType]->isEnabled());
  QTest::keyClick(f, Qt::Key_F12);
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpPoint);

  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  EXPECT_TRUE(f->ShortcutActions[TKorvoForm::scLineType]->isEnabled());
  Log = {};
  w->setFocus();
  QTest::keyClick(w, Qt::Key_F12);
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpEdit);
  EXPECT_TRUE(f->CommandButtons[rpEdit][11]->isChecked());
  EXPECT_EQ(PageLastCommand[psEdit], 1547);
  // The page change runs first (the Edit page's last command), then the action's command.
  EXPECT_EQ(Log.starts, (std::vector<std::int32_t>{1536, 1547}));
  EXPECT_EQ(CommandCode, 1547);

  // The action's own page is already shown: only its command starts.
  Log = {};
  f->ShortcutActions[TKorvoForm::scLineType]->trigger();
  EXPECT_EQ(Log.starts, (std::vector<std::int32_t>{1547}));
}

// On X11 the keypad divide key never reaches the shortcut map: it comes to
// the focused drawing as a key press, which must still start the line command.
TEST_F(RibbonTest, KeypadDivideStartsTheLineCommand) {
  TKorvoForm* f = Open();
  auto press = [](QWidget* target) {
    // Straight to the widget as from the window system, the shortcut map not asked.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Slash, Qt::KeypadModifier, QStringLiteral("/"));
    QSpontaneKeyEvent::setSpontaneous(&key);
    qApp->notify(target, &key);
  };
  dialog_seam::Clear();
  press(f);  // no drawing: the action is disabled and the key does nothing
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpPoint);

  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  ClickTab(rpCircle);
  Idle();
  Log = {};
  dialog_seam::Clear();
  w->setFocus();
  press(w);
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpLine);
  EXPECT_TRUE(f->CommandButtons[rpLine][0]->isChecked());
  EXPECT_EQ(CommandCode, 256);
  EXPECT_TRUE(dialog_seam::Shown().empty());  // no input line opened with "/"

  // In the Edit panel's editor the key types "/", as Del, Ins and the key left of 1 edit there.
  f->ShowPageReport(QStringLiteral("ab"));
  f->Editor->setFocus();
  Idle();
  for (int s : {TKorvoForm::scDelete, TKorvoForm::scOffset, TKorvoForm::scLine2P, TKorvoForm::scSymbol})
    EXPECT_FALSE(f->ShortcutActions[std::size_t(s)]->isEnabled()) << s;
  EXPECT_TRUE(f->ShortcutActions[TKorvoForm::scLineType]->isEnabled());
  ClickTab(rpCircle);
  f->Editor->setFocus();
  Idle();
  press(QApplication::focusWidget());
  EXPECT_EQ(f->ToolPanel->currentIndex(), rpCircle);
  EXPECT_TRUE(f->Editor->text().contains(QLatin1Char('/'))) << f->Editor->text().toStdString();
}

TEST_F(RibbonTest, StatusPanelsAndToolStrip) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  // Grid panel without a drawing: beep.
  QTest::mouseClick(f->StatusPanels[spGrid], Qt::LeftButton);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);

  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  ClickTab(rpCircle);
  Log = {};
  // The last value goes once more to the running command.
  w->LastValue = 25.0;
  InputValue = 0.0;
  QTest::mouseClick(f->StatusPanels[spLastValue], Qt::LeftButton);
  EXPECT_EQ(Log.events, std::vector<int>{ceValue});
  EXPECT_EQ(InputValue, 25.0);

  // The grid panel opens the grid dialog over the command.
  dialog_seam::Clear();
  dialog_seam::Push(DialogHandler([](QDialog&) { return int(mrCancel); }));
  QTest::mouseClick(f->StatusPanels[spGrid], Qt::LeftButton);
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].kind, "modal");
  EXPECT_EQ(SubFunction, 0);

  // A tool strip item during a sub-function only ends the sub-function.
  StartSubFunction(w, sfViewCenter);
  ASSERT_EQ(SubFunction, sfViewCenter);
  dialog_seam::Clear();
  QTest::mouseClick(f->StatusPanels[spGrid], Qt::LeftButton);
  ClickTool(0);
  EXPECT_EQ(dialog_seam::BeepCount(), 2);
  EXPECT_EQ(SubFunction, 0);
  EXPECT_EQ(f->DrawingCount(), 1);
  ClickTool(0);  // chosen again, it is carried out
  EXPECT_EQ(f->DrawingCount(), 2);

  // Every item is there with its hint.
  ASSERT_EQ(f->ToolItems.size(), 23u);
  EXPECT_EQ(f->ToolItems[12]->toolTip(), QString::fromUtf8("全体表示 (F2)"));
  EXPECT_TRUE(f->ToolItems[5]->isEnabled());  // printing shows the print form
  dialog_seam::Clear();
  ClickTool(5);
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].caption, "korvo::TPrintForm");
  for (int i = 0; i < 23; ++i) EXPECT_TRUE(f->ToolItems[std::size_t(i)]->isEnabled()) << i;
}

}  // namespace
}  // namespace korvo::test

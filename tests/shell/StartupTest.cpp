// The main window's start and end: settings and layout read at creation and
// first showing, written back at the end; the drawing of the command line.

#include "ShellFixture.h"
#include "core/model/ElementStore.h"
#include "core/view/Pens.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Sjis.h"

#include <QAction>
#include <QFileInfo>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

namespace korvo::test {
namespace {

using StartupTest = ShellTest;

TEST_F(StartupTest, SettingsOfTheFirstShowing) {
  struct Case {
    const char* name;
    std::string ini;
    int panelWidth;
    std::vector<std::string> quickTexts;
  };
  const std::vector<std::string> builtIn = {U8ToSjis("頻度の高い注記をここに登録しておくと、楽らくです。"),
                                            U8ToSjis("入力時入力ボックスの下矢印を押すと、選択できます。")};
  const Case cases[] = {
      {"no keys", "", 330, builtIn},
      {"panel too narrow", "[CONFIG]\r\nToolPanelWidth=5\r\n", 330, builtIn},
      {"panel too wide", "[CONFIG]\r\nToolPanelWidth=600\r\n", 330, builtIn},
      {"panel width", "[CONFIG]\r\nToolPanelWidth=200\r\n", 200, builtIn},
      {"quick texts short of their count", "[TEXT]\r\nQuickTextCount=3\r\nQuickText0=M6\r\n", 330,
       {"M6", "DUMMY", "DUMMY"}},
      {"negative count", "[TEXT]\r\nQuickTextCount=-1\r\n", 330, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=1000\r\n" + c.ini);
    TKorvoForm* f = Open();
    EXPECT_FALSE(f->PenStyleToolBar->isHidden());
    EXPECT_FALSE(f->LineWidthToolBar->isHidden());
    EXPECT_FALSE(f->ColorToolBar->isHidden());
    EXPECT_TRUE(f->QuickViewToolBar->isHidden());
    EXPECT_TRUE(f->ShowToolBar->isHidden());
    for (QToolBar* bar : {f->PenStyleToolBar, f->LineWidthToolBar, f->ColorToolBar, f->QuickViewToolBar,
                          f->ShowToolBar})
      EXPECT_EQ(f->toolBarArea(bar), Qt::LeftToolBarArea) << bar->objectName().toStdString();
    EXPECT_EQ(f->TopSplitter->sizes().value(0), c.panelWidth);
    EXPECT_EQ(QuickTextList, c.quickTexts);
    Destroy();
    EXPECT_EQ(IniFile(Path("Korvo6.ini")).ReadInteger("CONFIG", "ToolPanelWidth", 0), c.panelWidth);
  }
}

TEST_F(StartupTest, StartValuesAndScriptButtons) {
  WriteFile("Korvo6.ini",
            "[CONFIG]\r\nMemory=1000\r\nScreenColor=255\r\n[DIM]\r\nDimSetCenter=1\r\nDimExp=0\r\n"
            "[TEXT]\r\nTextSize=2.5\r\nTextSlantSwitch=1\r\n");
  // Scripts 0 and 2 exist, 1 does not: two buttons.
  WriteFile(SjisToU8(U8ToSjis("Script/長穴.pas")), "begin end.");
  WriteFile(SjisToU8(U8ToSjis("Script/正多角.pas")), "begin end.");
  TKorvoForm* f = Open();
  EXPECT_EQ(ElementCapacity, 1000);
  EXPECT_EQ(TextPoolCapacity, 300);
  EXPECT_TRUE(f->DimSetCenterBtn->isChecked());
  EXPECT_EQ(f->ExpButton->text(), "1/1");
  EXPECT_EQ(f->SetTextSize->text(), "2.5");
  EXPECT_TRUE(f->TextSlantBtn->isChecked());
  EXPECT_EQ(Palette[pcScreen], 255u);
  EXPECT_EQ(Palette[8], 0x8000C0u);
  EXPECT_EQ(CurrentPen, -1);
  EXPECT_EQ(CommandCode, 0);
  ASSERT_EQ(f->ScriptSelector->actions().size(), 2);
  EXPECT_EQ(f->ScriptSelector->actions()[1]->toolTip(), QString::fromUtf8("正多角.pas"));
  // The journals are open, in the WORK folder made at creation.
  EXPECT_TRUE(UndoJournalUsable());
  EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("WORK/UNDO.DAT"))).isFile());
}

TEST_F(StartupTest, ToolBarsAndLayoutAreKept) {
  TKorvoForm* f = Open();
  f->ColorToolBar->hide();
  f->ShowToolBar->show();
  f->addToolBar(Qt::TopToolBarArea, f->PenStyleToolBar);
  Destroy();
  IniFile ini(Path("Korvo6.ini"));
  EXPECT_FALSE(ini.ReadBool("CONFIG", "ColorToolBar", true));
  EXPECT_TRUE(ini.ReadBool("CONFIG", "ShowToolBar", false));
  EXPECT_FALSE(ini.ReadString("Layout", "MainWindow", "").empty());
  f = Open();
  EXPECT_TRUE(f->ColorToolBar->isHidden());
  EXPECT_FALSE(f->ShowToolBar->isHidden());
  EXPECT_EQ(f->toolBarArea(f->PenStyleToolBar), Qt::TopToolBarArea);
}

TEST_F(StartupTest, TheCommandLineDrawingOpensAtTheFirstShowing) {
  std::string path = Path("start.DG4");
  WriteDrawing(path, {{0, 0, 1, 1}, {2, 2, 3, 3}, {40, 40, 380, 260}});
  TKorvoForm* f = Open(QString::fromStdString(path));
  ASSERT_EQ(f->DrawingCount(), 1);
  EXPECT_EQ(f->ActiveDrawing()->ElementCount, 3);
  // Fitted and painted as it opens, not only at the next repaint.
  EXPECT_TRUE(BufferShowsLine(f->ActiveDrawing(), 40, 40, 380, 260));
  EXPECT_EQ(f->RecentFiles[0], path);
  EXPECT_TRUE(f->AcOverWrite->isEnabled());
  Destroy();
  // One that cannot be read leaves no window behind.
  f = Open(QString::fromStdString(Path("missing.DG4")));
  Flush();
  EXPECT_EQ(f->DrawingCount(), 0);
}

// The first window and its frame lie wholly in the screen's free area:
// 1200 x 800 in its middle where that fits with a frame around it, else
// maximised (a laptop's 1366 x 768 among them). The tests' screen is a
// desktop's, where the window keeps its size.
TEST_F(StartupTest, TheFirstWindowFitsTheScreen) {
  struct Case {
    QRect available;
    bool maximised;
  };
  const Case cases[] = {
      {QRect(0, 0, 1920, 1080), false}, {QRect(0, 0, 1280, 1024), false}, {QRect(1920, 30, 1366, 738), true},
      {QRect(0, 0, 1366, 768), true},   {QRect(0, 0, 1024, 600), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.available.width());
    const FirstPlacement placed = FirstWindowPlacement(c.available);
    EXPECT_EQ(placed.maximised, c.maximised);
    EXPECT_TRUE(c.available.contains(placed.geometry.adjusted(-8, -40, 8, 8))) << placed.geometry.y();
    if (!c.maximised) {
      EXPECT_EQ(placed.geometry.size(), QSize(1200, 800));
    }
  }
  TKorvoForm* f = Open();
  const QRect available = f->screen()->availableGeometry();
  ASSERT_GE(available.height(), 848);
  EXPECT_FALSE(f->isMaximized());
  EXPECT_EQ(f->size(), QSize(1200, 800));
  EXPECT_TRUE(available.contains(f->frameGeometry())) << f->frameGeometry().y();
}

// A fresh install holds none of the folders its settings name. The first start
// makes them, so that a symbol registered in the symbol folder (where the
// registration dialog starts) is found when it is placed.
TEST_F(StartupTest, AFreshInstallMakesItsFoldersAndPlacesARegisteredSymbol) {
  TKorvoForm* f = Open();
  EXPECT_TRUE(dialog_seam::Shown().empty());
  for (const std::string* folder :
       {&Dg4Folder, &DxfFolder, &BmiFolder, &SymbolFolder, &TitleFolder, &NcFolder, &KvPrintFolder})
    EXPECT_TRUE(QFileInfo(QString::fromStdString(*folder)).isDir()) << *folder;
  EXPECT_EQ(KvPrintFolder, Path("KVPRINT"));
  // No setting names it, but the HP-GL export's dialog opens there.
  EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("HPGL"))).isDir());

  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  AppendLine(w, true, 10, 10, 20, 20);
  auto at = [&](double x, double y, int event) {
    CursorX = x;
    CursorY = y;
    RouteEvent(w, event);
  };
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(SymbolFolder + "/TESTSYM.KVS"));
  f->CommandButtonClick(3, 8);  // register: origin, then the window around the line
  at(10, 10, ceValue);
  at(0, 0, ceValue);
  at(30, 30, ceValue);
  f->CommandButtonClick(3, 0);  // place it by its typed name, at angle 0
  InputText = "TESTSYM";
  RouteEvent(w, ceValue);
  InputValue = 0;
  RouteEvent(w, ceValue);
  at(100, 50, ceValue);
  // The save dialog and nothing else: no message that the symbol is missing.
  for (const ShownBox& box : dialog_seam::Shown())
    if (box.kind != "save") ADD_FAILURE() << box.text.toStdString();
  ASSERT_EQ(w->ElementCount, 2);
  EXPECT_EQ(w->ElementHeaders[1].Kind(), ekSymbol);
  EXPECT_EQ(w->ElementRecords[1].Double(0), 100);
}

// A folder that cannot be made (a file stands in its place) is told once, at the start.
TEST_F(StartupTest, AFolderThatCannotBeMadeIsToldOnce) {
  WriteFile("SYMBOL", "not a folder");
  TKorvoForm* f = Open();
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_TRUE(dialog_seam::Shown()[0].text.contains(QString::fromStdString(SymbolFolder)));
  EXPECT_TRUE(QFileInfo(QString::fromStdString(TitleFolder)).isDir());
  dialog_seam::Clear();
  f->FileNewItem->trigger();
  f->CommandButtonClick(3, 0);
  EXPECT_TRUE(dialog_seam::Shown().empty());
}

}  // namespace
}  // namespace korvo::test

// The main window end to end: a drawing made with ribbon and mouse, saved,
// closed and opened again; the recent files; the close queries.

#include "ShellFixture.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "files/DrawingFile.h"
#include "files/viewer/CADDialog.h"
#include "files/viewer/CADPanel.h"
#include "core/Settings.h"
#include "core/view/ViewMapping.h"
#include "output/plot/PlotSender.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Sjis.h"
#include "script/ScriptHost.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace korvo::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

void ClickToolItem(TKorvoForm* f, int index) {
  QWidget* button = f->ToolSelector->widgetForAction(f->ToolItems[std::size_t(index)]);
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
}

void ClickTab(TKorvoForm* f, int index) {
  QTest::mouseClick(f->ToolPanel, Qt::LeftButton, {}, f->ToolPanel->tabRect(index).center());
}

QMdiSubWindow* FrameOf(TChildForm* w) { return qobject_cast<QMdiSubWindow*>(w->parentWidget()); }

using MainWindowTest = ShellTest;

TEST_F(MainWindowTest, DrawSaveCloseAndReopen) {
  TKorvoForm* f = Open();
  EXPECT_EQ(f->windowTitle(), U(" ZentoＣＡＤ６"));
  EXPECT_EQ(MessageCaption, U("ZentoＣＡＤ システム メッセージ"));
  EXPECT_FALSE(f->AcOverWrite->isEnabled());

  ClickToolItem(f, 0);  // 新規
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  std::string path = Path("DRAW/UNTITLE1.DG4");
  EXPECT_EQ(w->windowTitle().toStdString(), path);
  EXPECT_TRUE(f->AcOverWrite->isEnabled());
  ASSERT_EQ(f->PageViewGrid->rowCount(), 1);

  ClickTab(f, rpLine);
  QTest::mouseClick(f->CommandButtons[rpLine][0], Qt::LeftButton);
  EXPECT_EQ(CommandCode, 256);
  EXPECT_TRUE(f->CommandButtons[rpLine][0]->isChecked());
  EXPECT_EQ(StatusPanelText(spPrompt), "始点");
  EXPECT_EQ(f->StatusTexts[spPrompt]->text(), U("始点"));

  w->setFocus();
  const QPoint clicks[4] = {{60, 50}, {200, 140}, {80, 160}, {220, 60}};
  std::vector<std::array<double, 2>> expected;
  for (QPoint p : clicks) {
    if (!w->hasFocus()) QTest::mouseClick(w, Qt::LeftButton, {}, p);  // the first click only takes the focus
    QTest::mouseClick(w, Qt::LeftButton, {}, p);
    double x, y;
    ScreenToWorld(w, p.x(), p.y(), x, y);
    expected.push_back({x, y});
  }
  ASSERT_EQ(w->ElementCount, 2);
  EXPECT_TRUE(w->Modified);

  ClickToolItem(f, 2);  // 上書き保存
  EXPECT_FALSE(w->Modified);
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path)));

  FrameOf(w)->close();
  Flush();
  EXPECT_EQ(f->DrawingCount(), 0);
  EXPECT_EQ(f->ActiveDrawing(), nullptr);
  EXPECT_FALSE(f->AcOverWrite->isEnabled());

  dialog_seam::Push(QString::fromStdString(path));
  f->FileOpenItem->trigger();
  TChildForm* again = f->ActiveDrawing();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->windowTitle().toStdString(), path);
  ASSERT_EQ(again->ElementCount, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(again->ElementHeaders[i].Kind(), ekLine);
    const ElementData& d = again->ElementRecords[i];
    EXPECT_DOUBLE_EQ(d.Double(0), expected[std::size_t(2 * i)][0]);
    EXPECT_DOUBLE_EQ(d.Double(1), expected[std::size_t(2 * i)][1]);
    EXPECT_DOUBLE_EQ(d.Double(2), expected[std::size_t(2 * i + 1)][0]);
    EXPECT_DOUBLE_EQ(d.Double(3), expected[std::size_t(2 * i + 1)][1]);
  }
  EXPECT_EQ(f->RecentFiles[0], path);
  EXPECT_TRUE(f->History[0]->isVisible());
  EXPECT_EQ(f->History[0]->text(), "&0 " + QString::fromStdString(path));
  EXPECT_EQ(dialog_seam::Unanswered(), 0);
}

TEST_F(MainWindowTest, LinePageCommandsDrawThroughTheMainWindow) {
  RegisterCommand(256, saved256_);  // the program's own two-point line
  TKorvoForm* f = Open();
  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  ClickTab(f, rpLine);
  EXPECT_EQ(CommandCode, 256);
  w->setFocus();
  // Points are given with the right button: the grid point under the cursor.
  auto point = [&](QPoint p) {
    QTest::mouseMove(w, p);
    QTest::mouseClick(w, Qt::RightButton, {}, p);
  };
  point({100, 100});
  point({260, 180});
  ASSERT_EQ(w->ElementCount, 1);
  QTest::mouseClick(f->CommandButtons[rpLine][2], Qt::LeftButton);  // 四角形
  EXPECT_EQ(CommandCode, 258);
  point({120, 220});
  point({300, 120});
  ASSERT_EQ(w->ElementCount, 5);
  // The rectangle closes on itself.
  for (int i = 1; i <= 4; ++i) {
    const ElementData& a = w->ElementRecords[i];
    const ElementData& b = w->ElementRecords[i % 4 + 1];
    EXPECT_EQ(a.Double(2), b.Double(0)) << i;
    EXPECT_EQ(a.Double(3), b.Double(1)) << i;
  }

  // Saved with Ctrl+S, closed, and opened again: the same elements.
  std::string path = w->windowTitle().toStdString();
  QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
  ASSERT_FALSE(w->Modified);
  std::vector<std::string> before;
  for (int i = 0; i < w->ElementCount; ++i)
    before.push_back(std::string(reinterpret_cast<const char*>(w->ElementHeaders[i].bytes), 4) +
                     std::string(reinterpret_cast<const char*>(w->ElementRecords[i].bytes), 32));
  FrameOf(w)->close();
  Flush();
  ASSERT_EQ(f->DrawingCount(), 0);
  dialog_seam::Push(QString::fromStdString(path));
  f->FileOpenItem->trigger();
  TChildForm* again = f->ActiveDrawing();
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->ElementCount, 5);
  for (int i = 0; i < again->ElementCount; ++i)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(again->ElementHeaders[i].bytes), 4) +
                  std::string(reinterpret_cast<const char*>(again->ElementRecords[i].bytes), 32),
              before[std::size_t(i)])
        << i;
}

// The key that opens the symbol file dialog is taken by it; the keys typed
// fast after it still go to the drawing window until the dialog has the
// keyboard, and they reach the dialog's name field.
// The program's own dialogs instead of the test seam's answers.
struct RealDialogs {
  RealDialogs() { dialog_seam::SetTestMode(false); }
  ~RealDialogs() { dialog_seam::SetTestMode(true); }
};

QFileDialog* OpenFileDialog() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* d = qobject_cast<QFileDialog*>(top); d && d->isVisible()) return d;
  return nullptr;
}

TEST_F(MainWindowTest, KeysTypedAfterTheSymbolDialogOpensReachItsNameField) {
  RealDialogs real;
  TKorvoForm* f = Open();
  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  f->CommandButtonClick(3, 0);
  ASSERT_TRUE(w->InputFlags & ifSymbolFile);
  w->setFocus();
  auto openDialog = OpenFileDialog;
  QTimer watchdog;  // a dialog nobody closes must not hang the test
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    if (QFileDialog* d = openDialog()) d->reject();
  });
  watchdog.start(kPatienceMs);
  QString typed;
  QTimer::singleShot(0, [&] {
    // The drawing window still has the keyboard, as before the dialog is mapped.
    f->activateWindow();
    w->setFocus();
    for (char c : std::string("ESTSYM")) QTest::keyClick(f->windowHandle(), c);
    if (QFileDialog* d = openDialog()) {
      if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) typed = name->text();
      d->reject();
    }
  });
  QTest::keyClick(f->windowHandle(), 'T');
  watchdog.stop();
  // The key that opened the dialog starts the name.
  EXPECT_EQ(typed, QStringLiteral("TESTSYM"));
}

// The previews of the symbol dialog and the open dialog follow the current
// file however it is chosen: a typed name, arrow keys in the list. A file
// whose arc starts at -1e308 rad previews like any other.
TEST_F(MainWindowTest, DialogPreviewsFollowTypedNamesAndArrowKeys) {
  RealDialogs real;
  TKorvoForm* f = Open();
  auto symbol = [&](const std::string& name, std::vector<SymbolPart> parts) {
    WriteFile("SYM/" + name, EncodeSymbolFile(parts));
  };
  symbol("A.KVS", {{spLine, 0, 0, {0, 0, 10, 0, 0}, 0}});
  symbol("B.KVS", {{spLine, 0, 0, {0, 0, 10, 0, 0}, 0}, {spLine, 0, 0, {0, 0, 0, 10, 0}, 0}});
  symbol("C.KVS", {{spArc, 0, 0, {0, 0, 10, -1e308, 1}, 0},
                   {spArc, 0, 0, {0, 0, 10, -1e308, 1e308}, 0},
                   {spArc, 0, 0, {0, 0, 10, 0, 1e308}, 0}});
  f->KVSOpenFolder = QString::fromStdString(Path("SYM"));
  {
    QDir().mkpath(QString::fromStdString(Path("DWG")));
    const std::int32_t capacity = ElementCapacity;
    ElementCapacity = std::max(ElementCapacity, 4);
    TChildForm d;
    InitPage(&d, 0);
    const std::int32_t i = AppendArc(&d, false, 0, 0, 10, 0, 1);
    d.ElementRecords[i].SetDouble(3, -1e308);
    AppendLine(&d, false, 0, 0, 20, 0);
    const bool saved = SaveDrawing(&d, Path("DWG/FAR.DG4"));
    ElementCapacity = capacity;
    ASSERT_TRUE(saved);
  }
  f->DG4OpenFolder = QString::fromStdString(Path("DWG"));

  // Whether the open dialog's preview comes to hold that many entities, painted.
  auto shows = [](int entities) {
    auto* d = qobject_cast<TCADOpenDialog*>(OpenFileDialog());
    if (!d || !d->Preview()) return false;
    TCADPanel* preview = d->Preview();
    if (!QTest::qWaitFor([&] { return preview->RecordLength() == entities; }, kPatienceMs)) return false;
    preview->Paint();
    return true;
  };
  QTimer watchdog;  // a dialog nobody closes must not hang the test
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    if (QFileDialog* d = OpenFileDialog()) d->reject();
  });

  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  f->CommandButtonClick(3, 0);
  w->setFocus();
  std::vector<std::pair<std::string, bool>> seen;
  QTimer::singleShot(0, [&] {
    QFileDialog* d = OpenFileDialog();
    if (!d) return;
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    // The file list in the view the dialog shows (details or a plain list).
    QAbstractItemView* list = d->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    if (!list || !list->isVisible()) list = d->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    if (!name || !list) return d->reject();
    // The folder is read and sorted in the background, as a person waits for the list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->model()->index(2, 0, list->rootIndex()).data() == "C.KVS"; }, kPatienceMs))
        << "the symbol folder was not listed";
    name->setFocus();
    name->clear();  // the key that opened the dialog
    QTest::keyClicks(name, "B");
    seen.push_back({"typed B", shows(2)});
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Up);
    seen.push_back({"up to A", shows(1)});
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    seen.push_back({"down to C", shows(3)});
    d->reject();
  });
  watchdog.start(kPatienceMs);
  QTest::keyClick(f->windowHandle(), 'T');

  QTimer::singleShot(0, [&] {
    QFileDialog* d = OpenFileDialog();
    if (!d) return;
    auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name) return d->reject();
    name->setFocus();
    QTest::keyClicks(name, "FAR");
    seen.push_back({"typed FAR", shows(2)});
    d->reject();
  });
  watchdog.start(kPatienceMs);
  f->FileOpenItem->trigger();
  watchdog.stop();

  const std::vector<std::pair<std::string, bool>> expected = {
      {"typed B", true}, {"up to A", true}, {"down to C", true}, {"typed FAR", true}};
  EXPECT_EQ(seen, expected);
}

TEST_F(MainWindowTest, RecentFilesKeepTenNewestFirstAndSurviveARestart) {
  TKorvoForm* f = Open();
  std::vector<std::string> files;
  for (int i = 0; i < 11; ++i) {
    files.push_back(Path("f" + std::to_string(i) + ".DG4"));
    f->UpdateRecentFiles(files.back());
  }
  // Eleven distinct files: the oldest is gone.
  for (int k = 0; k < 10; ++k) EXPECT_EQ(f->RecentFiles[std::size_t(k)], files[std::size_t(10 - k)]) << k;
  // An entry opened again moves to the top; the ones above it move down.
  std::array<std::string, 10> before = f->RecentFiles;
  f->UpdateRecentFiles(before[3]);
  EXPECT_EQ(f->RecentFiles[0], before[3]);
  EXPECT_EQ(f->RecentFiles[1], before[0]);
  EXPECT_EQ(f->RecentFiles[3], before[2]);
  EXPECT_EQ(f->RecentFiles[4], before[4]);
  EXPECT_EQ(f->RecentFiles[9], before[9]);
  f->UpdateRecentFiles(f->RecentFiles[0]);  // already at the top: nothing changes
  EXPECT_EQ(f->RecentFiles[1], before[0]);
  // Paths keep their letter case.
  std::string lower = Path("lower case.dg4");
  f->UpdateRecentFiles(lower);
  EXPECT_EQ(f->RecentFiles[0], lower);

  std::array<std::string, 10> list = f->RecentFiles;
  Destroy();
  IniFile ini(Path("Korvo6.ini"));
  EXPECT_EQ(ini.ReadString("History", "File_0", ""), U8ToSjis(lower));
  f = Open();
  EXPECT_EQ(f->RecentFiles, list);
  for (int k = 0; k < 10; ++k) EXPECT_TRUE(f->History[std::size_t(k)]->isVisible());

  // A recent file that is gone: the message, and the list stays.
  dialog_seam::Clear();
  f->History[0]->trigger();
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, U("ファイルが見つかりません。"));
  EXPECT_EQ(dialog_seam::Shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(f->DrawingCount(), 0);
  EXPECT_EQ(f->RecentFiles, list);

  // One that exists opens; chosen again while open, its window gets the focus.
  WriteDrawing(files[5], {{0, 0, 10, 10}});
  int k = int(std::find(list.begin(), list.end(), files[5]) - list.begin());
  f->History[std::size_t(k)]->trigger();
  ASSERT_EQ(f->DrawingCount(), 1);
  EXPECT_EQ(f->RecentFiles[0], files[5]);
  f->FileNewItem->trigger();
  ASSERT_EQ(f->DrawingCount(), 2);
  f->History[0]->trigger();
  EXPECT_EQ(f->DrawingCount(), 2);
  EXPECT_EQ(f->ActiveDrawing()->windowTitle().toStdString(), files[5]);
}

TEST_F(MainWindowTest, CloseQueries) {
  struct Case {
    const char* name;
    bool drawing;
    bool modified;
    int plot;            // PlotState
    bool plotThread;     // a plot sender exists
    bool script;
    std::vector<int> answers;
    std::vector<const char*> boxes;  // texts asked or told, in order
    bool closes;
  };
  const char* discard = "\n編集されていますが、破棄しますか。";
  const char* quit = "ZentoＣＡＤ 終了しますか。";
  const Case cases[] = {
      {"no drawing", false, false, 0, false, false, {}, {}, true},
      {"drawing, OK", true, false, 0, false, false, {mrOk}, {quit}, true},
      {"drawing, Cancel", true, false, 0, false, false, {mrCancel}, {quit}, false},
      {"modified, window refuses", true, true, 0, false, false, {mrCancel}, {discard}, false},
      {"modified, both agree", true, true, 0, false, false, {mrOk, mrOk}, {discard, quit}, true},
      {"modified, main refuses", true, true, 0, false, false, {mrOk, mrCancel}, {discard, quit}, false},
      {"plotting", false, false, 1, false, false, {}, {"プロッター出力中です。"}, false},
      {"plot sender alive", false, false, 0, true, false, {}, {"プロッター出力中です。"}, false},
      {"script", false, false, 0, false, true, {}, {"スクリプト実行中です。"}, false},
      {"script, window first", true, false, 0, false, true, {}, {"スクリプト実行中です。"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TKorvoForm* f = Open();
    if (c.drawing) {
      f->FileNewItem->trigger();
      f->ActiveDrawing()->Modified = c.modified;
    }
    PlotState = c.plot;
    QThread sender;
    if (c.plotThread) f->PlotSender = &sender;
    TheScriptHost().Running = c.script;
    dialog_seam::Clear();
    for (int a : c.answers) dialog_seam::Push(a);
    EXPECT_EQ(f->close(), c.closes);
    ASSERT_EQ(dialog_seam::Shown().size(), c.boxes.size());
    for (std::size_t i = 0; i < c.boxes.size(); ++i) EXPECT_TRUE(dialog_seam::Shown()[i].text.endsWith(U(c.boxes[i]))) << i;
    EXPECT_EQ(dialog_seam::Pending(), 0u);
    if (c.plot || c.plotThread || c.script) {
      EXPECT_GE(dialog_seam::BeepCount(), 1);
    }
    PlotState = 0;
    TheScriptHost().Running = false;
    f->PlotSender = nullptr;
    Destroy();
  }
}

}  // namespace
}  // namespace korvo::test

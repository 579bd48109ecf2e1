// File commands: names of new drawings, save and save as, open with its
// failures, dropped files, compaction.

#include "ShellFixture.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "files/DrawingFile.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QTableWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace korvo::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

using FileCommandsTest = ShellTest;

std::vector<std::string> Titles(TKorvoForm* f) {
  std::vector<std::string> t;
  for (TChildForm* w : f->DrawingWindows()) t.push_back(w->windowTitle().toStdString());
  return t;
}

TEST_F(FileCommandsTest, NewDrawingsGetNamesNobodyUses) {
  TKorvoForm* f = Open();
  f->FileNewItem->trigger();
  f->FileNewItem->trigger();
  EXPECT_EQ(Titles(f), (std::vector<std::string>{Path("DRAW/UNTITLE1.DG4"), Path("DRAW/UNTITLE2.DG4")}));
  // Closing the first and making another takes the free name, beside the open UNTITLE2.
  static_cast<QMdiSubWindow*>(f->DrawingWindows()[0]->parentWidget())->close();
  Flush();
  f->FileNewItem->trigger();
  EXPECT_EQ(Titles(f), (std::vector<std::string>{Path("DRAW/UNTITLE2.DG4"), Path("DRAW/UNTITLE1.DG4")}));
  // A file of that name on disk is skipped too.
  WriteFile("DRAW/UNTITLE3.DG4", "x");
  f->FileNewItem->trigger();
  EXPECT_EQ(Titles(f).back(), Path("DRAW/UNTITLE4.DG4"));

  // Overwrite save of a new drawing writes it without asking.
  dialog_seam::Clear();
  TChildForm* w = f->ActiveDrawing();
  AppendLine(w, false, 0, 0, 5, 5);
  w->Modified = true;
  f->AcOverWrite->trigger();
  EXPECT_TRUE(dialog_seam::Shown().empty());
  EXPECT_FALSE(w->Modified);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("DRAW/UNTITLE4.DG4"))));
}

TEST_F(FileCommandsTest, CommandsWithoutADrawingOnlyBeep) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  f->AcOverWriteExecute();
  f->AcSaveAsExecute();
  f->DataBasePackClick();
  EXPECT_EQ(dialog_seam::BeepCount(), 3);
  EXPECT_TRUE(dialog_seam::Shown().empty());
}

TEST_F(FileCommandsTest, SaveAs) {
  TKorvoForm* f = Open();
  std::string existing = Path("old.DG4");
  WriteFile("old.DG4", "previous");
  struct Case {
    const char* name;
    std::string path;
    std::vector<int> answers;  // after the chosen path
    bool saved;
    const char* question;  // empty when none
  };
  const Case cases[] = {
      {"cancelled", "", {}, false, ""},
      {"existing, No", existing, {mrNo}, false, "\n上書きしますか。"},
      {"lower case path kept as chosen", Path("lower case.dg4"), {}, true, ""},
      {"existing, Yes", existing, {mrYes}, true, "\n上書きしますか。"},
      {"folder missing: the save fails", Path("missing/x.DG4"), {}, false, ""},
  };
  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  AppendLine(w, false, 0, 0, 5, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString before = w->windowTitle();
    w->Modified = true;
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(c.path));
    for (int a : c.answers) dialog_seam::Push(a);
    f->AcSaveAs->trigger();
    EXPECT_EQ(dialog_seam::Pending(), 0u);
    EXPECT_EQ(w->Modified, !c.saved);
    if (*c.question) {
      ASSERT_GE(dialog_seam::Shown().size(), 2u);
      EXPECT_EQ(dialog_seam::Shown()[1].text, QString::fromStdString(c.path) + U(c.question));
    }
    if (c.saved) {
      EXPECT_EQ(w->windowTitle().toStdString(), c.path);
      EXPECT_EQ(f->RecentFiles[0], c.path);
      EXPECT_NE(ReadFile(c.path.substr(dir_.path().size() + 1)).substr(0, 9), "previous");
    } else if (c.path.empty() || !c.answers.empty()) {
      EXPECT_EQ(w->windowTitle(), before);
    }
  }
  EXPECT_EQ(ReadFile("old.DG4").substr(0, 9), "KVDRAW V4");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("LOWER CASE.DG4"))));
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path("lower case.dg4"))));
}

TEST_F(FileCommandsTest, OpenFailuresAndLoadsCutShort) {
  TKorvoForm* f = Open();
  // A name that is no file.
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("none.DG4")));
  f->FileOpenItem->trigger();
  ASSERT_EQ(dialog_seam::Shown().size(), 2u);
  EXPECT_EQ(dialog_seam::Shown()[1].text, U("ファイルが見つかりません。"));
  EXPECT_EQ(f->DrawingCount(), 0);

  // A file that is no drawing: the load says so and the new window goes.
  WriteFile("text.DG4", "just some text, long enough to be read");
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("text.DG4")));
  f->FileOpenItem->trigger();
  Flush();
  EXPECT_EQ(f->DrawingCount(), 0);
  EXPECT_EQ(dialog_seam::Shown().back().text, U("ファイル形式が違います"));

  // More elements than the capacity: the window keeps what fitted under a new
  // name, so that saving it cannot cut the complete file short.
  std::vector<std::array<double, 4>> many(1100, {0, 0, 1, 1});
  std::string big = Path("big.DG4");
  WriteDrawing(big, many);
  ASSERT_EQ(ElementCapacity, 1000);
  std::string bytes = ReadFile("big.DG4");
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(big));
  f->FileOpenItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ElementCount, 1000);
  EXPECT_EQ(w->windowTitle().toStdString(), Path("DRAW/UNTITLE1.DG4"));
  f->AcOverWrite->trigger();
  EXPECT_EQ(ReadFile("big.DG4"), bytes);
}

TEST_F(FileCommandsTest, AnOpenedDrawingIsPaintedAsItOpens) {
  TKorvoForm* f = Open();
  WriteDrawing(Path("plate.DG4"), {{20, 30, 400, 280}});
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("plate.DG4")));
  f->FileOpenItem->trigger();
  ASSERT_NE(f->ActiveDrawing(), nullptr);
  EXPECT_TRUE(BufferShowsLine(f->ActiveDrawing(), 20, 30, 400, 280));
}

TEST_F(FileCommandsTest, DroppedFiles) {
  TKorvoForm* f = Open();
  WriteDrawing(Path("one.dg4"), {{0, 0, 1, 1}});
  WriteFile("two.DG4", "no drawing at all, only text here");
  WriteDrawing(Path("three.DG4"), {{0, 0, 1, 1}, {1, 1, 2, 2}});
  f->WMDropFiles({QString::fromStdString(Path("one.dg4")), QString::fromStdString(Path("two.DG4")),
                  QString::fromStdString(Path("three.DG4"))});
  Flush();
  EXPECT_EQ(Titles(f), (std::vector<std::string>{Path("one.dg4"), Path("three.DG4")}));
  EXPECT_EQ(f->RecentFiles[0], Path("three.DG4"));
  EXPECT_EQ(f->RecentFiles[1], Path("one.dg4"));
  EXPECT_TRUE(f->RecentFiles[2].empty());
  EXPECT_TRUE(f->AcOverWrite->isEnabled());
}

TEST_F(FileCommandsTest, CompactionDropsDeletedElementsAndKeepsTheView) {
  TKorvoForm* f = Open();
  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  AppendLine(w, false, 0, 0, 10, 0);
  std::int32_t gone = AppendLine(w, false, 0, 0, 0, 10);
  AppendLine(w, false, 0, 0, 10, 10);
  InitPage(w, 2);
  AppendLine(w, false, 5, 5, 6, 6);
  w->ElementStates[gone] |= esDeleted;
  JournalElement(w, uaAdded, 0);
  CommitUndoStep(w);
  w->PageShown[0] = 1;
  w->Modified = true;
  w->ViewScale = 0.75;
  ASSERT_EQ(w->ElementCount, 4);

  // Cancel changes nothing.
  dialog_seam::Clear();
  dialog_seam::Push(mrCancel);
  f->DataBasePack->trigger();
  EXPECT_EQ(w->ElementCount, 4);
  EXPECT_EQ(UndoSteps, 1);

  // The backup folder cannot be written: the drawing stays as it was, and the box says why.
  QDir(QString::fromStdString(Path("DRAW/BACKUP"))).removeRecursively();
  WriteFile("DRAW/BACKUP", "a file in the folder's place");
  dialog_seam::Clear();
  dialog_seam::Push(mrOk);
  f->DataBasePack->trigger();
  EXPECT_EQ(w->ElementCount, 4);
  EXPECT_EQ(dialog_seam::Shown().back().text.toStdString(),
            "保存に失敗しました！\n(" + QString::fromLocal8Bit(std::strerror(ENOTDIR)).toStdString() + ")");
  QFile::remove(QString::fromStdString(Path("DRAW/BACKUP")));
  QDir().mkpath(QString::fromStdString(Path("DRAW/BACKUP")));

  dialog_seam::Clear();
  dialog_seam::Push(mrOk);
  f->DataBasePack->trigger();
  EXPECT_EQ(dialog_seam::Shown()[0].text, U("データベース圧縮しますか。"));
  EXPECT_EQ(w->ElementCount, 3);
  for (std::int32_t i = 0; i < w->ElementCount; ++i) EXPECT_FALSE(w->ElementStates[i] & esDeleted);
  EXPECT_EQ(UndoSteps, 0);
  EXPECT_EQ(w->CurrentPage, 2);
  EXPECT_TRUE(w->PageShown[0] && w->PageShown[2]);
  EXPECT_EQ(w->ViewScale, 0.75);
  // Its own file still lacks the changes: the question before closing stays.
  EXPECT_TRUE(w->Modified);
  EXPECT_EQ(f->PageViewGrid->rowCount(), 2);
  EXPECT_TRUE(QDir(QString::fromStdString(Path("DRAW/BACKUP"))).isEmpty());
}

// A signal while the window saves a drawing or compacts it ends the program
// by that signal (it is met in a child of the test's process) and leaves
// nothing new beside the drawing nor in the backup folder: neither the save's
// temporary file nor the compaction file.
TEST_F(FileCommandsTest, ASignalDuringASaveOrACompactionLeavesNothingBehind) {
  TKorvoForm* f = Open();
  // Enough that the save and the reload take a while (the next test's set-up
  // sets the store's size again).
  ElementCapacity = 250001;
  f->FileNewItem->trigger();
  TChildForm* w = f->ActiveDrawing();
  for (int i = 0; i < 250000 && !StoreFull(w); ++i) AppendLine(w, false, i % 400, i % 280, i % 400 + 5, i % 280 + 3);
  ASSERT_GT(w->ElementCount, 200000);
  const QString draw = QString::fromStdString(Path("DRAW")), backup = QString::fromStdString(Path("DRAW/BACKUP"));
  const auto entries = [](const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  };
  WriteFile("DRAW/OLD.DG4", "old");
  const QStringList before = entries(draw);
  ASSERT_TRUE(entries(backup).isEmpty());
  for (const bool compaction : {false, true})
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(compaction ? "compaction " : "save ") + ::strsignal(signal));
      // On a busy machine the child may finish its write between being seen
      // writing and the signal: it is then tried again, from the old file.
      int status = 0;
      for (int attempt = 0; attempt < 20; ++attempt) {
        const pid_t pid = ::fork();
        if (pid == 0) {
          if (compaction) {
            dialog_seam::Push(mrOk);
            f->DataBasePack->trigger();
          } else {
            SaveDrawing(w, Path("DRAW/OLD.DG4"));
          }
          ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        const auto writing = [&] { return compaction ? !entries(backup).isEmpty() : HoldsFileIn(pid, draw + "/"); };
        pid_t ended = 0;
        QElapsedTimer waited;
        waited.start();
        while (!writing() && (ended = ::waitpid(pid, &status, WNOHANG)) == 0 && waited.elapsed() < kPatienceMs) {
        }
        if (ended == 0 && !writing()) {
          ::kill(pid, SIGKILL);
          WaitForChild(pid, status);
          FAIL() << "the child neither wrote nor ended";
        }
        if (ended == 0) {  // never signal a pid already reaped
          ::kill(pid, signal);
          ASSERT_TRUE(WaitForChild(pid, status)) << "the child did not end by the signal";
        }
        if (WIFSIGNALED(status)) break;
        WriteFile("DRAW/OLD.DG4", "old");
      }
      ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended before the signal in every attempt";
      EXPECT_EQ(WTERMSIG(status), signal);
      EXPECT_EQ(entries(draw), before);
      EXPECT_EQ(ReadFile("DRAW/OLD.DG4"), "old");
      EXPECT_EQ(entries(backup), QStringList());
    }
}

}  // namespace
}  // namespace korvo::test

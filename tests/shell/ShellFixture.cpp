/*
 * Implements ShellTest: each test gets a program folder whose ini sets Memory=1000, the program's
 * services, and a two-click line command at code 256 in place of the one registered there, which
 * TearDown puts back. Open builds and shows the main window; Flush runs pending events and
 * deferred deletions, so a destroyed window is gone before the next step. The other helpers run
 * the program as a child process, look in /proc for open files, write drawing files and sample a
 * window's back buffer for a drawn line.
 */
#include "ShellFixture.h"

#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "common/DrawingWindowFixture.h"
#include "core/view/DrawCanvas.h"
#include "core/model/UndoJournal.h"
#include "files/DrawingFile.h"
#include "output/plot/PlotSender.h"
#include "platform/Dialogs.h"
#include "script/ScriptHost.h"
#include "shell/Program.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

namespace korvo::test {

// Written by TestLine and RecordingCommand; SetUp empties it for each test.
CommandLog Log;

namespace {

// The first click of TestLine, kept between its calls.
double startX = 0.0, startY = 0.0;

// Two free clicks make a line; the command then waits for the next start.
void TestLine(TChildForm* w, int event) {
  // CommandStep survives between events: step 0 sets the prompt and input filters, step 1 takes
  // the start point, step 2 appends the line and goes back to step 1, so each further pair of
  // clicks draws another line.
  switch (CommandStep) {
    case 0:
      Log.starts.push_back(CommandCode);
      SetPrompt(w, " 始点");
      SetPickFilter(w, pfFreePoint);
      SetInputFlags(w, ifCoordinate);
      CommandStep = 1;
      break;
    case 1:
      Log.events.push_back(event);
      // Any other event is logged but leaves the step unchanged.
      if (event != ceFreeClick && event != ceValue) return;
      startX = CursorX;
      startY = CursorY;
      CommandStep = 2;
      break;
    case 2: {
      Log.events.push_back(event);
      if (event != ceFreeClick && event != ceValue) return;
      std::int32_t i = AppendLine(w, true, startX, startY, CursorX, CursorY);
      // A negative index means AppendLine added nothing, so there is nothing to journal.
      if (i < 0) return;
      JournalElement(w, uaAdded, i);
      CommitUndoStep(w);
      CommandStep = 1;
      break;
    }
  }
}

}  // namespace

void RecordingCommand(TChildForm*, int event) {
  if (CommandStep == 0) {
    Log.starts.push_back(CommandCode);
    CommandStep = 1;
  } else {
    Log.events.push_back(event);
  }
}

void ShellTest::SetUp() {
  ProgramFolderTest::SetUp();
  // Small drawing windows: capacity is the smallest the settings allow.
  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=1000\r\n");
  InstallServices();
  // The command registered at 256 is kept so that TearDown can restore it.
  saved256_ = FindCommand(256);
  RegisterCommand(256, TestLine);
  Log = {};
  SubFunction = 0;
}

void ShellTest::TearDown() {
  Destroy();
  RegisterCommand(256, saved256_);
  // Otherwise a script left running or a plot state left set would carry into the next test.
  TheScriptHost().Running = false;
  PlotState = 0;
  ProgramFolderTest::TearDown();
}

TKorvoForm* ShellTest::Open(const QString& argument) {
  form_ = std::make_unique<TKorvoForm>(argument);
  form_->show();
  QApplication::setActiveWindow(form_.get());
  Flush();
  return form_.get();
}

void ShellTest::Destroy() {
  form_.reset();
  Flush();
}

void ShellTest::Flush() {
  QCoreApplication::processEvents();
  // processEvents does not carry out deleteLater deletions, so they are sent here explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ShellTest::Idle() {
  QEventLoop loop;
  // The 2 ms timer lets the loop run its idle work once before it quits.
  QTimer::singleShot(2, &loop, &QEventLoop::quit);
  loop.exec();
}

ProgramRun RunProgramProcess(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, const QString& workingFolder) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(workingFolder);
  process.start(program, arguments);
  ProgramRun run;
  if (!process.waitForStarted(10000)) return run;
  QElapsedTimer timer;
  timer.start();
  // Events keep being processed while the child runs, so that it can talk to a program in this
  // process; after kPatienceMs the child is killed and the code is -2.
  while (process.state() != QProcess::NotRunning && timer.elapsed() < kPatienceMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    process.waitForFinished(20);
  }
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
    run.code = -2;
  } else {
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -3;
  }
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

bool HoldsFileIn(pid_t pid, const QString& folder) {
  const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
  for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System))
    if (QFile::symLinkTarget(fds + "/" + fd).startsWith(folder)) return true;
  return false;
}

void ShellTest::WriteDrawing(const std::string& path, const std::vector<std::array<double, 4>>& lines) {
  std::int32_t saved = ElementCapacity;
  // The capacity is raised to the line count plus one for this write only; for example, 18 lines
  // need 19.
  if (ElementCapacity < std::int32_t(lines.size()) + 1) ElementCapacity = std::int32_t(lines.size()) + 1;
  {
    TChildForm w;
    InitPage(&w, 0);
    for (const auto& l : lines) AppendLine(&w, false, l[0], l[1], l[2], l[3]);
    ASSERT_TRUE(SaveDrawing(&w, path));
  }
  ElementCapacity = saved;
  Flush();
}

bool ShellTest::BufferShowsLine(const TChildForm* w, double x1, double y1, double x2, double y2) {
  // A point counts as inked when any pixel within one pixel of it differs from the screen
  // background; the points at 30%, 50% and 70% along the line must all be inked, and the ends are
  // not checked.
  const QRgb background = ToQColor(Palette[pcScreen]).rgb();
  for (double t : {0.3, 0.5, 0.7}) {
    const QPoint p = PixelOf(w, x1 + t * (x2 - x1), y1 + t * (y2 - y1));
    bool ink = false;
    for (int dy = -1; dy <= 1 && !ink; ++dy)
      for (int dx = -1; dx <= 1 && !ink; ++dx) {
        const QPoint q(p.x() + dx, p.y() + dy);
        ink = w->BackBuffer.valid(q) && w->BackBuffer.pixel(q) != background;
      }
    if (!ink) return false;
  }
  return true;
}

}  // namespace korvo::test

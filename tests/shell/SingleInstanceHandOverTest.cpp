// A later start hands its drawing over to the running program: the real
// program binary in a second process, the running instance in this one. And
// the server takes nothing but one message of one acceptable path.

#include "ShellFixture.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/Sjis.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>

namespace korvo::test {
namespace {

using SingleInstanceHandOverTest = ShellTest;

// Runs the program copied into the test's program folder (so that it finds
// this folder as its own) and keeps this process's event loop going meanwhile.
int RunSecondStart(const QString& program, const QStringList& arguments) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return RunProgramProcess(program, arguments, env).code;
}

TEST_F(SingleInstanceHandOverTest, ASecondStartOpensItsDrawingInTheRunningProgram) {
  QString folder = QDir(dir_.path()).canonicalPath();
  // The program a user starts hands the window's start to the window's program beside it.
  QString program = folder + "/korvo";
  for (const char* name : {"korvo", "korvo-window"})
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/" + name, folder + "/" + name))
        << "the programs (targets korvo and korvo-window) are built beside the tests";
  ProgramFolder = folder.toStdString() + "/";

  SingleInstance instance(QString::fromStdString(ProgramFolder));
  ASSERT_EQ(instance.Start(QString()), SingleInstance::Role::First);
  TKorvoForm* f = Open();
  QObject::connect(&instance, &SingleInstance::handOver, f, &TKorvoForm::WMCopyData);

  std::string drawing = ProgramFolder + "図面 1.DG4";
  WriteDrawing(drawing, {{0, 0, 300, 200}, {5, 5, 6, 6}});
  std::string other = ProgramFolder + "other.DG4";
  WriteDrawing(other, {{1, 1, 2, 2}});

  // Only the first argument is handed over.
  EXPECT_EQ(RunSecondStart(program, {QString::fromStdString(drawing), QString::fromStdString(other)}), 0);
  ASSERT_EQ(f->DrawingCount(), 1);
  TChildForm* w = f->ActiveDrawing();
  EXPECT_EQ(w->windowTitle().toStdString(), drawing);
  EXPECT_EQ(w->ElementCount, 2);
  EXPECT_TRUE(BufferShowsLine(w, 0, 0, 300, 200));
  // A hand-over does not touch the recent files.
  EXPECT_TRUE(f->RecentFiles[0].empty());

  // Without an argument, and with a path longer than the program stores,
  // the running program only comes to the front.
  EXPECT_EQ(RunSecondStart(program, {}), 0);
  EXPECT_EQ(RunSecondStart(program, {QString(300, 'a') + ".DG4"}), 0);
  EXPECT_EQ(f->DrawingCount(), 1);
  Destroy();
}

TEST_F(SingleInstanceHandOverTest, TheServerTakesOnlyOneAcceptablePath) {
  SingleInstance instance(QString::fromStdString(ProgramFolder));
  ASSERT_EQ(instance.Start(QString()), SingleInstance::Role::First);
  QStringList received;
  QObject::connect(&instance, &SingleInstance::handOver, [&](const QString& a) { received << a; });

  auto message = [](const QByteArray& body) { return QByteArray::number(body.size()) + '\n' + body; };
  QByteArray longest = QByteArray(255, 'x');
  QByteArray kana255 = QString(255, QChar(0xFF71)).toUtf8();  // half-width katakana: one byte each in the code page
  struct Case {
    const char* name;
    QByteArray wire;
    bool accepted;
  };
  const Case cases[] = {
      {"plain path", message("/tmp/a.DG4"), true},
      {"no path", message(""), true},
      {"255 bytes", message(longest), true},
      {"255 code page bytes, 765 of UTF-8", message(kana255), true},
      {"256 bytes", message(longest + "x"), false},
      {"a second path behind the first", message("/tmp/a.DG4") + message("/tmp/b.DG4"), false},
      {"bytes beyond the size", message("/tmp/a.DG4") + "junk", false},
      {"two lines", message("/tmp/a.DG4\n/tmp/b.DG4"), false},
      {"control character", message(QByteArray("/tmp/a\x01.DG4")), false},
      {"not UTF-8", message("/tmp/\xff\xfe.DG4"), false},
      {"outside the code page", message(QString::fromUtf8("/tmp/😀.DG4").toUtf8()), false},
      {"no size", "abc\n/tmp/a.DG4", false},
      {"negative size", "-1\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    received.clear();
    QLocalSocket socket;
    socket.connectToServer(instance.ServerName());
    ASSERT_TRUE(socket.waitForConnected(kPatienceMs));
    socket.write(c.wire);
    socket.flush();
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QLocalSocket::ConnectedState && timer.elapsed() < kPatienceMs) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      socket.waitForReadyRead(10);
      answer += socket.readAll();
    }
    answer += socket.readAll();
    EXPECT_EQ(received.size(), c.accepted ? 1 : 0);
    EXPECT_EQ(answer, c.accepted ? QByteArray("1") : QByteArray());
    if (c.accepted && !received.isEmpty()) {
      EXPECT_EQ(received[0].toUtf8(), c.wire.mid(c.wire.indexOf('\n') + 1));
    }
  }
}

}  // namespace
}  // namespace korvo::test

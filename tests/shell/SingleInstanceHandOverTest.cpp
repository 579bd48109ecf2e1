// A later start hands its drawing over to the running program: the real
// program binary in a second process, the running instance in this one. The
// server takes nothing but one message of one acceptable path, and the
// running program outlives a later start that ends while it handles it.

#include "ShellFixture.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/Sjis.h"
#include "shell/launcher/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace korvo::test {
namespace {

QProcessEnvironment Offscreen() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return env;
}

// Runs the program copied into the test's program folder (so that it finds
// this folder as its own) and keeps this process's event loop going meanwhile.
ProgramRun RunSecondStart(const QString& program, const QStringList& arguments, const QString& workingFolder = {}) {
  return RunProgramProcess(program, arguments, Offscreen(), workingFolder);
}

// Copies the programs into the test's program folder, which becomes the
// running program's; the path of the program a user starts, which hands the
// window's start to the window's program beside it.
QString CopyPrograms(const QTemporaryDir& dir) {
  const QString folder = QDir(dir.path()).canonicalPath();
  for (const char* name : {"korvo", "korvo-window"})
    if (!QFile::copy(QCoreApplication::applicationDirPath() + "/" + name, folder + "/" + name)) return {};
  ProgramFolder = folder.toStdString() + "/";
  return folder + "/korvo";
}

QByteArray Message(const QByteArray& body) { return QByteArray::number(body.size()) + '\n' + body; }

class SingleInstanceHandOverTest : public ShellTest {
 protected:
  // The running program, in this process: the first instance of the test's
  // program folder, its main window taking the hand-overs; nothing where the
  // programs are not built.
  TKorvoForm* StartRunning() {
    program_ = CopyPrograms(dir_);
    if (program_.isEmpty()) return nullptr;
    instance_ = std::make_unique<SingleInstance>(QString::fromStdString(ProgramFolder));
    if (instance_->Start(QString()) != SingleInstance::Role::First) return nullptr;
    TKorvoForm* f = Open();
    QObject::connect(instance_.get(), &SingleInstance::handOver, f, &TKorvoForm::WMCopyData);
    return f;
  }

  QString program_;  // the program a user starts
  std::unique_ptr<SingleInstance> instance_;
};

TEST_F(SingleInstanceHandOverTest, ASecondStartOpensItsDrawingInTheRunningProgram) {
  TKorvoForm* f = StartRunning();
  ASSERT_NE(f, nullptr) << "the programs (targets korvo and korvo-window) are built beside the tests";
  const QString& program = program_;

  std::string drawing = ProgramFolder + "図面 1.DG4";
  WriteDrawing(drawing, {{0, 0, 300, 200}, {5, 5, 6, 6}});
  std::string other = ProgramFolder + "other.DG4";
  WriteDrawing(other, {{1, 1, 2, 2}});

  // Only the first argument is handed over.
  EXPECT_EQ(RunSecondStart(program, {QString::fromStdString(drawing), QString::fromStdString(other)}).code, 0);
  ASSERT_EQ(f->DrawingCount(), 1);
  TChildForm* w = f->ActiveDrawing();
  EXPECT_EQ(w->windowTitle().toStdString(), drawing);
  EXPECT_EQ(w->ElementCount, 2);
  EXPECT_TRUE(BufferShowsLine(w, 0, 0, 300, 200));
  // A hand-over does not touch the recent files.
  EXPECT_TRUE(f->RecentFiles[0].empty());

  // Without an argument the running program only comes to the front.
  EXPECT_EQ(RunSecondStart(program, {}).code, 0);
  EXPECT_EQ(f->DrawingCount(), 1);

  // A relative path names a file in the later start's working folder, not in the running program's.
  const QString elsewhere = QDir(dir_.path()).filePath(QString::fromUtf8("別の場所"));
  ASSERT_TRUE(QDir().mkpath(elsewhere));
  const std::string part = elsewhere.toStdString() + "/部品図.DG4";
  WriteDrawing(part, {{10, 10, 200, 100}});
  EXPECT_EQ(RunSecondStart(program, {QString::fromUtf8("部品図.DG4")}, elsewhere).code, 0);
  ASSERT_EQ(f->DrawingCount(), 2);
  EXPECT_EQ(f->ActiveDrawing()->windowTitle().toStdString(), part);
  EXPECT_EQ(f->ActiveDrawing()->ElementCount, 1);

  // A path the hand-over cannot carry is told, and nothing is handed over.
  struct Told {
    const char* name;
    QString argument;
    const char* reason;
  };
  const Told told[] = {
      // 250 bytes as typed, over 255 once made absolute.
      {"too long", QString(246, 'a') + ".DG4", "255 バイトを超える"},
      {"outside the code page", QString::fromUtf8("😀.DG4"), "シフトJISにない文字"},
  };
  for (const Told& t : told) {
    SCOPED_TRACE(t.name);
    dialog_seam::Clear();
    const ProgramRun run = RunSecondStart(program, {t.argument}, elsewhere);
    EXPECT_EQ(run.code, kStartNotCarried);
    EXPECT_TRUE(run.err.contains(t.argument + ": ") && run.err.contains(QString::fromUtf8(t.reason)) &&
                run.err.contains(QString::fromUtf8("動いている korvo に渡せません")))
        << run.err.toStdString();
    EXPECT_EQ(f->DrawingCount(), 2);
    EXPECT_TRUE(dialog_seam::Shown().empty());
  }
  Destroy();
}

// A later start may give up waiting, be killed or disconnect while the box
// about its drawing is open in the running program: the box, answered after,
// finds the program still running and handing over.
TEST_F(SingleInstanceHandOverTest, TheRunningProgramOutlivesALaterStartThatEndsWhileItsBoxIsOpen) {
  TKorvoForm* f = StartRunning();
  ASSERT_NE(f, nullptr) << "the programs (targets korvo and korvo-window) are built beside the tests";
  const QString& program = program_;
  SingleInstance& instance = *instance_;
  const QString missing = QString::fromStdString(ProgramFolder + "missing.DG4");
  auto connections = [&] { return instance.findChildren<QLocalSocket*>().size(); };

  enum class Way { Disconnects, IsKilled };
  for (Way way : {Way::Disconnects, Way::IsKilled}) {
    SCOPED_TRACE(way == Way::Disconnects ? "disconnects" : "is killed");
    QLocalSocket client;
    QProcess process;
    if (way == Way::Disconnects) {
      client.connectToServer(instance.ServerName());
      ASSERT_TRUE(client.waitForConnected(kPatienceMs));
      client.write(Message(missing.toUtf8()));
      client.flush();
    } else {
      process.setProcessEnvironment(Offscreen());
      process.start(program, {missing});
      ASSERT_TRUE(process.waitForStarted(kPatienceMs));
    }
    // The box 「... が開けません」 stays open until the later start has ended
    // and its connection is gone.
    bool ended = false, answered = false;
    QElapsedTimer timer;
    timer.start();
    dialog_seam::Clear();
    dialog_seam::Push(LaterAnswer{[&] {
                                    if (!ended) {
                                      if (way == Way::Disconnects) client.abort();
                                      else process.kill();
                                      ended = true;
                                    }
                                    answered = connections() == 0 || timer.elapsed() > kPatienceMs;
                                    return answered;
                                  },
                                  mrOk});
    while (!answered && timer.elapsed() < kPatienceMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Flush();
    ASSERT_EQ(dialog_seam::Shown().size(), 1u);
    EXPECT_TRUE(dialog_seam::Shown()[0].text.contains(missing));
    EXPECT_EQ(connections(), 0);
    process.waitForFinished(kPatienceMs);
  }

  // Still running: the next start's drawing opens.
  const std::string drawing = ProgramFolder + "drawing.DG4";
  WriteDrawing(drawing, {{0, 0, 300, 200}});
  EXPECT_EQ(RunSecondStart(program, {QString::fromStdString(drawing)}).code, 0);
  EXPECT_EQ(f->DrawingCount(), 1);
  Destroy();
}

TEST_F(SingleInstanceHandOverTest, TheServerTakesOnlyOneAcceptablePath) {
  SingleInstance instance(QString::fromStdString(ProgramFolder));
  ASSERT_EQ(instance.Start(QString()), SingleInstance::Role::First);
  QStringList received;
  QObject::connect(&instance, &SingleInstance::handOver, [&](const QString& a) { received << a; });

  const auto message = Message;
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

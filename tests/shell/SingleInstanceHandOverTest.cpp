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

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvo::test {
namespace {

// A later start's boxes are told on its standard error.
QProcessEnvironment Offscreen() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("KORVO_TEST_BOXES"), QStringLiteral("1"));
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

// A connection to the running program's socket, as a later start makes it.
bool ConnectTo(QLocalSocket& socket, const SingleInstance& instance) {
  const int fd = SingleInstance::Connect(instance.ServerName());
  return fd >= 0 && socket.setSocketDescriptor(fd);
}

class SingleInstanceHandOverTest : public ShellTest {
 protected:
  // The running program, in this process: the first instance of the test's
  // program folder, its main window taking the hand-overs; nothing where the
  // programs are not built.
  TKorvoForm* StartRunning() {
    if (program_.isEmpty()) program_ = CopyPrograms(dir_);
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

  // The path is the one the system opens: from A, where L links to R/deep,
  // L/../部品図.DG4 is R's, not A's.
  const QString a = QDir(dir_.path()).filePath("A"), r = QDir(dir_.path()).filePath("R");
  ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(r + "/deep") && QFile::link(r + "/deep", a + "/L"));
  const std::string linked = r.toStdString() + "/部品図.DG4";
  WriteDrawing(linked, {{1, 1, 50, 50}, {2, 2, 3, 3}, {4, 4, 5, 5}});
  WriteDrawing(a.toStdString() + "/部品図.DG4", {{1, 1, 50, 50}});
  EXPECT_EQ(RunSecondStart(program, {QString::fromUtf8("L/../部品図.DG4")}, a).code, 0);
  ASSERT_EQ(f->DrawingCount(), 3);
  EXPECT_EQ(f->ActiveDrawing()->windowTitle().toStdString(), linked);
  EXPECT_EQ(f->ActiveDrawing()->ElementCount, 3);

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
    // Told on standard error and in a box of the later start's own.
    for (const QString& told : {"\n" + t.argument + ": ", "\n[box] " + t.argument + ": "}) {
      const QString err = "\n" + run.err;
      const qsizetype at = err.indexOf(told);
      const QString line = at < 0 ? QString() : err.mid(at + 1, err.indexOf('\n', at + 1) - at - 1);
      EXPECT_TRUE(line.contains(QString::fromUtf8(t.reason)) &&
                  line.endsWith(QString::fromUtf8("、動いている korvo に渡せません。")))
          << run.err.toStdString();
    }
    EXPECT_EQ(f->DrawingCount(), 3);
    EXPECT_TRUE(dialog_seam::Shown().empty());
  }

  // A relative name from a working folder that was removed names nothing.
  const QString gone = QDir(dir_.path()).filePath("gone");
  ASSERT_TRUE(QDir().mkpath(gone));
  const ProgramRun run = RunProgramProcess(
      "/bin/sh", {"-c", "cd \"$1\" && rmdir \"$1\" && exec \"$0\" \"$2\"", program, gone, QString::fromUtf8("部品図.DG4")},
      Offscreen());
  EXPECT_EQ(run.code, kStartNotCarried);
  EXPECT_TRUE(run.err.contains(QString::fromUtf8("部品図.DG4: 作業フォルダーの名前が分からないため")) &&
              run.err.contains(QString::fromUtf8("[box] 部品図.DG4: 作業フォルダーの名前が分からないため")))
      << run.err.toStdString();
  EXPECT_EQ(f->DrawingCount(), 3);
  EXPECT_TRUE(dialog_seam::Shown().empty());
  Destroy();
}

// The window is found wherever the environment puts runtime and temporary
// files, also after the last one was killed: a later start never opens a
// second window of the program folder.
TEST_F(SingleInstanceHandOverTest, ALaterStartFindsTheWindowWhateverItsEnvironment) {
  program_ = CopyPrograms(dir_);
  ASSERT_FALSE(program_.isEmpty()) << "the programs (targets korvo and korvo-window) are built beside the tests";
  {
    QProcess killed;
    killed.setProcessEnvironment(Offscreen());
    killed.start(program_, {});
    ASSERT_TRUE(killed.waitForStarted(kPatienceMs));
    const SingleInstance probe(QString::fromStdString(ProgramFolder));
    QElapsedTimer timer;
    timer.start();
    int fd = -1;
    while ((fd = SingleInstance::Connect(probe.ServerName())) < 0 && timer.elapsed() < kPatienceMs)
      killed.waitForFinished(20);
    ASSERT_GE(fd, 0) << "the window listens";
    ::close(fd);
    killed.kill();
    for (timer.restart(); killed.state() != QProcess::NotRunning && timer.elapsed() < kPatienceMs;)
      killed.waitForFinished(20);
  }
  TKorvoForm* f = StartRunning();
  ASSERT_NE(f, nullptr) << "the killed window's lock and socket are gone with it";

  const QString other = QDir(dir_.path()).filePath("other");
  ASSERT_TRUE(QDir().mkpath(other));
  struct Case {
    const char* name;
    const char* variable;
    QString value;  // none: removed
  };
  const Case cases[] = {
      {"no XDG_RUNTIME_DIR", "XDG_RUNTIME_DIR", {}},
      {"another XDG_RUNTIME_DIR", "XDG_RUNTIME_DIR", other},
      {"another TMPDIR", "TMPDIR", other},
  };
  int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment environment = Offscreen();
    if (c.value.isEmpty()) environment.remove(c.variable);
    else environment.insert(c.variable, c.value);
    const std::string drawing = ProgramFolder + c.variable + std::to_string(count) + ".DG4";
    WriteDrawing(drawing, {{0, 0, 10, 10}});
    EXPECT_EQ(RunProgramProcess(program_, {QString::fromStdString(drawing)}, environment).code, 0);
    ASSERT_EQ(f->DrawingCount(), ++count);
    EXPECT_EQ(f->ActiveDrawing()->windowTitle().toStdString(), drawing);
  }
  Destroy();
}

// Where the lock's holder lives but takes nothing, the later start says so
// rather than ending as if its drawing were open.
TEST_F(SingleInstanceHandOverTest, ALaterStartNoWindowTakesSaysSo) {
  const QString program = CopyPrograms(dir_);
  ASSERT_FALSE(program.isEmpty()) << "the programs (targets korvo and korvo-window) are built beside the tests";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(ProgramFolder + "WORK")));
  const std::string lock = ProgramFolder + "WORK/KORVO-" + std::to_string(::getuid()) + ".LCK";
  const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const std::string pid = std::to_string(::getpid()) + "\n";
  ASSERT_EQ(::write(fd, pid.data(), pid.size()), ssize_t(pid.size()));
  const QString drawing = QString::fromStdString(ProgramFolder + "a.DG4");
  const ProgramRun run = RunSecondStart(program, {drawing});
  ::close(fd);
  EXPECT_EQ(run.code, kStartNotCarried);
  const QString why = QString::fromUtf8(": 動いている korvo (プロセス %1) が受け取らないため、渡せません。").arg(::getpid());
  EXPECT_TRUE(run.err.contains(drawing + why) && run.err.contains("[box] " + drawing + why)) << run.err.toStdString();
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
      ASSERT_TRUE(ConnectTo(client, instance));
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
    ASSERT_TRUE(ConnectTo(socket, instance));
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
    // Taken, then handled.
    EXPECT_EQ(answer, c.accepted ? QByteArray("+1") : QByteArray());
    if (c.accepted && !received.isEmpty()) {
      EXPECT_EQ(received[0].toUtf8(), c.wire.mid(c.wire.indexOf('\n') + 1));
    }
  }
}

}  // namespace
}  // namespace korvo::test

/*
 * Implements the shared test helpers. ProgramFolderTest swaps the global ProgramFolder for its own
 * temporary directory in SetUp and restores it in TearDown, clearing the dialog seam's queued
 * answers both times. The fixture locators search the folders above the test data for
 * shared/fixtures. The process helpers run an outside program, ezdxf through python3, a write
 * under a lowered file-size limit, or a wait on a forked child, each bounded by kPatienceMs.
 */
#include "common/TestSupport.h"

#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

namespace korvo::test {

void ProgramFolderTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  savedFolder_ = ProgramFolder;
  ProgramFolder = dir_.path().toStdString() + "/";
  dialog_seam::Clear();
}

void ProgramFolderTest::TearDown() {
  ProgramFolder = savedFolder_;
  dialog_seam::Clear();
}

std::string ProgramFolderTest::Path(const std::string& relative) const {
  return dir_.path().toStdString() + "/" + relative;
}

void ProgramFolderTest::WriteFile(const std::string& relative, const std::string& bytes) const {
  std::string path = Path(relative);
  // mkpath makes every missing parent of the file, so "a/b/c.txt" can be written into an empty
  // folder.
  QDir().mkpath(QFileInfo(QString::fromStdString(path)).absolutePath());
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ProgramFolderTest::ReadFile(const std::string& relative) const {
  // A file that cannot be opened leaves nothing to stream, so the result is an empty string.
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string DataPath(const std::string& name) { return std::string(KORVO_TEST_DATA) + "/" + name; }

namespace {

// shared/fixtures/<name> in one of the three folders above the project, or empty.
std::string SharedFixtures(const QString& name) {
  // Each pass climbs one level before it looks, so the folders tried are one, two and three levels
  // above this start. A cdUp that fails at the root ends the climb early.
  QDir up(KORVO_TEST_DATA "/../..");
  for (int level = 0; level < 3; ++level) {
    if (!up.cdUp()) break;
    if (up.exists("shared/fixtures/" + name)) return up.absoluteFilePath("shared/fixtures/" + name).toStdString();
  }
  // A clone made elsewhere (a CI checkout) finds the workplace's shared folder.
  const QString workplace = "/work/shared/fixtures/" + name;
  if (QDir(workplace).exists()) return workplace.toStdString();
  return {};
}

}  // namespace

const std::string& DwgCorpus() {
  // The static is filled on the first call only, so a folder that appears later in the run is not
  // seen.
  static const std::string folder = SharedFixtures(QStringLiteral("dwg"));
  return folder;
}

const std::string& JwwFixtures() {
  static const std::string folder = SharedFixtures(QStringLiteral("jww"));
  return folder;
}

std::string DwgUnready() {
  // The checks run in this order, and only the first missing piece is reported.
  if (DwgCorpus().empty()) return "no DWG corpus in shared/fixtures/dwg up to three folders above the project";
  if (QStandardPaths::findExecutable("node").isEmpty()) return "no Node.js";
  if (!QFileInfo::exists(KORVO_TEST_DATA "/../../tools/dwgread/node_modules/@mlightcad/libredwg-web"))
    return "tools/dwgread/node_modules absent (scripts/setup not run)";
  return {};
}

bool OnCi() {
  const QString ci = qEnvironmentVariable("CI");
  // CI set to "false" or "0" counts as not on CI, just as an unset or empty CI does.
  return !ci.isEmpty() && ci != u"false" && ci != u"0";
}

QString SystemPython3() {
  // /usr/bin/python3 is tried before the PATH search.
  if (QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) return QStringLiteral("/usr/bin/python3");
  return QStandardPaths::findExecutable(QStringLiteral("python3"));
}

std::optional<std::string> RunTool(const QString& program, const QStringList& args, int& code) {
  code = -1;
  if (program.isEmpty()) return std::nullopt;
  QProcess p;
  p.start(program, args);
  // A program that does not start within 10 s is treated like a missing one, and code stays -1.
  if (!p.waitForStarted(10000)) return std::nullopt;
  if (!p.waitForFinished(kPatienceMs)) return "did not finish";
  // After a crash, code stays -1, but the output read so far is still returned.
  if (p.exitStatus() == QProcess::NormalExit) code = p.exitCode();
  return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

std::optional<QString> ReadByEzdxf(const std::string& path, const char* rest) {
  const QString python = SystemPython3();
  if (python.isEmpty()) return std::nullopt;
  const QString script = QStringLiteral(
                             "import sys, ezdxf\n"
                             "doc = ezdxf.readfile(sys.argv[1])\n"
                             "auditor = doc.audit()\n"
                             "for e in auditor.errors: print(e.message, file=sys.stderr)\n"
                             "if auditor.has_errors: sys.exit('audit errors')\n") +
                         QString::fromUtf8(rest);
  QProcess py;
  py.start(python, {"-c", script, QString::fromStdString(path)});
  EXPECT_TRUE(py.waitForFinished(kPatienceMs));
  const QString err = QString::fromUtf8(py.readAllStandardError());
  // This is checked before the exit code, so a missing ezdxf skips the check instead of failing
  // the test.
  if (err.contains("No module named 'ezdxf'")) return std::nullopt;
  EXPECT_EQ(py.exitCode(), 0) << err.toStdString();
  return QString::fromUtf8(py.readAllStandardOutput());
}

bool UnderFileSizeLimit(std::int64_t bytes, const std::function<bool()>& write) {
  rlimit limit{};
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Only the soft limit is lowered. The hard limit is kept, so the setrlimit after the write can
  // raise the soft limit back.
  const rlimit small{rlim_t(bytes), limit.rlim_max};
  // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
  const auto sizeSignal = std::signal(SIGXFSZ, SIG_IGN);
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = write();
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, sizeSignal);
  return written;
}

bool WaitForChild(pid_t pid, int& status) {
  if (pid <= 0) return false;  // a failed fork: never signal a group or every process
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < kPatienceMs) {
    // With WNOHANG, waitpid returns 0 while the child still runs. EINTR is not an error and the
    // loop retries.
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return true;
    if (ended < 0 && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  // The child has been killed and reaped by the blocking waitpid, so it does not linger as a
  // zombie.
  return false;
}

}  // namespace korvo::test

// The command line's names through the real starter and converter copied
// into the test's program folder, run with their arguments as bytes: a
// starter whose sibling leads back to itself ends instead of starting itself
// for ever; names in Shift-JIS bytes and names of all the bytes a name may
// have are read and written under those bytes; an input too big for memory
// fails its own pair alone.

#include "ShellFixture.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/SingleInstance.h"
#include "platform/Sjis.h"
#include "shell/Convert.h"
#include "shell/launcher/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvo::test {
namespace {

// How a program run ended: its exit code (-2 still running after
// kPatienceMs and killed, -3 ended by a signal) and what it wrote.
struct RawRun {
  int code = -1;
  std::string out, err;
};

// The code of a run whose window was still running when it had told what
// the test waited for.
constexpr int kStillRunning = -4;

// Runs program with arguments as bytes, which QProcess would take as text,
// without a display and under an address-space limit where one is given; its
// boxes are told on standard error. A window that tells `runningOnceTold` on
// standard error is ended there and its code is kStillRunning.
RawRun RunWithBytes(const std::string& program, const std::vector<std::string>& arguments,
                    rlim_t addressSpace = RLIM_INFINITY, const std::string& runningOnceTold = {}) {
  // Everything the child uses is made before the fork: after it, in a
  // process of threads, only what a signal handler may do is safe.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) && std::strncmp(*e, "DISPLAY=", 8) &&
        std::strncmp(*e, "WAYLAND_DISPLAY=", 16))
      envp.push_back(*e);
  char boxes[] = "KORVO_TEST_BOXES=1";
  envp.push_back(boxes);
  envp.push_back(nullptr);
  const rlimit limit{addressSpace, addressSpace};
  int out[2], err[2];
  RawRun run;
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (addressSpace != RLIM_INFINITY) ::setrlimit(RLIMIT_AS, &limit);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (pid < 0) return run;
  pollfd fds[] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* to[] = {&run.out, &run.err};
  QElapsedTimer timer;
  timer.start();
  int status = 0;
  bool ended = false;
  while (!ended && timer.elapsed() < kPatienceMs) {
    if (::poll(fds, 2, 50) > 0)
      for (int i = 0; i < 2; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char buffer[4096];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n > 0) to[i]->append(buffer, std::size_t(n));
        else fds[i].fd = -1;  // its end: poll passes it over
      }
    ended = fds[0].fd < 0 && fds[1].fd < 0 && ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended && !runningOnceTold.empty() && run.err.find(runningOnceTold) != std::string::npos) break;
  }
  const bool running = !ended && !runningOnceTold.empty() && run.err.find(runningOnceTold) != std::string::npos;
  if (!ended) {
    ::kill(pid, SIGKILL);
    // A killed child ends at once; the wait is bounded all the same.
    QElapsedTimer reap;
    reap.start();
    while (::waitpid(pid, &status, WNOHANG) == 0 && reap.elapsed() < 10000) ::usleep(10000);
    run.code = running ? kStillRunning : -2;
  } else {
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -3;
  }
  ::close(out[0]);
  ::close(err[0]);
  return run;
}

// The names in a folder as the bytes the file system holds.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.emplace_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Sjis(const char* utf8) { return ToSjis(QString::fromUtf8(utf8)); }

class ConvertNamesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    folder_ = QDir(dir_.path()).canonicalPath().toStdString();
    const QString built = QCoreApplication::applicationDirPath();
    for (const char* name : {"korvo", "korvo-convert"})
      ASSERT_TRUE(QFile::copy(built + "/" + name, QString::fromStdString(folder_ + "/" + name)))
          << "the programs (targets korvo and korvo-convert) are built beside the tests";
    for (const char* sub : {"IN", "OUT"}) ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_ + "/" + sub)));
  }

  // Names that are not UTF-8 are removed by their bytes, which the
  // temporary folder's own removal, by text, cannot name.
  void TearDown() override {
    ::nftw(folder_.c_str(), [](const char* path, const struct stat*, int, FTW* at) {
      return at->level > 0 ? ::remove(path) : 0;
    }, 16, FTW_DEPTH | FTW_PHYS);
    ShellTest::TearDown();
  }

  RawRun Convert(const std::vector<std::string>& arguments, rlim_t addressSpace = RLIM_INFINITY) {
    return RunWithBytes(folder_ + "/korvo", arguments, addressSpace);
  }

  // The elements of a drawing output as the converter reads it back.
  static int ElementsOf(const std::string& path) {
    dialog_seam::Clear();
    const std::unique_ptr<TChildForm> w = ImportForConversion(path);
    return w ? int(w->ElementCount) : -1;
  }

  std::string folder_;
};

// korvo-convert or korvo-window beside the starter, a symbolic or a hard link
// to the starter itself: the start ends at once with kStartNoProgram and why.
TEST_F(ConvertNamesTest, TheStarterNeverStartsItself) {
  const struct {
    const char* sibling;
    bool hard;
    std::vector<std::string> arguments;
  } cases[] = {
      {kConvertProgram, false, {"--convert", "IN.DXF", "OUT.PDF"}},
      {kConvertProgram, true, {"--version"}},
      {kWindowProgram, false, {}},
      {kWindowProgram, true, {"x.DG4"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sibling) + (c.hard ? " hard link" : " symbolic link"));
    const std::string folder = folder_ + "/S" + std::to_string(n++);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(QFile::copy(QString::fromStdString(folder_ + "/korvo"), QString::fromStdString(folder + "/korvo")));
    const std::string sibling = folder + "/" + c.sibling;
    ASSERT_EQ(c.hard ? ::link((folder + "/korvo").c_str(), sibling.c_str()) : ::symlink("korvo", sibling.c_str()), 0);
    const RawRun run = RunWithBytes(folder + "/korvo", c.arguments);
    EXPECT_EQ(run.code, kStartNoProgram) << run.err;
    EXPECT_NE(run.err.find(sibling + " を起動できないため"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("korvo 自身へのリンクです"), std::string::npos) << run.err;
  }
}

// A window started with a drawing named in Shift-JIS bytes, which Qt would
// take as another name. The first start makes its window and says why in a
// box, the name as far as it reads; a later one says so in a box of its own,
// and ends with kStartNotCarried handing nothing over; both say it on
// standard error under the bytes given. A later start whose UTF-8 name
// resolves through a folder named in other bytes is told that, not that a
// character lies outside Shift-JIS.
TEST_F(ConvertNamesTest, AWindowStartNamedInOtherBytesSaysWhyInABox) {
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/" + kWindowProgram,
                          QString::fromStdString(folder_ + "/" + kWindowProgram)))
      << "the program (target korvo-window) is built beside the tests";
  const std::string drawing = folder_ + "/IN/" + Sjis("部品図.DG4");
  const std::string shown = ShownName(drawing).toStdString();
  const std::string why = ": 名前が UTF-8 ではないため、";
  const RawRun first = RunWithBytes(folder_ + "/korvo", {"-platform", "offscreen", drawing}, RLIM_INFINITY, "[box]");
  EXPECT_EQ(first.code, kStillRunning) << first.err;
  EXPECT_NE(first.err.find(drawing + why + "開けません。\n"), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("[box] " + shown + why + "開けません。\n"), std::string::npos) << first.err;
  EXPECT_NE(shown.find("/IN/\\x95\\x94\\x95i"), std::string::npos) << shown;
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder_ + "/WORK")));

  ProgramFolder = folder_ + "/";
  SingleInstance running(QString::fromStdString(ProgramFolder));
  ASSERT_EQ(running.Start(QString()), SingleInstance::Role::First);
  const RawRun later = RunWithBytes(folder_ + "/korvo", {"-platform", "offscreen", drawing});
  EXPECT_EQ(later.code, kStartNotCarried) << later.err;
  EXPECT_NE(later.err.find(drawing + why + "動いている korvo に渡せません。\n"), std::string::npos) << later.err;
  EXPECT_NE(later.err.find("[box] " + shown + why + "動いている korvo に渡せません。\n"), std::string::npos)
      << later.err;

  const std::string sjisFolder = folder_ + "/" + Sjis("図面");
  ASSERT_EQ(::mkdir(sjisFolder.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(sjisFolder.c_str(), (folder_ + "/LINKED").c_str()), 0);
  const std::string linked = folder_ + "/LINKED/A.DG4";
  const RawRun through = RunWithBytes(folder_ + "/korvo", {"-platform", "offscreen", linked});
  EXPECT_EQ(through.code, kStartNotCarried) << through.err;
  const std::string resolved = ShownName(sjisFolder + "/A.DG4").toStdString();
  EXPECT_NE(through.err.find("[box] " + linked + ": パス " + resolved + " が UTF-8 ではないため、動いている korvo に渡せません。"),
            std::string::npos)
      << through.err;
  EXPECT_EQ(through.err.find("シフトJIS"), std::string::npos) << through.err;
}

// A DXF file and outputs named in Shift-JIS bytes, as archives from Windows
// bring them: read and written under those bytes, told under them; a DWG
// file so named, which its reader (a program of its own) can only be given
// by a UTF-8 name, is refused for that, and nothing is written for it.
TEST_F(ConvertNamesTest, ShiftJisNamesAreReadAndWrittenUnderTheirBytes) {
  const std::string in = folder_ + "/IN/" + Sjis("表計算の図面.DXF"), dwg = folder_ + "/IN/" + Sjis("図面.DWG");
  const std::string drawing = Sjis("出力.DG4"), pdf = Sjis("出力.PDF");
  ASSERT_TRUE(WriteFileSafely(in, kLinesDxf));
  ASSERT_TRUE(WriteFileSafely(dwg, "AC1015"));
  const RawRun run = Convert({"--convert", in, folder_ + "/OUT/" + drawing, in, folder_ + "/OUT/" + pdf, dwg,
                              folder_ + "/OUT/" + Sjis("図面.DXF")});
  EXPECT_EQ(run.code, kConvertFailed) << run.err;
  EXPECT_EQ(NamesIn(folder_ + "/OUT"), (std::vector<std::string>{drawing, pdf}));
  EXPECT_EQ(ElementsOf(folder_ + "/OUT/" + drawing), 3);
  EXPECT_NE(run.out.find("[1/3] " + in + " -> " + folder_ + "/OUT/" + drawing + ": 書き出しました\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.err.find(dwg + ": 読み込めません: 名前が UTF-8 ではないため"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("ファイルがありません"), std::string::npos) << run.err;
}

// Outputs whose names take all 255 bytes a name may have (and one of 246,
// the shortest the temporary names beside them once failed) are written,
// and nothing else is left in their folder.
TEST_F(ConvertNamesTest, NamesOfEveryLengthAreWritten) {
  const std::string in = folder_ + "/IN/LINES.DXF";
  ASSERT_TRUE(WriteFileSafely(in, kLinesDxf));
  std::vector<std::string> arguments = {"--convert"}, names;
  for (const auto& [length, kind] : std::vector<std::pair<std::size_t, std::string>>{
           {255, ".DXF"}, {255, ".PDF"}, {255, ".DG4"}, {255, ".PLT"}, {246, ".BMI"}}) {
    names.push_back(std::string(length - kind.size(), 'L') + kind);
    arguments.insert(arguments.end(), {in, folder_ + "/OUT/" + names.back()});
  }
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder_ + "/PLOTTER")));
  ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/PLOTTER/HPDJ430.PLT",
                          QString::fromStdString(folder_ + "/PLOTTER/HPDJ430.PLT")));
  const RawRun run = Convert(arguments);
  EXPECT_EQ(run.code, kConvertDone) << run.err;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(NamesIn(folder_ + "/OUT"), names);
  EXPECT_EQ(ElementsOf(folder_ + "/OUT/" + std::string(251, 'L') + ".DG4"), 3);
}

// The second of three inputs is a sparse file of 100 GB that no memory
// holds: its pair fails with its name and why, and the third is converted.
// The address space is bounded, so that the read fails alike on a machine
// that would hand out that much.
TEST_F(ConvertNamesTest, AnInputTooBigForMemoryFailsItsPairAlone) {
  const std::string one = folder_ + "/IN/ONE.DXF", huge = folder_ + "/IN/HUGE.DXF", three = folder_ + "/IN/THREE.DXF";
  ASSERT_TRUE(WriteFileSafely(one, kLinesDxf));
  ASSERT_TRUE(WriteFileSafely(three, kLinesDxf));
  ASSERT_TRUE(WriteFileSafely(huge, ""));
  ASSERT_EQ(::truncate(huge.c_str(), off_t(100) << 30), 0) << std::strerror(errno);
  const RawRun run = Convert({"--convert", one, folder_ + "/OUT/1.DG4", huge, folder_ + "/OUT/2.DG4", three,
                              folder_ + "/OUT/3.DG4"},
                             rlim_t(16) << 30);
  EXPECT_EQ(run.code, kConvertFailed) << run.err;
  EXPECT_NE(run.err.find(huge + ": メモリーの確保ができませんでした。"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("[2/3] " + huge + " -> " + folder_ + "/OUT/2.DG4: 書き出せませんでした\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("[3/3] " + three + " -> " + folder_ + "/OUT/3.DG4: 書き出しました\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(NamesIn(folder_ + "/OUT"), (std::vector<std::string>{"1.DG4", "3.DG4"}));
  EXPECT_EQ(ElementsOf(folder_ + "/OUT/3.DG4"), 3);
}

}  // namespace
}  // namespace korvo::test

// Writing in place of a file: a write that a signal ends, that passes the
// file-size limit or whose target is no regular file leaves nothing beside
// the target, which keeps its old contents, and says why. The signals and
// the limit are met in a child process of the test's, which dies of them.

#include "common/TestSupport.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"
#include "platform/TemporaryNames.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvo {
namespace {

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    dialog_seam::Clear();
  }
  void TearDown() override { dialog_seam::Clear(); }

  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

  QStringList Entries() const {
    return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  // Runs body in a child process and gives its wait status; the child's own
  // exit code is body's result. A child that has not ended within
  // kPatienceMs is killed, and its status says so.
  static int InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    EXPECT_TRUE(test::WaitForChild(pid, status)) << "the child did not end";
    return status;
  }

  QTemporaryDir dir_;
};

// The target's old contents, 1 MB of new ones, and a signal sent to the
// writing process in the middle of them: it ends by that signal, the old file
// stays whole and nothing else is left; the same for a temporary name held
// by its owner (the window's compaction file).
TEST_F(SafeFileTest, ASignalEndingTheWriteLeavesOnlyTheOldFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    ASSERT_TRUE(WriteFileSafely(Path("OUT.PLT"), "old"));
    const int status = InChild([&] {
      WriteFileSafely(Path("OUT.PLT"), [&](std::FILE* f) {
        const std::string half(1 << 19, 'x');
        std::fwrite(half.data(), 1, half.size(), f);
        std::fflush(f);
        ::raise(signal);
        std::fwrite(half.data(), 1, half.size(), f);
        return true;
      });
      return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Entries(), QStringList{"OUT.PLT"});
    std::string bytes;
    ASSERT_TRUE(ReadRegularFile(Path("OUT.PLT"), bytes));
    EXPECT_EQ(bytes, "old");

    const int held = InChild([&] {
      const TemporaryName name(Path("123456.DG4"));
      if (!WriteFileSafely(Path("123456.DG4"), "compacted")) return 1;
      ::raise(signal);
      return 0;
    });
    ASSERT_TRUE(WIFSIGNALED(held)) << held;
    EXPECT_EQ(WTERMSIG(held), signal);
    EXPECT_EQ(Entries(), QStringList{"OUT.PLT"});
  }
}

// Past the file-size limit the write fails with its reason (the process is
// not ended by SIGXFSZ) and leaves the old file alone.
TEST_F(SafeFileTest, AWritePastTheFileSizeLimitFailsWithItsReason) {
  ASSERT_TRUE(WriteFileSafely(Path("BIG.DXF"), "old"));
  const int status = InChild([&] {
    const rlimit limit{1 << 16, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    const bool written = WriteFileSafely(Path("BIG.DXF"), std::string(1 << 20, 'x'));
    return written ? 3 : errno == EFBIG ? 0 : 4;
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Entries(), QStringList{"BIG.DXF"});
  std::string bytes;
  ASSERT_TRUE(ReadRegularFile(Path("BIG.DXF"), bytes));
  EXPECT_EQ(bytes, "old");
}

// A program started after a write meets the file-size limit's signal with its
// default action, not ignored as the writing process would leave it.
TEST_F(SafeFileTest, AProgramStartedAfterAWriteKeepsTheSizeLimitsSignal) {
  ASSERT_TRUE(WriteFileSafely(Path("A.DG4"), "written"));
  QProcess status;
  status.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("grep SigIgn /proc/self/status")});
  ASSERT_TRUE(status.waitForFinished(test::kPatienceMs));
  const QString line = QString::fromLatin1(status.readAllStandardOutput()).trimmed();
  bool read = false;
  const qulonglong ignored = line.section(QLatin1Char('\t'), 1).toULongLong(&read, 16);
  ASSERT_TRUE(read) << line.toStdString();
  EXPECT_FALSE(ignored & (1ULL << (SIGXFSZ - 1))) << line.toStdString();
}

// A FIFO, a link to a device and a folder are refused without waiting on
// them, and the message says that the target is no regular file.
TEST_F(SafeFileTest, ATargetThatIsNoRegularFileIsToldSo) {
  ASSERT_EQ(::mkfifo(Path("FIFO.PLT").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/full", Path("FULL.PLT").c_str()), 0);
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Path("FOLDER.PLT"))));
  for (const char* name : {"FIFO.PLT", "FULL.PLT", "FOLDER.PLT"}) {
    SCOPED_TRACE(name);
    errno = 0;
    EXPECT_FALSE(WriteFileSafely(Path(name), "new"));
    const int error = errno;
    EXPECT_EQ(error, kNotRegularFile);
    dialog_seam::Clear();
    UnwritableBox(Path(name), error);
    ASSERT_EQ(dialog_seam::Shown().size(), 1u);
    const QString path = QString::fromStdString(Path(name));
    EXPECT_EQ(dialog_seam::Shown()[0].text,
              path + QString::fromUtf8(" に書き込めません。\n") + path + QString::fromUtf8(" は通常のファイルではありません。"));
  }
  EXPECT_EQ(Entries(), (QStringList{"FIFO.PLT", "FOLDER.PLT", "FULL.PLT"}));
}

// A name of all the bytes a name may have is written new and replaced, its
// spill made beside it, and nothing but the name is left: the temporary names
// are short ones of their own, not the target's with an ending.
TEST_F(SafeFileTest, ANameOfEveryByteAFileSystemTakesIsWritten) {
  const std::string name(255, 'N');
  for (const char* bytes : {"old", "new"}) {
    ASSERT_TRUE(WriteFileSafely(Path(name), bytes)) << std::strerror(errno);
    std::string read;
    ASSERT_TRUE(ReadRegularFile(Path(name), read));
    EXPECT_EQ(read, bytes);
  }
  const int spill = OpenNamelessFile(Path(name));
  EXPECT_GE(spill, 0) << std::strerror(errno);
  if (spill >= 0) ::close(spill);
  EXPECT_EQ(Entries(), QStringList{QString::fromStdString(name)});
}

}  // namespace
}  // namespace korvo

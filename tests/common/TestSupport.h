#pragma once
// Shared test fixtures: a program folder of its own per test, and a clean
// dialog seam.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace korvo::test {

// Gives each test an empty program folder and an empty answer queue; restores
// the previous program folder afterwards.
class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path below the test's program folder.
  std::string Path(const std::string& relative) const;
  // Writes a file below the program folder (parents created).
  void WriteFile(const std::string& relative, const std::string& bytes) const;
  std::string ReadFile(const std::string& relative) const;

  QTemporaryDir dir_;
  std::string savedFolder_;
};

// Runs write with no file of the process growing past bytes, as where the
// file system fills: a write beyond fails (EFBIG) instead of ending the
// process. What write gave.
bool UnderFileSizeLimit(std::int64_t bytes, const std::function<bool()>& write);

// The path of a fixture under tests/data.
std::string DataPath(const std::string& name);

// The system's python3, which has the distribution's ezdxf; another one
// found first on the path (a user's own Python) may lack it.
QString SystemPython3();

// Runs a program of the system's to its end (kPatienceMs at most): what it wrote
// to its output and error, with code its exit code (-1 when it crashed or did
// not finish); nothing when it is missing or cannot be started.
std::optional<std::string> RunTool(const QString& program, const QStringList& args, int& code);

// ezdxf reads and audits the file (an audit error, told on stderr, fails the
// test), then runs rest with doc at hand; what rest printed, or nothing when
// python3 or ezdxf is missing.
std::optional<QString> ReadByEzdxf(const std::string& path, const char* rest = "");

// The shared DWG corpus beside the project (or beside the folder of
// worktrees), read in place; empty when it is absent.
const std::string& DwgCorpus();
// The shared Jw_cad drawings (with reference/) likewise; empty when absent.
const std::string& JwwFixtures();
// Why DWG files cannot be read here (no corpus, no Node.js, no helper
// package); empty when they can.
std::string DwgUnready();

// How long a test waits for what must come (a window shown, a folder listed,
// a worker's read, a thread's or a program's end): each wait ends as soon as
// it comes, and a busy machine may take many times a quiet one's time. What a
// step may cost is asserted by counts, never by these.
constexpr int kPatienceMs = 120000;

// Waits for the end of a child forked by the test, kPatienceMs at most, by
// waitpid with WNOHANG: a child that never ends fails the test instead of
// hanging it. Its wait status goes into status; false where it had to be
// killed (it is then reaped) or was no child.
bool WaitForChild(pid_t pid, int& status);

// Whether the tests run on CI (CI set, as CI sets it to "true"), where what a
// test needs must be there: a skip would pass for a pass.
bool OnCi();

}  // namespace korvo::test

// Skips the test for the reason given; on CI, where a skip would pass for a
// pass, fails it instead.
#define KORVO_MISSING(why)                                                        \
  do {                                                                            \
    if (::korvo::test::OnCi()) FAIL() << (why);                                   \
    GTEST_SKIP() << (why);                                                        \
  } while (false)

// Skips a test that reads DWG files when they cannot be read here, saying
// why; on CI the test fails instead.
#define KORVO_NEEDS_DWG()                                                         \
  do {                                                                            \
    if (const std::string why_ = ::korvo::test::DwgUnready(); !why_.empty())     \
      KORVO_MISSING(why_);                                                        \
  } while (false)

// The JWW fixtures in shared/fixtures/jww: skipped without them, failed under CI.
#define KORVO_NEEDS_JWW()                                                         \
  do {                                                                            \
    if (::korvo::test::JwwFixtures().empty()) KORVO_MISSING("no shared/fixtures/jww");  \
  } while (false)

#include "platform/HeapThresholds.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace korvo {
namespace {

// The user's own malloc settings are left as they are; other tunables and
// look-alike names are not the user's malloc settings.
TEST(HeapThresholdsTest, TheUsersOwnMallocSettingsWin) {
  struct Case {
    std::vector<const char*> environment;
    bool user;
  } cases[] = {
      {{"HOME=/root", "LANG=ja_JP.UTF-8"}, false},
      {{"GLIBC_TUNABLES=glibc.rtld.optional_static_tls=4096"}, false},
      {{"MY_MALLOC_ARENA=2", "X=MALLOC_TOP_PAD_=1"}, false},
      {{"GLIBC_TUNABLES=glibc.malloc.hugetlb=1"}, true},
      {{"HOME=/root", "GLIBC_TUNABLES=glibc.rtld.nns=2:glibc.malloc.mmap_threshold=65536"}, true},
      {{"MALLOC_MMAP_THRESHOLD_=131072"}, true},
      {{"LANG=C", "MALLOC_ARENA_MAX=2"}, true},
  };
  for (Case& c : cases) {
    c.environment.push_back(nullptr);
    EXPECT_EQ(UserTunesMalloc(c.environment.data()), c.user) << c.environment.front();
  }
}

// The program started gets huge pages for its heap only where the user set
// no malloc setting and no tunable of glibc's at all, whose value is never
// rewritten; the rest of the environment goes on unchanged.
TEST(HeapThresholdsTest, TheStartedProgramGetsTheHeapsTunableOnlyWhereTheUserSetNone) {
  struct Case {
    std::vector<const char*> environment;
    bool added;
  } cases[] = {
      {{}, true},
      {{"HOME=/root", "LANG=ja_JP.UTF-8"}, true},
      {{"MY_GLIBC_TUNABLES=x"}, true},
      {{"GLIBC_TUNABLES=glibc.rtld.optional_static_tls=4096"}, false},
      {{"HOME=/root", "MALLOC_ARENA_MAX=2"}, false},
  };
  for (Case& c : cases) {
    c.environment.push_back(nullptr);
    char** out = EnvironmentWithHeapTunables(c.environment.data());
    ASSERT_EQ(out != nullptr, c.added) << (c.environment.front() ? c.environment.front() : "(empty)");
    if (!out) continue;
    std::vector<std::string> entries;
    for (char** e = out; *e; ++e) entries.push_back(*e);
    std::free(out);
    std::vector<std::string> expected(c.environment.begin(), c.environment.end() - 1);
    expected.push_back("GLIBC_TUNABLES=glibc.malloc.hugetlb=1");
    expected.push_back(std::string(kHeapTunablesMark) + "=1");
    EXPECT_EQ(entries, expected);
  }
}

// The program takes its own tunable back out of its environment, so that
// what it starts sees the user's; a user's own tunables stay.
TEST(HeapThresholdsTest, TheProgramsOwnTunableIsTakenBackOut) {
  const char* saved = std::getenv("GLIBC_TUNABLES");
  const std::string user = saved ? saved : "";
  ::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
  ::setenv(kHeapTunablesMark, "1", 1);
  FixHeapThresholds();
  EXPECT_EQ(std::getenv("GLIBC_TUNABLES"), nullptr);
  EXPECT_EQ(std::getenv(kHeapTunablesMark), nullptr);

  ::setenv("GLIBC_TUNABLES", "glibc.malloc.hugetlb=1", 1);
  FixHeapThresholds();
  ASSERT_NE(std::getenv("GLIBC_TUNABLES"), nullptr);
  EXPECT_STREQ(std::getenv("GLIBC_TUNABLES"), "glibc.malloc.hugetlb=1");
  if (saved) ::setenv("GLIBC_TUNABLES", user.c_str(), 1);
  else ::unsetenv("GLIBC_TUNABLES");
}

}  // namespace
}  // namespace korvo

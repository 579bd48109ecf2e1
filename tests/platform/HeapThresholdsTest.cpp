#include "platform/HeapThresholds.h"

#include <gtest/gtest.h>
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

}  // namespace
}  // namespace korvo

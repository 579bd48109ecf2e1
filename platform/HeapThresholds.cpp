#include "platform/HeapThresholds.h"

#include <malloc.h>
#include <string_view>
#include <unistd.h>

namespace korvo {

namespace {

// Blocks up to a few MB stay in the heap for the next read; the heap keeps a
// free top twice that, as glibc's own moving thresholds would.
constexpr int kMmapThreshold = 4 << 20;
constexpr int kTrimThreshold = 2 * kMmapThreshold;

}  // namespace

bool UserTunesMalloc(const char* const* environment) {
  for (; environment && *environment; ++environment) {
    const std::string_view entry(*environment);
    if (entry.starts_with("MALLOC_")) return true;
    if (entry.starts_with("GLIBC_TUNABLES=") && entry.find("glibc.malloc.") != std::string_view::npos) return true;
  }
  return false;
}

void FixHeapThresholds() {
  if (UserTunesMalloc(environ)) return;
  // Setting either also stops glibc moving them.
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
}

}  // namespace korvo

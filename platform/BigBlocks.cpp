#include "platform/BigBlocks.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace korvo {

namespace {

// Gives the advice for the whole pages inside [data, data + bytes).
[[maybe_unused]] void AdviseWholePages(void* data, std::size_t bytes, int advice) {
  static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (std::uintptr_t(data) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (std::uintptr_t(data) + bytes) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, advice);
}

}  // namespace

void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (bytes >= kBigBlockBytes) AdviseWholePages(data, bytes, MADV_HUGEPAGE);
#else
  (void)data, (void)bytes;
#endif
}

void PrefaultPages(void* data, std::size_t bytes) {
  // A kernel without it says so and the pages fault as they are filled.
#ifdef MADV_POPULATE_WRITE
  AdviseWholePages(data, bytes, MADV_POPULATE_WRITE);
#else
  (void)data, (void)bytes;
#endif
}

}  // namespace korvo

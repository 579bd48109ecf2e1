#include "platform/BigBlocks.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace korvo {

void AdviseHugePages(void* data, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (bytes < kBigBlockBytes) return;
  static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (std::uintptr_t(data) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (std::uintptr_t(data) + bytes) & ~(page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data, (void)bytes;
#endif
}

void PrefaultPages(void* data, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t from = (std::uintptr_t(data) + page - 1) & ~(page - 1);
  const std::uintptr_t to = (std::uintptr_t(data) + bytes) & ~(page - 1);
  // A kernel without it says so and the pages fault as they are filled.
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
  (void)data, (void)bytes;
#endif
}

}  // namespace korvo

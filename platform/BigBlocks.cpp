#include "platform/BigBlocks.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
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

void GrowHeapOnHugePages(std::size_t bytes) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kHugePage = std::size_t(2) << 20;
  constexpr std::size_t kLargestFromHeap = std::size_t(32) << 20;
  constexpr std::size_t kDefaultTopPad = std::size_t(128) << 10;  // the C library's own
  bytes = std::min<std::size_t>(bytes, INT_MAX);
  // Room enough at the top already; else a block larger than all the heap's
  // free memory, which no free chunk can hold, grows the heap.
  const struct mallinfo2 heap = ::mallinfo2();
  if (heap.keepcost >= bytes || heap.fordblks + 64 >= kLargestFromHeap) return;
  ::mallopt(M_TRIM_THRESHOLD, INT_MAX);
  ::mallopt(M_MMAP_THRESHOLD, int(kLargestFromHeap));
  char* const before = static_cast<char*>(::sbrk(0));
  // A block the top cannot hold grows the heap by itself and the pad.
  ::mallopt(M_TOP_PAD, int(bytes));
  void* volatile block = std::malloc(heap.fordblks + 64);
  ::mallopt(M_TOP_PAD, int(kDefaultTopPad));
  char* const after = static_cast<char*>(::sbrk(0));
  std::free(block);
  const std::uintptr_t from = (std::uintptr_t(before) + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t to = std::uintptr_t(after) & ~(kHugePage - 1);
  if (before != reinterpret_cast<char*>(-1) && to > from)
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)bytes;
#endif
}

}  // namespace korvo

#include "platform/BigBlocks.h"

#include <cstdint>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define KORVO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVO_ADDRESS_SANITIZER 1
#endif
#endif

namespace korvo {

#ifdef KORVO_ADDRESS_SANITIZER

// Under the address sanitizer every block comes from the heap, where the
// sanitizer watches its ends.
void* AllocateBlock(std::size_t bytes) noexcept { return ::operator new(bytes, std::nothrow); }

void FreeBlock(void* data, std::size_t) noexcept { ::operator delete(data); }

#else

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;

// The block's length in whole huge pages; 0 where that overflows.
std::size_t HugePagesFor(std::size_t bytes) {
  const std::size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
  return length < bytes ? 0 : length;
}

}  // namespace

void* AllocateBlock(std::size_t bytes) noexcept {
  if (bytes < kBigBlockBytes) return ::operator new(bytes, std::nothrow);
  // One huge page more is mapped, so that the block can start on a boundary;
  // the rest is given back at once.
  const std::size_t length = HugePagesFor(bytes);
  if (length == 0 || length + kHugePage < length) return nullptr;
  const std::size_t room = length + kHugePage;
  void* mapped = ::mmap(nullptr, room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const std::uintptr_t start = std::uintptr_t(mapped);
  const std::uintptr_t from = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (from > start) ::munmap(mapped, from - start);
  if (start + room > from + length) ::munmap(reinterpret_cast<void*>(from + length), start + room - (from + length));
#ifdef MADV_HUGEPAGE
  ::madvise(reinterpret_cast<void*>(from), length, MADV_HUGEPAGE);
#endif
  return reinterpret_cast<void*>(from);
}

void FreeBlock(void* data, std::size_t bytes) noexcept {
  if (bytes < kBigBlockBytes)
    ::operator delete(data);
  else if (data)
    ::munmap(data, HugePagesFor(bytes));
}

#endif

}  // namespace korvo

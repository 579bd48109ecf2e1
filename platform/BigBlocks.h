#pragma once
// Big arrays that are filled once from end to end (a file read whole, the
// viewer's entities, a drawing's element store) ask the kernel for huge pages:
// filled 4 KB page by page, a 100,000-entity DXF spends more time in page
// faults than in reading. The advice is a hint; where the kernel has no huge
// pages to give, the memory behaves as before.

#include <cstddef>
#include <memory>

namespace korvo {

// Blocks from this size on are worth the advice.
inline constexpr std::size_t kBigBlockBytes = std::size_t(4) << 20;

// Advises huge pages for the whole pages inside [data, data + bytes) when the
// block is big; a smaller one is left alone.
void AdviseHugePages(void* data, std::size_t bytes);

// Maps the whole pages inside [data, data + bytes) in one call, for a block
// about to be filled from end to end: a 4 MB file read page by page took a
// thousand page faults, each dearer than its share of the call.
void PrefaultPages(void* data, std::size_t bytes);

// std::allocator that advises huge pages for big blocks.
template <typename T>
struct BigBlockAllocator {
  using value_type = T;
  BigBlockAllocator() = default;
  template <typename U>
  BigBlockAllocator(const BigBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    T* p = std::allocator<T>().allocate(n);
    AdviseHugePages(p, n * sizeof(T));
    return p;
  }
  void deallocate(T* p, std::size_t n) noexcept { std::allocator<T>().deallocate(p, n); }
  template <typename U>
  bool operator==(const BigBlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace korvo

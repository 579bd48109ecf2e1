#pragma once
// Big arrays that are filled from end to end (a file read whole, the viewer's
// entities, a drawing's element store) are mapped on their own in whole huge
// pages: filled 4 KB page by page, a 10,000-line DXF spends more time in page
// faults than in reading. The advice is a hint; where the kernel has no huge
// pages to give, the memory behaves as before.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace korvo {

// Blocks from this size on get huge pages of their own. A block keeps at most
// one huge page more than it needs, and only once that page is written.
inline constexpr std::size_t kBigBlockBytes = std::size_t(256) << 10;

// Memory for a block of bytes: from the heap when it is small, otherwise
// mapped on its own from a huge page's boundary and advised as huge pages.
// nullptr when it cannot be had. Pages never written cost nothing.
void* AllocateBlock(std::size_t bytes) noexcept;
// Gives back a block AllocateBlock made for the same bytes.
void FreeBlock(void* data, std::size_t bytes) noexcept;

// Memory for n items of T, as AllocateBlock gives it; nullptr when it cannot
// be had, n * sizeof(T) beyond a size_t included.
template <typename T>
T* AllocateArray(std::size_t n) noexcept {
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
  return n > std::size_t(-1) / sizeof(T) ? nullptr : static_cast<T*>(AllocateBlock(n * sizeof(T)));
}

// std::allocator that maps big blocks on their own.
template <typename T>
struct BigBlockAllocator {
  using value_type = T;
  BigBlockAllocator() = default;
  template <typename U>
  BigBlockAllocator(const BigBlockAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    T* block = AllocateArray<T>(n);
    if (!block) throw std::bad_alloc();
    return block;
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const BigBlockAllocator<U>&) const noexcept {
    return true;
  }
};

// Text that may be big (a file read whole, a page's content), in huge pages
// when it is; like every string, it ends in a NUL that scans may stop at.
using BigText = std::basic_string<char, std::char_traits<char>, BigBlockAllocator<char>>;

// An array of plain records that frees itself as AllocateBlock made it.
struct FreeBlockDeleter {
  std::size_t bytes = 0;
  void operator()(void* data) const noexcept { FreeBlock(data, bytes); }
};
template <typename T>
using BigArray = std::unique_ptr<T[], FreeBlockDeleter>;

// n records, not yet written; empty when the memory cannot be had. Only for
// records that need no construction.
template <typename T>
BigArray<T> MakeBigArray(std::size_t n) noexcept {
  static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
  T* block = AllocateArray<T>(n);
  return BigArray<T>(block, {block ? n * sizeof(T) : 0});
}

}  // namespace korvo

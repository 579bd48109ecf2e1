#include "platform/BigBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace korvo {
namespace {

TEST(BigBlocks, BlocksOnEitherSideOfTheThresholdHoldAndFree) {
  for (const std::size_t bytes : {std::size_t(1), kBigBlockBytes - 1, kBigBlockBytes, std::size_t(2) << 20,
                                  (std::size_t(2) << 20) + 1, std::size_t(5) << 20}) {
    SCOPED_TRACE(bytes);
    char* block = static_cast<char*>(AllocateBlock(bytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5a, bytes);
    EXPECT_EQ(block[0], 0x5a);
    EXPECT_EQ(block[bytes - 1], 0x5a);
    FreeBlock(block, bytes);
  }
}

TEST(BigBlocks, ImpossibleSizesAreRefusedNotWrapped) {
  // Rounded up to whole huge pages, these would wrap to a tiny block.
  for (const std::size_t bytes : {std::numeric_limits<std::size_t>::max(), std::numeric_limits<std::size_t>::max() - 4096,
                                  std::numeric_limits<std::size_t>::max() / 2 + 1})
    EXPECT_EQ(AllocateBlock(bytes), nullptr) << bytes;
  EXPECT_FALSE(MakeBigArray<std::uint64_t>(std::numeric_limits<std::size_t>::max() / 4));
  BigBlockAllocator<std::uint64_t> allocator;
  EXPECT_THROW(allocator.allocate(std::numeric_limits<std::size_t>::max() / 4), std::bad_alloc);
}

TEST(BigBlocks, ListsKeepTheirItemsGrowingIntoBigBlocksAndBack) {
  std::vector<std::uint32_t, BigBlockAllocator<std::uint32_t>> list;
  const std::uint32_t n = 3 * (std::uint32_t(2) << 20) / sizeof(std::uint32_t);
  for (std::uint32_t k = 0; k < n; ++k) list.push_back(k * 2654435761u);
  bool whole = true;
  for (std::uint32_t k = 0; k < n; ++k) whole = whole && list[k] == k * 2654435761u;
  EXPECT_TRUE(whole);
  list.resize(10);
  list.shrink_to_fit();
  EXPECT_EQ(list[9], 9 * 2654435761u);
  BigText text(std::size_t(3) << 20, 'x');
  EXPECT_EQ(text.c_str()[text.size()], '\0');
}

}  // namespace
}  // namespace korvo

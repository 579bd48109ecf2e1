#include "platform/BigBlocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>
#include <vector>

namespace korvo {
namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The heap grows by the room asked for even where freed chunks could serve a
// small block, as a started program's heap has them, and keeps what is freed:
// a conversion's objects then come from that room.
TEST(BigBlocks, TheHeapGrowsByTheRoomAskedForAndKeepsIt) {
  std::vector<void*> blocks;
  for (int i = 0; i < 400; ++i) blocks.push_back(std::malloc(std::size_t(64 + i * 512)));
  for (std::size_t i = 0; i < blocks.size(); i += 2) std::free(blocks[i]);
  constexpr std::size_t kRoom = std::size_t(96) << 20;
  GrowHeapOnHugePages(kRoom);
  EXPECT_GE(mallinfo2().keepcost, kRoom);
  const std::size_t mappings = mallinfo2().hblks;
  void* volatile big = std::malloc(std::size_t(20) << 20);
  EXPECT_EQ(mallinfo2().hblks, mappings) << "a block below 32 MB comes from the heap, not a mapping of its own";
  std::free(big);
  EXPECT_GE(mallinfo2().keepcost, kRoom) << "what is freed stays in the heap";
  for (std::size_t i = 1; i < blocks.size(); i += 2) std::free(blocks[i]);
}
#endif

}  // namespace
}  // namespace korvo

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/PictureMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace picturememorytests {

// A stream of pictures of one size reuses the memory of the one before, so that no picture faults its memory in
// afresh; what is kept stays bounded.
TEST(PictureMemory, APictureOfTheSameSizeReusesTheLastOnesMemoryAndKeptBlocksStayBounded)
{
    const size_t pictureBytes = picturememory::smallestKeptBlock + 4096;
    const uint8_t* first;
    {
        Bitmap picture = Bitmap::uninitialised(int(pictureBytes / 4), 1);
        first = picture.pixels.data();
    }
    Bitmap next = Bitmap::uninitialised(int(pictureBytes / 4), 1);
    EXPECT_EQ(next.pixels.data(), first);
    // Another size is never handed a kept block of the wrong size.
    void* other = picturememory::allocate(pictureBytes + 4096);
    EXPECT_NE(other, static_cast<const void*>(first));

    std::vector<std::pair<void*, size_t>> blocks;
    for (size_t i = 0; i <= picturememory::keptBlocks; ++i) {
        const size_t bytes = picturememory::smallestKeptBlock + 8192 * (i + 2);
        blocks.emplace_back(picturememory::allocate(bytes), bytes);
    }
    for (const auto& [block, bytes] : blocks)
        picturememory::release(block, bytes);
    EXPECT_EQ(picturememory::keptCount(), picturememory::keptBlocks);
    // Small blocks go back to the allocator.
    picturememory::release(picturememory::allocate(1024), 1024);
    EXPECT_EQ(picturememory::keptCount(), picturememory::keptBlocks);
    picturememory::release(other, pictureBytes + 4096);
    // The oldest kept block made room: the newest two sizes are served from what is kept.
    void* newest = picturememory::allocate(pictureBytes + 4096);
    EXPECT_EQ(newest, other);
    picturememory::release(newest, pictureBytes + 4096);
}

}

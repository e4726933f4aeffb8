/*
 * Tests pixel buffers and the audio session. A pool hands back the memory of freed buffers, and
 * buffers made from caller bytes keep their own copy. Bi-planar buffers get a chroma plane of half
 * the size, rounded up. A BGRA buffer converts to an opaque RGBA bitmap, and the shared audio
 * session reports the preferred sample rate only while it is active.
 */
#include "platform/av/media/AudioSession.h"
#include "platform/av/media/PixelBufferBitmap.h"
#include "platform/av/media/PixelBufferPool.h"

#include <gtest/gtest.h>

using namespace av;

TEST(PixelBufferPool, ReusesTheMemoryOfBuffersThatWentAway)
{
    auto pool = PixelBufferPool::create(640, 360, PixelFormat::BGRA32);
    auto first = pool->createPixelBuffer();
    const uint8_t* memory = first->baseAddress();
    EXPECT_GE(first->bytesPerRow(), 640u * 4);
    first.reset();
    EXPECT_EQ(pool->freeCount(), 1u);
    auto second = pool->createPixelBuffer();
    EXPECT_EQ(second->baseAddress(), memory);
    EXPECT_EQ(pool->freeCount(), 0u);

    // A buffer may outlive its pool.
    pool.reset();
    second.reset();
}

TEST(PixelBuffer, CopiesForeignBytesAndLaysOutBiPlanarPlanes)
{
    std::vector<uint8_t> bytes(3 * 2 * 4 + 4, 0);   // rows of 14 bytes, 2 of them padding
    bytes[14 + 4] = 0x11;                           // pixel (1, 1): blue
    auto buffer = PixelBuffer::createWithBytes(3, 2, PixelFormat::BGRA32, bytes.data(), 14);
    ASSERT_TRUE(buffer);
    // Clearing the source byte after creation shows that the buffer read from its own copy and not
    // from the caller's vector.
    bytes[14 + 4] = 0;
    EXPECT_EQ(buffer->bgraPixel(1, 1) & 0xff, 0x11u);

    auto nv12 = PixelBuffer::create(5, 3, PixelFormat::BiPlanar420FullRange);
    ASSERT_EQ(nv12->planeCount(), 2);
    // The chroma plane is half the luma plane, rounded up: a 5 x 3 buffer gives (5+1)/2 = 3 by
    // (3+1)/2 = 2.
    EXPECT_EQ(nv12->widthOfPlane(1), 3);
    EXPECT_EQ(nv12->heightOfPlane(1), 2);
    nv12->fill(255, 255, 255, 255);
    EXPECT_EQ(nv12->baseAddressOfPlane(0)[0], 255);
    // White fills luma with 255 and chroma with the neutral 128.
    EXPECT_EQ(nv12->baseAddressOfPlane(1)[0], 128);
}

TEST(PixelBuffer, OpaqueBitmapSwapsRedAndBlueAndSkipsRowPadding)
{
    // Rows of 10 bytes, 2 of them padding; the second pixel of each row is half transparent.
    const std::vector<uint8_t> bytes = {10, 20, 30, 255, 40, 50, 60, 128, 0xee, 0xee,
                                        70, 80, 90, 255, 1,  2,  3,  0,   0xee, 0xee};
    auto buffer = PixelBuffer::createWithBytes(2, 2, PixelFormat::BGRA32, bytes.data(), 10);
    ASSERT_TRUE(buffer);
    const Bitmap bitmap = opaqueBitmapFromBGRA(*buffer);
    ASSERT_EQ(bitmap.width, 2);
    ASSERT_EQ(bitmap.height, 2);
    // Each BGRA pixel becomes RGBA with alpha forced to 255, so the 128 and 0 alphas both end up
    // 255. The 0xee padding bytes appear nowhere in the result.
    EXPECT_EQ(bitmap.pixels, (PixelBytes{30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255, 3, 2, 1, 255}));
}

TEST(AudioSession, HardwareRateFollowsThePreferredRateWhileActive)
{
    AudioSession& session = AudioSession::sharedInstance();
    session.setCategory(AudioSession::categoryAmbient);
    EXPECT_EQ(session.category(), AudioSession::categoryAmbient);
    session.setPreferredSampleRate(48000);
    // While inactive, the session reports 44100 and not the preferred 48000.
    EXPECT_EQ(session.sampleRate(), 44100);
    session.setActive(true);
    EXPECT_EQ(session.sampleRate(), 48000);
    session.setActive(false);
    // The shared session outlives this test, so it is deactivated and its preferred rate set back
    // to 0.
    session.setPreferredSampleRate(0);
}

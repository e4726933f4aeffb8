/*
 * Exercises pixel buffers, their pools, the BGRA to bi-planar conversion and the shared audio
 * session. The pool tests check that freed memory is handed out again, that a threshold counts
 * only buffers still held, and that overlapping preparations make the wanted buffers once. The
 * buffer tests check copying around row padding, plane sizes, and the colour values the converter
 * writes. The audio test checks that the hardware rate takes the preferred rate only once the
 * session is active, and it puts the shared session back afterwards.
 */
#include "platform/av/media/codec/FrameScaler.h"
#include "platform/av/media/codec/PixelBufferBitmap.h"
#include "platform/av/media/codec/PixelBufferPool.h"
#include "platform/av/media/playback/AudioSession.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

namespace pixelbuffertests {

using namespace av;

TEST(PixelBufferPool, ReusesTheMemoryOfBuffersThatWentAway)
{
    auto pool = PixelBufferPool::create(640, 360, PixelFormat::BGRA32);
    auto first = pool->createPixelBuffer();
    const uint8_t* memory = first->baseAddress();
    // Rows may be padded, so the stride is at least width × 4 bytes of BGRA.
    EXPECT_GE(first->bytesPerRow(), 640u * 4);
    first.reset();
    EXPECT_EQ(pool->freeCount(), 1u);
    auto second = pool->createPixelBuffer();
    // The same address shows the released buffer's memory went to the free list and was handed out
    // again.
    EXPECT_EQ(second->baseAddress(), memory);
    EXPECT_EQ(pool->freeCount(), 0u);

    // A buffer may outlive its pool.
    pool.reset();
    second.reset();
}

// A camera's pool refuses a frame only while its consumers hold every buffer: buffers handed back make room
// again, however many frames have passed through.
TEST(PixelBufferPool, TheThresholdCountsOnlyBuffersStillHeld)
{
    constexpr size_t threshold = 3;
    auto pool = PixelBufferPool::create(64, 48, PixelFormat::BGRA32);
    std::vector<std::shared_ptr<PixelBuffer>> held;
    for (size_t i = 0; i < threshold; ++i)
        held.push_back(pool->createPixelBufferWithThreshold(threshold));
    // With three buffers held, a fourth request at threshold 3 returns null.
    EXPECT_EQ(pool->createPixelBufferWithThreshold(threshold), nullptr);
    held.pop_back();
    // With one handed back, each new buffer is a temporary released at once, so the count held
    // stays at two over all ten frames.
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_NE(pool->createPixelBufferWithThreshold(threshold), nullptr) << "frame " << frame;
    EXPECT_EQ(pool->inUseCount(), threshold - 1);
    held.clear();
    EXPECT_EQ(pool->inUseCount(), 0u);
}

// A photo size set several times in a row has the pool prepared several times at once: together they make the
// buffers asked for once, not each its own set, which with 48 MP pictures held gigabytes for a moment.
TEST(PixelBufferPool, PreparationsAtOnceMakeTheBuffersOnce)
{
    constexpr size_t wanted = 2;
    constexpr int preparations = 6;
    auto pool = PixelBufferPool::create(2048, 2048, PixelFormat::BGRA32, wanted);
    // The latch releases all six threads together, so their prepare calls overlap.
    std::latch start(preparations);
    std::vector<std::thread> threads;
    for (int i = 0; i < preparations; ++i)
        threads.emplace_back([&] {
            start.arrive_and_wait();
            pool->prepare(wanted, [] { return true; });
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(pool->freeCount(), wanted);
    // Two allocations in total show the overlapping calls made only the two buffers wanted, not
    // two each.
    EXPECT_EQ(pool->allocationCount(), wanted);
}

TEST(PixelBuffer, CopiesForeignBytesAndLaysOutBiPlanarPlanes)
{
    // Two rows of 14 bytes make 28 = 3 × 2 × 4 + 4. Offset 14 + 4 is the first byte of pixel 1 in
    // row 1, which in BGRA is blue.
    std::vector<uint8_t> bytes(3 * 2 * 4 + 4, 0);   // rows of 14 bytes, 2 of them padding
    bytes[14 + 4] = 0x11;                           // pixel (1, 1): blue
    auto buffer = PixelBuffer::createWithBytes(3, 2, PixelFormat::BGRA32, bytes.data(), 14);
    ASSERT_TRUE(buffer);
    // Clearing the source after creation shows that the buffer holds its own copy of the bytes.
    bytes[14 + 4] = 0;
    EXPECT_EQ(buffer->bgraPixel(1, 1) & 0xff, 0x11u);

    auto nv12 = PixelBuffer::create(5, 3, PixelFormat::BiPlanar420FullRange);
    ASSERT_EQ(nv12->planeCount(), 2);
    // The 4:2:0 chroma plane is half size rounded up: 5 wide gives 3, and 3 high gives 2.
    EXPECT_EQ(nv12->widthOfPlane(1), 3);
    EXPECT_EQ(nv12->heightOfPlane(1), 2);
    nv12->fill(255, 255, 255, 255);
    EXPECT_EQ(nv12->baseAddressOfPlane(0)[0], 255);
    // In full range, white is luma 255 with neutral chroma 128.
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
    // Blue and red trade places into RGBA order. Alpha becomes 255 even where it was 128 or 0, and
    // the 0xee padding bytes are dropped.
    EXPECT_EQ(bitmap.pixels, (PixelBytes{30, 20, 10, 255, 60, 50, 40, 255, 90, 80, 70, 255, 3, 2, 1, 255}));
}

// The camera's bi-planar frames are the BGRA picture coded as BT.601 in the buffer's range.
TEST(PixelBuffer, BGRAConvertsToBiPlanarInEitherRange)
{
    struct Case {
        uint8_t red, green, blue;
        PixelFormat format;
        int y, cb, cr;
    };
    // Full range spans 0–255 for both luma and chroma. Video range spans 16–235 for luma and
    // 16–240 for chroma, so white gives 235 and black gives 16. For pure red in full range, Y is
    // 0.299 × 255 ≈ 76.
    for (const Case& c : std::initializer_list<Case>{
             {255, 255, 255, PixelFormat::BiPlanar420FullRange, 255, 128, 128},
             {0, 0, 0, PixelFormat::BiPlanar420FullRange, 0, 128, 128},
             {255, 0, 0, PixelFormat::BiPlanar420FullRange, 76, 85, 255},
             {0, 0, 255, PixelFormat::BiPlanar420FullRange, 29, 255, 107},
             {255, 255, 255, PixelFormat::BiPlanar420VideoRange, 235, 128, 128},
             {0, 0, 0, PixelFormat::BiPlanar420VideoRange, 16, 128, 128},
             {255, 0, 0, PixelFormat::BiPlanar420VideoRange, 81, 90, 240},
             {0, 0, 255, PixelFormat::BiPlanar420VideoRange, 41, 240, 110},
         }) {
        SCOPED_TRACE(testing::Message() << int(c.red) << " " << int(c.green) << " " << int(c.blue) << " range "
                                        << int(c.format));
        auto picture = PixelBuffer::create(6, 4, PixelFormat::BGRA32);
        picture->fill(c.blue, c.green, c.red, 255);
        auto planes = PixelBuffer::create(6, 4, c.format);
        FrameScaler converter;
        ASSERT_TRUE(converter.convert(*picture, *planes).ok());
        // Reads row 1, column 3 of the luma plane, and bytes 2 and 3 of row 1 of the interleaved
        // chroma plane (the Cb, Cr pair for chroma column 1). All lie inside the uniform fill, and
        // the tolerance of 2 allows for rounding.
        EXPECT_NEAR(planes->baseAddressOfPlane(0)[planes->bytesPerRowOfPlane(0) + 3], c.y, 2);
        EXPECT_NEAR(planes->baseAddressOfPlane(1)[planes->bytesPerRowOfPlane(1) + 2], c.cb, 2);
        EXPECT_NEAR(planes->baseAddressOfPlane(1)[planes->bytesPerRowOfPlane(1) + 3], c.cr, 2);
    }
    auto picture = PixelBuffer::create(6, 4, PixelFormat::BGRA32);
    auto smaller = PixelBuffer::create(4, 4, PixelFormat::BiPlanar420FullRange);
    // Buffers of different sizes make the conversion report failure.
    EXPECT_FALSE(FrameScaler().convert(*picture, *smaller).ok());
}

TEST(AudioSession, HardwareRateFollowsThePreferredRateWhileActive)
{
    AudioSession& session = AudioSession::sharedInstance();
    session.setCategory(AudioSession::categoryAmbient);
    EXPECT_EQ(session.category(), AudioSession::categoryAmbient);
    session.setPreferredSampleRate(48000);
    // Before activation, the rate read back is still 44100 despite the preferred 48000.
    EXPECT_EQ(session.sampleRate(), 44100);
    session.setActive(true);
    EXPECT_EQ(session.sampleRate(), 48000);
    session.setActive(false);
    // Returns the shared session to inactive with no preferred rate, so later tests start from the
    // same state.
    session.setPreferredSampleRate(0);
}

}

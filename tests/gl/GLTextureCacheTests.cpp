/*
 * Tests PixelBuffer's plane layout and the textures GLTextureCache makes over a plane of a pixel
 * buffer. The tests check the upload of padded BGRA rows, rendered pixels read back through a
 * lock, a CPU write taking precedence over the texture, and refusals for sizes or planes a buffer
 * lacks. The fixture makes a context, makes it current, and creates a cache for it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gl/GLCacheTexture.h"
#include "platform/gl/GLContext.h"
#include "platform/gl/GLTextureCache.h"
#include "platform/gl/PixelBuffer.h"

namespace gltexturecachetests {

namespace {

class GLTextureCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto context = GLContext::create();
        ASSERT_TRUE(context.ok());
        m_context = *context;
        ASSERT_TRUE(m_context->makeCurrent().ok());
        auto cache = GLTextureCache::create(m_context);
        ASSERT_TRUE(cache.ok());
        m_cache = *cache;
    }
    void TearDown() override { GLContext::clearCurrent(); }

    // Records a failure but still dereferences the result.
    std::shared_ptr<PixelBuffer> bgraBuffer(int width, int height)
    {
        auto buffer = PixelBuffer::create(width, height, PixelFormat::BGRA32);
        EXPECT_TRUE(buffer.ok());
        return *buffer;
    }
    // A texture over the whole of plane 0, with RGBA inside GL and BGRA bytes outside; null after
    // recording the failure.
    std::shared_ptr<GLCacheTexture> textureFor(const std::shared_ptr<PixelBuffer>& buffer)
    {
        auto texture = m_cache->createTextureFromImage(buffer, GL_TEXTURE_2D, GL_RGBA, buffer->width(),
                                                       buffer->height(), GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0);
        EXPECT_TRUE(texture.ok()) << texture.error().message;
        return texture.ok() ? *texture : nullptr;
    }

    std::shared_ptr<GLContext> m_context;
    std::shared_ptr<GLTextureCache> m_cache;
};

}

TEST(PixelBuffer, PlanesHaveAlignedRowsAndHalfSizeChroma)
{
    auto bgra = PixelBuffer::create(3, 2, PixelFormat::BGRA32);
    ASSERT_TRUE(bgra.ok());
    EXPECT_EQ((*bgra)->planeCount(), 1u);
    // Rows are padded: 3 pixels * 4 bytes = 12, stored in a row of 64.
    EXPECT_EQ((*bgra)->bytesPerRow(), 64u);

    auto nv12 = PixelBuffer::create(5, 3, PixelFormat::BiPlanarYCbCr420FullRange);
    ASSERT_TRUE(nv12.ok());
    ASSERT_EQ((*nv12)->planeCount(), 2u);
    // The chroma plane is half size, rounded up: (5 + 1) / 2 = 3 wide and (3 + 1) / 2 = 2 high.
    EXPECT_EQ((*nv12)->widthOfPlane(1), 3);
    EXPECT_EQ((*nv12)->heightOfPlane(1), 2);
    // Plane 1 starts right after plane 0's 3 rows of 64 bytes: 192 bytes on.
    EXPECT_EQ((*nv12)->baseAddressOfPlane(1) - (*nv12)->baseAddressOfPlane(0), 64 * 3);

    // A zero side is refused.
    EXPECT_FALSE(PixelBuffer::create(0, 10, PixelFormat::BGRA32).ok());
    EXPECT_FALSE((*bgra)->unlockBaseAddress().ok()) << "an unlock without a lock is refused";
}

TEST_F(GLTextureCacheTest, UploadsPaddedBGRARows)
{
    auto source = bgraBuffer(3, 2);   // 12 bytes of pixels in rows of 64
    ASSERT_TRUE(source->lockBaseAddress().ok());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Row y starts at y * 64 bytes and pixel x is 4 bytes a pixel in.
            uint8_t* p = source->baseAddress() + y * source->bytesPerRow() + x * 4;
            p[0] = uint8_t(10 * x);        // blue
            p[1] = uint8_t(100 + y);       // green
            p[2] = uint8_t(200 + x + y);   // red
            p[3] = 255;
        }
    ASSERT_TRUE(source->unlockBaseAddress().ok());
    auto texture = textureFor(source);
    ASSERT_TRUE(texture);

    const auto framebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    // 3 pixels * 4 bytes = 12 bytes a row, a multiple of GL's default pack alignment of 4, so the
    // rows read back tightly packed.
    uint8_t rgba[2][3][4];
    // Row 0 that GL reads back is the buffer's first row in memory.
    glReadPixels(0, 0, 3, 2, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // The channels come back in RGBA order: the pixel at (1, 1), stored as B 10, G 101, R
            // 202, reads 202, 101, 10.
            EXPECT_EQ(rgba[y][x][0], 200 + x + y);
            EXPECT_EQ(rgba[y][x][1], 100 + y);
            EXPECT_EQ(rgba[y][x][2], 10 * x);
        }
}

TEST_F(GLTextureCacheTest, LockReadsWhatWasRenderedUnlessTheCPUWroteSince)
{
    auto target = bgraBuffer(3, 2);
    auto texture = textureFor(target);
    ASSERT_TRUE(texture);
    const auto framebuffer = GLFramebufferName::generate();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(), 0);
    glViewport(0, 0, 3, 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The pixel at x = 2, y = 1 in GL terms is the third pixel of the buffer's second row in
    // memory.
    glScissor(2, 1, 1, 1);   // the last pixel of the second row
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // A read-only lock shows what was rendered into the texture.
    ASSERT_TRUE(target->lockBaseAddress(PixelBuffer::LockReadOnly).ok());
    const uint8_t* first = target->baseAddress();
    // 64 bytes for the first row, plus 2 * 4 for the third pixel: byte 72.
    const uint8_t* last = target->baseAddress() + target->bytesPerRow() + 2 * 4;
    EXPECT_EQ(std::vector<int>(first, first + 4), (std::vector<int>{0, 0, 255, 255})) << "BGRA in memory";
    EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{255, 0, 0, 255}));
    ASSERT_TRUE(target->unlockBaseAddress(PixelBuffer::LockReadOnly).ok());

    // Writing under a full lock makes the CPU's bytes newer than the texture, so the next
    // read-only lock gives 7, not the rendered byte.
    ASSERT_TRUE(target->lockBaseAddress().ok());
    target->baseAddress()[0] = 7;
    ASSERT_TRUE(target->unlockBaseAddress().ok());
    ASSERT_TRUE(target->lockBaseAddress(PixelBuffer::LockReadOnly).ok());
    EXPECT_EQ(target->baseAddress()[0], 7) << "the CPU's write is newer than the texture";
    ASSERT_TRUE(target->unlockBaseAddress(PixelBuffer::LockReadOnly).ok());
}

TEST_F(GLTextureCacheTest, BindsBothPlanesOfABiPlanarBuffer)
{
    auto buffer = PixelBuffer::create(5, 3, PixelFormat::BiPlanarYCbCr420FullRange);
    ASSERT_TRUE(buffer.ok());
    // Plane 0 is the full-size 5 x 3 luma; plane 1 holds two bytes a sample at 3 x 2, hence
    // GL_LUMINANCE_ALPHA.
    auto luma =
        m_cache->createTextureFromImage(*buffer, GL_TEXTURE_2D, GL_LUMINANCE, 5, 3, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0);
    auto chroma = m_cache->createTextureFromImage(*buffer, GL_TEXTURE_2D, GL_LUMINANCE_ALPHA, 3, 2, GL_LUMINANCE_ALPHA,
                                                  GL_UNSIGNED_BYTE, 1);
    EXPECT_TRUE(luma.ok() && chroma.ok());
    EXPECT_FALSE(m_cache
                     ->createTextureFromImage(*buffer, GL_TEXTURE_2D, GL_LUMINANCE_ALPHA, 5, 3, GL_LUMINANCE_ALPHA,
                                              GL_UNSIGNED_BYTE, 1)
                     .ok())
        << "larger than the plane";
    EXPECT_FALSE(
        m_cache->createTextureFromImage(*buffer, GL_TEXTURE_2D, GL_LUMINANCE, 5, 3, GL_LUMINANCE, GL_UNSIGNED_BYTE, 2)
            .ok())
        << "no third plane";
}

}

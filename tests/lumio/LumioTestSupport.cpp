/*
 * Provides the helpers the Lumio tests share. These are an RGBA8 Pixels buffer with per-pixel
 * access, a colour comparison with a tolerance, and a RawSource that uploads pixels into its own
 * output texture and hands that texture to its targets. There is also a framebuffer reader and a
 * target that records calls. GL work goes through onQueue, which runs it on the video processing
 * queue and waits, so results can be read as soon as a call returns.
 */
#include <gtest/gtest.h>

#include "tests/lumio/LumioTestSupport.h"

#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"

Pixels Pixels::filled(int width, int height, Rgba colour)
{
    // Width and height are widened to size_t before multiplying, so the byte count is not computed
    // in int.
    Pixels pixels{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.set(x, y, colour);
    return pixels;
}

Rgba Pixels::at(int x, int y) const
{
    // Pixels are row-major at 4 bytes each, so (2, 1) in a 3-wide image starts at byte (1×3 + 2)×4
    // = 20.
    const uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Pixels::set(int x, int y, Rgba colour)
{
    uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(colour[size_t(i)]);
}

testing::AssertionResult near(const Rgba& actual, const Rgba& expected, int tolerance)
{
    for (size_t i = 0; i < 4; ++i) {
        // Rgba holds ints, so the difference can be negative before abs. A difference exactly
        // equal to tolerance still passes.
        if (std::abs(actual[i] - expected[i]) > tolerance) {
            return testing::AssertionFailure()
                << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ") is not ("
                << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
        }
    }
    return testing::AssertionSuccess();
}

namespace {

void upload(GLuint texture, int width, int height, const uint8_t* rgba)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are unpacked tightly for this upload, then the unpack alignment is set back to 4 for
    // later GL calls.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}

RawSource::RawSource(const Pixels& pixels) : m_size{double(pixels.width), double(pixels.height)}
{
    // The texture has to exist before the queued upload asks for its name.
    initializeOutputTextureIfNeeded();
    // Capturing pixels by reference holds only because onQueue waits for the upload before the
    // constructor returns.
    onQueue([&] { upload(m_outputTexture.name(), pixels.width, pixels.height, pixels.rgba.data()); });
}

RawSource::RawSource(int width, int height) : m_size{double(width), double(height)}
{
    initializeOutputTextureIfNeeded();
    // Null data gives the texture width×height storage with no defined contents.
    onQueue([&] { upload(m_outputTexture.name(), width, height, nullptr); });
}

void RawSource::push(MediaTime frameTime)
{
    onQueue([&] {
        // Copies are taken so the loop walks the targets as they were when it began, even if a
        // call changes m_targets.
        const auto targets = m_targets;
        const auto indices = m_targetTextureIndices;
        for (size_t i = 0; i < targets.size(); ++i) {
            // Each target is given the size before newFrameReadyAtTime, so it knows the size when
            // it draws.
            targets[i]->setInputSize(m_size, indices[i]);
            targets[i]->newFrameReadyAtTime(frameTime, indices[i]);
        }
    });
}

Pixels readFramebuffer(LumioFilter& filter)
{
    Pixels pixels;
    onQueue([&] {
        // The processing context is made current before any GL call on this thread.
        LumioOpenGLESContext::useImageProcessingContext();
        Size size = filter.sizeOfFBO();
        pixels.width = int(size.width);
        pixels.height = int(size.height);
        pixels.rgba.resize(size_t(pixels.width) * size_t(pixels.height) * 4);
        // Binding the filter's framebuffer makes glReadPixels read from it, using the size taken
        // from sizeOfFBO.
        filter.setOutputFBO();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, pixels.width, pixels.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.rgba.data());
    });
    return pixels;
}

void onQueue(const std::function<void()>& work) { runSynchronouslyOnVideoProcessingQueue(work); }

void RecordingTarget::newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex)
{
    // The frame is stored first, so m_onFrame receives a reference to the last entry of m_frames.
    m_frames.push_back({frameTime, textureIndex});
    if (m_onFrame)
        m_onFrame(m_frames.back());
}

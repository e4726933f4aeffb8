/*
 * Reads its input texture back as bytes. rawBytesForImage draws the texture offscreen on the
 * processing queue and reads it as RGBA, which the swizzling shader turns into BGRA when asked. It
 * then copies the rows into a buffer whose rows are padded to a multiple of 64 bytes.
 * colorAtLocation picks one pixel from such a copy, and newFrameReadyAtTime only calls the owner's
 * block.
 */
#include "src/Classes/MVLib/Lumio/Outputs/LumioRawDataOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "src/Classes/MVLib/Lumio/Core/LumioOffscreenDrawing.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioShaders.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPixelBufferTexture.h"

LumioRawDataOutput::LumioRawDataOutput(Size imageSize, bool resultsInBGRAFormat)
    : m_imageSize(imageSize),
      m_outputBGRA(resultsInBGRAFormat),
      m_bytesPerRow((size_t(imageSize.width) * 4 + 63) / 64 * 64)
{
    // Reading the framebuffer gives RGBA: swizzling while drawing makes it BGRA.
    runSynchronouslyOnVideoProcessingQueue([&] {
        m_drawing = std::make_unique<LumioOffscreenDrawing>(
            imageSize, m_outputBGRA ? kLumioBGRASwizzlingFragmentShaderString : kLumioPassthroughFragmentShaderString,
            "LumioRawDataOutput");
    });
}

LumioRawDataOutput::~LumioRawDataOutput()
{
    runSynchronouslyOnVideoProcessingQueue([this] { m_drawing.reset(); });
}

void LumioRawDataOutput::newFrameReadyAtTime(const MediaTime&, int)
{
    if (m_newFrameAvailableBlock)
        m_newFrameAvailableBlock();
}

const uint8_t* LumioRawDataOutput::rawBytesForImage()
{
    runSynchronouslyOnVideoProcessingQueue([this] {
        m_drawing->draw(m_inputTextureForDisplay.name());
        const int width = int(m_imageSize.width), height = int(m_imageSize.height);
        std::vector<uint8_t> packed(size_t(width) * size_t(height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, packed.data());
        // Padding bytes are zeroed, then each packed row of width*4 bytes is copied to its padded
        // place.
        m_bytes.assign(m_bytesPerRow * size_t(height), 0);
        for (int y = 0; y < height; ++y)
            std::memcpy(m_bytes.data() + size_t(y) * m_bytesPerRow, packed.data() + size_t(y) * size_t(width) * 4,
                        size_t(width) * 4);
    });
    // The bytes live in the output and are overwritten by the next call.
    return m_bytes.data();
}

LumioRawDataOutput::Color LumioRawDataOutput::colorAtLocation(Point location)
{
    const uint8_t* bytes = rawBytesForImage();
    const double width = m_imageSize.width, height = m_imageSize.height;
    const auto column = size_t(std::clamp(location.x, 0.0, width - 1));
    // Points outside the image clamp to the nearest edge pixel. With height 480, y = 10 reads
    // buffer row 470 and y = 0 reads row 479.
    const auto row = size_t(std::clamp(height - location.y, 0.0, height - 1));
    // Rows are the buffer's own stride apart, which may be longer than the pixels in them.
    const uint8_t* pixel = bytes + row * m_bytesPerRow + column * 4;
    if (m_outputBGRA)
        return {pixel[2], pixel[1], pixel[0], pixel[3]};
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

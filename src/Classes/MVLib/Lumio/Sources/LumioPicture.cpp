/*
 * Builds a still-picture source. The constructor decodes the image and uploads it once, and
 * processImageWithCompletionHandler later sends the picture's size and a frame to each target on
 * the processing queue. Without smooth scaling, the texture is taken from the shared texture pool
 * and handed back to it; with it, the texture is mipmapped. A one-slot semaphore lets one
 * processing run at a time. m_hasProcessedImage decides whether targets added later get a catch-up
 * frame.
 */
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/graphics/BitmapResampler.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Core/LumioTexturePool.h"

namespace {

// Rounds a side up to a power of two: 600 gives 1024, and 512 stays 512.
double nextPowerOfTwo(double side) { return std::pow(2.0, std::ceil(std::log2(side))); }

}

LumioPicture::LumioPicture(const Image& image, bool smoothlyScaleOutput)
{
    m_shouldSmoothlyScaleOutput = smoothlyScaleOutput;
    Result<BitmapRef> bitmap = image.bitmap();
    // An image that cannot be decoded is logged and leaves the picture without an upload.
    if (!bitmap.ok()) {
        zlog::error("Lumio: the picture's image cannot be decoded: ", bitmap.error().message);
        return;
    }
    if ((*bitmap)->isEmpty()) {
        ZASSERT(false, "Passed image must not be empty - it should be at least 1px tall and wide");
        return;
    }
    upload(**bitmap);
}

Result<std::shared_ptr<LumioPicture>> LumioPicture::withData(std::span<const uint8_t> data)
{
    Result<Image> image = Image::decode(data);
    if (!image.ok())
        return image.error();
    return makeLumio<LumioPicture>(*image);
}

Result<std::shared_ptr<LumioPicture>> LumioPicture::withContentsOfURL(const std::filesystem::path& path)
{
    Result<Image> image = Image::withContentsOfFile(path);
    if (!image.ok())
        return image.error();
    return makeLumio<LumioPicture>(*image);
}

void LumioPicture::upload(const Bitmap& bitmap)
{
    m_pixelSizeOfImage = {double(bitmap.width), double(bitmap.height)};
    Size sizeToDraw = m_pixelSizeOfImage;
    Size fitted = LumioOpenGLESContext::sizeThatFitsWithinATextureForSize(m_pixelSizeOfImage);
    // A picture larger than a texture allows is shrunk to the fitted size, which then also becomes
    // the reported size.
    if (!(fitted == m_pixelSizeOfImage)) {
        m_pixelSizeOfImage = fitted;
        sizeToDraw = fitted;
    }
    if (m_shouldSmoothlyScaleOutput)
        sizeToDraw = {nextPowerOfTwo(m_pixelSizeOfImage.width), nextPowerOfTwo(m_pixelSizeOfImage.height)};

    const int width = int(sizeToDraw.width), height = int(sizeToDraw.height);
    // Smooth scaling of a non-power-of-two size, such as 600x400 drawn at 1024x512, makes this
    // false. Targets are then not told that the input size is the texture size.
    m_textureIsImageSize = sizeToDraw == m_pixelSizeOfImage;
    Bitmap redrawn;
    const Bitmap* pixels = &bitmap;
    // The bitmap is resampled only when the drawn size differs from its own.
    if (width != bitmap.width || height != bitmap.height) {
        redrawn = resampleBitmap(bitmap, width, height);
        pixels = &redrawn;
    }
    // A picture made for one frame after another of its size takes that one's texture: no new storage to clear.
    if (!m_shouldSmoothlyScaleOutput)
        runSynchronouslyOnVideoProcessingQueue([&] {
            LumioOpenGLESContext::useImageProcessingContext();
            m_outputTexture = lumiotexturepool::take(Size{double(width), double(height)});
        });
    initializeOutputTextureIfNeeded();
    runSynchronouslyOnVideoProcessingQueue([&] {
        LumioOpenGLESContext::useImageProcessingContext();
        glBindTexture(GL_TEXTURE_2D, m_outputTexture.name());
        if (m_shouldSmoothlyScaleOutput)
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // RGBA rows are whole multiples of 4 bytes, so alignment 4 adds no padding.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels->pixels.data());
        if (m_shouldSmoothlyScaleOutput)
            glGenerateMipmap(GL_TEXTURE_2D);
        else
            lumiotexturepool::made(m_outputTexture.name(), Size{double(width), double(height)});
        glBindTexture(GL_TEXTURE_2D, 0);
    });
}

LumioPicture::~LumioPicture()
{
    // A mipmapped texture is no framebuffer's: it goes with the base class.
    if (m_shouldSmoothlyScaleOutput || !m_outputTexture)
        return;
    // The pooled texture's name goes back to the texture pool, with the context current, instead
    // of being deleted.
    runSynchronouslyOnVideoProcessingQueue([this] {
        LumioOpenGLESContext::useImageProcessingContext();
        lumiotexturepool::keep(m_outputTexture.take());
    });
}

bool LumioPicture::processImageWithCompletionHandler(std::function<void()> completion)
{
    m_hasProcessedImage = true;
    // wait(0) never blocks: it takes the one slot or fails at once, so a request made while
    // another is under way is dropped. m_hasProcessedImage is set even then.
    if (!m_imageUpdateSemaphore.wait(0)) {
        if (completion)
            completion();
        return false;
    }
    // The block keeps the picture alive until its frame has gone through.
    auto self = std::static_pointer_cast<LumioPicture>(shared_from_this());
    runAsynchronouslyOnVideoProcessingQueue([self, completion = std::move(completion)] {
        // A 1200x800 picture passes 1000 on its long side, so memory is conserved before the
        // frame.
        if (std::max(self->m_pixelSizeOfImage.width, self->m_pixelSizeOfImage.height) > conserveMemoryAboveSide)
            self->conserveMemoryForNextFrame();
        // Targets and indices are copied, so a target added or removed during a callback does not
        // shift the loop.
        const auto targets = self->m_targets;
        const auto indices = self->m_targetTextureIndices;
        for (size_t i = 0; i < targets.size(); ++i) {
            targets[i]->setCurrentlyReceivingMonochromeInput(false);
            targets[i]->setInputSize(self->m_pixelSizeOfImage, indices[i]);
            if (self->m_textureIsImageSize)
                targets[i]->setInputSizeIsTextureSize(indices[i]);
            targets[i]->newFrameReadyAtTime(MediaTime::indefinite(), indices[i]);
        }
        // The slot is given back only after every target got the frame, which lets the next
        // request through.
        self->m_imageUpdateSemaphore.signal();
        if (completion)
            completion();
    });
    return true;
}

void LumioPicture::addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation)
{
    LumioOutput::addTarget(target, textureLocation);
    // Before the first processing, or for a null target, there is nothing to catch up on.
    if (!m_hasProcessedImage || !target)
        return;
    // The catch-up frame draws: it runs where the GL context is current.
    runSynchronouslyOnVideoProcessingQueue([&] {
        target->setInputSize(m_pixelSizeOfImage, textureLocation);
        if (m_textureIsImageSize)
            target->setInputSizeIsTextureSize(textureLocation);
        target->newFrameReadyAtTime(MediaTime::indefinite(), textureLocation);
    });
}

void LumioPicture::removeAllTargets()
{
    LumioOutput::removeAllTargets();
    // Targets added after this get no catch-up frame until the picture is processed again.
    m_hasProcessedImage = false;
}

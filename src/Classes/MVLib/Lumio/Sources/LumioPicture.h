#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOutput.h"

// A still picture as a source: uploaded once when made (reduced to fit the largest texture, and with smooth
// scaling stretched to powers of two and mipmapped), then pushed through its targets whenever it is asked to.
// The image's orientation is not applied: the bitmap goes up as stored.
class LumioPicture : public LumioOutput {
public:
    // From encoded data, or a file's contents.
    static Result<std::shared_ptr<LumioPicture>> withData(std::span<const uint8_t> data);
    static Result<std::shared_ptr<LumioPicture>> withContentsOfURL(const std::filesystem::path& path);
    ~LumioPicture() override;

    // Pushes the picture through the targets on the processing queue (at once when on it) and then runs the
    // completion there. While an earlier request of this picture is still under way the request is dropped:
    // the completion runs at once on the caller's thread and the answer is NO.
    bool processImageWithCompletionHandler(std::function<void()> completion);
    void processImage() { processImageWithCompletionHandler(nullptr); }

    Size outputImageSize() const { return m_pixelSizeOfImage; }

    using LumioOutput::addTarget;
    // A target added after processing catches up at once with the picture's size and a frame.
    void addTarget(const std::shared_ptr<LumioInput>& target, int textureLocation) override;
    void removeAllTargets() override;

    static constexpr double conserveMemoryAboveSide = 1000;

protected:
    explicit LumioPicture(const Image& image, bool smoothlyScaleOutput = false);

private:
    void upload(const Bitmap& bitmap);

    Size m_pixelSizeOfImage;
    bool m_textureIsImageSize = false;   // not scaled up to powers of two for smooth scaling
    std::atomic<bool> m_hasProcessedImage = false;
    dispatch::Semaphore m_imageUpdateSemaphore{1};   // held while a processing is under way; never waited on
};

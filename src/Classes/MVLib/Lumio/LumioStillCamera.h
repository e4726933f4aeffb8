#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/LumioVideoCamera.h"

namespace av {
class PhotoOutput;
}

// A camera that also takes photos and pushes each through its targets, front camera included; a photo larger
// than the largest texture is scaled to fit first. Every handler is called exactly once, on the photo output's
// queue: with the result, or with the error (a capture while one is under way fails with code -11830). While a
// photo is taken no video frame enters the graph.
class LumioStillCamera : public LumioVideoCamera {
public:
    static constexpr int captureInProgressErrorCode = -11830;

    static std::shared_ptr<LumioStillCamera> create(av::SessionPreset preset = av::SessionPreset::Photo,
                                                    av::DevicePosition position = av::DevicePosition::Back);

    double jpegCompressionQuality() const { return m_jpegCompressionQuality; }
    void setJpegCompressionQuality(double quality) { m_jpegCompressionQuality = quality; }
    // The photo's metadata, while a capture's handler runs.
    const plist::Dict& currentCaptureMetadata() const { return m_currentCaptureMetadata; }

    // The handler learns that the photo has gone through the graph (no error), or why not.
    void capturePhotoProcessedUpToFilter(const std::shared_ptr<LumioOutput>& filter,
                                         std::function<void(const std::optional<Error>&)> handler);
    // The filter's output once the photo went through: as an image, JPEG at jpegCompressionQuality, or PNG.
    void capturePhotoAsImageProcessedUpToFilter(const std::shared_ptr<LumioOutput>& filter,
                                                std::function<void(const Image&, const std::optional<Error>&)> handler);
    void
    capturePhotoAsJPEGProcessedUpToFilter(const std::shared_ptr<LumioOutput>& filter,
                                          std::function<void(const plist::Data&, const std::optional<Error>&)> handler);
    void
    capturePhotoAsPNGProcessedUpToFilter(const std::shared_ptr<LumioOutput>& filter,
                                         std::function<void(const plist::Data&, const std::optional<Error>&)> handler);

    void removeInputsAndOutputs();
    const std::shared_ptr<av::PhotoOutput>& photoOutput() const { return m_photoOutput; }

protected:
    LumioStillCamera() = default;

private:
    class PhotoRequest;
    // Pushes the photo through the graph, waiting; false with the reason when it cannot be read.
    Result<void> pushPhoto(const plist::Data& file);
    void capturePhoto(std::function<void(const std::optional<Error>&)> whileHeld);

    std::shared_ptr<av::PhotoOutput> m_photoOutput;
    double m_jpegCompressionQuality = 0.8;
    plist::Dict m_currentCaptureMetadata;
    std::atomic<bool> m_capturing{false};
};

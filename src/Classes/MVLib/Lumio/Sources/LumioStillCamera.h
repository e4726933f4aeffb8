#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioVideoCamera.h"

namespace av {
class PhotoOutput;
class PixelBuffer;
class SampleBuffer;
}

// A camera frame (BGRA) scaled to `finalSize` as a new BGRA buffer in a ready sample buffer, timed as a still
// photo is (duration and presentation time 1/30 s); null for a frame of another kind or an empty size.
std::shared_ptr<av::SampleBuffer> LumioCreateResizedSampleBuffer(const av::PixelBuffer& cameraFrame, Size finalSize);
// A BGRA photo as bi-planar 4:2:0 full range (BT.601) in a ready sample buffer timed as a still photo; null for a
// buffer of another kind.
std::shared_ptr<av::SampleBuffer> LumioCreatePlanarSampleBuffer(const av::PixelBuffer& photo);

// A camera that also takes photos and pushes each through its targets, front camera included; a photo larger
// than the largest texture is scaled to fit first. Every handler is called exactly once, on the photo output's
// queue: with the result, or with the error (a capture while one is under way fails with code -11830). While a
// photo is taken no video frame enters the graph.
class LumioStillCamera : public LumioVideoCamera {
public:
    static constexpr int captureInProgressErrorCode = -11830;

    // `configure` runs first inside the session's configuration, before the photo output is added.
    static std::shared_ptr<LumioStillCamera> create(av::SessionPreset preset = av::SessionPreset::Photo,
                                                    av::DevicePosition position = av::DevicePosition::Back,
                                                    const std::function<void(LumioVideoCamera&)>& configure = {});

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

    // Takes no photo: the camera hands its photos to the filters as BGRA, which a raw sample would need
    // untouched. Logs so and never calls the handler.
    static constexpr const char* sampleBufferCaptureUnavailableMessage =
        "If you want to use the method capturePhotoAsSampleBufferWithCompletionHandler:, you must comment out the line "
        "in LumioStillCamera in the method initWithSessionPreset:cameraPosition: which sets the "
        "CVPixelBufferPixelFormatTypeKey, as well as uncomment the rest of the method "
        "capturePhotoAsSampleBufferWithCompletionHandler:. However, if you do this you cannot use any of the photo "
        "capture methods to take a photo if you also supply a filter.";
    void capturePhotoAsSampleBufferWithCompletionHandler(
        std::function<void(const std::shared_ptr<av::SampleBuffer>&, const std::optional<Error>&)> handler);

    void removeInputsAndOutputs();
    const std::shared_ptr<av::PhotoOutput>& photoOutput() const { return m_photoOutput; }
    // How photos enter the graph: bi-planar 4:2:0 (full range) while the camera captures as YUV, which it does
    // only where the GPU takes red textures; BGRA otherwise, and for a photo too large for a texture, which
    // is scaled to fit first.
    uint32_t photoPixelFormat() const { return m_photoPixelFormat; }

protected:
    LumioStillCamera() = default;

private:
    class PhotoRequest;
    // Pushes the photo through the graph, waiting; false with the reason when it cannot be read.
    Result<void> pushPhoto(const plist::Data& file);
    void capturePhoto(std::function<void(const std::optional<Error>&)> whileHeld);

    std::shared_ptr<av::PhotoOutput> m_photoOutput;
    uint32_t m_photoPixelFormat = av::pixelformat::BGRA32;
    double m_jpegCompressionQuality = 0.8;
    plist::Dict m_currentCaptureMetadata;
    std::atomic<bool> m_capturing{false};
};

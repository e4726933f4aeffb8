#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/PhotoCaptureDelegate.h"
#include "platform/av/capture/PhotoSettings.h"
#include "platform/foundation/Result.h"

namespace av {

class PhotoDelivery;
class PhotoOutput;
class PhotoPipeline;
class PixelBufferPool;

// Taking a photo: a request is checked against what the output and its camera support, its settings are resolved
// (dimensions, flash, live movie, depth and matte) and the photo's description is taken from the camera, then it
// goes to the pipeline, whose stages the delivery runs. Runs on the caller's thread and throws on misuse, where
// the delivery runs on the pipeline's queues and only reports. Held by the output it takes photos for.
class PhotoCapture {
public:
    struct Parts {
        PhotoOutput& output;
        PhotoPipeline& pipeline;
        PhotoDelivery& delivery;
        // The output's pool of sensor pictures of a size, made anew when the size changes.
        std::function<std::shared_ptr<PixelBufferPool>(Dimensions)> picturePool;
    };

    explicit PhotoCapture(Parts parts) : m_parts(std::move(parts)) {}

    void capturePhoto(const PhotoSettings& settings, std::weak_ptr<PhotoCaptureDelegate> delegate);
    // The next request fails with this error.
    void simulateNextCaptureError(Error error);

private:
    Parts m_parts;
    std::mutex m_mutex;   // guards the three below
    std::set<int64_t> m_usedSettings;
    std::optional<Error> m_nextError;
    double m_lastPhotoFrameTime = -1e300;   // the sensor frame the last photo took, on the run loop's clock
};

}

#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/MediaTime.h"

namespace dispatch {
class SerialQueue;
}

namespace av {

class CaptureConnection;
class CaptureDevice;
class FrameClock;
class FrameScaler;
class PixelBufferPool;
class PreviewLayer;

// A capture session's frames: a clock at the camera's frame rate (FrameClock) renders the synthetic scene once
// per frame into the sensor's buffers and hands it to the video-data outputs and the preview layers of the
// session's connections, telling outputs of the frames they missed. The session's one hot path, and the only
// part that works off the main thread (on the capture queue, on the real clock). Held by the session; its state
// is guarded by the session's mutex, under which the ...Locked calls are made.
class CaptureSessionFrames {
public:
    struct Graph {
        std::mutex& mutex;
        const std::vector<std::shared_ptr<CaptureConnection>>& connections;
        const std::vector<std::weak_ptr<PreviewLayer>>& layers;
        // The camera of the session's video input, if any; asked under the mutex.
        std::function<std::shared_ptr<CaptureDevice>()> videoDevice;
    };

    explicit CaptureSessionFrames(Graph graph);
    ~CaptureSessionFrames();

    bool isRunningLocked() const { return m_timer != nullptr; }
    // Frames of the session's camera from now on, while `owner` (the session) lives; none without a camera.
    void startLocked(std::weak_ptr<const void> owner);
    // Renders under way for this run are dropped.
    void stopLocked();
    // Returns once no frame is being rendered (at once on the capture queue itself).
    void waitForRenders();
    // Frames made since the session was created.
    int64_t frameCount() const { return m_frameCount.load(); }

private:
    struct Consumers;
    void tick();
    void produceFrame(const std::shared_ptr<CaptureDevice>& device, const Consumers& consumers, int64_t number,
                      MediaTime presentationTime, MediaTime duration, double sceneTime);
    // A buffer of the sensor's pool for frames of this size and format (the outputs' BGRA or bi-planar ones, or
    // the preview's), none while all of them are held downstream.
    std::shared_ptr<PixelBuffer> takeFrameBuffer(int width, int height, PixelFormat format, bool forPreview);

    Graph m_graph;
    std::weak_ptr<const void> m_owner;
    std::unique_ptr<FrameClock> m_timer;
    std::shared_ptr<CaptureDevice> m_device;
    double m_start = 0;
    MediaTime m_duration;
    int64_t m_lastFrameIndex = -1;   // the last frame time a firing has taken, to tell the ones missed since
    uint64_t m_generation = 0;       // bumped whenever frames stop, so renders of an older run are dropped

    std::shared_ptr<dispatch::SerialQueue> m_captureQueue;
    std::atomic<int> m_rendersPending{0};
    std::atomic<int64_t> m_frameCount{0};
    std::shared_ptr<PixelBufferPool> m_framePool;     // guarded by the mutex
    std::shared_ptr<PixelBufferPool> m_previewPool;   // guarded by the mutex
    std::shared_ptr<PixelBufferPool> m_planarPool;    // guarded by the mutex
    std::unique_ptr<FrameScaler> m_planarConverter;   // frames are made one at a time
    double m_lastPreviewTime = -1e300;                // frames are made one at a time (main thread or capture queue)
};

}

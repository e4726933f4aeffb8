#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"

namespace av {

class CaptureConnection;
class CaptureSession;

enum class VideoGravity { Resize, ResizeAspect, ResizeAspectFill };
// The platform's name of a gravity ("AVLayerVideoGravityResizeAspectFill").
std::string videoGravityName(VideoGravity gravity);

// Shows a session's camera frames in a rectangle of the screen: turned and mirrored by its connection (upright
// portrait, and mirrored for the front camera, unless told otherwise), fitted by its gravity. Converts between
// points of the layer and the camera's points of interest. Frames arrive on the session's capture thread; the
// frame handler is called on the main queue.
class PreviewLayer : public std::enable_shared_from_this<PreviewLayer> {
public:
    static std::shared_ptr<PreviewLayer> layerWithSession(std::shared_ptr<CaptureSession> session);
    ~PreviewLayer();

    std::shared_ptr<CaptureSession> session() const;
    void setSession(std::shared_ptr<CaptureSession> session);
    // Null while the session has no camera input.
    std::shared_ptr<CaptureConnection> connection() const;

    VideoGravity videoGravity() const;
    void setVideoGravity(VideoGravity gravity);
    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return {Point{}, frame().size}; }

    // The camera's point of interest (0 to 1 across the sensor's landscape frame) under a point of the layer,
    // and back.
    Point captureDevicePointOfInterestForPoint(Point layerPoint) const;
    Point pointForCaptureDevicePointOfInterest(Point pointOfInterest) const;
    // Where the picture lies in the layer's bounds.
    Rect pictureRect() const;

    // The last frame as the sensor gave it, and as the layer shows it.
    std::shared_ptr<const PixelBuffer> currentSensorFrame() const;
    std::shared_ptr<PixelBuffer> currentFrame() const;
    MediaTime currentFrameTime() const;
    int64_t framesShown() const;
    void setFrameHandler(std::function<void()> handler);

private:
    friend class CaptureSession;
    friend class CaptureSessionFrames;   // shows the session's frames
    PreviewLayer() = default;
    void setConnection(std::shared_ptr<CaptureConnection> connection);
    void showFrame(std::shared_ptr<const PixelBuffer> frame, MediaTime presentationTime);
    Size shownPictureSize() const;

    mutable std::mutex m_mutex;   // guards everything below
    std::shared_ptr<CaptureSession> m_session;
    std::shared_ptr<CaptureConnection> m_connection;
    VideoGravity m_gravity = VideoGravity::ResizeAspect;
    Rect m_frame;
    std::shared_ptr<const PixelBuffer> m_sensorFrame;
    MediaTime m_frameTime = MediaTime::invalid();
    int64_t m_framesShown = 0;
    std::function<void()> m_frameHandler;
    bool m_handlerPending = false;
};

}

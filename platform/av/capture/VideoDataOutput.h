#pragma once
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/av/capture/CaptureOutput.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/dispatch/Dispatch.h"

namespace av {

class CaptureConnection;
class VideoDataOutput;

class VideoDataOutputDelegate {
public:
    virtual ~VideoDataOutputDelegate() = default;
    virtual void captureOutputDidOutputSampleBuffer(VideoDataOutput&, const std::shared_ptr<SampleBuffer>&,
                                                    CaptureConnection&)
    {
    }
    // A frame that came while the delegate was still busy with the one before, with late frames discarded.
    virtual void captureOutputDidDropSampleBuffer(VideoDataOutput&, const std::shared_ptr<SampleBuffer>&,
                                                  CaptureConnection&)
    {
    }
};

// Hands every camera frame to its delegate, on the delegate's queue, as a sample buffer in the output's pixel
// format (BGRA, or bi-planar 4:2:0 in video or full range) turned and mirrored as its connection says (the sensor's own
// orientation is LandscapeRight; the simulated sensor draws each frame in the connection's orientation, so no frame is
// copied). Frames and drop reports reach the delegate one at a time, in the order the camera made them, on any
// queue. With late frames discarded (the default), a frame that comes while the delegate has not yet handled the
// frames of a quarter second (and at least two) before it is dropped and reported as dropped; up to then the
// camera keeps its buffers for them, so that a delegate whose thread waits a while for a core loses nothing.
// Otherwise frames wait.
class VideoDataOutput : public CaptureOutput {
public:
    static std::shared_ptr<VideoDataOutput> create();

    // Bi-planar 4:2:0 video range ('420v') and full range ('420f'), and 32-bit BGRA; BGRA until set.
    std::vector<uint32_t> availableVideoPixelFormatTypes() const
    {
        return {pixelformat::BiPlanar420VideoRange, pixelformat::BiPlanar420FullRange, pixelformat::BGRA32};
    }
    uint32_t videoPixelFormat() const { return m_pixelFormat; }
    // Throws PlatformException for a format not available.
    void setVideoPixelFormat(uint32_t pixelFormat);

    bool alwaysDiscardsLateVideoFrames() const { return m_discardsLateFrames; }
    void setAlwaysDiscardsLateVideoFrames(bool discard) { m_discardsLateFrames = discard; }

    // The delegate is not retained; the queue is kept through its dispatcher.
    void setSampleBufferDelegate(std::weak_ptr<VideoDataOutputDelegate> delegate, dispatch::Queue& queue);
    std::shared_ptr<VideoDataOutputDelegate> sampleBufferDelegate() const;

    VideoOrientation defaultVideoOrientation() const override { return VideoOrientation::LandscapeRight; }
    bool acceptsMediaType(MediaType mediaType) const override { return mediaType == MediaType::Video; }

    // From the session, before it draws a frame lasting `duration`: whether the frame would reach the delegate. A
    // frame that would be dropped is reported with dropFrame and never drawn.
    bool wantsFrame(MediaTime duration) const;
    // From the session: one frame of the sensor, already turned and mirrored as the connection delivers it
    // (the sensor draws it so), handed on as it is.
    void deliverFrame(const std::shared_ptr<PixelBuffer>& frame, MediaTime presentationTime, MediaTime duration,
                      const std::shared_ptr<CaptureConnection>& connection);
    // From the session: a frame of the sensor that could not be made, reported to the delegate as dropped (its
    // sample has the times and the reason but no picture).
    void dropFrame(MediaTime presentationTime, MediaTime duration, DroppedFrameReason reason,
                   const std::shared_ptr<CaptureConnection>& connection);

private:
    struct Delivery;
    VideoDataOutput() = default;
    // The way to the delegate on its queue, or nothing when either is gone.
    std::shared_ptr<Delivery> delivery() const;
    // Puts a frame or a drop report in line for the delegate, and has the queue hand them on when it is not already.
    void send(const std::shared_ptr<Delivery>& delivery, std::shared_ptr<SampleBuffer> sample,
              std::shared_ptr<CaptureConnection> connection);
    void handOn(const std::shared_ptr<Delivery>& delivery);

    std::atomic<bool> m_discardsLateFrames{true};
    std::atomic<uint32_t> m_pixelFormat{pixelformat::BGRA32};
    mutable std::mutex m_mutex;             // guards the delivery
    std::shared_ptr<Delivery> m_delivery;   // a new one with each delegate
};

}

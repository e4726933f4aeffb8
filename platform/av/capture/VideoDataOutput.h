#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/av/capture/CaptureOutput.h"
#include "platform/av/media/SampleBuffer.h"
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
// copied). With late frames discarded (the default), a frame that arrives while the delegate still holds an earlier one
// is dropped and reported as dropped; otherwise frames wait on the queue.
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

    // From the session, before it draws a frame: whether the frame would reach the delegate. A frame that
    // would be dropped is reported with dropFrame and never drawn.
    bool wantsFrame() const;
    // From the session: one frame of the sensor, already turned and mirrored as the connection delivers it
    // (the sensor draws it so), handed on as it is.
    void deliverFrame(const std::shared_ptr<PixelBuffer>& frame, MediaTime presentationTime, MediaTime duration,
                      const std::shared_ptr<CaptureConnection>& connection);
    // From the session: a frame of the sensor that could not be made in time, reported to the delegate as
    // dropped (its sample has the times but no picture).
    void dropFrame(MediaTime presentationTime, MediaTime duration,
                   const std::shared_ptr<CaptureConnection>& connection);

private:
    VideoDataOutput() = default;
    // The delegate and its queue, or nothing when either is gone.
    std::pair<std::weak_ptr<VideoDataOutputDelegate>, dispatch::Queue::Dispatcher> target() const;
    void reportDrop(const dispatch::Queue::Dispatcher& dispatcher,
                    const std::weak_ptr<VideoDataOutputDelegate>& delegate, const std::shared_ptr<SampleBuffer>& sample,
                    const std::shared_ptr<CaptureConnection>& connection);

    std::atomic<bool> m_discardsLateFrames{true};
    std::atomic<uint32_t> m_pixelFormat{pixelformat::BGRA32};
    mutable std::mutex m_mutex;   // guards the delegate and its dispatcher
    std::weak_ptr<VideoDataOutputDelegate> m_delegate;
    dispatch::Queue::Dispatcher m_dispatcher;
    std::shared_ptr<std::atomic<int>> m_framesAtDelegate = std::make_shared<std::atomic<int>>(0);
};

}

#pragma once
#include "src/Classes/TurboRecorder/ZTCaptureManagerDelegate.h"

#include <functional>
#include <memory>

class TurboHandOffHost;
class ZTCaptureManager;

// The Turbo recorder's messages as the capture screen sees them: each comes from one of the recorder's queues
// and is moved to the main queue, where it changes the screen's counts and its activity indicator.
class TurboRecorderReports : public ZTCaptureManagerDelegate,
                             public std::enable_shared_from_this<TurboRecorderReports> {
public:
    // The screen the messages go to (not retained).
    void setHost(std::weak_ptr<TurboHandOffHost> host) { m_host = std::move(host); }
    // The recorder the messages come from (not retained), which tells whether a refused take is still the one asked.
    void setRecorder(std::weak_ptr<const ZTCaptureManager> recorder) { m_recorder = std::move(recorder); }

    void captureManagerDidCaptureOneImage() override;
    void captureManagerDidStartMergingVideos() override;
    void captureManagerDidFinishMergingVideos() override;
    void captureManagerDidFinishRecordingAtPath(const std::string& path) override;
    void captureManagerDidFailWriting(const Error& error) override;
    void captureManagerDidCorrectFramesCount(int64_t framesCount) override;
    void captureManagerDidLoseFrames(int64_t frames) override;
    void captureManagerDidLoseCameraFormat() override;
    void captureManagerDidRefuseSubSession(uint64_t take) override;

private:
    void onMain(std::function<void(TurboHandOffHost&)> work);

    // Written on the main thread before a recording starts, read on the main queue.
    std::weak_ptr<TurboHandOffHost> m_host;
    std::weak_ptr<const ZTCaptureManager> m_recorder;   // set once, before the recorder has this as its delegate
};

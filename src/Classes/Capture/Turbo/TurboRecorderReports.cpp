#include "src/Classes/Capture/Turbo/TurboRecorderReports.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "src/Classes/Capture/Turbo/TurboHandOffHost.h"
#include "src/Classes/TurboRecorder/ZTCaptureManager.h"

void TurboRecorderReports::onMain(std::function<void(TurboHandOffHost&)> work)
{
    std::weak_ptr<TurboRecorderReports> weak = weak_from_this();
    dispatch::mainQueue().async([weak, work = std::move(work)] {
        if (auto self = weak.lock())
            if (auto host = self->m_host.lock())
                work(*host);
    });
}

void TurboRecorderReports::captureManagerDidCaptureOneImage()
{
    onMain([](TurboHandOffHost& host) { host.turboFrameRecorded(); });
}

// The nib's start/stop button stays out of sight: the shutter stands in its place, and a run started while the
// movies are joined waits on the recorder's queue for the join.
void TurboRecorderReports::captureManagerDidStartMergingVideos()
{
    onMain([](TurboHandOffHost& host) { host.showActivityIndicator(); });
}

void TurboRecorderReports::captureManagerDidFinishMergingVideos()
{
    onMain([](TurboHandOffHost& host) {
        host.hideActivityIndicator();
        host.turboTakeEnded();
    });
}

void TurboRecorderReports::captureManagerDidFinishRecordingAtPath(const std::string&)
{
    onMain([](TurboHandOffHost& host) {
        host.hideActivityIndicator();
        host.turboTakeEnded();
        zlog::info("Recording Finished");
        // The recording's thumbnails are made: the library button shows its newest.
        host.updateReviewButtonState();
    });
}

void TurboRecorderReports::captureManagerDidFailWriting(const Error& error)
{
    onMain([error](TurboHandOffHost& host) { host.turboRecordingNotWritten(error); });
}

void TurboRecorderReports::captureManagerDidCorrectFramesCount(int64_t framesCount)
{
    onMain([framesCount](TurboHandOffHost& host) { host.turboFramesKept(framesCount); });
}

void TurboRecorderReports::captureManagerDidLoseFrames(int64_t frames)
{
    onMain([frames](TurboHandOffHost& host) { host.turboFramesLost(frames); });
}

void TurboRecorderReports::captureManagerDidLoseCameraFormat()
{
    onMain([](TurboHandOffHost& host) { host.turboCameraTaken(); });
}

void TurboRecorderReports::captureManagerDidRefuseSubSession(uint64_t take)
{
    onMain([take, recorder = m_recorder](TurboHandOffHost& host) {
        // A stop, or a stop and another start, came meanwhile: the refusal is of a take no run waits for now.
        if (const auto asked = recorder.lock(); asked && asked->isTakeAsked(take))
            host.turboTakeRefused();
    });
}

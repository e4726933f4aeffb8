#pragma once
#include <string>

// What the Turbo recorder tells its owner. Each message comes on the queue of the step that sends it (a frame on
// the capture queue, the others on the recorder's or the thumbnails' queue); the receiver moves to main itself.
class ZTCaptureManagerDelegate {
public:
    virtual ~ZTCaptureManagerDelegate() = default;
    // One frame was appended.
    virtual void captureManagerDidCaptureOneImage() {}
    virtual void captureManagerDidStartMergingVideos() {}
    // The end-of-recording step has ended and the thumbnails are made.
    virtual void captureManagerDidFinishMergingVideos() {}
    virtual void captureManagerDidFinishRecordingAtPath(const std::string& /*path*/) {}
};

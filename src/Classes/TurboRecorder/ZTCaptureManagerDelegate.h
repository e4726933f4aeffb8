#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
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
    // The running sub-session's movie cannot be written (a full disk, for one): its frames are lost, and the
    // recording stays as it was before it. Sent once, on the capture queue.
    virtual void captureManagerDidFailWriting(const Error& /*error*/) {}
    // The recording holds `framesCount` frames, not as many as were reported appended: a sub-session ended
    // without a record, or kept only the frames on disk when its movie could not be finished.
    virtual void captureManagerDidCorrectFramesCount(int64_t /*framesCount*/) {}
    // After a failed write, once the sub-session has ended: the frames of it that its movie does not hold because of
    // the failure (taken into a part of the movie that could not be kept, or refused once the writer had failed).
    // Sent once, after captureManagerDidCorrectFramesCount and before the finishing messages.
    virtual void captureManagerDidLoseFrames(int64_t /*frames*/) {}
    // The camera no longer gives the running sub-session's frame format (another user of the camera set its own):
    // those frames are left out of its movie, and the sub-session should end. Sent once a sub-session, on the
    // capture queue.
    virtual void captureManagerDidLoseCameraFormat() {}
    // A sub-session asked for is refused (the last one could not be joined, or its movie could not be started): the
    // take records nothing, the alert that says why is on its way, and the finishing messages follow. `take` names
    // the start refused (ZTCaptureManager::isTakeAsked).
    virtual void captureManagerDidRefuseSubSession(uint64_t /*take*/) {}
};

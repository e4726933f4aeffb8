#pragma once

// The capture screen's camera session as the application's life cycle starts and stops it, also from the
// background-priority global queue: any thread.
class CaptureSessionControl {
public:
    virtual ~CaptureSessionControl() = default;

    // The capture session, when one exists.
    virtual bool hasCaptureSession() const = 0;
    virtual bool isCaptureSessionRunning() const = 0;
    virtual bool isSessionUnderConfiguration() const = 0;
    virtual void startCaptureSessionRunning() = 0;
    virtual void stopCaptureSessionRunning() = 0;
};

#pragma once

// The capture screen's camera, torch and manual controls as the application sets them again when it becomes
// active. Main thread.
class CaptureCameraControls {
public:
    virtual ~CaptureCameraControls() = default;

    virtual bool isBackCamera() const = 0;
    virtual bool isTorchON() const = 0;
    virtual void switchTorch(bool on) = 0;
    virtual void showManualControls() = 0;
    virtual void hideManualControls() = 0;
    virtual void unlockManualControls() = 0;
};

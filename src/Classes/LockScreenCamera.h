#pragma once
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>

// The lock-screen capture's camera in its standard mode: the wide camera of the chosen side feeding a photo
// output, asked for speed (stabilisation, red-eye reduction and fusion off).
class LockScreenCamera {
public:
    static Result<std::shared_ptr<LockScreenCamera>> open(bool rearCamera);

    void start();
    void stop();
    bool isRunning() const;
    const std::shared_ptr<av::CaptureSession>& session() const { return m_session; }
    // One photo of the standard mode, with the flash chosen when the camera has it; throws what the photo
    // output throws.
    void capturePhoto(const std::shared_ptr<av::PhotoCaptureDelegate>& delegate);
    void setFlashMode(av::FlashMode mode) { m_flashMode = mode; }
    // Only on a camera whose torch has the mode.
    void setTorch(bool on);

private:
    std::shared_ptr<av::CaptureSession> m_session;
    std::shared_ptr<av::CaptureDevice> m_device;
    std::shared_ptr<av::PhotoOutput> m_output;
    av::FlashMode m_flashMode = av::FlashMode::Off;
};

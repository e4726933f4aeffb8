#pragma once
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>
#include <vector>

// The lock-screen capture's camera in its standard mode: the wide camera of the chosen side feeding a photo
// output, asked for speed (stabilisation, red-eye reduction and fusion off).
class LockScreenCamera {
public:
    // The cameras the lens button steps through on a side (wide-angle, telephoto, ultra-wide, in discovery
    // order); the side's only camera where it has none of those.
    static std::vector<std::shared_ptr<av::CaptureDevice>> camerasAt(bool rearCamera);
    static Result<std::shared_ptr<LockScreenCamera>> open(std::shared_ptr<av::CaptureDevice> device);

    void start();
    void stop();
    bool isRunning() const;
    const std::shared_ptr<av::CaptureSession>& session() const { return m_session; }
    const std::shared_ptr<av::CaptureDevice>& device() const { return m_device; }
    // One photo of the standard mode, with the flash chosen when the camera has it; throws what the photo
    // output throws.
    void capturePhoto(const std::shared_ptr<av::PhotoCaptureDelegate>& delegate);
    void setFlashMode(av::FlashMode mode) { m_flashMode = mode; }
    // Only on a camera whose torch has the mode.
    void setTorch(bool on);
    // Photos from now on come out held this way: 2 upside down, 3 and 4 landscape, anything else portrait.
    void setPhotoOrientation(int64_t orientation);

private:
    std::shared_ptr<av::CaptureSession> m_session;
    std::shared_ptr<av::CaptureDevice> m_device;
    std::shared_ptr<av::PhotoOutput> m_output;
    av::FlashMode m_flashMode = av::FlashMode::Off;
};

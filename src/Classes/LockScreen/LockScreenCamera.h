#pragma once
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/device/CaptureDeviceFormat.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

// The lock-screen capture's camera: one camera of the chosen side feeding a photo output set up for the
// capture mode (live photos with the microphone, portrait with depth and matte, RAW, or standard photos asked
// for speed), at the rear resolution's photo width where the camera has a format for it.
class LockScreenCamera {
public:
    enum class CaptureMode { Standard = 0, Live = 1, Portrait = 2, Raw = 3 };

    struct Config {
        CaptureMode captureMode = CaptureMode::Standard;
        int64_t rearCamResolution = 3;   // the photo width: 0 1440, 1 2016, 2 3264, 4 8064 (ProRAW), else 4032
    };

    // The mode of the stored settings: portrait wins over live, live over RAW.
    static CaptureMode captureModeFor(bool portraitDepthEnabled, bool livePhotosEnabled, bool rawPhotosEnabled);
    // The cameras the lens button steps through on a side, in discovery order: in portrait mode the depth
    // cameras (dual-wide and dual at the back, TrueDepth at the front), otherwise wide-angle, telephoto and
    // ultra-wide; the side's only camera where it has none of those.
    static std::vector<std::shared_ptr<av::CaptureDevice>> camerasAt(bool rearCamera,
                                                                     CaptureMode mode = CaptureMode::Standard);
    static Result<std::shared_ptr<LockScreenCamera>> open(std::shared_ptr<av::CaptureDevice> device, Config config);

    void start();
    void stop();
    bool isRunning() const;
    const std::shared_ptr<av::CaptureSession>& session() const { return m_session; }
    const std::shared_ptr<av::CaptureDevice>& device() const { return m_device; }
    const std::shared_ptr<av::PhotoOutput>& photoOutput() const { return m_output; }
    const Config& config() const { return m_config; }
    // The photo width the rear resolution asks for.
    int32_t getDimensionFromResolution() const;
    // One photo of the capture mode; a live photo's movie goes to `liveMovie`. A camera whose format another user
    // changed meanwhile (the application's Turbo recording, begun under the lock screen) gets this camera's back
    // first, so the photo has the size asked. Answers the request's settings ID; throws what the photo output throws.
    int64_t capturePhoto(const std::shared_ptr<av::PhotoCaptureDelegate>& delegate,
                         const std::filesystem::path& liveMovie = {});
    void setFlashMode(av::FlashMode mode) { m_flashMode = mode; }
    // Only on a camera whose torch has the mode.
    void setTorch(bool on);
    // Photos from now on come out held this way: 2 upside down, 3 and 4 landscape, anything else portrait.
    void setPhotoOrientation(int64_t orientation);

private:
    void addPhotoOutput();
    void setDeviceActiveFormat();
    bool shouldUseThisFormat(const av::CaptureDeviceFormat& format);
    // The active format's last photo size of the target width.
    std::optional<av::Dimensions> maximumPhotoSize() const;

    Config m_config;
    av::CaptureDeviceFormatRef m_format;   // the one this camera set; none where it keeps the preset's
    std::shared_ptr<av::CaptureSession> m_session;
    std::shared_ptr<av::CaptureDevice> m_device;
    std::shared_ptr<av::PhotoOutput> m_output;
    av::FlashMode m_flashMode = av::FlashMode::Off;
};

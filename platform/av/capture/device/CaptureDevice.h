#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/device/CameraDescription.h"
#include "platform/av/capture/device/CaptureDeviceFormat.h"
#include "platform/av/capture/device/CaptureDeviceKey.h"
#include "platform/av/capture/device/CaptureExposureController.h"
#include "platform/av/capture/device/CaptureFlashController.h"
#include "platform/av/capture/device/CaptureFocusController.h"
#include "platform/av/capture/device/CaptureFormatController.h"
#include "platform/av/capture/device/CaptureMetering.h"
#include "platform/av/capture/device/CaptureWhiteBalanceController.h"
#include "platform/av/capture/device/CaptureZoomController.h"
#include "platform/av/media/codec/MediaType.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Result.h"

namespace av {

class CameraSensor;

// A camera or the microphone of the simulated phone, as the platform's capture device.
//
// Every setter needs the configuration lock (lockForConfiguration ... unlockForConfiguration); a write
// without it, an unsupported mode or a value outside the device's limits throws PlatformException, as the
// platform raises, so that tests catch the mistake. Automatic modes follow the simulated scene at once.
// Changes of the observed values are told to their observers synchronously, on the thread that made the
// change, after the device's own state is consistent again. Thread-safe.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
public:
    // Discovery over the phone's capture hardware (see CaptureHardware).
    static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(MediaType mediaType);
    static std::shared_ptr<CaptureDevice> defaultDevice(DeviceType type, MediaType mediaType, DevicePosition position);
    static std::vector<std::shared_ptr<CaptureDevice>> devicesWithMediaType(MediaType mediaType);
    static AuthorizationStatus authorizationStatusForMediaType(MediaType mediaType);
    static void requestAccessForMediaType(MediaType mediaType, std::function<void(bool granted)> completion);

    // Sentinels of the custom settings: keep the value the device has now.
    static inline const MediaTime ExposureDurationCurrent = MediaTime::invalid();
    static constexpr float ISOCurrent = CaptureExposureController::ISOCurrent;
    static constexpr float LensPositionCurrent = CaptureFocusController::LensPositionCurrent;
    static constexpr WhiteBalanceGains WhiteBalanceGainsCurrent = CaptureWhiteBalanceController::GainsCurrent;
    using SyncCompletion = std::function<void(MediaTime syncTime)>;

    // A camera of the phone's description; its virtual cameras' constituents are given after creation. Its
    // sensor is the hardware's current one unless given.
    static std::shared_ptr<CaptureDevice> makeCamera(const CameraDescription& description,
                                                     std::shared_ptr<const CameraSensor> sensor = nullptr);
    static std::shared_ptr<CaptureDevice> makeMicrophone(std::string name,
                                                         std::shared_ptr<const CameraSensor> sensor = nullptr);
    ~CaptureDevice();

    // Identity.
    const std::string& uniqueID() const { return m_description.uniqueID; }
    const std::string& localizedName() const { return m_description.localizedName; }
    DeviceType deviceType() const { return m_description.type; }
    DevicePosition position() const { return m_description.position; }
    bool hasMediaType(MediaType mediaType) const { return mediaType == m_mediaType; }
    MediaType mediaType() const { return m_mediaType; }
    bool isVirtualDevice() const { return !m_description.constituents.empty(); }
    std::vector<std::shared_ptr<CaptureDevice>> constituentDevices() const;
    const std::vector<double>& virtualDeviceSwitchOverVideoZoomFactors() const
    {
        return m_description.switchOverZoomFactors;
    }
    const CameraDescription& description() const { return m_description; }

    // The configuration lock. Nested locks count; each needs its unlock.
    Result<void> lockForConfiguration();
    void unlockForConfiguration();
    bool isLockedForConfiguration() const;

    // Formats and frame durations.
    const std::vector<CaptureDeviceFormatRef>& formats() const { return m_description.formats; }
    CaptureDeviceFormatRef activeFormat() const;
    void setActiveFormat(const CaptureDeviceFormatRef& format);
    MediaTime activeVideoMinFrameDuration() const;
    MediaTime activeVideoMaxFrameDuration() const;
    // An invalid duration goes back to the format's default.
    void setActiveVideoMinFrameDuration(const MediaTime& duration);
    void setActiveVideoMaxFrameDuration(const MediaTime& duration);

    // Flash and torch.
    bool hasFlash() const { return m_description.hasFlash; }
    bool isFlashAvailable() const { return m_description.hasFlash; }
    bool isFlashModeSupported(FlashMode mode) const { return m_flash.isFlashModeSupported(mode); }
    FlashMode flashMode() const;
    void setFlashMode(FlashMode mode);
    bool hasTorch() const { return m_description.hasFlash; }
    bool isTorchAvailable() const { return m_description.hasFlash; }
    bool isTorchModeSupported(TorchMode mode) const { return m_flash.isTorchModeSupported(mode); }
    TorchMode torchMode() const;
    void setTorchMode(TorchMode mode);
    Result<void> setTorchModeOnWithLevel(float level);
    float torchLevel() const;
    bool isTorchActive() const;

    // Focus.
    bool isFocusModeSupported(FocusMode mode) const { return m_focus.isModeSupported(mode); }
    FocusMode focusMode() const;
    void setFocusMode(FocusMode mode);
    bool isFocusPointOfInterestSupported() const { return m_description.autofocus; }
    Point focusPointOfInterest() const;
    void setFocusPointOfInterest(Point point);
    bool isAdjustingFocus() const { return false; }
    float lensPosition() const;
    bool isLockingFocusWithCustomLensPositionSupported() const
    {
        return m_focus.isLockingWithCustomLensPositionSupported();
    }
    void setFocusModeLockedWithLensPosition(float lensPosition, SyncCompletion completion = {});

    // Exposure.
    bool isExposureModeSupported(ExposureMode mode) const { return m_exposure.isModeSupported(mode); }
    ExposureMode exposureMode() const;
    void setExposureMode(ExposureMode mode);
    bool isExposurePointOfInterestSupported() const { return m_description.exposurePointOfInterest; }
    Point exposurePointOfInterest() const;
    void setExposurePointOfInterest(Point point);
    MediaTime exposureDuration() const;
    float ISO() const;
    void setExposureModeCustom(const MediaTime& duration, float iso, SyncCompletion completion = {});
    float exposureTargetBias() const;
    float minExposureTargetBias() const { return m_description.minExposureTargetBias; }
    float maxExposureTargetBias() const { return m_description.maxExposureTargetBias; }
    void setExposureTargetBias(float bias, SyncCompletion completion = {});
    // How far the exposure now is from the target (the scene's correct exposure moved by the bias), in stops.
    float exposureTargetOffset() const;

    // White balance.
    bool isWhiteBalanceModeSupported(WhiteBalanceMode mode) const { return m_whiteBalance.isModeSupported(mode); }
    WhiteBalanceMode whiteBalanceMode() const;
    void setWhiteBalanceMode(WhiteBalanceMode mode);
    WhiteBalanceGains deviceWhiteBalanceGains() const;
    // The gains that make the scene's light neutral.
    WhiteBalanceGains grayWorldDeviceWhiteBalanceGains() const;
    float maxWhiteBalanceGain() const { return m_description.maxWhiteBalanceGain; }
    bool isLockingWhiteBalanceWithCustomDeviceGainsSupported() const
    {
        return m_whiteBalance.isLockingWithCustomGainsSupported();
    }
    void setWhiteBalanceModeLocked(WhiteBalanceGains gains, SyncCompletion completion = {});
    TemperatureAndTint temperatureAndTintValuesForDeviceWhiteBalanceGains(WhiteBalanceGains gains) const;
    WhiteBalanceGains deviceWhiteBalanceGainsForTemperatureAndTintValues(TemperatureAndTint values) const;

    // Zoom. A ramp runs on the run loop's clock: the factor changes by `rate` powers of two a second.
    double videoZoomFactor() const;
    void setVideoZoomFactor(double factor);
    void rampToVideoZoomFactor(double factor, float rate);
    bool isRampingVideoZoom() const;
    void cancelVideoZoomRamp();
    double minAvailableVideoZoomFactor() const { return 1; }
    double maxAvailableVideoZoomFactor() const;

    // Key-value observation of the values the manual controls show (and the modes).
    using Key = CaptureDeviceKey;
    using ObserverToken = uint64_t;
    ObserverToken addObserver(Key key, std::function<void(CaptureDevice&)> changed);
    void removeObserver(ObserverToken token);

    // What the simulated sensor sees now, for the frames and photos.
    struct Exposure {
        double brightness = 1;                // 1 for a correct exposure, 2 a stop over
        float red = 1, green = 1, blue = 1;   // colour cast left by the white balance, 1 when neutral
        double magnification = 1;             // field of view relative to the back wide camera, with the zoom
        float lensPosition = 0.5f;
        float defocus = 0;   // how far the lens is from sharp on the subject under the focus point
        float ISO = 100;
        double exposureSeconds = 0.01;
        WhiteBalanceGains gains;
    };
    Exposure currentExposure() const;

    // Simulation: the next lockForConfiguration calls fail with this error (none: they succeed again).
    void simulateLockFailure(std::optional<Error> error);
    // The light changed and with it the sensor: automatic modes follow it.
    void sensorChanged(std::shared_ptr<const CameraSensor> sensor);
    // Set once by the hardware.
    void setConstituents(std::vector<std::weak_ptr<CaptureDevice>> constituents);
    // The session whose preset chooses the format hears when a client chooses one itself.
    void setClientFormatListener(std::function<void()> listener);
    // A session's preset chooses the active format; no lock is needed and the preset is kept.
    void applyFormatForPreset(const CaptureDeviceFormatRef& format);

private:
    CaptureDevice(CameraDescription description, MediaType mediaType, std::shared_ptr<const CameraSensor> sensor);

    using Changes = CaptureDeviceChanges;
    void requireLockLocked(const char* what) const;
    // Checks the configuration lock, runs `change` under the device's lock and then tells the observers of
    // what it changed; gives back what `change` returns.
    template<typename Change>
    auto configure(const char* what, Change&& change);
    void applyFormatLocked(const CaptureDeviceFormatRef& format, Changes& changes);
    void notify(const Changes& changes);
    void completeOnMain(SyncCompletion completion);

    const CameraDescription m_description;
    const MediaType m_mediaType;

    mutable std::mutex m_mutex;   // guards everything below
    std::vector<std::weak_ptr<CaptureDevice>> m_constituents;
    int m_configurationLocks = 0;
    std::optional<Error> m_lockFailure;
    CaptureFormatController m_format{m_description};
    CaptureFlashController m_flash{m_description, m_mediaType};
    CaptureFocusController m_focus{m_description, m_mediaType};
    CaptureExposureController m_exposure{m_description, m_mediaType};
    CaptureWhiteBalanceController m_whiteBalance{m_description, m_mediaType};
    CaptureZoomController m_zoom;
    CaptureMetering m_metering;

    std::mutex m_observerMutex;   // guards the observers; never held while one runs
    struct Observer {
        ObserverToken token;
        Key key;
        std::shared_ptr<std::function<void(CaptureDevice&)>> block;
    };
    std::vector<Observer> m_observers;
    ObserverToken m_nextToken = 1;
};

}

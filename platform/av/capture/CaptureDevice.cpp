#include "platform/av/capture/CaptureDevice.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "platform/av/capture/CameraSensor.h"
#include "platform/av/capture/CaptureAuthorization.h"
#include "platform/av/capture/CaptureHardware.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformException.h"

namespace av {

namespace {

[[noreturn]] void raise(const char* name, const std::string& reason)
{
    zlog::error("capture device: ", name, ": ", reason);
    throw PlatformException(name, reason);
}

bool isUnitPoint(Point p) { return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1; }

// The frame duration a format starts with: 30 frames a second where it can, else its nearest rate.
MediaTime defaultFrameDuration(const CaptureDeviceFormat& format)
{
    const MediaTime thirtieth = MediaTime::make(1, 30);
    if (format.supportsFrameDuration(thirtieth))
        return thirtieth;
    const auto& ranges = format.videoSupportedFrameRateRanges();
    return ranges.empty() ? thirtieth : ranges.front().minFrameDuration();
}

}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(MediaType mediaType)
{
    if (mediaType == MediaType::Audio)
        return CaptureHardware::current().microphone();
    auto back = defaultDevice(DeviceType::BuiltInWideAngleCamera, mediaType, DevicePosition::Back);
    return back ? back : defaultDevice(DeviceType::BuiltInWideAngleCamera, mediaType, DevicePosition::Front);
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultDevice(DeviceType type, MediaType mediaType,
                                                            DevicePosition position)
{
    if (type == DeviceType::BuiltInMicrophone)
        return mediaType == MediaType::Audio ? CaptureHardware::current().microphone() : nullptr;
    for (const auto& device : CaptureHardware::current().videoDevices())
        if (device->deviceType() == type && device->hasMediaType(mediaType)
            && (position == DevicePosition::Unspecified || device->position() == position))
            return device;
    return nullptr;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devicesWithMediaType(MediaType mediaType)
{
    if (mediaType == MediaType::Audio) {
        auto microphone = CaptureHardware::current().microphone();
        return microphone ? std::vector{microphone} : std::vector<std::shared_ptr<CaptureDevice>>{};
    }
    return CaptureHardware::current().videoDevices();
}

AuthorizationStatus CaptureDevice::authorizationStatusForMediaType(MediaType mediaType)
{
    return CaptureAuthorization::status(mediaType);
}

void CaptureDevice::requestAccessForMediaType(MediaType mediaType, std::function<void(bool)> completion)
{
    CaptureAuthorization::requestAccess(mediaType, std::move(completion));
}

std::shared_ptr<CaptureDevice> CaptureDevice::makeCamera(const CameraDescription& description,
                                                         std::shared_ptr<const CameraSensor> sensor)
{
    if (!sensor)
        sensor = CaptureHardware::current().sensor();
    return std::shared_ptr<CaptureDevice>(new CaptureDevice(description, MediaType::Video, std::move(sensor)));
}

std::shared_ptr<CaptureDevice> CaptureDevice::makeMicrophone(std::string name,
                                                             std::shared_ptr<const CameraSensor> sensor)
{
    if (!sensor)
        sensor = CaptureHardware::current().sensor();
    CameraDescription description;
    description.type = DeviceType::BuiltInMicrophone;
    description.position = DevicePosition::Unspecified;
    description.uniqueID = "com.apple.avfoundation.avcapturedevice.built-in_audio:0";
    description.localizedName = std::move(name);
    return std::shared_ptr<CaptureDevice>(new CaptureDevice(description, MediaType::Audio, std::move(sensor)));
}

CaptureDevice::CaptureDevice(CameraDescription description, MediaType mediaType,
                             std::shared_ptr<const CameraSensor> sensor)
    : m_description(std::move(description)),
      m_mediaType(mediaType),
      m_sensor(std::move(sensor)),
      m_focusMode(m_description.autofocus ? FocusMode::ContinuousAutoFocus : FocusMode::Locked)
{
    if (!m_description.formats.empty()) {
        m_activeFormat =
            m_description.formats[std::min(m_description.defaultFormatIndex, m_description.formats.size() - 1)];
        m_minFrameDuration = m_maxFrameDuration = defaultFrameDuration(*m_activeFormat);
    }
    Changes ignored;
    meterLocked(ignored);
    m_lastOffset = offsetLocked();
}

CaptureDevice::~CaptureDevice() = default;

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::constituentDevices() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    for (const auto& weak : m_constituents)
        if (auto device = weak.lock())
            devices.push_back(device);
    return devices;
}

void CaptureDevice::setConstituents(std::vector<std::weak_ptr<CaptureDevice>> constituents)
{
    std::lock_guard lock(m_mutex);
    m_constituents = std::move(constituents);
}

// Configuration lock --------------------------------------------------------------------------------------

Result<void> CaptureDevice::lockForConfiguration()
{
    std::lock_guard lock(m_mutex);
    if (m_lockFailure)
        return *m_lockFailure;
    ++m_configurationLocks;
    return {};
}

void CaptureDevice::unlockForConfiguration()
{
    std::lock_guard lock(m_mutex);
    if (m_configurationLocks > 0)
        --m_configurationLocks;
    else
        zlog::warning("capture device: unlockForConfiguration without a lock on ", localizedName());
}

bool CaptureDevice::isLockedForConfiguration() const
{
    std::lock_guard lock(m_mutex);
    return m_configurationLocks > 0;
}

void CaptureDevice::requireLockLocked(const char* what) const
{
    if (m_configurationLocks == 0)
        raise(GenericException,
              std::string("*** -[AVCaptureDevice ") + what
                  + "] - the receiver must be locked for configuration with lockForConfiguration:");
}

template<typename Change>
auto CaptureDevice::configure(const char* what, Change&& change)
{
    Changes changes;
    using Outcome = std::invoke_result_t<Change, Changes&>;
    if constexpr (std::is_void_v<Outcome>) {
        {
            std::lock_guard lock(m_mutex);
            requireLockLocked(what);
            change(changes);
        }
        notify(changes);
    } else {
        Outcome outcome = [&] {
            std::lock_guard lock(m_mutex);
            requireLockLocked(what);
            return change(changes);
        }();
        notify(changes);
        return outcome;
    }
}

void CaptureDevice::simulateLockFailure(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_lockFailure = std::move(error);
}

// Formats ------------------------------------------------------------------------------------------------

CaptureDeviceFormatRef CaptureDevice::activeFormat() const
{
    std::lock_guard lock(m_mutex);
    return m_activeFormat;
}

void CaptureDevice::applyFormatLocked(const CaptureDeviceFormatRef& format, Changes& changes)
{
    m_activeFormat = format;
    m_minFrameDuration = m_maxFrameDuration = defaultFrameDuration(*format);
    m_zoom = std::min(m_zoom, format->videoMaxZoomFactor());
    m_ramp.reset();
    float iso = std::clamp(m_ISO, format->minISO(), format->maxISO());
    double seconds =
        std::clamp(m_exposureSeconds, format->minExposureDuration().seconds(), format->maxExposureDuration().seconds());
    setExposureValuesLocked(seconds, iso, changes);
    changes.push_back(Key::ActiveFormat);
    meterLocked(changes);
}

void CaptureDevice::setActiveFormat(const CaptureDeviceFormatRef& format)
{
    auto listener = configure("setActiveFormat:", [&](Changes& changes) {
        if (!format || std::find(formats().begin(), formats().end(), format) == formats().end())
            raise(InvalidArgumentException, "Unsupported format: not one of the device's formats");
        applyFormatLocked(format, changes);
        return m_clientFormatListener;
    });
    if (listener)
        listener();
}

void CaptureDevice::applyFormatForPreset(const CaptureDeviceFormatRef& format)
{
    Changes changes;
    {
        std::lock_guard lock(m_mutex);
        if (format == m_activeFormat)
            return;
        applyFormatLocked(format, changes);
    }
    notify(changes);
}

void CaptureDevice::setClientFormatListener(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_clientFormatListener = std::move(listener);
}

MediaTime CaptureDevice::activeVideoMinFrameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_minFrameDuration;
}

MediaTime CaptureDevice::activeVideoMaxFrameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_maxFrameDuration;
}

void CaptureDevice::setActiveVideoMinFrameDuration(const MediaTime& duration)
{
    setFrameDuration(duration, true, "setActiveVideoMinFrameDuration:");
}

void CaptureDevice::setActiveVideoMaxFrameDuration(const MediaTime& duration)
{
    setFrameDuration(duration, false, "setActiveVideoMaxFrameDuration:");
}

void CaptureDevice::setFrameDuration(const MediaTime& duration, bool minimum, const char* what)
{
    configure(what, [&](Changes&) {
        if (!m_activeFormat)
            return;
        MediaTime chosen = defaultFrameDuration(*m_activeFormat);
        if (duration.isValid()) {
            if (!m_activeFormat->supportsFrameDuration(duration))
                raise(InvalidArgumentException,
                      "Unsupported frame duration - use -activeFormat.videoSupportedFrameRateRanges");
            chosen = duration;
        }
        // The other end moves along so that the minimum never exceeds the maximum.
        if (minimum) {
            m_minFrameDuration = chosen;
            if (m_maxFrameDuration.seconds() < chosen.seconds())
                m_maxFrameDuration = chosen;
        } else {
            m_maxFrameDuration = chosen;
            if (m_minFrameDuration.seconds() > chosen.seconds())
                m_minFrameDuration = chosen;
        }
    });
}

// Flash and torch ----------------------------------------------------------------------------------------

bool CaptureDevice::isFlashModeSupported(FlashMode mode) const { return mode == FlashMode::Off || hasFlash(); }

FlashMode CaptureDevice::flashMode() const
{
    std::lock_guard lock(m_mutex);
    return m_flashMode;
}

void CaptureDevice::setFlashMode(FlashMode mode)
{
    configure("setFlashMode:", [&](Changes&) {
        if (!isFlashModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported flash mode");
        m_flashMode = mode;
    });
}

bool CaptureDevice::isTorchModeSupported(TorchMode mode) const
{
    return hasTorch() || (mode == TorchMode::Off && m_mediaType == MediaType::Video);
}

TorchMode CaptureDevice::torchMode() const
{
    std::lock_guard lock(m_mutex);
    return m_torchMode;
}

void CaptureDevice::setTorchMode(TorchMode mode)
{
    configure("setTorchMode:", [&](Changes& changes) {
        if (!isTorchModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported torch mode");
        m_torchMode = mode;
        m_torchLevel = mode == TorchMode::On ? 1.0f : 0.0f;
        changes.push_back(Key::TorchMode);
        meterLocked(changes);
    });
}

Result<void> CaptureDevice::setTorchModeOnWithLevel(float level)
{
    return configure("setTorchModeOnWithLevel:error:", [&](Changes& changes) -> Result<void> {
        if (!(level > 0 && level <= 1))
            raise(InvalidArgumentException, "The torch level must lie above 0 and at most 1");
        if (!hasTorch())
            return makeError("The torch is not available", captureerror::Unknown);
        m_torchMode = TorchMode::On;
        m_torchLevel = level;
        changes.push_back(Key::TorchMode);
        meterLocked(changes);
        return {};
    });
}

float CaptureDevice::torchLevel() const
{
    std::lock_guard lock(m_mutex);
    return m_torchLevel;
}

bool CaptureDevice::isTorchActive() const
{
    std::lock_guard lock(m_mutex);
    return m_torchLevel > 0;
}

// Focus --------------------------------------------------------------------------------------------------

bool CaptureDevice::isFocusModeSupported(FocusMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    return mode == FocusMode::Locked || m_description.autofocus;
}

FocusMode CaptureDevice::focusMode() const
{
    std::lock_guard lock(m_mutex);
    return m_focusMode;
}

void CaptureDevice::setFocusMode(FocusMode mode)
{
    configure("setFocusMode:", [&](Changes& changes) {
        if (!isFocusModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported focus mode - use isFocusModeSupported:");
        m_focusMode = mode;
        changes.push_back(Key::FocusMode);
        meterLocked(changes);
    });
}

Point CaptureDevice::focusPointOfInterest() const
{
    std::lock_guard lock(m_mutex);
    return m_focusPoint;
}

void CaptureDevice::setFocusPointOfInterest(Point point)
{
    configure("setFocusPointOfInterest:", [&](Changes& changes) {
        if (!isFocusPointOfInterestSupported())
            raise(InvalidArgumentException, "Setting focusPointOfInterest is not supported by this device");
        if (!isUnitPoint(point))
            raise(InvalidArgumentException, "The focus point of interest must lie between (0, 0) and (1, 1)");
        m_focusPoint = point;
        meterLocked(changes);
    });
}

float CaptureDevice::lensPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_lensPosition;
}

bool CaptureDevice::isLockingFocusWithCustomLensPositionSupported() const
{
    return m_description.autofocus && m_description.manualControls;
}

void CaptureDevice::setFocusModeLockedWithLensPosition(float lensPosition, SyncCompletion completion)
{
    configure("setFocusModeLockedWithLensPosition:completionHandler:", [&](Changes& changes) {
        if (!isLockingFocusWithCustomLensPositionSupported())
            raise(InvalidArgumentException, "Locking focus with a custom lens position is not supported");
        if (lensPosition != LensPositionCurrent && !(lensPosition >= 0 && lensPosition <= 1))
            raise(InvalidArgumentException, "The lens position must lie between 0 and 1");
        m_focusMode = FocusMode::Locked;
        changes.push_back(Key::FocusMode);
        if (lensPosition != LensPositionCurrent && lensPosition != m_lensPosition) {
            m_lensPosition = lensPosition;
            changes.push_back(Key::LensPosition);
        }
    });
    completeOnMain(std::move(completion));
}

// Exposure -----------------------------------------------------------------------------------------------

bool CaptureDevice::isExposureModeSupported(ExposureMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    return mode != ExposureMode::Custom || m_description.manualControls;
}

ExposureMode CaptureDevice::exposureMode() const
{
    std::lock_guard lock(m_mutex);
    return m_exposureMode;
}

void CaptureDevice::setExposureMode(ExposureMode mode)
{
    configure("setExposureMode:", [&](Changes& changes) {
        if (!isExposureModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported exposure mode - use isExposureModeSupported:");
        m_exposureMode = mode;
        changes.push_back(Key::ExposureMode);
        meterLocked(changes);
    });
}

Point CaptureDevice::exposurePointOfInterest() const
{
    std::lock_guard lock(m_mutex);
    return m_exposurePoint;
}

void CaptureDevice::setExposurePointOfInterest(Point point)
{
    configure("setExposurePointOfInterest:", [&](Changes& changes) {
        if (!isExposurePointOfInterestSupported())
            raise(InvalidArgumentException, "Setting exposurePointOfInterest is not supported by this device");
        if (!isUnitPoint(point))
            raise(InvalidArgumentException, "The exposure point of interest must lie between (0, 0) and (1, 1)");
        m_exposurePoint = point;
        meterLocked(changes);
    });
}

MediaTime CaptureDevice::exposureDuration() const
{
    std::lock_guard lock(m_mutex);
    return MediaTime::makeWithSeconds(m_exposureSeconds, 1000000000);
}

float CaptureDevice::ISO() const
{
    std::lock_guard lock(m_mutex);
    return m_ISO;
}

void CaptureDevice::setExposureModeCustom(const MediaTime& duration, float iso, SyncCompletion completion)
{
    configure("setExposureModeCustomWithDuration:ISO:completionHandler:", [&](Changes& changes) {
        if (!isExposureModeSupported(ExposureMode::Custom) || !m_activeFormat)
            raise(InvalidArgumentException, "Custom exposure is not supported by this device");
        double seconds = m_exposureSeconds;
        if (duration.isValid()) {
            seconds = duration.seconds();
            if (seconds < m_activeFormat->minExposureDuration().seconds() - 1e-12
                || seconds > m_activeFormat->maxExposureDuration().seconds() + 1e-12)
                raise(InvalidArgumentException, "The exposure duration lies outside the active format's limits");
        }
        float newISO = m_ISO;
        if (iso != ISOCurrent) {
            if (!(iso >= m_activeFormat->minISO() && iso <= m_activeFormat->maxISO()))
                raise(InvalidArgumentException, "The ISO lies outside the active format's limits");
            newISO = iso;
        }
        m_exposureMode = ExposureMode::Custom;
        changes.push_back(Key::ExposureMode);
        setExposureValuesLocked(seconds, newISO, changes);
        meterLocked(changes);
    });
    completeOnMain(std::move(completion));
}

float CaptureDevice::exposureTargetBias() const
{
    std::lock_guard lock(m_mutex);
    return m_bias;
}

void CaptureDevice::setExposureTargetBias(float bias, SyncCompletion completion)
{
    configure("setExposureTargetBias:completionHandler:", [&](Changes& changes) {
        if (!(bias >= minExposureTargetBias() && bias <= maxExposureTargetBias()))
            raise(InvalidArgumentException, "The exposure target bias lies outside the device's limits");
        m_bias = bias;
        meterLocked(changes);
    });
    completeOnMain(std::move(completion));
}

float CaptureDevice::exposureTargetOffset() const
{
    std::lock_guard lock(m_mutex);
    return offsetLocked();
}

// White balance ------------------------------------------------------------------------------------------

bool CaptureDevice::isWhiteBalanceModeSupported(WhiteBalanceMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    switch (mode) {
    case WhiteBalanceMode::ContinuousAutoWhiteBalance: return true;
    case WhiteBalanceMode::Locked: return m_description.whiteBalanceLock;
    case WhiteBalanceMode::AutoWhiteBalance: return false;   // as the platform's phones
    }
    return false;
}

WhiteBalanceMode CaptureDevice::whiteBalanceMode() const
{
    std::lock_guard lock(m_mutex);
    return m_whiteBalanceMode;
}

void CaptureDevice::setWhiteBalanceMode(WhiteBalanceMode mode)
{
    configure("setWhiteBalanceMode:", [&](Changes& changes) {
        if (!isWhiteBalanceModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported white balance mode - use isWhiteBalanceModeSupported:");
        m_whiteBalanceMode = mode;
        changes.push_back(Key::WhiteBalanceMode);
        meterLocked(changes);
    });
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGains() const
{
    std::lock_guard lock(m_mutex);
    return m_gains;
}

WhiteBalanceGains CaptureDevice::grayWorldDeviceWhiteBalanceGains() const
{
    std::lock_guard lock(m_mutex);
    return m_sensor->neutralGains(maxWhiteBalanceGain());
}

bool CaptureDevice::isLockingWhiteBalanceWithCustomDeviceGainsSupported() const
{
    return m_description.manualControls && m_description.whiteBalanceLock;
}

void CaptureDevice::setWhiteBalanceModeLocked(WhiteBalanceGains gains, SyncCompletion completion)
{
    configure("setWhiteBalanceModeLockedWithDeviceWhiteBalanceGains:completionHandler:", [&](Changes& changes) {
        if (!isLockingWhiteBalanceWithCustomDeviceGainsSupported())
            raise(InvalidArgumentException, "Locking white balance with custom gains is not supported");
        m_whiteBalanceMode = WhiteBalanceMode::Locked;
        changes.push_back(Key::WhiteBalanceMode);
        if (gains == WhiteBalanceGainsCurrent)
            return;
        for (float gain : {gains.redGain, gains.greenGain, gains.blueGain})
            if (!(gain >= 1 && gain <= maxWhiteBalanceGain()))
                raise(InvalidArgumentException, "Each white balance gain must lie between 1 and maxWhiteBalanceGain");
        if (!(gains == m_gains)) {
            m_gains = gains;
            changes.push_back(Key::DeviceWhiteBalanceGains);
        }
    });
    completeOnMain(std::move(completion));
}

TemperatureAndTint CaptureDevice::temperatureAndTintValuesForDeviceWhiteBalanceGains(WhiteBalanceGains gains) const
{
    return m_sensor->temperatureAndTintForGains(gains);
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGainsForTemperatureAndTintValues(TemperatureAndTint values) const
{
    return m_sensor->gainsForTemperatureAndTint(values);
}

// Zoom ---------------------------------------------------------------------------------------------------

double CaptureDevice::zoomFactorLocked() const
{
    if (!m_ramp)
        return m_zoom;
    const Ramp& ramp = *m_ramp;
    double elapsed = std::max(0.0, dispatch::RunLoop::main().now() - ramp.start);
    double direction = ramp.to >= ramp.from ? 1 : -1;
    double factor = ramp.from * std::exp2(direction * ramp.rate * elapsed);
    bool arrived = direction > 0 ? factor >= ramp.to : factor <= ramp.to;
    return arrived ? ramp.to : factor;
}

double CaptureDevice::videoZoomFactor() const
{
    std::lock_guard lock(m_mutex);
    double factor = zoomFactorLocked();
    if (m_ramp && factor == m_ramp->to)
        m_ramp.reset();
    return factor;
}

double CaptureDevice::maxAvailableVideoZoomFactor() const
{
    std::lock_guard lock(m_mutex);
    return m_activeFormat ? m_activeFormat->videoMaxZoomFactor() : 1;
}

void CaptureDevice::requireZoomFactorLocked(double factor) const
{
    if (!m_activeFormat || !(factor >= 1 && factor <= m_activeFormat->videoMaxZoomFactor()))
        raise(RangeException, "videoZoomFactor must lie between 1 and activeFormat.videoMaxZoomFactor");
}

void CaptureDevice::setVideoZoomFactor(double factor)
{
    configure("setVideoZoomFactor:", [&](Changes&) {
        requireZoomFactorLocked(factor);
        m_ramp.reset();
        m_zoom = factor;
    });
}

void CaptureDevice::rampToVideoZoomFactor(double factor, float rate)
{
    configure("rampToVideoZoomFactor:withRate:", [&](Changes&) {
        requireZoomFactorLocked(factor);
        if (!(rate > 0))
            raise(InvalidArgumentException, "The ramp rate must be above 0");
        double from = zoomFactorLocked();
        m_zoom = factor;
        m_ramp = Ramp{from, factor, rate, dispatch::RunLoop::main().now()};
    });
}

bool CaptureDevice::isRampingVideoZoom() const
{
    std::lock_guard lock(m_mutex);
    if (m_ramp && zoomFactorLocked() == m_ramp->to)
        m_ramp.reset();
    return m_ramp.has_value();
}

void CaptureDevice::cancelVideoZoomRamp()
{
    configure("cancelVideoZoomRamp", [&](Changes&) {
        if (m_ramp) {
            m_zoom = zoomFactorLocked();
            m_ramp.reset();
        }
    });
}

// Following the light ----------------------------------------------------------------------------------------

double CaptureDevice::targetExposureLocked() const
{
    return m_sensor->targetExposure(m_torchLevel, m_bias, m_exposurePoint);
}

float CaptureDevice::offsetLocked() const
{
    return float(std::log2(m_exposureSeconds * m_ISO / targetExposureLocked()));
}

void CaptureDevice::setExposureValuesLocked(double seconds, float iso, Changes& changes)
{
    if (seconds != m_exposureSeconds) {
        m_exposureSeconds = seconds;
        changes.push_back(Key::ExposureDuration);
    }
    if (iso != m_ISO) {
        m_ISO = iso;
        changes.push_back(Key::ISO);
    }
}

void CaptureDevice::meterLocked(Changes& changes)
{
    if (m_mediaType != MediaType::Video || !m_activeFormat)
        return;

    if (m_focusMode != FocusMode::Locked && m_description.autofocus) {
        float wanted = m_sensor->focusedLensPosition(m_focusPoint);
        if (wanted != m_lensPosition) {
            m_lensPosition = wanted;
            changes.push_back(Key::LensPosition);
        }
    }

    if (m_exposureMode == ExposureMode::AutoExpose || m_exposureMode == ExposureMode::ContinuousAutoExposure) {
        auto chosen = m_sensor->autoExposure(targetExposureLocked(), *m_activeFormat, m_minFrameDuration.seconds());
        setExposureValuesLocked(chosen.seconds, chosen.ISO, changes);
    }

    if (m_whiteBalanceMode != WhiteBalanceMode::Locked) {
        WhiteBalanceGains gains = m_sensor->neutralGains(maxWhiteBalanceGain());
        if (!(gains == m_gains)) {
            m_gains = gains;
            changes.push_back(Key::DeviceWhiteBalanceGains);
        }
    }

    float offset = offsetLocked();
    if (offset != m_lastOffset) {
        m_lastOffset = offset;
        changes.push_back(Key::ExposureTargetOffset);
    }
}

void CaptureDevice::sensorChanged(std::shared_ptr<const CameraSensor> sensor)
{
    Changes changes;
    {
        std::lock_guard lock(m_mutex);
        m_sensor = std::move(sensor);
        meterLocked(changes);
    }
    notify(changes);
}

CaptureDevice::Exposure CaptureDevice::currentExposure() const
{
    std::lock_guard lock(m_mutex);
    Exposure exposure;
    exposure.brightness = m_sensor->brightness(m_exposureSeconds, m_ISO, m_torchLevel);
    auto cast = m_sensor->colourCast(m_gains);
    exposure.red = cast.red;
    exposure.green = cast.green;
    exposure.blue = cast.blue;
    exposure.magnification = m_description.magnification * zoomFactorLocked();
    exposure.lensPosition = m_lensPosition;
    exposure.defocus = std::abs(m_lensPosition - m_sensor->focusedLensPosition(m_focusPoint));
    exposure.ISO = m_ISO;
    exposure.exposureSeconds = m_exposureSeconds;
    exposure.gains = m_gains;
    return exposure;
}

// Observation --------------------------------------------------------------------------------------------

CaptureDevice::ObserverToken CaptureDevice::addObserver(Key key, std::function<void(CaptureDevice&)> changed)
{
    std::lock_guard lock(m_observerMutex);
    ObserverToken token = m_nextToken++;
    m_observers.push_back({token, key, std::make_shared<std::function<void(CaptureDevice&)>>(std::move(changed))});
    return token;
}

void CaptureDevice::removeObserver(ObserverToken token)
{
    std::lock_guard lock(m_observerMutex);
    std::erase_if(m_observers, [token](const Observer& observer) { return observer.token == token; });
}

void CaptureDevice::notify(const Changes& changes)
{
    if (changes.empty())
        return;
    std::vector<std::shared_ptr<std::function<void(CaptureDevice&)>>> blocks;
    {
        std::lock_guard lock(m_observerMutex);
        for (Key key : changes)
            for (const Observer& observer : m_observers)
                if (observer.key == key)
                    blocks.push_back(observer.block);
    }
    for (const auto& block : blocks)
        (*block)(*this);
}

void CaptureDevice::completeOnMain(SyncCompletion completion)
{
    if (!completion)
        return;
    MediaTime syncTime = MediaTime::makeWithSeconds(dispatch::RunLoop::main().now(), 1000000000);
    dispatch::mainQueue().async([completion = std::move(completion), syncTime] { completion(syncTime); });
}

}

/*
 * Implements the capture device: static lookups over the current hardware's devices, and one
 * device's settings, kept in separate members for format, flash, focus, exposure, white balance
 * and zoom, with m_metering deriving the sensor-dependent values from them. Setters go through
 * configure, which checks the configuration lock under m_mutex, applies the change while
 * collecting the keys it touched, and notifies observers only after releasing m_mutex. Observers
 * live under their own mutex. Setters that take a completion queue it on the main queue with the
 * time of the change.
 */
#include "platform/av/capture/device/CaptureDevice.h"

#include <algorithm>
#include <type_traits>

#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDeviceRules.h"
#include "platform/av/capture/device/CaptureHardware.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformException.h"

namespace av {

namespace capturedevice {

// Logs before throwing, so the failure is recorded even when a caller catches the exception.
[[noreturn]] void raise(const char* name, const std::string& reason)
{
    zlog::error("capture device: ", name, ": ", reason);
    throw PlatformException(name, reason);
}

// Bounds are inclusive: (1, 1) passes, (1.01, 0) does not.
bool isUnitPoint(Point p) { return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1; }

}

using capturedevice::raise;

// Audio means the microphone; video tries the back wide-angle camera, then the front one, and
// gives null when neither exists.
std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(MediaType mediaType)
{
    if (mediaType == MediaType::Audio)
        return CaptureHardware::current().microphone();
    auto back = defaultDevice(DeviceType::BuiltInWideAngleCamera, mediaType, DevicePosition::Back);
    return back ? back : defaultDevice(DeviceType::BuiltInWideAngleCamera, mediaType, DevicePosition::Front);
}

// The first video device in the hardware's order that matches type, media type and position wins;
// Unspecified matches any position.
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
        // Empty, not a list holding null, when the hardware has no microphone.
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
    // With no sensor given, the device reads the current hardware's sensor.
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

// m_metering is handed the setting members so it can read them when metering. The body meters once
// and sets the exposure offset so the first reads already reflect the sensor; those changes are
// dropped because no observer can exist yet.
CaptureDevice::CaptureDevice(CameraDescription description, MediaType mediaType,
                             std::shared_ptr<const CameraSensor> sensor)
    : m_description(std::move(description)),
      m_mediaType(mediaType),
      m_metering(mediaType, std::move(sensor), {m_format, m_flash, m_focus, m_exposure, m_whiteBalance})
{
    Changes ignored;
    m_metering.meter(ignored);
    m_exposure.updateOffset(m_metering.sensor(), m_flash.torchLevel(), ignored);
}

CaptureDevice::~CaptureDevice() = default;

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::constituentDevices() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    // Constituents that have expired are skipped, so the list may be shorter than the one set.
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
    // A simulated failure is returned on every call until cleared, and it counts no lock.
    if (m_lockFailure)
        return *m_lockFailure;
    // Counted, so nested locks each need their own unlock before the device is unlocked.
    ++m_configurationLocks;
    return {};
}

void CaptureDevice::unlockForConfiguration()
{
    std::lock_guard lock(m_mutex);
    // An extra unlock is logged rather than taking the count below zero.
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

// The caller holds m_mutex; `what` is the selector named in the exception's message.
void CaptureDevice::requireLockLocked(const char* what) const
{
    if (m_configurationLocks == 0)
        raise(GenericException,
              std::string("*** -[AVCaptureDevice ") + what
                  + "] - the receiver must be locked for configuration with lockForConfiguration:");
}

// Runs `change` under m_mutex after the lock check, then notifies with the lock released so
// observers may read the device. If the check throws, nothing has changed and nobody is notified.
// When `change` returns a value, the immediately invoked lambda limits the lock to the change and
// the value is passed back after notification.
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
    // Passing nullopt makes later lockForConfiguration calls succeed again.
    m_lockFailure = std::move(error);
}

// Observation --------------------------------------------------------------------------------------------

CaptureDevice::ObserverToken CaptureDevice::addObserver(Key key, std::function<void(CaptureDevice&)> changed)
{
    std::lock_guard lock(m_observerMutex);
    ObserverToken token = m_nextToken++;
    // The block is shared so notify can copy it and call it after unlocking; an observer removed
    // during a notification may still run for that round.
    m_observers.push_back({token, key, std::make_shared<std::function<void(CaptureDevice&)>>(std::move(changed))});
    return token;
}

void CaptureDevice::removeObserver(ObserverToken token)
{
    std::lock_guard lock(m_observerMutex);
    // An unknown token removes nothing.
    std::erase_if(m_observers, [token](const Observer& observer) { return observer.token == token; });
}

void CaptureDevice::notify(const Changes& changes)
{
    if (changes.empty())
        return;
    std::vector<std::shared_ptr<std::function<void(CaptureDevice&)>>> blocks;
    {
        std::lock_guard lock(m_observerMutex);
        // Blocks run in order of the changed keys, then of registration; a key listed twice in
        // `changes`, or an observer of two changed keys, runs its block once per match.
        for (Key key : changes)
            for (const Observer& observer : m_observers)
                if (observer.key == key)
                    blocks.push_back(observer.block);
    }
    // Called without m_observerMutex, so a block may add or remove observers.
    for (const auto& block : blocks)
        (*block)(*this);
}

void CaptureDevice::completeOnMain(SyncCompletion completion)
{
    if (!completion)
        return;
    // The time is taken now, before the hop to the main queue, and carried at a nanosecond
    // timescale.
    MediaTime syncTime = MediaTime::makeWithSeconds(dispatch::RunLoop::main().now(), 1000000000);
    dispatch::mainQueue().async([completion = std::move(completion), syncTime] { completion(syncTime); });
}

// Sensor -------------------------------------------------------------------------------------------------

void CaptureDevice::sensorChanged(std::shared_ptr<const CameraSensor> sensor)
{
    Changes changes;
    {
        // The new sensor and the values metered from it are swapped under one lock, so no reader
        // sees one without the other.
        std::lock_guard lock(m_mutex);
        m_metering.setSensor(std::move(sensor));
        m_metering.meter(changes);
    }
    notify(changes);
}

CaptureDevice::Exposure CaptureDevice::currentExposure() const
{
    std::lock_guard lock(m_mutex);
    Exposure exposure;
    exposure.brightness = m_metering.brightness();
    auto cast = m_metering.colourCast();
    exposure.red = cast.red;
    exposure.green = cast.green;
    exposure.blue = cast.blue;
    // The description's magnification times the zoom: a 2x camera zoomed to 1.5 reports 3.
    exposure.magnification = m_description.magnification * m_zoom.factor();
    exposure.lensPosition = m_focus.lensPosition();
    exposure.defocus = m_metering.defocus();
    exposure.ISO = m_exposure.ISO();
    exposure.exposureSeconds = m_exposure.seconds();
    exposure.gains = m_whiteBalance.gains();
    return exposure;
}

// Active format -------------------------------------------------------------------------------------------

CaptureDeviceFormatRef CaptureDevice::activeFormat() const
{
    std::lock_guard lock(m_mutex);
    return m_format.active();
}

// The one setting that moves the others (zoom, exposure) into the new format's limits.
void CaptureDevice::applyFormatLocked(const CaptureDeviceFormatRef& format, Changes& changes)
{
    // The format goes in first, the zoom and exposure are then held to its limits, and metering
    // comes last because those limits change what it derives.
    m_format.apply(format);
    m_zoom.limitTo(format->videoMaxZoomFactor());
    m_exposure.clampTo(*format, changes);
    changes.push_back(Key::ActiveFormat);
    m_metering.meter(changes);
}

void CaptureDevice::setActiveFormat(const CaptureDeviceFormatRef& format)
{
    // The client's listener is fetched under the lock but called only after configure has unlocked
    // and notified the observers.
    auto listener = configure("setActiveFormat:", [&](Changes& changes) {
        m_format.requireOwnFormat(format);
        applyFormatLocked(format, changes);
        return m_format.clientFormatListener();
    });
    if (listener)
        listener();
}

// Used for presets: no configuration lock is required, the same format changes nothing, and the
// client's listener is not called.
void CaptureDevice::applyFormatForPreset(const CaptureDeviceFormatRef& format)
{
    Changes changes;
    {
        std::lock_guard lock(m_mutex);
        if (format == m_format.active())
            return;
        applyFormatLocked(format, changes);
    }
    notify(changes);
}

void CaptureDevice::setClientFormatListener(std::function<void()> listener)
{
    std::lock_guard lock(m_mutex);
    m_format.setClientFormatListener(std::move(listener));
}

MediaTime CaptureDevice::activeVideoMinFrameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_format.minFrameDuration();
}

MediaTime CaptureDevice::activeVideoMaxFrameDuration() const
{
    std::lock_guard lock(m_mutex);
    return m_format.maxFrameDuration();
}

void CaptureDevice::setActiveVideoMinFrameDuration(const MediaTime& duration)
{
    // Frame durations record no changed keys, so no observer hears of them.
    configure("setActiveVideoMinFrameDuration:", [&](Changes&) { m_format.setFrameDuration(duration, true); });
}

void CaptureDevice::setActiveVideoMaxFrameDuration(const MediaTime& duration)
{
    configure("setActiveVideoMaxFrameDuration:", [&](Changes&) { m_format.setFrameDuration(duration, false); });
}

// Flash and torch -----------------------------------------------------------------------------------------

FlashMode CaptureDevice::flashMode() const
{
    std::lock_guard lock(m_mutex);
    return m_flash.flashMode();
}

void CaptureDevice::setFlashMode(FlashMode mode)
{
    configure("setFlashMode:", [&](Changes&) { m_flash.setFlashMode(mode); });
}

TorchMode CaptureDevice::torchMode() const
{
    std::lock_guard lock(m_mutex);
    return m_flash.torchMode();
}

void CaptureDevice::setTorchMode(TorchMode mode)
{
    configure("setTorchMode:", [&](Changes& changes) {
        // The torch changes the scene's brightness, so metering runs again.
        m_flash.setTorchMode(mode, changes);
        m_metering.meter(changes);
    });
}

Result<void> CaptureDevice::setTorchModeOnWithLevel(float level)
{
    return configure("setTorchModeOnWithLevel:error:", [&](Changes& changes) -> Result<void> {
        // Metering runs only on success; a failure is returned as it is and notifies nobody unless
        // the flash recorded changes.
        Result<void> set = m_flash.setTorchModeOnWithLevel(level, changes);
        if (set)
            m_metering.meter(changes);
        return set;
    });
}

float CaptureDevice::torchLevel() const
{
    std::lock_guard lock(m_mutex);
    return m_flash.torchLevel();
}

bool CaptureDevice::isTorchActive() const
{
    std::lock_guard lock(m_mutex);
    // Active for any torch level above 0.
    return m_flash.torchLevel() > 0;
}

// Focus ---------------------------------------------------------------------------------------------------

FocusMode CaptureDevice::focusMode() const
{
    std::lock_guard lock(m_mutex);
    return m_focus.mode();
}

void CaptureDevice::setFocusMode(FocusMode mode)
{
    configure("setFocusMode:", [&](Changes& changes) {
        m_focus.setMode(mode, changes);
        m_metering.meter(changes);
    });
}

Point CaptureDevice::focusPointOfInterest() const
{
    std::lock_guard lock(m_mutex);
    return m_focus.pointOfInterest();
}

void CaptureDevice::setFocusPointOfInterest(Point point)
{
    configure("setFocusPointOfInterest:", [&](Changes& changes) {
        m_focus.setPointOfInterest(point);
        m_metering.meter(changes);
    });
}

float CaptureDevice::lensPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_focus.lensPosition();
}

void CaptureDevice::setFocusModeLockedWithLensPosition(float lensPosition, SyncCompletion completion)
{
    configure("setFocusModeLockedWithLensPosition:completionHandler:",
              [&](Changes& changes) { m_focus.lockWithLensPosition(lensPosition, changes); });
    // Queued only after configure returns; when configure throws for a missing lock, the
    // completion never runs.
    completeOnMain(std::move(completion));
}

// Exposure ------------------------------------------------------------------------------------------------

ExposureMode CaptureDevice::exposureMode() const
{
    std::lock_guard lock(m_mutex);
    return m_exposure.mode();
}

void CaptureDevice::setExposureMode(ExposureMode mode)
{
    configure("setExposureMode:", [&](Changes& changes) {
        m_exposure.setMode(mode, changes);
        m_metering.meter(changes);
    });
}

Point CaptureDevice::exposurePointOfInterest() const
{
    std::lock_guard lock(m_mutex);
    return m_exposure.pointOfInterest();
}

void CaptureDevice::setExposurePointOfInterest(Point point)
{
    configure("setExposurePointOfInterest:", [&](Changes& changes) {
        m_exposure.setPointOfInterest(point);
        m_metering.meter(changes);
    });
}

MediaTime CaptureDevice::exposureDuration() const
{
    std::lock_guard lock(m_mutex);
    // Seconds become a nanosecond timescale, e.g. 1/60 s as 16666667 over 1000000000, rounded as
    // MediaTime does.
    return MediaTime::makeWithSeconds(m_exposure.seconds(), 1000000000);
}

float CaptureDevice::ISO() const
{
    std::lock_guard lock(m_mutex);
    return m_exposure.ISO();
}

void CaptureDevice::setExposureModeCustom(const MediaTime& duration, float iso, SyncCompletion completion)
{
    configure("setExposureModeCustomWithDuration:ISO:completionHandler:", [&](Changes& changes) {
        // The custom duration and ISO are checked against the active format, which may be null.
        m_exposure.setCustom(duration, iso, m_format.active().get(), changes);
        m_metering.meter(changes);
    });
    completeOnMain(std::move(completion));
}

float CaptureDevice::exposureTargetBias() const
{
    std::lock_guard lock(m_mutex);
    return m_exposure.bias();
}

void CaptureDevice::setExposureTargetBias(float bias, SyncCompletion completion)
{
    configure("setExposureTargetBias:completionHandler:", [&](Changes& changes) {
        m_exposure.setBias(bias);
        m_metering.meter(changes);
    });
    completeOnMain(std::move(completion));
}

float CaptureDevice::exposureTargetOffset() const
{
    std::lock_guard lock(m_mutex);
    return m_metering.exposureTargetOffset();
}

// White balance -------------------------------------------------------------------------------------------

WhiteBalanceMode CaptureDevice::whiteBalanceMode() const
{
    std::lock_guard lock(m_mutex);
    return m_whiteBalance.mode();
}

void CaptureDevice::setWhiteBalanceMode(WhiteBalanceMode mode)
{
    configure("setWhiteBalanceMode:", [&](Changes& changes) {
        m_whiteBalance.setMode(mode, changes);
        m_metering.meter(changes);
    });
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGains() const
{
    std::lock_guard lock(m_mutex);
    return m_whiteBalance.gains();
}

WhiteBalanceGains CaptureDevice::grayWorldDeviceWhiteBalanceGains() const
{
    std::lock_guard lock(m_mutex);
    // The sensor's neutral gains within the device's largest gain, whatever the current
    // white-balance mode.
    return m_metering.sensor().neutralGains(maxWhiteBalanceGain());
}

void CaptureDevice::setWhiteBalanceModeLocked(WhiteBalanceGains gains, SyncCompletion completion)
{
    configure("setWhiteBalanceModeLockedWithDeviceWhiteBalanceGains:completionHandler:",
              [&](Changes& changes) { m_whiteBalance.lockWithGains(gains, changes); });
    completeOnMain(std::move(completion));
}

TemperatureAndTint CaptureDevice::temperatureAndTintValuesForDeviceWhiteBalanceGains(WhiteBalanceGains gains) const
{
    std::lock_guard lock(m_mutex);
    return m_metering.sensor().temperatureAndTintForGains(gains);
}

WhiteBalanceGains CaptureDevice::deviceWhiteBalanceGainsForTemperatureAndTintValues(TemperatureAndTint values) const
{
    std::lock_guard lock(m_mutex);
    return m_metering.sensor().gainsForTemperatureAndTint(values);
}

// Zoom ----------------------------------------------------------------------------------------------------

double CaptureDevice::videoZoomFactor() const
{
    std::lock_guard lock(m_mutex);
    return m_zoom.factor();
}

double CaptureDevice::maxAvailableVideoZoomFactor() const
{
    std::lock_guard lock(m_mutex);
    // With no active format the largest zoom is 1.
    return m_format.active() ? m_format.active()->videoMaxZoomFactor() : 1;
}

void CaptureDevice::setVideoZoomFactor(double factor)
{
    // Zoom changes record no keys, so no observer is told of them.
    configure("setVideoZoomFactor:", [&](Changes&) { m_zoom.setFactor(factor, m_format.active().get()); });
}

void CaptureDevice::rampToVideoZoomFactor(double factor, float rate)
{
    // The ramp is held to the active format's limits as setVideoZoomFactor is, through the same
    // zoom member.
    configure("rampToVideoZoomFactor:withRate:",
              [&](Changes&) { m_zoom.rampTo(factor, rate, m_format.active().get()); });
}

bool CaptureDevice::isRampingVideoZoom() const
{
    std::lock_guard lock(m_mutex);
    return m_zoom.isRamping();
}

void CaptureDevice::cancelVideoZoomRamp()
{
    configure("cancelVideoZoomRamp", [&](Changes&) { m_zoom.cancelRamp(); });
}

}

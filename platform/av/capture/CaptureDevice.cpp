// The capture device itself: finding and making devices, the configuration lock, and telling observers of
// changes. Each group of settings has a file of its own beside this one (CaptureDeviceSetting.h lists them).

#include "platform/av/capture/CaptureDevice.h"

#include <algorithm>

#include "platform/av/capture/CaptureAuthorization.h"
#include "platform/av/capture/CaptureDeviceSetting.h"
#include "platform/av/capture/CaptureHardware.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformException.h"

namespace av {

namespace capturedevice {

// Logs before throwing, so the misuse is recorded even if the caller catches the exception.
[[noreturn]] void raise(const char* name, const std::string& reason)
{
    zlog::error("capture device: ", name, ": ", reason);
    throw PlatformException(name, reason);
}

// Bounds are inclusive, so (0, 0) and (1, 1) pass; a NaN coordinate fails every comparison and is
// refused.
bool isUnitPoint(Point p) { return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1; }

// Example: a format that allows 30 fps gets 1/30 s; one whose first range stops at 24 fps gets
// that range's shortest duration; a format with no ranges still gets 1/30 s.
MediaTime defaultFrameDuration(const CaptureDeviceFormat& format)
{
    const MediaTime thirtieth = MediaTime::make(1, 30);
    if (format.supportsFrameDuration(thirtieth))
        return thirtieth;
    const auto& ranges = format.videoSupportedFrameRateRanges();
    return ranges.empty() ? thirtieth : ranges.front().minFrameDuration();
}

}

using capturedevice::defaultFrameDuration;
using capturedevice::raise;

// Audio maps to the hardware's single microphone; for video the back wide-angle camera is
// preferred, and the front one is tried only when no back one matches.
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
    // The microphone is not in the video device list, so it is answered here; asking it for any
    // other media type yields null.
    if (type == DeviceType::BuiltInMicrophone)
        return mediaType == MediaType::Audio ? CaptureHardware::current().microphone() : nullptr;
    // Returns the first match in the hardware's order; Unspecified matches a device at any
    // position.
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
    // A null sensor falls back to the current hardware's sensor.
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
    // An out-of-range defaultFormatIndex is clamped: index 5 with 3 formats picks formats[2]. With
    // no formats, no active format is set and the frame durations keep their initial values.
    if (!m_description.formats.empty()) {
        m_activeFormat =
            m_description.formats[std::min(m_description.defaultFormatIndex, m_description.formats.size() - 1)];
        m_minFrameDuration = m_maxFrameDuration = defaultFrameDuration(*m_activeFormat);
    }
    // The metering runs once so exposure and focus start from what it chooses, then the starting
    // offset is recorded; the change keys are dropped because no observer can be registered on an
    // object still being built.
    Changes ignored;
    meterLocked(ignored);
    m_lastOffset = offsetLocked();
}

CaptureDevice::~CaptureDevice() = default;

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::constituentDevices() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    // Constituents are held weakly; ones already destroyed are skipped, so the returned list can
    // be shorter than what was set.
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
    // A simulated failure returns its error without counting a lock, so a later unlock would only
    // log a warning.
    if (m_lockFailure)
        return *m_lockFailure;
    // Locks nest: each successful call needs its own unlock, and the device stays locked until the
    // count is back at zero.
    ++m_configurationLocks;
    return {};
}

void CaptureDevice::unlockForConfiguration()
{
    std::lock_guard lock(m_mutex);
    // An unmatched unlock leaves the count at zero and only logs.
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

// The caller already holds m_mutex; any setter reached with no configuration lock throws the
// platform's generic exception.
void CaptureDevice::requireLockLocked(const char* what) const
{
    if (m_configurationLocks == 0)
        raise(GenericException,
              std::string("*** -[AVCaptureDevice ") + what
                  + "] - the receiver must be locked for configuration with lockForConfiguration:");
}

void CaptureDevice::simulateLockFailure(std::optional<Error> error)
{
    std::lock_guard lock(m_mutex);
    m_lockFailure = std::move(error);
}

// Observation --------------------------------------------------------------------------------------------

CaptureDevice::ObserverToken CaptureDevice::addObserver(Key key, std::function<void(CaptureDevice&)> changed)
{
    std::lock_guard lock(m_observerMutex);
    ObserverToken token = m_nextToken++;
    // The block sits behind a shared pointer so notify can copy it out and call it after the
    // observer mutex is released.
    m_observers.push_back({token, key, std::make_shared<std::function<void(CaptureDevice&)>>(std::move(changed))});
    return token;
}

void CaptureDevice::removeObserver(ObserverToken token)
{
    std::lock_guard lock(m_observerMutex);
    // An unknown token is ignored.
    std::erase_if(m_observers, [token](const Observer& observer) { return observer.token == token; });
}

void CaptureDevice::notify(const Changes& changes)
{
    if (changes.empty())
        return;
    // Blocks are gathered under the observer mutex and called after it is released, so a block may
    // add or remove observers; one removed meanwhile can still get this call. A key listed twice
    // in changes calls its observers twice.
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
    // The sync time is read from the main run loop's clock on a nanosecond timescale before the
    // post, so it marks when the change was made rather than when the completion runs.
    MediaTime syncTime = MediaTime::makeWithSeconds(dispatch::RunLoop::main().now(), 1000000000);
    dispatch::mainQueue().async([completion = std::move(completion), syncTime] { completion(syncTime); });
}

}

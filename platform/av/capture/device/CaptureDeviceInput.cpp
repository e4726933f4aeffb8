/*
 * Makes capture inputs for a device and describes their ports. Creation fails for a null device,
 * for a failure set by simulateCreationFailure, or when authorisation for the device's media type
 * is denied or restricted. Each input gets one port, which reads the device's active format each
 * time its description is asked for.
 */
#include "platform/av/capture/device/CaptureDeviceInput.h"

#include <mutex>

#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDevice.h"

namespace av {

namespace {
std::mutex failureMutex;
// One failure shared by every creation in the process; it stays until cleared with an empty
// optional.
std::optional<Error> creationFailure;   // guarded by failureMutex
}

// The full frame from the origin; the bool argument has no effect.
Rect FormatDescription::cleanAperture(bool) const
{
    return {0, 0, double(dimensions.width), double(dimensions.height)};
}

FormatDescription CaptureInputPort::formatDescription() const
{
    FormatDescription description;
    description.mediaType = m_mediaType;
    if (m_mediaType == MediaType::Video) {
        // Read on each call, so the description follows later format changes; with no active
        // format, subtype and dimensions keep FormatDescription's defaults.
        if (auto format = m_device->activeFormat()) {
            description.mediaSubType = format->mediaSubType();
            description.dimensions = format->dimensions();
        }
    } else {
        // Every non-video port reports 'lpcm'.
        description.mediaSubType = fourCC("lpcm");
    }
    return description;
}

Result<std::shared_ptr<CaptureDeviceInput>>
CaptureDeviceInput::deviceInputWithDevice(std::shared_ptr<CaptureDevice> device)
{
    if (!device)
        return makeError("No device", captureerror::Unknown);
    {
        // Checked before authorisation, so a simulated failure is returned even when access is
        // denied.
        std::lock_guard lock(failureMutex);
        if (creationFailure)
            return *creationFailure;
    }
    AuthorizationStatus status = CaptureAuthorization::status(device->mediaType());
    // Only these two statuses fail; any other status lets the input be created.
    if (status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted)
        return makeError("Cannot use " + device->localizedName() + ": the application is not authorised to use it",
                         captureerror::ApplicationIsNotAuthorizedToUseDevice);
    return std::shared_ptr<CaptureDeviceInput>(new CaptureDeviceInput(std::move(device)));
}

void CaptureDeviceInput::simulateCreationFailure(std::optional<Error> error)
{
    std::lock_guard lock(failureMutex);
    creationFailure = std::move(error);
}

CaptureInputPort::CaptureInputPort(CaptureDeviceInput& input, MediaType mediaType)
    : m_input(input), m_device(input.device()), m_mediaType(mediaType)
{
}

CaptureDeviceInput::CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : m_device(std::move(device))
{
    // One port of the device's media type; the port keeps a reference to this input.
    m_ports.push_back(std::make_shared<CaptureInputPort>(*this, m_device->mediaType()));
}

}

/*
 * Builds a discovery session's device list by filtering every device of the requested media type.
 */
#include "platform/av/capture/device/DiscoverySession.h"

#include "platform/av/capture/device/CaptureDevice.h"

namespace av {

DiscoverySession DiscoverySession::discoverySession(std::vector<DeviceType> deviceTypes, MediaType mediaType,
                                                    DevicePosition position)
{
    std::vector<std::shared_ptr<CaptureDevice>> all = CaptureDevice::devicesWithMediaType(mediaType);
    std::vector<std::shared_ptr<CaptureDevice>> found;
    // The loop order sets the result order: for each requested type, back devices, then front,
    // then unspecified. A type listed twice adds its devices twice, and a position other than
    // Unspecified keeps only that side.
    for (DeviceType type : deviceTypes)
        for (DevicePosition side : {DevicePosition::Back, DevicePosition::Front, DevicePosition::Unspecified})
            for (const auto& device : all)
                if (device->deviceType() == type && device->position() == side
                    && (position == DevicePosition::Unspecified || position == side))
                    found.push_back(device);
    return DiscoverySession(std::move(found));
}

}

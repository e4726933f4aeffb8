#pragma once
#include <memory>
#include <vector>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/media/codec/MediaType.h"

namespace av {

class CaptureDevice;

// The devices of some types at a position, as the platform's discovery session lists them: ordered by the
// order of the requested types, then back before front.
class DiscoverySession {
public:
    static DiscoverySession discoverySession(std::vector<DeviceType> deviceTypes, MediaType mediaType,
                                             DevicePosition position);

    const std::vector<std::shared_ptr<CaptureDevice>>& devices() const { return m_devices; }

private:
    explicit DiscoverySession(std::vector<std::shared_ptr<CaptureDevice>> devices) : m_devices(std::move(devices)) {}
    std::vector<std::shared_ptr<CaptureDevice>> m_devices;
};

}

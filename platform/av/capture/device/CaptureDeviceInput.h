#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/media/codec/MediaType.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Result.h"

namespace av {

class CaptureDevice;
class CaptureDeviceInput;

// What a port carries now: its media, the pixel format and size of the device's active format.
struct FormatDescription {
    MediaType mediaType = MediaType::Video;
    uint32_t mediaSubType = 0;
    Dimensions dimensions;
    // The part of the frame meant to be shown: the whole frame (origin at the top left when asked so).
    Rect cleanAperture(bool originIsAtTopLeft = true) const;
};

// One stream of an input (the camera's video, the microphone's audio). It keeps its input's device: a connection
// outlives the input its session lets go while a frame it carried is still on its way to a delegate, and still names
// that frame's device (the input itself is reached only while the session holds it).
class CaptureInputPort {
public:
    CaptureInputPort(CaptureDeviceInput& input, MediaType mediaType);
    MediaType mediaType() const { return m_mediaType; }
    FormatDescription formatDescription() const;
    CaptureDeviceInput& input() const { return m_input; }
    const std::shared_ptr<CaptureDevice>& device() const { return m_device; }

private:
    CaptureDeviceInput& m_input;
    std::shared_ptr<CaptureDevice> m_device;
    MediaType m_mediaType;
};

// A device as a session's input.
class CaptureDeviceInput {
public:
    // Fails as the platform does when the application may not use the device, or when a test made it fail.
    static Result<std::shared_ptr<CaptureDeviceInput>> deviceInputWithDevice(std::shared_ptr<CaptureDevice> device);
    // Simulation: the next inputs made fail with this error (none: they succeed again).
    static void simulateCreationFailure(std::optional<Error> error);

    const std::shared_ptr<CaptureDevice>& device() const { return m_device; }
    const std::vector<std::shared_ptr<CaptureInputPort>>& ports() const { return m_ports; }

private:
    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device);
    std::shared_ptr<CaptureDevice> m_device;
    std::vector<std::shared_ptr<CaptureInputPort>> m_ports;
};

}

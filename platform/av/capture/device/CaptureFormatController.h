#pragma once
#include <functional>

#include "platform/av/capture/device/CameraDescription.h"
#include "platform/av/capture/device/CaptureDeviceFormat.h"
#include "platform/foundation/MediaTime.h"

namespace av {

// A capture device's active format and frame durations: a client's choice and a session preset's, each format
// starting at its default rate. Held by the device, used under its lock.
class CaptureFormatController {
public:
    // The description's default format at its default rate; none for a device without formats.
    explicit CaptureFormatController(const CameraDescription& description);

    // The frame duration a format starts with: 30 frames a second where it can, else its nearest rate.
    static MediaTime defaultFrameDuration(const CaptureDeviceFormat& format);

    const CaptureDeviceFormatRef& active() const { return m_activeFormat; }
    MediaTime minFrameDuration() const { return m_minFrameDuration; }
    MediaTime maxFrameDuration() const { return m_maxFrameDuration; }
    // Makes the format active at its default rate.
    void apply(const CaptureDeviceFormatRef& format);
    // Throws for a format the device does not have.
    void requireOwnFormat(const CaptureDeviceFormatRef& format) const;
    // An invalid duration goes back to the format's default; the other end moves along so that the minimum
    // never exceeds the maximum. Throws for a duration the format does not support.
    void setFrameDuration(const MediaTime& duration, bool minimum);

    // Told when a client chooses a format itself, as the session whose preset chooses it.
    const std::function<void()>& clientFormatListener() const { return m_clientFormatListener; }
    void setClientFormatListener(std::function<void()> listener) { m_clientFormatListener = std::move(listener); }

private:
    const CameraDescription& m_description;
    CaptureDeviceFormatRef m_activeFormat;
    MediaTime m_minFrameDuration;
    MediaTime m_maxFrameDuration;
    std::function<void()> m_clientFormatListener;
};

}

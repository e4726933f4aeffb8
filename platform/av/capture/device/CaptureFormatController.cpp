/*
 * Tracks a device's active format with its minimum and maximum frame durations. apply resets both
 * ends to the format's default, and setFrameDuration moves one end, dragging the other so the
 * minimum stays at or below the maximum.
 */
#include "platform/av/capture/device/CaptureFormatController.h"

#include <algorithm>

#include "platform/av/capture/device/CaptureDeviceRules.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::raise;

CaptureFormatController::CaptureFormatController(const CameraDescription& description) : m_description(description)
{
    // A defaultFormatIndex past the end falls back to the last format; an empty list leaves no
    // active format.
    if (!description.formats.empty())
        apply(description.formats[std::min(description.defaultFormatIndex, description.formats.size() - 1)]);
}

MediaTime CaptureFormatController::defaultFrameDuration(const CaptureDeviceFormat& format)
{
    const MediaTime thirtieth = MediaTime::make(1, 30);
    // 1/30 s is preferred; otherwise the first range's minimum frame duration, and 1/30 s again
    // when the format lists no ranges.
    if (format.supportsFrameDuration(thirtieth))
        return thirtieth;
    const auto& ranges = format.videoSupportedFrameRateRanges();
    return ranges.empty() ? thirtieth : ranges.front().minFrameDuration();
}

void CaptureFormatController::apply(const CaptureDeviceFormatRef& format)
{
    m_activeFormat = format;
    m_minFrameDuration = m_maxFrameDuration = defaultFrameDuration(*format);
}

void CaptureFormatController::requireOwnFormat(const CaptureDeviceFormatRef& format) const
{
    const auto& formats = m_description.formats;
    if (!format || std::find(formats.begin(), formats.end(), format) == formats.end())
        raise(InvalidArgumentException, "Unsupported format: not one of the device's formats");
}

void CaptureFormatController::setFrameDuration(const MediaTime& duration, bool minimum)
{
    // With no active format the call does nothing rather than throw.
    if (!m_activeFormat)
        return;
    MediaTime chosen = defaultFrameDuration(*m_activeFormat);
    if (duration.isValid()) {
        if (!m_activeFormat->supportsFrameDuration(duration))
            raise(InvalidArgumentException,
                  "Unsupported frame duration - use -activeFormat.videoSupportedFrameRateRanges");
        chosen = duration;
    }
    // Setting the minimum to 1/15 s with the maximum at 1/30 s drags the maximum to 1/15 s too;
    // setting the maximum shorter than the minimum drags the minimum down the same way.
    if (minimum) {
        m_minFrameDuration = chosen;
        if (m_maxFrameDuration.seconds() < chosen.seconds())
            m_maxFrameDuration = chosen;
    } else {
        m_maxFrameDuration = chosen;
        if (m_minFrameDuration.seconds() > chosen.seconds())
            m_minFrameDuration = chosen;
    }
}

}

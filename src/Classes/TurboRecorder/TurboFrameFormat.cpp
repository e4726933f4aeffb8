/*
 * Describes a frame's size and duration from a sample or from the camera's active format, and
 * compares two such descriptions.
 */
#include "src/Classes/TurboRecorder/TurboFrameFormat.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/media/codec/SampleBuffer.h"

TurboFrameFormat TurboFrameFormat::of(const av::SampleBuffer& sample)
{
    const auto& image = sample.imageBuffer();
    return {image ? av::Dimensions{image->width(), image->height()} : av::Dimensions{}, sample.duration()};
}

std::optional<TurboFrameFormat> TurboFrameFormat::ofCamera(const av::CaptureDevice& camera)
{
    const av::CaptureDeviceFormatRef format = camera.activeFormat();
    if (!format)
        return std::nullopt;
    const av::Dimensions sensor = format->dimensions();
    // The sensor's landscape dimensions are swapped: 1280 by 720 becomes 720 by 1280.
    return TurboFrameFormat{{sensor.height, sensor.width}, camera.activeVideoMinFrameDuration()};
}

bool TurboFrameFormat::matches(const TurboFrameFormat& other) const
{
    // Two invalid durations match on size alone; a valid one and an invalid one never match.
    if (size != other.size || duration.isValid() != other.duration.isValid())
        return false;
    return !duration.isValid() || duration == other.duration;
}

/*
 * Gives the platform's strings for device types and four-character codes, and turns frame-rate
 * bounds into exact or microsecond durations.
 */
#include "platform/av/capture/CaptureTypes.h"

namespace av {

std::string deviceTypeName(DeviceType type)
{
    switch (type) {
    case DeviceType::BuiltInWideAngleCamera: return "AVCaptureDeviceTypeBuiltInWideAngleCamera";
    case DeviceType::BuiltInTelephotoCamera: return "AVCaptureDeviceTypeBuiltInTelephotoCamera";
    case DeviceType::BuiltInUltraWideCamera: return "AVCaptureDeviceTypeBuiltInUltraWideCamera";
    case DeviceType::BuiltInDualCamera: return "AVCaptureDeviceTypeBuiltInDualCamera";
    case DeviceType::BuiltInDualWideCamera: return "AVCaptureDeviceTypeBuiltInDualWideCamera";
    case DeviceType::BuiltInTripleCamera: return "AVCaptureDeviceTypeBuiltInTripleCamera";
    case DeviceType::BuiltInTrueDepthCamera: return "AVCaptureDeviceTypeBuiltInTrueDepthCamera";
    case DeviceType::BuiltInMicrophone: return "AVCaptureDeviceTypeBuiltInMicrophone";
    }
    // An out-of-range enum value gives an empty string.
    return "";
}

std::string fourCCString(uint32_t code)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[size_t(i)] = char((code >> (24 - 8 * i)) & 0xff);
    return text;
}

// Whole rates give exact durations (1/30 as 1 over 30), as the platform's format descriptions do.
static MediaTime durationOfRate(double rate)
{
    // A rate of 30 gives 1/30, while a rate of 29.97 is not whole and gives a duration in
    // millionths of a second close to 1/29.97.
    if (rate > 0 && rate == double(int32_t(rate)))
        return MediaTime::make(1, int32_t(rate));
    return MediaTime::makeWithSeconds(1.0 / rate, 1000000);
}

// The shortest frame duration comes from the highest rate, and the longest from the lowest.
MediaTime FrameRateRange::minFrameDuration() const { return durationOfRate(maxFrameRate); }

MediaTime FrameRateRange::maxFrameDuration() const { return durationOfRate(minFrameRate); }

}

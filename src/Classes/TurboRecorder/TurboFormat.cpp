/*
 * Picks the movie's size and rate from the device class and the resolution setting. It then finds
 * a camera format of that width, with "420v" in its description, whose rates reach that rate. It
 * sets that format and a fixed frame duration on the camera under a configuration lock.
 */
#include "src/Classes/TurboRecorder/TurboFormat.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/foundation/Log.h"

#include <string>

namespace {

bool isHighResolutionClass(int deviceClass)
{
    // The high-resolution classes are 10, 11 and 28 through 50 inclusive.
    return deviceClass == 10 || deviceClass == 11 || (deviceClass >= 28 && deviceClass <= 50);
}

}

TurboExportSize turboExportSize(int deviceClass, int64_t resolutionScale)
{
    const bool high = isHighResolutionClass(deviceClass);
    switch (resolutionScale) {
    case 3: return high ? TurboExportSize{4032, 3024, 30} : TurboExportSize{1280, 720, 240};
    case 2: return {3264, 2448, 30};
    case 1: return high ? TurboExportSize{1920, 1080, 120} : TurboExportSize{1920, 1080, 60};
    // Any setting other than 1 to 3 gets 1280 by 720 at 240.
    default: return {1280, 720, 240};
    }
}

TurboFormatChoice chooseTurboFormat(const std::vector<av::CaptureDeviceFormatRef>& formats,
                                    const av::CaptureDeviceFormatRef& activeFormat, int exportWidth, int64_t fps)
{
    TurboFormatChoice choice{formats.size() >= 2 ? formats[formats.size() - 2] : activeFormat, fps};
    double chosenMax = 0;
    bool exact = false;
    for (const auto& format : formats) {
        if (exact)
            break;
        if (format->dimensions().width != exportWidth || format->description().find("420v") == std::string::npos)
            continue;
        for (const av::FrameRateRange& range : format->videoSupportedFrameRateRanges()) {
            if (range.maxFrameRate < double(fps))
                continue;
            // chosenMax starts at 0, below any positive rate, so the first fitting range is taken,
            // and a later one wins only with a smaller maximum. An exact match ends the search
            // over all formats.
            if (chosenMax < double(fps) || range.maxFrameRate < chosenMax) {
                choice.format = format;
                chosenMax = range.maxFrameRate;
                if (range.maxFrameRate == double(fps)) {
                    exact = true;
                    break;
                }
            }
        }
    }
    if (!choice.format)
        return choice;
    // Ranges whose maximum is below 2 never lower the rate; a format that tops out at 120 turns a
    // wanted 240 into 120.
    float highest = 2;
    for (const av::FrameRateRange& range : choice.format->videoSupportedFrameRateRanges())
        if (range.maxFrameRate >= highest)
            highest = float(range.maxFrameRate);
    if (double(fps) > highest)
        choice.fps = int64_t(highest);
    return choice;
}

int64_t setupTurboFormat(av::CaptureDevice& device, const TurboExportSize& size)
{
    const TurboFormatChoice choice = chooseTurboFormat(device.formats(), device.activeFormat(), size.width, size.fps);
    if (!choice.format) {
        zlog::error("Turbo: the camera has no format to record with");
        return choice.fps;
    }
    auto configuration = av::DeviceConfiguration::lock(device);
    if (!configuration) {
        zlog::error(configuration.error().message);
        return choice.fps;
    }
    device.setActiveFormat(choice.format);
    // Equal minimum and maximum durations pin the rate, 1/240 s for 240.
    const MediaTime frameDuration = MediaTime::make(1, int32_t(choice.fps));
    device.setActiveVideoMinFrameDuration(frameDuration);
    device.setActiveVideoMaxFrameDuration(frameDuration);
    return choice.fps;
}

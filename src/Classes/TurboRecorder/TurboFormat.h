#pragma once
#include "platform/av/capture/device/CaptureDeviceFormat.h"

#include <cstdint>
#include <vector>

namespace av {
class CaptureDevice;
}

// What a Turbo recording asks of the back camera: the movie's size (in the sensor's landscape terms) and frame
// rate for a device class and the rear-resolution setting, and the camera format that delivers them.
struct TurboExportSize {
    int width = 1280;
    int height = 720;
    int64_t fps = 240;
    bool operator==(const TurboExportSize&) const = default;
};

TurboExportSize turboExportSize(int deviceClass, int64_t resolutionScale);

struct TurboFormatChoice {
    av::CaptureDeviceFormatRef format;
    int64_t fps = 0;   // the wanted rate, lowered to what the format reaches
};

// The first "420v" format of `exportWidth` whose frame-rate range reaches `fps` with the smallest maximum; with
// none, the second-to-last format of the list, or `activeFormat` when the list is shorter than that.
TurboFormatChoice chooseTurboFormat(const std::vector<av::CaptureDeviceFormatRef>& formats,
                                    const av::CaptureDeviceFormatRef& activeFormat, int exportWidth, int64_t fps);

// Sets the format chosen for `size` on the camera, with the frame duration of the rate it reaches; answers
// that rate. A camera without a format to record with, or one that cannot be locked, is left as it is (logged).
int64_t setupTurboFormat(av::CaptureDevice& device, const TurboExportSize& size);

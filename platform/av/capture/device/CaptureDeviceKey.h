#pragma once
#include <vector>

namespace av {

// The values of a capture device that observers can follow (CaptureDevice::Key), and the list of those a
// setting changed, which the device tells its observers of once the change is complete.
enum class CaptureDeviceKey {
    LensPosition,
    ExposureDuration,
    ISO,
    ExposureTargetOffset,
    DeviceWhiteBalanceGains,
    FocusMode,
    ExposureMode,
    WhiteBalanceMode,
    TorchMode,
    ActiveFormat,
};
using CaptureDeviceChanges = std::vector<CaptureDeviceKey>;

}

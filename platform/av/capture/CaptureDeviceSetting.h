#pragma once
#include <string>
#include <type_traits>

#include "platform/av/capture/CaptureDevice.h"

// How every setting of the capture device is made, shared by its sources: one per group of settings
// (CaptureDeviceActiveFormat.cpp, CaptureDeviceFlash.cpp, CaptureDeviceFocus.cpp, CaptureDeviceExposure.cpp,
// CaptureDeviceWhiteBalance.cpp, CaptureDeviceZoom.cpp), beside the lock and observers (CaptureDevice.cpp) and
// the metering that follows the light (CaptureDeviceMetering.cpp). Each group is read and changed on its own;
// what they must do alike (check the lock, change under the device's mutex, then tell the observers) is here.
namespace av {

namespace capturedevice {

// Logs and throws the platform's exception for a setter's misuse.
[[noreturn]] void raise(const char* name, const std::string& reason);
bool isUnitPoint(Point p);
// The frame duration a format starts with: 30 frames a second where it can, else its nearest rate.
MediaTime defaultFrameDuration(const CaptureDeviceFormat& format);

}

template<typename Change>
auto CaptureDevice::configure(const char* what, Change&& change)
{
    Changes changes;
    using Outcome = std::invoke_result_t<Change, Changes&>;
    if constexpr (std::is_void_v<Outcome>) {
        {
            std::lock_guard lock(m_mutex);
            requireLockLocked(what);
            change(changes);
        }
        notify(changes);
    } else {
        Outcome outcome = [&] {
            std::lock_guard lock(m_mutex);
            requireLockLocked(what);
            return change(changes);
        }();
        notify(changes);
        return outcome;
    }
}

}

// The capture device's flash and torch: the one light of the phone, whose torch level the metering takes into
// account (CaptureDeviceMetering.cpp).

#include "platform/av/capture/CaptureDeviceSetting.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::raise;

// Off is supported on every device, even one with no flash.
bool CaptureDevice::isFlashModeSupported(FlashMode mode) const { return mode == FlashMode::Off || hasFlash(); }

FlashMode CaptureDevice::flashMode() const
{
    std::lock_guard lock(m_mutex);
    return m_flashMode;
}

void CaptureDevice::setFlashMode(FlashMode mode)
{
    // The flash mode adds no key and does not re-meter, so no observer hears of this change.
    configure("setFlashMode:", [&](Changes&) {
        if (!isFlashModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported flash mode");
        m_flashMode = mode;
    });
}

bool CaptureDevice::isTorchModeSupported(TorchMode mode) const
{
    // Off is supported on any video device; a device with no torch that is not video supports no
    // torch mode.
    return hasTorch() || (mode == TorchMode::Off && m_mediaType == MediaType::Video);
}

TorchMode CaptureDevice::torchMode() const
{
    std::lock_guard lock(m_mutex);
    return m_torchMode;
}

void CaptureDevice::setTorchMode(TorchMode mode)
{
    configure("setTorchMode:", [&](Changes& changes) {
        if (!isTorchModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported torch mode");
        m_torchMode = mode;
        // Any mode other than On sets the level to 0, so isTorchActive turns false.
        m_torchLevel = mode == TorchMode::On ? 1.0f : 0.0f;
        changes.push_back(Key::TorchMode);
        meterLocked(changes);
    });
}

Result<void> CaptureDevice::setTorchModeOnWithLevel(float level)
{
    return configure("setTorchModeOnWithLevel:error:", [&](Changes& changes) -> Result<void> {
        // The level is checked before availability: 0 or 1.5 throws even on a device with no
        // torch, while a valid level on such a device returns an error instead. A level of 0.5
        // lights the torch at half.
        if (!(level > 0 && level <= 1))
            raise(InvalidArgumentException, "The torch level must lie above 0 and at most 1");
        if (!hasTorch())
            return makeError("The torch is not available", captureerror::Unknown);
        m_torchMode = TorchMode::On;
        m_torchLevel = level;
        changes.push_back(Key::TorchMode);
        meterLocked(changes);
        return {};
    });
}

float CaptureDevice::torchLevel() const
{
    std::lock_guard lock(m_mutex);
    return m_torchLevel;
}

bool CaptureDevice::isTorchActive() const
{
    std::lock_guard lock(m_mutex);
    return m_torchLevel > 0;
}

}

/*
 * Checks and stores a capture device's flash and torch settings, including the torch level that
 * metering reads; torch changes append TorchMode to the caller's changes.
 */
#include "platform/av/capture/device/CaptureFlashController.h"

#include "platform/av/capture/device/CaptureDeviceRules.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::raise;

void CaptureFlashController::setFlashMode(FlashMode mode)
{
    if (!isFlashModeSupported(mode))
        raise(InvalidArgumentException, "Unsupported flash mode");
    m_flashMode = mode;
}

bool CaptureFlashController::isTorchModeSupported(TorchMode mode) const
{
    // Without a flash only turning the torch off is allowed, and only on a video device.
    return hasFlash() || (mode == TorchMode::Off && m_mediaType == MediaType::Video);
}

void CaptureFlashController::setTorchMode(TorchMode mode, CaptureDeviceChanges& changes)
{
    if (!isTorchModeSupported(mode))
        raise(InvalidArgumentException, "Unsupported torch mode");
    m_torchMode = mode;
    // This setter gives only full or no light; a partial level comes from setTorchModeOnWithLevel.
    m_torchLevel = mode == TorchMode::On ? 1.0f : 0.0f;
    changes.push_back(CaptureDeviceKey::TorchMode);
}

Result<void> CaptureFlashController::setTorchModeOnWithLevel(float level, CaptureDeviceChanges& changes)
{
    // A level outside (0, 1] is misuse and throws, including 0 and NaN, while a device without a
    // torch is an ordinary failure returned as an error.
    if (!(level > 0 && level <= 1))
        raise(InvalidArgumentException, "The torch level must lie above 0 and at most 1");
    if (!hasFlash())
        return makeError("The torch is not available", captureerror::Unknown);
    m_torchMode = TorchMode::On;
    m_torchLevel = level;
    changes.push_back(CaptureDeviceKey::TorchMode);
    return {};
}

}

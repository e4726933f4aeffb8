// The capture device's focus: its modes, point of interest and a lens position locked by hand. Where the lens
// goes in an automatic mode is the metering's (CaptureDeviceMetering.cpp).

#include "platform/av/capture/CaptureDeviceSetting.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::isUnitPoint;
using capturedevice::raise;

// Locked is supported by every video device; the other modes need autofocus, and non-video devices
// support none.
bool CaptureDevice::isFocusModeSupported(FocusMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    return mode == FocusMode::Locked || m_description.autofocus;
}

FocusMode CaptureDevice::focusMode() const
{
    std::lock_guard lock(m_mutex);
    return m_focusMode;
}

void CaptureDevice::setFocusMode(FocusMode mode)
{
    configure("setFocusMode:", [&](Changes& changes) {
        if (!isFocusModeSupported(mode))
            raise(InvalidArgumentException, "Unsupported focus mode - use isFocusModeSupported:");
        m_focusMode = mode;
        changes.push_back(Key::FocusMode);
        // The metering runs again so its choices follow the new mode; any change it makes is added
        // to the keys observers hear.
        meterLocked(changes);
    });
}

Point CaptureDevice::focusPointOfInterest() const
{
    std::lock_guard lock(m_mutex);
    return m_focusPoint;
}

void CaptureDevice::setFocusPointOfInterest(Point point)
{
    configure("setFocusPointOfInterest:", [&](Changes& changes) {
        if (!isFocusPointOfInterestSupported())
            raise(InvalidArgumentException, "Setting focusPointOfInterest is not supported by this device");
        if (!isUnitPoint(point))
            raise(InvalidArgumentException, "The focus point of interest must lie between (0, 0) and (1, 1)");
        m_focusPoint = point;
        // As with the exposure point, the focus point adds no key; observers hear only what the
        // re-meter changes.
        meterLocked(changes);
    });
}

float CaptureDevice::lensPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_lensPosition;
}

bool CaptureDevice::isLockingFocusWithCustomLensPositionSupported() const
{
    // Both flags are needed; a camera without autofocus cannot take a custom lens position even
    // with manual controls.
    return m_description.autofocus && m_description.manualControls;
}

void CaptureDevice::setFocusModeLockedWithLensPosition(float lensPosition, SyncCompletion completion)
{
    configure("setFocusModeLockedWithLensPosition:completionHandler:", [&](Changes& changes) {
        if (!isLockingFocusWithCustomLensPositionSupported())
            raise(InvalidArgumentException, "Locking focus with a custom lens position is not supported");
        // LensPositionCurrent is exempt from the range check and keeps the lens where it is; for
        // example, 0.5 passes and 1.2 throws.
        if (lensPosition != LensPositionCurrent && !(lensPosition >= 0 && lensPosition <= 1))
            raise(InvalidArgumentException, "The lens position must lie between 0 and 1");
        // The mode becomes Locked even when the position is unchanged, and no re-meter runs here.
        m_focusMode = FocusMode::Locked;
        changes.push_back(Key::FocusMode);
        // LensPosition is announced only when the value actually changes.
        if (lensPosition != LensPositionCurrent && lensPosition != m_lensPosition) {
            m_lensPosition = lensPosition;
            changes.push_back(Key::LensPosition);
        }
    });
    completeOnMain(std::move(completion));
}

}

/*
 * Holds a capture device's focus mode, point of interest and lens position, refusing through raise
 * what the description does not allow. Mode and lens changes append FocusMode or LensPosition to
 * the caller's changes. follow moves the lens to where the sensor finds the point sharp, and
 * defocus measures the gap that remains.
 */
#include "platform/av/capture/device/CaptureFocusController.h"

#include <cmath>

#include "platform/av/capture/device/CameraSensor.h"
#include "platform/av/capture/device/CaptureDeviceRules.h"
#include "platform/foundation/PlatformException.h"

namespace av {

using capturedevice::isUnitPoint;
using capturedevice::raise;

CaptureFocusController::CaptureFocusController(const CameraDescription& description, MediaType mediaType)
    : m_description(description),
      m_mediaType(mediaType),
      m_mode(description.autofocus ? FocusMode::ContinuousAutoFocus : FocusMode::Locked)
{
}

bool CaptureFocusController::isModeSupported(FocusMode mode) const
{
    if (m_mediaType != MediaType::Video)
        return false;
    // Locked works on any video device; the automatic modes need autofocus.
    return mode == FocusMode::Locked || m_description.autofocus;
}

void CaptureFocusController::setMode(FocusMode mode, CaptureDeviceChanges& changes)
{
    if (!isModeSupported(mode))
        raise(InvalidArgumentException, "Unsupported focus mode - use isFocusModeSupported:");
    m_mode = mode;
    changes.push_back(CaptureDeviceKey::FocusMode);
}

void CaptureFocusController::setPointOfInterest(Point point)
{
    if (!isPointOfInterestSupported())
        raise(InvalidArgumentException, "Setting focusPointOfInterest is not supported by this device");
    if (!isUnitPoint(point))
        raise(InvalidArgumentException, "The focus point of interest must lie between (0, 0) and (1, 1)");
    m_point = point;
}

bool CaptureFocusController::isLockingWithCustomLensPositionSupported() const
{
    return m_description.autofocus && m_description.manualControls;
}

void CaptureFocusController::lockWithLensPosition(float lensPosition, CaptureDeviceChanges& changes)
{
    if (!isLockingWithCustomLensPositionSupported())
        raise(InvalidArgumentException, "Locking focus with a custom lens position is not supported");
    // LensPositionCurrent lies outside 0 to 1, so it is tested first; NaN fails the range test and
    // throws.
    if (lensPosition != LensPositionCurrent && !(lensPosition >= 0 && lensPosition <= 1))
        raise(InvalidArgumentException, "The lens position must lie between 0 and 1");
    // FocusMode is always listed, LensPosition only for a new position: locking at 0.3 with the
    // lens at 0.5 lists both keys, locking at LensPositionCurrent lists FocusMode only.
    m_mode = FocusMode::Locked;
    changes.push_back(CaptureDeviceKey::FocusMode);
    if (lensPosition != LensPositionCurrent && lensPosition != m_lensPosition) {
        m_lensPosition = lensPosition;
        changes.push_back(CaptureDeviceKey::LensPosition);
    }
}

void CaptureFocusController::follow(const CameraSensor& sensor, CaptureDeviceChanges& changes)
{
    // A locked lens or a camera without autofocus never moves here.
    if (m_mode == FocusMode::Locked || !m_description.autofocus)
        return;
    float wanted = sensor.focusedLensPosition(m_point);
    if (wanted != m_lensPosition) {
        m_lensPosition = wanted;
        changes.push_back(CaptureDeviceKey::LensPosition);
    }
}

float CaptureFocusController::defocus(const CameraSensor& sensor) const
{
    // Distance in lens-position units: lens at 0.5 with sharp at 0.8 gives 0.3; right after follow
    // in an automatic mode, with the same sensor and point, it is 0.
    return std::abs(m_lensPosition - sensor.focusedLensPosition(m_point));
}

}

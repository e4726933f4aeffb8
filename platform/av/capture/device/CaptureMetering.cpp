/*
 * Runs the device's automatic metering over its controllers and answers what the sensor sees
 * through the current settings.
 */
#include "platform/av/capture/device/CaptureMetering.h"

#include "platform/av/capture/device/CaptureExposureController.h"
#include "platform/av/capture/device/CaptureFlashController.h"
#include "platform/av/capture/device/CaptureFocusController.h"
#include "platform/av/capture/device/CaptureFormatController.h"
#include "platform/av/capture/device/CaptureWhiteBalanceController.h"

namespace av {

void CaptureMetering::meter(CaptureDeviceChanges& changes)
{
    const auto& format = m_controllers.format.active();
    const float torch = m_controllers.flash.torchLevel();
    // Audio devices and cameras without an active format are not metered.
    if (m_mediaType != MediaType::Video || !format)
        return;
    // The offset is taken last, after exposure has followed with the torch level and shortest
    // frame duration, so observers see the offset of the new values.
    m_controllers.focus.follow(*m_sensor, changes);
    m_controllers.exposure.follow(*m_sensor, torch, *format, m_controllers.format.minFrameDuration().seconds(),
                                  changes);
    m_controllers.whiteBalance.follow(*m_sensor, changes);
    m_controllers.exposure.updateOffset(*m_sensor, torch, changes);
}

float CaptureMetering::exposureTargetOffset() const
{
    // Unlike updateOffset this reads the offset without recording it or listing a change.
    return m_controllers.exposure.offset(*m_sensor, m_controllers.flash.torchLevel());
}

double CaptureMetering::brightness() const
{
    const auto& exposure = m_controllers.exposure;
    return m_sensor->brightness(exposure.seconds(), exposure.ISO(), m_controllers.flash.torchLevel());
}

sensor::ColourCast CaptureMetering::colourCast() const
{
    return m_sensor->colourCast(m_controllers.whiteBalance.gains());
}

float CaptureMetering::defocus() const { return m_controllers.focus.defocus(*m_sensor); }

}

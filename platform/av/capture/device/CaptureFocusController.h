#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/device/CameraDescription.h"
#include "platform/av/capture/device/CaptureDeviceKey.h"
#include "platform/av/media/codec/MediaType.h"
#include "platform/foundation/Geometry.h"

namespace av {

class CameraSensor;

// A capture device's focus: its modes, point of interest, a lens position locked by hand, and in an automatic
// mode the lens following the subject under the point. Held by the device, used under its lock; the setters
// throw for what the device refuses.
class CaptureFocusController {
public:
    // The lens position that keeps the lens where it is.
    static constexpr float LensPositionCurrent = -1;

    CaptureFocusController(const CameraDescription& description, MediaType mediaType);

    bool isModeSupported(FocusMode mode) const;
    FocusMode mode() const { return m_mode; }
    void setMode(FocusMode mode, CaptureDeviceChanges& changes);
    bool isPointOfInterestSupported() const { return m_description.autofocus; }
    Point pointOfInterest() const { return m_point; }
    void setPointOfInterest(Point point);
    float lensPosition() const { return m_lensPosition; }
    bool isLockingWithCustomLensPositionSupported() const;
    void lockWithLensPosition(float lensPosition, CaptureDeviceChanges& changes);

    // In an automatic mode the lens goes where the sensor finds the subject sharp.
    void follow(const CameraSensor& sensor, CaptureDeviceChanges& changes);
    // How far the lens is from sharp on the subject under the point.
    float defocus(const CameraSensor& sensor) const;

private:
    const CameraDescription& m_description;
    const MediaType m_mediaType;
    FocusMode m_mode;
    Point m_point{0.5, 0.5};
    float m_lensPosition = 0.5f;
};

}

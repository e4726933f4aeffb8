#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/device/CameraDescription.h"
#include "platform/av/capture/device/CaptureDeviceFormat.h"
#include "platform/av/capture/device/CaptureDeviceKey.h"
#include "platform/av/media/codec/MediaType.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"

namespace av {

class CameraSensor;

// A capture device's exposure: its modes, point of interest, custom duration and ISO, the target bias, and in
// an automatic mode the values the sensor chooses for the light. Held by the device, used under its lock; the
// setters throw for what the device or its active format refuses.
class CaptureExposureController {
public:
    // The ISO that keeps the one the device has now.
    static constexpr float ISOCurrent = -1;

    CaptureExposureController(const CameraDescription& description, MediaType mediaType)
        : m_description(description), m_mediaType(mediaType)
    {
    }

    bool isModeSupported(ExposureMode mode) const;
    ExposureMode mode() const { return m_mode; }
    void setMode(ExposureMode mode, CaptureDeviceChanges& changes);
    bool isPointOfInterestSupported() const { return m_description.exposurePointOfInterest; }
    Point pointOfInterest() const { return m_point; }
    void setPointOfInterest(Point point);
    double seconds() const { return m_seconds; }
    float ISO() const { return m_ISO; }
    // An invalid duration keeps the current one; both are checked against the active format (none refuses).
    void setCustom(const MediaTime& duration, float iso, const CaptureDeviceFormat* format,
                   CaptureDeviceChanges& changes);
    float bias() const { return m_bias; }
    void setBias(float bias);
    // Duration and ISO moved into a newly active format's limits.
    void clampTo(const CaptureDeviceFormat& format, CaptureDeviceChanges& changes);

    // In an automatic mode the duration and ISO the sensor chooses for the light, within the format and the
    // shortest frame duration.
    void follow(const CameraSensor& sensor, float torchLevel, const CaptureDeviceFormat& format, double minFrameSeconds,
                CaptureDeviceChanges& changes);
    // How far the exposure is from the target (the scene's correct exposure moved by the bias), in stops.
    float offset(const CameraSensor& sensor, float torchLevel) const;
    // Takes the offset as it is now, telling when it moved since the last time.
    void updateOffset(const CameraSensor& sensor, float torchLevel, CaptureDeviceChanges& changes);

private:
    double targetExposure(const CameraSensor& sensor, float torchLevel) const;
    void setValues(double seconds, float iso, CaptureDeviceChanges& changes);

    const CameraDescription& m_description;
    const MediaType m_mediaType;
    ExposureMode m_mode = ExposureMode::ContinuousAutoExposure;
    Point m_point{0.5, 0.5};
    double m_seconds = 1.0 / 60;
    float m_ISO = 100;
    float m_bias = 0;
    float m_lastOffset = 0;
};

}

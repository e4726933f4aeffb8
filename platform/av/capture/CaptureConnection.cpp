/*
 * Holds one connection's port and its output or preview layer, with orientation and mirroring
 * settings that are read and written under one mutex. frameOrientation combines the orientation
 * with the effective mirroring into the turn that shows a sensor frame. While automatic mirroring
 * is on, mirroring comes from whether a layer is attached and the device faces front, and a manual
 * setting throws.
 */
#include "platform/av/capture/CaptureConnection.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/foundation/PlatformException.h"

namespace av {

// Example: Portrait gives Right unmirrored and LeftMirrored mirrored; LandscapeRight, the sensor's
// own orientation, gives Up.
ImageOrientation imageOrientationForVideoOrientation(VideoOrientation orientation, bool mirrored)
{
    switch (orientation) {
    case VideoOrientation::LandscapeRight: return mirrored ? ImageOrientation::UpMirrored : ImageOrientation::Up;
    case VideoOrientation::LandscapeLeft: return mirrored ? ImageOrientation::DownMirrored : ImageOrientation::Down;
    case VideoOrientation::Portrait: return mirrored ? ImageOrientation::LeftMirrored : ImageOrientation::Right;
    case VideoOrientation::PortraitUpsideDown:
        return mirrored ? ImageOrientation::RightMirrored : ImageOrientation::Left;
    }
    // Reached only for a value outside the four enumerators, which falls back to no turn.
    return ImageOrientation::Up;
}

CaptureConnection::CaptureConnection(std::shared_ptr<CaptureInputPort> port, CaptureOutput* output, PreviewLayer* layer,
                                     VideoOrientation orientation)
    : m_ports{std::move(port)}, m_output(output), m_layer(layer), m_orientation(orientation)
{
}

// Reads the first port only; the constructor puts exactly one there, so front() never sees an
// empty vector.
MediaType CaptureConnection::mediaType() const { return m_ports.front()->mediaType(); }

std::shared_ptr<CaptureDevice> CaptureConnection::device() const { return m_ports.front()->device(); }

bool CaptureConnection::isEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_enabled;
}

void CaptureConnection::setEnabled(bool enabled)
{
    std::lock_guard lock(m_mutex);
    m_enabled = enabled;
}

VideoOrientation CaptureConnection::videoOrientation() const
{
    std::lock_guard lock(m_mutex);
    return m_orientation;
}

void CaptureConnection::setVideoOrientation(VideoOrientation orientation)
{
    // The support check runs before the mutex is taken; an audio connection throws and keeps its
    // orientation.
    if (!isVideoOrientationSupported())
        throw PlatformException(InvalidArgumentException, "Video orientation is not supported by this connection");
    std::lock_guard lock(m_mutex);
    m_orientation = orientation;
}

bool CaptureConnection::automaticallyAdjustsVideoMirroring() const
{
    std::lock_guard lock(m_mutex);
    return m_automaticMirroring;
}

void CaptureConnection::setAutomaticallyAdjustsVideoMirroring(bool automatic)
{
    std::lock_guard lock(m_mutex);
    m_automaticMirroring = automatic;
}

bool CaptureConnection::isVideoMirrored() const
{
    std::lock_guard lock(m_mutex);
    if (m_automaticMirroring)
        return m_layer && device()->position() == DevicePosition::Front;
    return m_mirrored;
}

void CaptureConnection::setVideoMirrored(bool mirrored)
{
    std::lock_guard lock(m_mutex);
    if (m_automaticMirroring)
        throw PlatformException(InvalidArgumentException,
                                "Cannot set videoMirrored while automaticallyAdjustsVideoMirroring is YES");
    m_mirrored = mirrored;
}

ImageOrientation CaptureConnection::frameOrientation() const
{
    return imageOrientationForVideoOrientation(videoOrientation(), isVideoMirrored());
}

}

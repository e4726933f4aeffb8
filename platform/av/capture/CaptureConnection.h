#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/media/codec/MediaType.h"
#include "platform/graphics/ImageOrientation.h"

namespace av {

class CaptureDevice;
class CaptureInputPort;
class CaptureOutput;
class PreviewLayer;

// Joins an input's port to an output or a preview layer, and says how its frames are turned and mirrored.
// With automatic mirroring on, a preview of the front camera is mirrored and an output's frames are not.
class CaptureConnection {
public:
    CaptureConnection(std::shared_ptr<CaptureInputPort> port, CaptureOutput* output, PreviewLayer* layer,
                      VideoOrientation orientation);

    const std::vector<std::shared_ptr<CaptureInputPort>>& inputPorts() const { return m_ports; }
    MediaType mediaType() const;
    // The output or the layer this connection feeds (one of them is null); they outlive their connections.
    CaptureOutput* output() const { return m_output; }
    PreviewLayer* videoPreviewLayer() const { return m_layer; }
    std::shared_ptr<CaptureDevice> device() const;

    bool isEnabled() const;
    void setEnabled(bool enabled);

    bool isVideoOrientationSupported() const { return mediaType() == MediaType::Video; }
    VideoOrientation videoOrientation() const;
    void setVideoOrientation(VideoOrientation orientation);

    bool isVideoMirroringSupported() const { return mediaType() == MediaType::Video; }
    bool automaticallyAdjustsVideoMirroring() const;
    void setAutomaticallyAdjustsVideoMirroring(bool automatic);
    bool isVideoMirrored() const;
    // Throws PlatformException while automatic mirroring is on, as the platform does.
    void setVideoMirrored(bool mirrored);

    // How a sensor frame (LandscapeRight) is turned to show it as this connection delivers it.
    ImageOrientation frameOrientation() const;

private:
    std::vector<std::shared_ptr<CaptureInputPort>> m_ports;
    CaptureOutput* m_output;
    PreviewLayer* m_layer;
    mutable std::mutex m_mutex;   // guards the settings below
    bool m_enabled = true;
    VideoOrientation m_orientation;
    bool m_automaticMirroring = true;
    bool m_mirrored = false;
};

// The sensor-to-shown turn of an orientation, mirrored or not.
ImageOrientation imageOrientationForVideoOrientation(VideoOrientation orientation, bool mirrored);

}

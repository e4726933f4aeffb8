#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/device/CameraDescription.h"
#include "platform/av/capture/device/CaptureDeviceKey.h"
#include "platform/av/media/codec/MediaType.h"
#include "platform/foundation/Result.h"

namespace av {

// A capture device's flash and torch: the one light of the phone, whose torch level the metering takes into
// account. Held by the device, used under its lock; the setters throw for a mode or level the device refuses.
class CaptureFlashController {
public:
    CaptureFlashController(const CameraDescription& description, MediaType mediaType)
        : m_description(description), m_mediaType(mediaType)
    {
    }

    bool hasFlash() const { return m_description.hasFlash; }
    bool isFlashModeSupported(FlashMode mode) const { return mode == FlashMode::Off || hasFlash(); }
    FlashMode flashMode() const { return m_flashMode; }
    void setFlashMode(FlashMode mode);

    bool isTorchModeSupported(TorchMode mode) const;
    TorchMode torchMode() const { return m_torchMode; }
    void setTorchMode(TorchMode mode, CaptureDeviceChanges& changes);
    // The error when the device has no torch.
    Result<void> setTorchModeOnWithLevel(float level, CaptureDeviceChanges& changes);
    float torchLevel() const { return m_torchLevel; }

private:
    const CameraDescription& m_description;
    const MediaType m_mediaType;
    FlashMode m_flashMode = FlashMode::Off;
    TorchMode m_torchMode = TorchMode::Off;
    float m_torchLevel = 0;
};

}

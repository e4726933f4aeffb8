#pragma once

// What the capture screen shows and lets be touched, as the application leaves and comes back to it. Main
// thread.
class CaptureScreenLook {
public:
    virtual ~CaptureScreenLook() = default;

    // The screen's brightness when the screen was made, given back to the device as the application leaves.
    virtual float actualDeviceBrightness() const = 0;
    virtual void aeAEFLabel(bool shown) = 0;
    virtual void setPreviewLayerHidden(bool hidden) = 0;
    virtual void setupCameraOrientation() = 0;
    virtual void enableButtons() = 0;
    // The counter area under the library button.
    virtual void setCountContainerUserInteractionEnabled(bool enabled) = 0;
    virtual void showDialogs() = 0;
};

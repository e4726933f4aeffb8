#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "src/Classes/Capture/Session/TorchState.h"

#include <functional>
#include <string>

// The lock-screen capture's torch button: four states cycled by each tap (flash off, flash automatic, flash
// on, light on). The light is the torch on the back camera and, on the front camera, a white view over the
// screen at full brightness; leaving that state gives the screen back the brightness it had when the
// capture opened.
class LockScreenTorch {
public:
    struct Host {
        std::function<bool()> isBackCamera;
        std::function<void(av::FlashMode)> setFlashMode;   // modes the camera lacks are skipped by the host
        std::function<void(bool on)> setTorch;
        std::function<void(bool shown)> showFrontFlash;
        std::function<double()> brightness;
        std::function<void(double)> setBrightness;
    };

    explicit LockScreenTorch(Host host);

    void torchButtonTapped();
    // Another camera opened: a light that is on moves to it (the torch, or the white screen on the front).
    void cameraChanged();
    // Puts the light out around a change of sides, and lights it again on the new side.
    void switchTorch(bool on);
    // A run ends: the white screen goes and the brightness comes back; the button keeps its state, so the next
    // change of camera lights it again.
    void turnFrontFlashOff();
    TorchState torchState() const { return m_torchState; }
    // The button's system symbol for the state.
    const char* symbolName() const;
    // The flash a photo asks for: automatic or on in those states, off otherwise.
    av::FlashMode getFlashMode() const;

private:
    void updateTorchState();
    void switchLight(bool on);

    Host m_host;
    TorchState m_torchState = TorchState::FlashOff;
    double m_actualDeviceBrightness;
    bool m_frontFlashShown = false;
};

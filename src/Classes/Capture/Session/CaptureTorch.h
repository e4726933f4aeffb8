#pragma once
#include <cstdint>
#include <memory>

#include "platform/av/capture/CaptureTypes.h"
#include "src/Classes/Capture/Session/TorchState.h"

class CaptureControls;
class CaptureSessionManager;
struct CaptureState;

namespace ui {
class Button;
class View;
}

// The capture screen's torch: the torch button's four states (flash off, automatic flash, flash on, torch
// always on) with the device's flash mode and torch, and the white front-flash view with full screen
// brightness that stands in for a torch on the front camera. The state lives in CaptureControls, so the
// button's picture always follows it. Main thread.
class CaptureTorch {
public:
    static constexpr double frontFlashAlpha = 0.8;
    static constexpr int64_t turboTorchOn = int64_t(TorchState::TurboTorch);
    static constexpr int64_t turboTorchAutomatic = int64_t(TorchState::TurboAutomatic);

    // The screen's views the torch shows things in.
    struct Views {
        std::shared_ptr<ui::View> panel;    // the torch and flash panel
        std::shared_ptr<ui::View> holder;   // the controls' holder, under which the front-flash view goes
    };

    CaptureTorch(CaptureSessionManager& session, CaptureControls& controls, CaptureState& state, Views views);

    // The torch button: 0 → 1 → 2 → 3 → 0, then the picture and the device follow.
    void torchButtonTapped();
    void updateTorchState();
    // The stored state after a session build; the picture follows it.
    void updateTorchButton();
    // A button of the torch and flash panel: its tag becomes the state and is stored.
    void torchFlashViewAction(int64_t tag);
    // The torch, or on the front camera the front-flash view. A camera that cannot be locked keeps its torch.
    void switchTorch(bool on);
    // On the front camera in torch state 3: full brightness and the white view over the preview, behind the
    // holder's controls. Asked off, or in any other state or on the back camera, the view goes and the brightness
    // saved before comes back.
    void checkAndToggleFrontFlash(bool on);
    // The camera in use changed: the white view stays only while the front camera in torch state 3 asks for it.
    void cameraChanged();
    // The flash mode of the photos, set on the camera when it supports it.
    void setupFlashMode(av::FlashMode mode);

    void initializeFrontFlashView();
    // The torch and flash panel, brought out by a long press on the torch button: the four torch states and
    // the two Turbo torch choices (1001 torch on, 1002 automatic torch), each stored as the torch state.
    void buildTorchFlashPanel(ui::Button& torchButton);
    void showTorchFlashPanel();
    const std::shared_ptr<ui::View>& frontFlashView() const { return m_frontFlashView; }

private:
    bool frontFlashAsked() const;

    CaptureSessionManager& m_session;
    CaptureControls& m_controls;
    CaptureState& m_state;
    Views m_views;
    std::shared_ptr<ui::View> m_frontFlashView;
};

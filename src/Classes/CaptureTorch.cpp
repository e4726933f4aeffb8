/*
 * Cycles and applies the capture screen's flash and torch setting. The chosen state lives in
 * CaptureControls as 0 to 3 (off, auto, flash on, torch on). updateTorchState logs that state and
 * turns it into a device flash mode plus a torch switch, and torchFlashViewAction also saves it in
 * the session and user defaults. When the front camera has no usable torch, a full-screen white
 * view at maximum brightness stands in for it, and turning it off restores the saved brightness.
 */
#include "src/Classes/CaptureTorch.h"

#include "platform/av/capture/CaptureDevice.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SystemColors.h"
#include "platform/ui/View.h"
#include "src/Classes/AnalyticsEvents.h"
#include "src/Classes/CaptureControls.h"
#include "src/Classes/CaptureSessionManager.h"
#include "src/Classes/CaptureState.h"
#include "src/Classes/Keys.h"
#include "src/Classes/ZentrixViewNib.h"

#include <array>

namespace {

// Indexed by torch state; updateTorchState checks the index against the size before logging.
constexpr std::array<const char*, 4> torchAnalyticsValues = {"Off", "Auto", "On", "AlwaysOn"};
}

CaptureTorch::CaptureTorch(CaptureSessionManager& session, CaptureControls& controls, CaptureState& state,
                           const ZentrixViewNib& nib)
    : m_session(session)
    , m_controls(controls)
    , m_state(state)
    , m_nib(nib)
{
}

void CaptureTorch::torchButtonTapped()
{
    // Each tap moves to the next state, wrapping from 3 back to 0 ((3 + 1) % 4).
    m_controls.setTorchState((m_controls.torchState() + 1) % 4);
    m_controls.updateTorchButtonImage();
    updateTorchState();
}

void CaptureTorch::updateTorchState()
{
    const uint64_t state = m_controls.torchState();
    if (state < torchAnalyticsValues.size())
        Analytics::shared().logEvent(kEventFlashChanged, {{kParamTorchState, torchAnalyticsValues[state]}});
    // Every case switches off one of torch and flash, so the two are never on together; states
    // outside 0 to 3 change neither.
    switch (state) {
    case 0:
        setupFlashMode(av::FlashMode::Off);
        switchTorch(false);
        break;
    case 1:
        switchTorch(false);
        setupFlashMode(av::FlashMode::Auto);
        break;
    case 2:
        switchTorch(false);
        setupFlashMode(av::FlashMode::On);
        break;
    case 3:
        setupFlashMode(av::FlashMode::Off);
        switchTorch(true);
        break;
    default: break;
    }
    if (m_nib.torchFlashButtonsView) m_nib.torchFlashButtonsView->setHidden(true);
}

// A stored flashState outside 0 to 3, such as -1 or 7, falls back to 0 (off).
void CaptureTorch::updateTorchButton()
{
    const int64_t stored = m_session.flags().flashState;
    m_controls.setTorchState(stored >= 0 && stored < 4 ? uint64_t(stored) : 0);
    m_controls.updateTorchButtonImage();
}

// The tag is used as the torch state without a range check. It is written to the session and to
// user defaults, and a failed save is only logged.
void CaptureTorch::torchFlashViewAction(int64_t tag)
{
    m_controls.setTorchState(uint64_t(tag));
    m_session.setFlashState(tag);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(tag, keys::flashState);
    if (Result<void> saved = defaults.synchronize(); !saved) zlog::error("torch state not saved: ", saved.error().message);
}

// With a torch that supports the mode, the device is locked, set and unlocked; if locking fails,
// the controls are left unchanged. Turning the hardware torch on also removes any screen flash.
// Without a usable torch, a back camera does nothing, while a front camera falls back to the
// screen flash.
void CaptureTorch::switchTorch(bool on)
{
    const std::shared_ptr<av::CaptureDevice> camera = m_session.currentCaptureDevice();
    const bool front = !m_session.flags().isBackCamera;
    const av::TorchMode mode = on ? av::TorchMode::On : av::TorchMode::Off;
    if (camera && camera->hasTorch() && camera->isTorchModeSupported(mode)) {
        if (Result<void> locked = camera->lockForConfiguration(); !locked) {
            zlog::error("Torch not switched: ", locked.error().message);
            return;
        }
        camera->setTorchMode(mode);
        camera->unlockForConfiguration();
        if (on) checkAndToggleFrontFlash(false);
        m_controls.setTorchOn(on);
        return;
    }
    if (!front) return;
    m_controls.setTorchOn(on);
    checkAndToggleFrontFlash(on);
}

// Works only on the front camera. Turning on takes effect only in state 3; turning off takes
// effect in state 3 or 0, so states 1 and 2 leave the brightness and the white view as they are.
void CaptureTorch::checkAndToggleFrontFlash(bool on)
{
    const uint64_t state = m_controls.torchState();
    if (m_session.flags().isBackCamera) return;
    if (on && state == 3) {
        ui::Screen::main().setBrightness(1.0);
        // The white view is added only if initializeFrontFlashView has already made it.
        if (m_frontFlashView && m_nib.vholder) {
            m_nib.vholder->addSubview(m_frontFlashView);
        }
    } else if (!on && (state == 3 || state == 0)) {
        ui::Screen::main().setBrightness(m_state.actualDeviceBrightness);
        if (m_frontFlashView) m_frontFlashView->removeFromSuperview();
    }
}

// Does nothing when there is no camera or the mode is unsupported, and only logs when locking
// fails.
void CaptureTorch::setupFlashMode(av::FlashMode mode)
{
    const std::shared_ptr<av::CaptureDevice> camera = m_session.currentCaptureDevice();
    if (!camera || !camera->isFlashModeSupported(mode)) return;
    if (Result<void> locked = camera->lockForConfiguration(); !locked) {
        zlog::error("Flash mode not set: ", locked.error().message);
        return;
    }
    camera->setFlashMode(mode);
    camera->unlockForConfiguration();
}

// Must run before checkAndToggleFrontFlash can show a screen flash; the view is sized to the main
// screen's bounds at the time of the call.
void CaptureTorch::initializeFrontFlashView()
{
    m_frontFlashView = std::make_shared<ui::View>(ui::Screen::main().bounds());
    m_frontFlashView->setBackgroundColor(Color::white(1));
    m_frontFlashView->setAlpha(frontFlashAlpha);
    m_frontFlashView->setAccessibilityIdentifier("frontFlashView");
}

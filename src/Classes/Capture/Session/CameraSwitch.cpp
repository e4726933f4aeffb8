/*
 * Switches between the front and back cameras, and steps the back lens, in timed stages under a
 * fading blur. camSwitchPost defers to a photo in flight and can stop a run, then
 * performCamSwitchMain flips the side inside the host's transition. After stageDelay, secondStage
 * reconfigures the session, starts it on a background queue, and calls performCamSwitchContinue,
 * which restores the torch, the run and the controls. teleWideButtonPressed either zooms to
 * digital 2x or steps to the next lens. Each delayed step holds only a weak pointer, so a
 * destroyed switch stops the chain.
 */
#include "src/Classes/Capture/Session/CameraSwitch.h"

#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ViewAnimation.h"
#include "platform/ui/views/VisualEffectView.h"
#include "src/Classes/AnalyticsEvents.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

namespace {

// The resolution scale setting value that counts as full RAW; frontRawResolution is the override
// the front camera gets in its place.
constexpr int64_t fullRawResolution = 4;
constexpr int64_t frontRawResolution = 3;

}

std::shared_ptr<CameraSwitch> CameraSwitch::create(CaptureSessionManager& session, CaptureControls& controls, Host host)
{
    // The switch is always owned by a shared_ptr, because every delayed step uses weak_from_this,
    // which gives an empty pointer for an object no shared_ptr owns.
    return std::shared_ptr<CameraSwitch>(new CameraSwitch(session, controls, std::move(host)));
}

CameraSwitch::CameraSwitch(CaptureSessionManager& session, CaptureControls& controls, Host host)
    : m_session(session), m_controls(controls), m_host(std::move(host))
{
}

// Switching -----------------------------------------------------------------------------------------------

void CameraSwitch::camSwitchPost()
{
    // A request during a switch is dropped, not queued.
    if (m_switchingCam)
        return;
    if (m_host.takingPhoto()) {
        // While a photo is being taken no switch starts; the flag only records that one was asked
        // for.
        m_switchingCamFlag = true;
        return;
    }
    m_switchingCam = true;
    m_switchingCamFlag = false;
    const bool running = m_host.runActive();
    // Known before the stop, which must not take it for the run's end.
    m_forceSessionStop = m_session.flags().flashState == flashStateStoppingRun && running;
    if (m_forceSessionStop)
        m_host.stopRun();
    std::weak_ptr<CameraSwitch> weak = weak_from_this();
    // With a run active the switch waits runningSwitchDelay; otherwise it runs at the main queue's
    // next turn.
    dispatch::mainQueue().after(running ? runningSwitchDelay : 0, [weak] {
        if (auto self = weak.lock())
            self->performCamSwitchMain();
    });
}

void CameraSwitch::performCamSwitchMain()
{
    zlog::info("perform cam switch");
    applyBlurEffect(true);
    // The torch goes off with the camera it lights; performCamSwitchContinue reads the controls'
    // torch state again to switch it back on.
    if (m_controls.torchState() == TorchState::Light)
        m_host.switchTorch(false);
    std::weak_ptr<CameraSwitch> weak = weak_from_this();
    m_host.flipTransition([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        CaptureSessionManager& session = self->m_session;
        if (auto capture = session.captureSession())
            capture->stopRunning();
        self->m_host.hideManualControls();
        // The back camera in use now means the switch goes to the front.
        const bool toFront = session.flags().isBackCamera;
        const bool lensPresent = self->m_host.teleOrUltrawideLensPresent();
        Analytics::shared().logEvent(kEventCameraFlipped, {{kParamCameraMode, toFront ? "ToFront" : "ToBack"}});
        // Digital 2x belongs to the back camera, so it is left on the device about to be replaced.
        if (toFront)
            self->m_controls.leaveDigital2x(session.currentCaptureDevice().get());
        self->m_controls.setShowsTeleWideButton(!toFront);
        if (lensPresent && self->m_controls.teleWideButton())
            self->m_controls.teleWideButton()->setHidden(toFront);
        session.setUsesBackCamera(!toFront);
        session.setupCaptureDeviceAndInput();
        // The session is given stageDelay to take the new input before it is configured and
        // started.
        dispatch::mainQueue().after(stageDelay, [weak] {
            if (auto self = weak.lock())
                self->secondStage();
        });
    });
}

void CameraSwitch::secondStage()
{
    const bool front = !m_session.flags().isBackCamera;
    // Only RAW mode has a resolution that differs between the sides.
    if (m_session.flags().currentCaptureMode == CaptureSessionFlags::modeRAW)
        adjustRawResolutionForCamera(front);
    m_session.configureSessionInputsAndOutputs();
    m_controls.updateLensSwitchButtonTitle(m_session.currentCaptureDevice().get());

    std::weak_ptr<CameraSwitch> weak = weak_from_this();
    auto capture = m_session.captureSession();
    // startRunning blocks, so it runs on a high-priority global queue. The captured manager
    // pointer keeps the session manager alive until it returns, and the blur is lifted on the main
    // queue afterwards.
    dispatch::globalQueue(dispatch::Priority::High).async([weak, capture, manager = m_session.shared_from_this()] {
        if (capture)
            manager->startRunning(*capture);
        dispatch::mainQueue().async([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            self->applyBlurEffect(false);
            if (self->m_host.sessionRestarted)
                self->m_host.sessionRestarted();
        });
    });
    // This runs at once, before the session has started, so m_switchingCam is cleared and a new
    // switch may be asked for while the blur still shows.
    performCamSwitchContinue();
}

void CameraSwitch::adjustRawResolutionForCamera(bool front)
{
    // Full RAW is asked for either by the setting or by a 48 MP launch.
    const bool fullRaw =
        settings::readInteger(UserDefaults::standardUserDefaults(), keys::resolutionScale) == fullRawResolution
        || m_session.flags().launchIn48MP;
    // To the front at full RAW: the user is told, the front resolution is forced and this is
    // remembered. Back again: the override is lifted. In every other case the resolution is left
    // alone.
    if (front && fullRaw) {
        m_host.showOKAlert("RAW Mode", "Front camera only supports RAW photo capture at 12MP.");
        m_needToSwitchRawToFull = true;
        m_session.setResolutionScaleOverride(frontRawResolution);
    } else if (!front && m_needToSwitchRawToFull) {
        m_session.setResolutionScaleOverride(std::nullopt);
        m_needToSwitchRawToFull = false;
    }
}

void CameraSwitch::performCamSwitchContinue()
{
    if (m_controls.torchState() == TorchState::Light)
        m_host.switchTorch(true);
    // Only a run this switch stopped is started again, and only if the host allows capture.
    if (m_forceSessionStop) {
        if (m_host.canStartCapture())
            m_host.startCapturingPhotos();
        m_forceSessionStop = false;
    }
    m_host.setupCameraOrientation();
    if (UserDefaults::standardUserDefaults().boolForKey(keys::manualControlsIsOn))
        m_host.showManualControls();
    m_switchingCam = false;
    m_switchingCamFlag = false;
    // A run still active resumes its loop on the new camera.
    if (m_host.runActive())
        m_host.fastLoop();
}

// Lenses --------------------------------------------------------------------------------------------------

void CameraSwitch::teleWideButtonPressed()
{
    // A press while the lens changes is refused, as the lock screen's is: it would zoom or step the camera the
    // change is leaving.
    if (m_lensStepPending || m_switchingCam)
        return;
    // A press first tries digital 2x, and succeeding ends it there; otherwise the lens steps only
    // if leaving 2x succeeded.
    if (m_controls.zoomToDigital2x(m_session.currentCaptureDevice().get()))
        return;
    if (!m_controls.leaveDigital2x(m_session.currentCaptureDevice().get()))
        return;
    // The flag blocks further presses until the blur is lifted after the step.
    m_lensStepPending = true;
    applyBlurEffect(true);
    std::weak_ptr<CameraSwitch> weak = weak_from_this();
    dispatch::mainQueue().after(stageDelay, [weak] {
        if (auto self = weak.lock())
            self->stepToNextCamera();
    });
}

void CameraSwitch::stepToNextCamera()
{
    // An empty camera list leaves the camera as it is, and so does a switch to the other side begun meanwhile, which
    // takes that side's first camera; the blur still goes.
    const bool lit = m_controls.torchState() == TorchState::Light;
    if (!m_switchingCam && !m_session.availableDevices().empty()) {
        // The torch always on goes with the lens: off on the one left, on for the one taken.
        if (lit)
            m_host.switchTorch(false);
        m_session.selectNextDevice();
        m_session.configureSessionInputsAndOutputs();
        m_controls.updateLensSwitchButtonTitle(m_session.currentCaptureDevice().get());
        if (lit)
            m_host.switchTorch(true);
    }
    std::weak_ptr<CameraSwitch> weak = weak_from_this();
    // The blur lifts, and presses are taken again, one more stageDelay after the step, so the new
    // lens settles under it.
    dispatch::mainQueue().after(stageDelay, [weak] {
        if (auto self = weak.lock()) {
            self->applyBlurEffect(false);
            self->m_lensStepPending = false;
        }
    });
}

// Blur ----------------------------------------------------------------------------------------------------

void CameraSwitch::setupBlurEffectView(ui::View& root, const ui::View& preview)
{
    // The blur view is made and added once, starting transparent; later calls only match its frame
    // to the preview again.
    if (!m_blurEffectView) {
        m_blurEffectView = std::make_shared<ui::VisualEffectView>(ui::BlurEffectStyle::Light);
        m_blurEffectView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        m_blurEffectView->setAlpha(0);
        root.addSubview(m_blurEffectView);
    }
    m_blurEffectView->setFrame(preview.frame());
}

void CameraSwitch::applyBlurEffect(bool on)
{
    // Before setupBlurEffectView there is no view, so nothing happens.
    if (!m_blurEffectView)
        return;
    // The animation holds the view weakly, so it does not keep a removed view alive.
    std::weak_ptr<ui::VisualEffectView> weak = m_blurEffectView;
    ui::animate(blurDuration, [weak, on] {
        if (auto blur = weak.lock())
            blur->setAlpha(on ? 1 : 0);
    });
}

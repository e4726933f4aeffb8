/*
 * Builds the capture screen's parts in four stages and wires each to the screen through host and
 * action structs of std::function callbacks. Each callback holds only a weak pointer to the
 * screen, locks it on every call, and does nothing or answers a neutral value (false, an empty
 * string, null, an empty Rect, the identity transform, the point 0.5, 0.5) once the screen is
 * gone. Many lambdas also capture `this` and reach another part through it, but only after that
 * lock succeeds. The stages must run in order (makeParts, makeViewParts, makePointBoxes,
 * makeShootingParts), because later stages dereference parts that earlier ones made. Without a
 * Turbo neighbour, the thumbnail source and the Turbo host are never set and the frame count reads
 * zero.
 */
#include "src/Classes/Capture/CaptureParts.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/Classes/Capture/CaptureApplication.h"
#include "src/Classes/Capture/CaptureHelpHook.h"
#include "src/Classes/Capture/CaptureHolderLabels.h"
#include "src/Classes/Capture/CaptureReviewAccess.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/CaptureShutterInputs.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Session/CamPreviewView.h"
#include "src/Classes/Capture/Session/CapturePreview.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Session/CaptureTorch.h"
#include "src/Classes/Capture/Shooting/CaptureLocation.h"
#include "src/Classes/Capture/Turbo/CaptureTurboHost.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/Capture/ZentrixViewNib.h"
#include "src/Classes/ManualControls/CaptureManualControls.h"

// State, nib and neighbours are held as references, not copies, so all three must outlive these
// parts; only the screen is held weakly.
CaptureParts::CaptureParts(std::weak_ptr<ZentrixViewController> screen, CaptureState& state, const ZentrixViewNib& nib,
                           const CaptureNeighbours& neighbours)
    : m_screen(std::move(screen)), m_state(state), m_nib(nib), m_neighbours(neighbours)
{
}

// Defined here rather than in the header, where the owned parts are only forward-declared, so
// their smart pointers are destroyed where the full types are known.
CaptureParts::~CaptureParts() = default;

// Turns a no-argument member function of the screen into a plain callback, so the many hosts below
// need no lambda of their own for the simple cases.
std::function<void()> CaptureParts::callback(void (ZentrixViewController::*method)()) const
{
    // The lambda keeps the weak pointer and the member pointer, not the screen itself, so a part
    // holding this callback never keeps the screen alive; after the screen goes, a call is a
    // no-op.
    return [weak = m_screen, method] {
        if (auto screen = weak.lock())
            (screen.get()->*method)();
    };
}

// Making the parts ---------------------------------------------------------------------------------------------

void CaptureParts::makeParts()
{
    // The screen is handed to the session as its delegate through a weak pointer. The Turbo side
    // it shares may be null.
    m_session = std::make_shared<CaptureSessionManager>(m_state, std::weak_ptr<CaptureSessionDelegate>(m_screen),
                                                        m_neighbours.turbo);
    m_preview = std::make_unique<CapturePreview>();
    // The controls' actions reach the torch, manual controls and camera switch only when a button
    // fires, which lets those parts be made in later stages.
    m_controls = std::make_unique<CaptureControls>(controlsActions());
    // The thumbnail source keeps its own reference to the Turbo side, so it stays valid as long as
    // the controls hold it.
    if (m_neighbours.turbo)
        m_controls->setRecordingThumbnailSource([turbo = m_neighbours.turbo] { return turbo->newestThumbnail(); });
    // The navigator copies the neighbours (its constructor takes them by value) and gets a host
    // whose calls lock the screen each time.
    m_navigator = std::make_shared<CaptureNavigator>(m_neighbours, navigatorHost());
    m_prompts = CapturePrompts::create(promptsHost());
    m_alerts = CaptureAlerts::create(alertsActions(), m_neighbours.turbo);
    // GPS runs for the launch duration from the screen constants.
    m_location = CaptureLocation::create(capturescreen::launchGPSDuration);
}

void CaptureParts::makeViewParts()
{
    // Needs the session and controls from makeParts, plus the torch and flash buttons view and the
    // holder from the loaded nib.
    m_torch = std::make_unique<CaptureTorch>(*m_session, *m_controls, m_state,
                                             CaptureTorch::Views{m_nib.torchFlashButtonsView, m_nib.vholder});
    // Wraps the review button, the counter container and its label. It shares the Turbo side,
    // which may be null.
    m_reviewAccess =
        std::make_shared<CaptureReviewAccess>(CaptureReviewAccess::Views{m_nib.view, m_nib.vholder, m_nib.reviewsButton,
                                                                         m_nib.countContainer, m_nib.lblCount},
                                              *m_controls, m_neighbours.turbo);
    m_holderLabels = std::make_unique<CaptureHolderLabels>(m_nib.vholder);
    m_helpHook = std::make_unique<CaptureHelpHook>(m_nib.vholder);
    // The torch is passed by reference, so m_torch must already exist, which is why it is built
    // just above.
    m_shutterInputs = std::make_unique<CaptureShutterInputs>(CaptureShutterInputs::Parts{
        .startStopButton = m_nib.btnStop,
        .holder = m_nib.vholder,
        .torch = *m_torch,
        .mayStartBurst =
            [weak = m_screen] {
                // A burst may start only while the screen lives, allows capture, and has no
                // session run going. If sessionRunning() is true, the answer is false even when
                // capture is allowed.
                auto screen = weak.lock();
                return screen && screen->canStartCapture() && !screen->sessionRunning();
            },
        .startCapturingPhotos = callback(&ZentrixViewController::startCapturingPhotos),
    });
}

void CaptureParts::makePointBoxes(ui::View& root)
{
    // The box holder is placed in the nib's holder before the boxes are created over it and the
    // preview's mcon holder.
    m_preview->placeBoxHolder(*m_nib.vholder);
    auto boxes = CapturePointBoxes::create(root, *m_preview->mconHolder(), *m_nib.vholder, pointBoxesHost());
    // The boxes start hidden. They are built now so the manual controls can share them at once.
    boxes->buildHiddenBoxes();
    // The manual controls get a getter for the capture device rather than a device, so each use
    // sees the camera current at that time.
    m_manual = std::make_shared<CaptureManualControls>(root, *m_controls, boxes, currentCaptureDevice());
    m_manual->setMoreButton(m_nib.moreButton);
    // The panel is scheduled, not built here, so it does not exist yet when this returns;
    // pointBoxesHost's panel calls answer null or false until it does.
    m_manual->schedulePanelCreation();
}

void CaptureParts::makeShootingParts(ui::ViewController& screen)
{
    // Shooting takes the location, alerts and help hook by reference, so makeParts and
    // makeViewParts must have run first.
    m_shooting = std::make_unique<CaptureShooting>(CaptureShooting::Parts{
        shootingHost(), shootingViews(), *m_session, *m_controls, m_state, *m_location, *m_alerts, *m_helpHook});
    m_cameraSwitch = CameraSwitch::create(*m_session, *m_controls, cameraSwitchHost());
    // The Turbo host takes the shooting's run, so it must follow the shooting, and it presents
    // over `screen`.
    m_turboHost = std::make_shared<CaptureTurboHost>(
        CaptureTurboHost::Parts{screen, m_state, *m_reviewAccess, m_shooting->run(), *m_alerts});
    // Without a Turbo neighbour the host is still made but handed to no one.
    if (m_neighbours.turbo)
        m_neighbours.turbo->setHost(m_turboHost);
}

// What each part may ask of the rest of the screen ----------------------------------------------------------------

std::function<bool()> CaptureParts::runActive() const
{
    // Answers false once the screen is gone, so a run never counts as active without it.
    return [weak = m_screen] {
        auto screen = weak.lock();
        return screen && screen->sessionRunning();
    };
}

CaptureControls::Actions CaptureParts::controlsActions() const
{
    // Every action locks the screen first. The ones that go through `this` to a part skip the call
    // when the lock fails.
    return CaptureControls::Actions{
        .torchButtonTapped =
            [this, weak = m_screen] {
                if (weak.lock())
                    m_torch->torchButtonTapped();
            },
        .camSwitch = callback(&ZentrixViewController::camSwitch),
        .manualControlButtonPressed =
            [this, weak = m_screen] {
                if (weak.lock())
                    m_manual->manualControlButtonPressed();
            },
        .teleWideButtonPressed =
            [this, weak = m_screen] {
                if (weak.lock())
                    m_cameraSwitch->teleWideButtonPressed();
            },
        .showMoreView = callback(&ZentrixViewController::showMoreView),
        .reviewPhotos = callback(&ZentrixViewController::reviewPhotos),
        .stop = callback(&ZentrixViewController::Stop),
    };
}

CaptureAlerts::Actions CaptureParts::alertsActions() const
{
    // The alerts' settings action opens the More screen, the same method controlsActions uses for
    // its More button.
    return CaptureAlerts::Actions{
        .runActive = runActive(),
        .stopRun = callback(&ZentrixViewController::Stop),
        .reviewPhotos = callback(&ZentrixViewController::reviewPhotos),
        .showSettings = callback(&ZentrixViewController::showMoreView),
        .setPhotosLimitAlertActive =
            [application = m_neighbours.application](bool active) {
                // With no application left, the photos-limit flag is simply not passed on.
                if (auto app = application.lock())
                    app->setPhotosLimitAlertActive(active);
            },
    };
}

CaptureNavigator::Host CaptureParts::navigatorHost() const
{
    // The navigator's whole view of the capture screen; every call locks the screen before acting.
    return {
        .present =
            [weak = m_screen](std::shared_ptr<ui::ViewController> other) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // The screen is marked hidden before anything is presented, even when `other` is
                // null.
                screen->setIsVisible(false);
                // With a null screen nothing is presented, but the outside requests are still
                // rescheduled below.
                if (other)
                    screen->presentViewController(other, true);
                // A screen asked for from outside may be the one now up.
                screen->carryOutOutsideRequestsSoon();
            },
        .showActivityIndicator = callback(&ZentrixViewController::showActivityIndicator),
        .hideActivityIndicator = callback(&ZentrixViewController::hideActivityIndictor),
        .releaseHolder = callback(&ZentrixViewController::reviewButtonTouchUpOutsideEvent),
        .runActive = runActive(),
        .leaveForReview = callback(&ZentrixViewController::closeOtherScreenOpening),
        .pauseForSettings = callback(&ZentrixViewController::pauseRunForOtherScreen),
        .moreClosed =
            [weak = m_screen] {
                // Once the dismissal has ended; a screen the sheet made way for keeps the run paused.
                dispatch::mainQueue().async([weak] {
                    // Dispatched to the main queue so the check runs after the dismissal has
                    // ended. If another screen is presented by then, moreClosed is not called and
                    // the run stays paused.
                    if (auto screen = weak.lock(); screen && !screen->presentedViewController())
                        screen->moreClosed();
                });
            },
        .closeHelp =
            [this, weak = m_screen] {
                // Reaches the help hook through `this`, so this call is only valid after
                // makeViewParts.
                if (weak.lock())
                    m_helpHook->closeHelp();
            },
        .machine = [this, weak = m_screen] { return weak.lock() ? m_state.currentDevice : std::string(); },
        .launchIn48MP = [this, weak = m_screen] { return weak.lock() && m_session->flags().launchIn48MP; },
        .links =
            CaptureScreenLinks{
                .visibility = m_screen,
                .presenter = m_screen,
                .application = m_neighbours.application,
            },
    };
}

CapturePrompts::Host CaptureParts::promptsHost() const
{
    // The prompts' view of the screen. Visibility and run state read false once the screen is
    // gone.
    return {
        .isVisible =
            [weak = m_screen] {
                auto screen = weak.lock();
                return screen && screen->isVisible();
            },
        .setIsVisible =
            [weak = m_screen](bool visible) {
                if (auto screen = weak.lock())
                    screen->setIsVisible(visible);
            },
        .runActive = runActive(),
        .stopRun = callback(&ZentrixViewController::Stop),
        .isReachable =
            [application = m_neighbours.application](const std::string& name) {
                auto app = application.lock();
                // A name counts as unreachable when the application is gone.
                return app && app->isReachable(name);
            },
        .gotoReviews =
            [application = m_neighbours.application] {
                if (auto app = application.lock())
                    app->gotoReviews();
            },
        .openHelpScreen = callback(&ZentrixViewController::openHelpScreen),
        .showSettings = callback(&ZentrixViewController::showMoreView),
        .present =
            [weak = m_screen](std::shared_ptr<ui::ViewController> sheet) {
                if (auto screen = weak.lock())
                    screen->presentViewController(sheet, true);
            },
        .dismissPresented =
            [weak = m_screen] {
                if (auto screen = weak.lock())
                    screen->dismissViewController(true);
            },
    };
}

CameraSwitch::Host CaptureParts::cameraSwitchHost() const
{
    // The camera switch's view of the screen. Queries like takingPhoto and
    // teleOrUltrawideLensPresent answer false when the screen is gone.
    return CameraSwitch::Host{
        .takingPhoto = [this, weak = m_screen] { return weak.lock() && m_shooting->photos().takingPhoto(); },
        .runActive = runActive(),
        .stopRun = callback(&ZentrixViewController::Stop),
        .canStartCapture =
            [weak = m_screen] {
                auto screen = weak.lock();
                return screen && screen->canStartCapture();
            },
        .startCapturingPhotos = callback(&ZentrixViewController::startCapturingPhotos),
        .fastLoop =
            [this, weak = m_screen] {
                if (weak.lock())
                    m_shooting->run().fastLoop();
            },
        .switchTorch =
            [weak = m_screen](bool on) {
                if (auto screen = weak.lock())
                    screen->switchTorch(on);
            },
        .showManualControls = callback(&ZentrixViewController::showManualControls),
        .hideManualControls = callback(&ZentrixViewController::hideManualControls),
        .setupCameraOrientation = callback(&ZentrixViewController::setupCameraOrientation),
        .flipTransition =
            [weak = m_screen](std::function<void()> changes) {
                // The flip animation wraps the caller's changes in a transition on the screen's
                // root view for CameraSwitch::flipDuration.
                if (auto screen = weak.lock())
                    ui::transitionWithView(screen->view(), CameraSwitch::flipDuration, changes);
            },
        .showOKAlert =
            [](const char* title, const char* message) {
                // The alert has no delegate and a single OK button, so nothing hears how it was
                // closed.
                std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "OK")->show();
            },
        .teleOrUltrawideLensPresent = [this,
                                       weak = m_screen] { return weak.lock() && m_state.isTeleOrUltrawideLensPresent; },
        .sessionRestarted =
            [this, weak = m_screen] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                // A held shot resumes first, and only then are the outside requests due, for
                // example a second camera switch, carried out.
                m_shooting->run().resumeHeldShot();
                // The switch has ended on a running camera: the next one asked for, or a run, may come.
                screen->outsideRequests().carryOutWhatIsDue();
            },
    };
}

CaptureShooting::Host CaptureParts::shootingHost() const
{
    // The shooting's view of the screen and its neighbour parts. Without a Turbo neighbour,
    // turboFramesCount answers 0.
    return CaptureShooting::Host{
        .turboFramesCount = [turbo = m_neighbours.turbo] { return turbo ? turbo->framesCount() : int64_t(0); },
        .setSavedImagesCount =
            [weak = m_screen](int64_t count) {
                if (auto screen = weak.lock())
                    screen->setSavedImagesCount(count);
            },
        .setButtonsEnabled =
            [weak = m_screen](bool enabled) {
                if (auto screen = weak.lock())
                    enabled ? screen->enableButtons() : screen->disableButtons();
            },
        .refreshReviewAccess =
            [this, weak = m_screen] {
                if (weak.lock())
                    m_reviewAccess->refreshReviewAccess();
            },
        .setupCameraOrientation = callback(&ZentrixViewController::setupCameraOrientation),
        .cameraSwitchWaiting = [this, weak = m_screen] { return weak.lock() && m_cameraSwitch->switchingCamFlag(); },
        .runCameraSwitch =
            [this, weak = m_screen] {
                // The switch itself is deferred to a later main-queue turn, and the screen is
                // checked again when it runs, not when it was asked for.
                dispatch::mainQueue().async([this, weak] {
                    if (weak.lock())
                        m_cameraSwitch->camSwitchPost();
                });
            },
        .cameraSwitchRunning = [this, weak = m_screen] { return weak.lock() && m_cameraSwitch->switchingCam(); },
        .runGoesOnAfterCameraSwitch = [this,
                                       weak = m_screen] { return weak.lock() && m_cameraSwitch->forceSessionStop(); },
        .checkAndToggleFrontFlash =
            [weak = m_screen](bool on) {
                if (auto screen = weak.lock())
                    screen->checkAndToggleFrontFlash(on);
            },
        .updateStartStopButton = callback(&ZentrixViewController::updateStartStopButton),
        .setAutoFocusUnlessLocked =
            [this, weak = m_screen] {
                auto screen = weak.lock();
                // Autofocus is restored only while the point boxes have no focus/exposure lock;
                // with a lock, the locked values stay.
                if (screen && !m_manual->boxes().lockedFE())
                    screen->setAutoFocus();
            },
        .isAppActive =
            [application = m_neighbours.application] {
                auto app = application.lock();
                // With no application, the app counts as active (true), so this host blocks
                // nothing on that account.
                return !app || app->isAppActive();
            },
        .runEnded = callback(&ZentrixViewController::runEnded),
    };
}

CaptureShooting::Views CaptureParts::shootingViews() const
{
    return CaptureShooting::Views{
        .root = m_nib.view,
        .holder = m_nib.vholder,
        .moreButton = m_nib.moreButton,
        .countDownImage = m_nib.countDownImageView,
        .cancelCountDown = m_nib.cancelButton,
        .savingPanel = m_nib.viewTSClone,
        .savingPanelBox = m_nib.viewTSCloneIn,
        .savingPanelBackground = m_nib.imgViewTSBG,
        .savingPanelTitle = m_nib.lblTSTitle,
        .savingPanelCancel = m_nib.btnTSCancel,
    };
}

std::function<std::shared_ptr<av::CaptureDevice>()> CaptureParts::currentCaptureDevice() const
{
    // Null once the screen is gone; otherwise the session's current device, read afresh on every
    // call.
    return [this, weak = m_screen] { return weak.lock() ? m_session->currentCaptureDevice() : nullptr; };
}

CapturePointBoxes::Host CaptureParts::pointBoxesHost() const
{
    return CapturePointBoxes::Host{
        .currentCaptureDevice = currentCaptureDevice(),
        .pointOfInterest =
            [weak = m_screen](Point point) {
                auto screen = weak.lock();
                // With the screen gone the point of interest is the frame centre (0.5, 0.5)
                // instead of a converted view point.
                return screen ? screen->convertToPointOfInterestFromViewCoordinates(point) : Point{0.5, 0.5};
            },
        .updateManualButtonStateForlockFocusExposureWithLock =
            [this, weak = m_screen](bool lock) {
                if (weak.lock())
                    m_manual->updateManualButtonStateForlockFocusExposureWithLock(lock);
            },
        .panel = [this, weak = m_screen]() -> ui::View* { return weak.lock() ? m_manual->panel() : nullptr; },
        .panelLocked =
            [this, weak = m_screen] {
                // The panel is checked for null first, since its creation was only scheduled in
                // makePointBoxes.
                return weak.lock() && m_manual->panel() && m_manual->panel()->isManualControlViewLocked();
            },
        .manualControlButtonFrame =
            [this, weak = m_screen] { return weak.lock() ? m_controls->manualControlButton()->frame() : Rect(); },
        .previewFrame = [this, weak = m_screen] { return weak.lock() ? m_preview->previewImage()->frame() : Rect(); },
        .captureButtonFrame = [this,
                               weak = m_screen] { return weak.lock() ? m_controls->captureButton()->frame() : Rect(); },
        .boxTurn =
            [this, weak = m_screen] {
                // The identity transform stands in when the screen is gone, so boxes are not
                // turned.
                return weak.lock() ? m_preview->getTransformForCurrentOrientation() : AffineTransform::identity();
            },
    };
}

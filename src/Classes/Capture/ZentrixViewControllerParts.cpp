/*
 * Builds the capture screen's parts and answers what each part may ask of the screen, then
 * forwards most of the screen's operations to the part that owns them. makeParts creates the
 * session, preview, controls, navigator, prompts, alerts and location. makeViewParts adds the
 * torch, review access and holder labels from the nib's views. makeShootingParts adds the
 * shooting, camera switch and Turbo host. Because later parts take earlier ones by reference, the
 * three must run in that order. Every callback handed to a part holds the screen weakly: once the
 * screen is gone it does nothing, or returns false, zero, an empty value or a centred point.
 */
#include "src/Classes/Capture/ZentrixViewController.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewAnimation.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/CaptureAlerts.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureHolderLabels.h"
#include "src/Classes/Capture/CaptureReviewAccess.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/Session/CamPreviewView.h"
#include "src/Classes/Capture/Session/CameraGridView.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/Session/CapturePreview.h"
#include "src/Classes/Capture/Session/CaptureTorch.h"
#include "src/Classes/Capture/Shooting/CaptureLocation.h"
#include "src/Classes/Capture/Shooting/CaptureShooting.h"
#include "src/Classes/Capture/Turbo/CaptureTurboHost.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Keys.h"
#include "src/Classes/Library/LibraryScreen.h"
#include "src/Classes/ManualControls/CaptureManualControls.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/Review/ReviewScreen.h"

namespace {
using namespace capturescreen;
}

// The capture screen's parts: making them, what each may ask of the rest of the screen, and the operations of
// the screen that are theirs.

// The parts ---------------------------------------------------------------------------------------------------

std::function<void()> ZentrixViewController::callback(void (ZentrixViewController::*method)())
{
    // The weak reference keeps a part holding this closure from keeping the screen alive. If the
    // screen has gone, the call is dropped instead of reaching a destroyed object.
    return [weak = std::weak_ptr<ZentrixViewController>(self()), method] {
        if (auto screen = weak.lock())
            (screen.get()->*method)();
    };
}

void ZentrixViewController::makeParts()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    // A short form of callback, so each entry below names only the member function it forwards to.
    auto call = [this](void (ZentrixViewController::*method)()) { return callback(method); };
    // The session shares m_state by reference and gets the screen as its delegate through a weak
    // pointer. The Turbo neighbour goes with it and may be empty.
    m_session = std::make_shared<CaptureSessionManager>(m_state, std::weak_ptr<CaptureSessionDelegate>(self()),
                                                        m_neighbours.turbo);
    m_preview = std::make_unique<CapturePreview>();
    // The torch, manual-control and lens buttons resolve their part when tapped, not now. m_torch,
    // m_manual and m_cameraSwitch do not exist yet at this point: they are made in makeViewParts,
    // makePointBoxes and makeShootingParts.
    m_controls = std::make_unique<CaptureControls>(CaptureControls::Actions{
        .torchButtonTapped =
            [weak] {
                if (auto screen = weak.lock())
                    screen->m_torch->torchButtonTapped();
            },
        .camSwitch = call(&ZentrixViewController::camSwitch),
        .manualControlButtonPressed =
            [weak] {
                if (auto screen = weak.lock())
                    screen->m_manual->manualControlButtonPressed();
            },
        .teleWideButtonPressed =
            [weak] {
                if (auto screen = weak.lock())
                    screen->m_cameraSwitch->teleWideButtonPressed();
            },
        .showMoreView = call(&ZentrixViewController::showMoreView),
        .reviewPhotos = call(&ZentrixViewController::reviewPhotos),
        .stop = call(&ZentrixViewController::Stop),
    });
    // The recording thumbnail source is set only with a Turbo neighbour. The lambda captures that
    // neighbour by value, so it does not go through the screen.
    if (m_neighbours.turbo)
        m_controls->setRecordingThumbnailSource([turbo = m_neighbours.turbo] { return turbo->newestThumbnail(); });
    m_navigator = std::make_shared<CaptureNavigator>(m_neighbours, navigatorHost());
    m_prompts = CapturePrompts::create(promptsHost());
    // The alerts get callbacks only, plus the Turbo neighbour. They can stop a run, open the
    // review or open Settings without holding the screen.
    m_alerts = CaptureAlerts::create(
        {
            .runActive =
                [weak] {
                    // Reads as no run once the screen is gone, so an alert never offers to stop a
                    // run that cannot be reached.
                    auto screen = weak.lock();
                    return screen && screen->sessionRunning();
                },
            .stopRun = call(&ZentrixViewController::Stop),
            .reviewPhotos = call(&ZentrixViewController::reviewPhotos),
            .showSettings = call(&ZentrixViewController::showMoreView),
        },
        m_neighbours.turbo);
    // GPS runs for launchGPSDuration from the capture screen constants.
    m_location = CaptureLocation::create(launchGPSDuration);
}

void ZentrixViewController::makeViewParts()
{
    // The torch holds the session, controls and state by reference. For that reason it can only be
    // made after makeParts.
    m_torch = std::make_unique<CaptureTorch>(*m_session, *m_controls, m_state,
                                             CaptureTorch::Views{m_nib.torchFlashButtonsView, m_nib.vholder});
    // The review access owns the review button, the counter container and its label. The Turbo
    // host and the count methods below reach them through it.
    m_reviewAccess =
        std::make_shared<CaptureReviewAccess>(CaptureReviewAccess::Views{m_nib.view, m_nib.vholder, m_nib.reviewsButton,
                                                                         m_nib.countContainer, m_nib.lblCount},
                                              *m_controls, m_neighbours.turbo);
    m_holderLabels = std::make_unique<CaptureHolderLabels>(m_nib.vholder);
}

void ZentrixViewController::makeShootingParts()
{
    m_shooting = std::make_unique<CaptureShooting>(CaptureShooting::Parts{
        shootingHost(), shootingViews(), *m_session, *m_controls, m_state, *m_location, *m_alerts});
    m_cameraSwitch = CameraSwitch::create(*m_session, *m_controls, cameraSwitchHost());
    // The Turbo host takes the shooting's run and the review access. It therefore comes last, and
    // it is handed to Turbo only when a Turbo neighbour exists.
    m_turboHost = std::make_shared<CaptureTurboHost>(
        CaptureTurboHost::Parts{*this, m_state, *m_reviewAccess, m_shooting->run(), m_nib.btnStop, *m_alerts});
    if (m_neighbours.turbo)
        m_neighbours.turbo->setHost(m_turboHost);
}

// Labels on the holder ---------------------------------------------------------------------------------------

void ZentrixViewController::aeCamNoPermLbl(bool shown) { m_holderLabels->showNoCameraPermission(shown); }

// The manual controls are made in makePointBoxes and may not exist yet. The lock is marked on
// their boxes only if they do, while the holder's label is updated in every case.
void ZentrixViewController::aeAEFLabel(bool shown)
{
    if (m_manual)
        m_manual->boxes().setLockedFE(shown);
    m_holderLabels->showExposureFocusLock(shown);
}

// Counters and controls --------------------------------------------------------------------------------------

int64_t ZentrixViewController::savedPhotosCount() const { return m_reviewAccess->savedPhotosCount(); }

bool ZentrixViewController::shouldEnableReviewsButton() const { return m_reviewAccess->shouldEnableReviewsButton(); }

void ZentrixViewController::setSavedImagesCount(int64_t count) { m_reviewAccess->setSavedImagesCount(count); }

// Shows the current run's photo count in the review area.
void ZentrixViewController::cleanUpResources() { m_reviewAccess->showRunCount(m_shooting->run().iCount()); }

// Buttons come back on, but the count container only takes touches when shouldEnableReviewsButton
// allows it. For example, with no saved photos it can stay inert while the shutter works again.
void ZentrixViewController::enableButtons()
{
    setButtonsEnabled(true);
    m_reviewAccess->setCountContainerUserInteractionEnabled(shouldEnableReviewsButton());
}

void ZentrixViewController::disableButtons()
{
    // Disabling has no such condition: the container is held along with the buttons.
    setButtonsEnabled(false);
    m_reviewAccess->setCountContainerUserInteractionEnabled(false);
}

// A null entry is skipped, so this may run before every control has been made.
void ZentrixViewController::setButtonsEnabled(bool enabled)
{
    // The shutter and the library button built in code stand where the nib's stop and review buttons were: they
    // are held too, or a tap during a save would start a run or open the review over photos still being saved.
    for (ui::View* view :
         {static_cast<ui::View*>(m_preview->previewImage().get()), static_cast<ui::View*>(m_nib.btnStop.get()),
          static_cast<ui::View*>(m_controls->captureButton().get()), static_cast<ui::View*>(m_nib.reviewsButton.get()),
          static_cast<ui::View*>(m_controls->libraryButton().get()),
          static_cast<ui::View*>(m_controls->infoButton().get()),
          static_cast<ui::View*>(m_controls->switchCameraButton().get()),
          static_cast<ui::View*>(m_controls->torchButton().get()), static_cast<ui::View*>(m_nib.moreButton.get())})
        if (view)
            view->setUserInteractionEnabled(enabled);
}

// The same switch that enableButtons and disableButtons use, here without changing the other
// buttons.
void ZentrixViewController::setCountContainerUserInteractionEnabled(bool enabled)
{
    m_reviewAccess->setCountContainerUserInteractionEnabled(enabled);
}

void ZentrixViewController::showActivityIndicator() { m_reviewAccess->showActivityIndicator(); }

void ZentrixViewController::hideActivityIndictor() { m_reviewAccess->hideActivityIndictor(); }

// The grid view is passed so the controls can hide or show it along with the top buttons.
void ZentrixViewController::toggleTopButtonVisibility(bool hidden)
{
    m_controls->toggleTopButtonVisibility(hidden, m_preview->gridView().get());
}

void ZentrixViewController::updateLibraryButtonThumb() { m_controls->updateLibraryButtonThumb(); }

// The run's count becomes the store's whole photo count after the import. For example, 12 photos
// in the store make iCount 12, so the next shot continues from there.
void ZentrixViewController::handleLockedCaptureContent()
{
    m_shooting->run().setICount(int64_t(PhotoManager::instance().allPhotos().size()));
    updateLibraryButtonThumb();
    // The lock screen's library button asks for the review once, not on every later import.
    if (m_state.openLibraryAfterContentLoading) {
        // The flag is cleared before reviewPhotos runs, so a review that triggers another import
        // cannot open a second review.
        m_state.openLibraryAfterContentLoading = false;
        reviewPhotos();
    }
}

// Other screens ----------------------------------------------------------------------------------------------

std::shared_ptr<ui::ViewController> ZentrixViewController::viewController() { return shared_from_this(); }

// The review and Library screens are the navigator's. These methods only forward to it.
std::shared_ptr<ReviewScreen> ZentrixViewController::ric() { return m_navigator->review(); }
std::shared_ptr<LibraryScreen> ZentrixViewController::lvc() { return m_navigator->library(); }
void ZentrixViewController::reviewPhotos() { m_navigator->reviewPhotos(); }
void ZentrixViewController::openReviewController() { m_navigator->openReview(); }
void ZentrixViewController::openLibraryController() { m_navigator->openLibrary(); }
void ZentrixViewController::showMoreView() { m_navigator->openSettings(); }
void ZentrixViewController::moreButtonDidTap() { m_navigator->openMore(); }

// The guide reports its visibility back through the closure, which holds the screen weakly so the
// guide cannot keep it alive.
void ZentrixViewController::openHelpScreen()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto guide = std::make_shared<HelpTextViewController>(
        HelpTextViewController::nibName(), HelpTextViewController::Opener::CaptureScreen, [weak](bool visible) {
            if (auto screen = weak.lock())
                screen->setIsVisible(visible);
        });
    // isVisible is cleared before presenting, so prompts checking it do not appear over the guide.
    m_state.isVisible = false;
    presentViewController(guide, true);
}

// While the review button is held, the holder takes no touches. A touch-up outside, or the
// navigator's releaseHolder, gives them back.
void ZentrixViewController::reviewButtonTouchDownEvent() { m_nib.vholder->setUserInteractionEnabled(false); }

void ZentrixViewController::reviewButtonTouchUpOutsideEvent() { m_nib.vholder->setUserInteractionEnabled(true); }

CaptureNavigator::Host ZentrixViewController::navigatorHost()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto call = [this](void (ZentrixViewController::*method)()) { return callback(method); };
    return {
        .present =
            [weak](std::shared_ptr<ui::ViewController> other) {
                // The screen is marked not visible even when `other` is null and nothing is
                // presented.
                auto screen = weak.lock();
                if (!screen)
                    return;
                screen->m_state.isVisible = false;
                if (other)
                    screen->presentViewController(other, true);
            },
        .showActivityIndicator = call(&ZentrixViewController::showActivityIndicator),
        .hideActivityIndicator = call(&ZentrixViewController::hideActivityIndictor),
        .releaseHolder = call(&ZentrixViewController::reviewButtonTouchUpOutsideEvent),
        .runActive =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->sessionRunning();
            },
        .leaveForReview = call(&ZentrixViewController::closeOtherScreenOpening),
        .pauseForSettings = call(&ZentrixViewController::pauseRunForOtherScreen),
        .machine =
            [weak] {
                auto screen = weak.lock();
                // Gives an empty device name once the screen is gone.
                return screen ? screen->m_state.currentDevice : std::string();
            },
        .launchIn48MP =
            [weak] {
                auto screen = weak.lock();
                // The 48 MP launch flag is read from the session's flags when asked, not copied
                // now.
                return screen && screen->m_session->flags().launchIn48MP;
            },
    };
}

CapturePrompts::Host ZentrixViewController::promptsHost()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto call = [this](void (ZentrixViewController::*method)()) { return callback(method); };
    return {
        .isVisible =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->isVisible();
            },
        .setIsVisible =
            [weak](bool visible) {
                if (auto screen = weak.lock())
                    screen->setIsVisible(visible);
            },
        .runActive =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->sessionRunning();
            },
        .stopRun = call(&ZentrixViewController::Stop),
        .isReachable =
            [](const std::string& name) {
                ZentrixAppDelegate* app = ZentrixAppDelegate::current();
                return app && app->isReachable(name);
            },
        .gotoReviews =
            [] {
                if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
                    app->gotoReviews();
            },
        .openHelpScreen = call(&ZentrixViewController::openHelpScreen),
        .showSettings = call(&ZentrixViewController::showMoreView),
        .present =
            [weak](std::shared_ptr<ui::ViewController> sheet) {
                if (auto screen = weak.lock())
                    screen->presentViewController(sheet, true);
            },
        .dismissPresented =
            [weak] {
                if (auto screen = weak.lock())
                    screen->dismissViewController(true);
            },
    };
}

// Used when the review or Library opens: the torch goes off and the animator view is hidden.
// Unlike pauseRunForOtherScreen, the run is left alone.
void ZentrixViewController::closeOtherScreenOpening()
{
    turnTorchOffForOtherScreen();
    m_nib.animatorView->setHidden(true);
}

void ZentrixViewController::pauseRunForOtherScreen()
{
    // Only when the run reports it paused are the stop button disabled and the session stopped.
    // The torch goes off in either case.
    if (m_shooting->run().pauseForOtherScreen()) {
        m_nib.btnStop->setEnabled(false);
        stopCaptureSessionRunning();
    }
    turnTorchOffForOtherScreen();
}

void ZentrixViewController::turnTorchOffForOtherScreen()
{
    // If the torch is already off, the forced-off mark is left unchanged.
    if (!m_controls->isTorchOn())
        return;
    // The forced-off mark is set before switching, so the controls already see it while the torch
    // turns off.
    m_controls->setTorchForcedOff(true);
    switchTorch(false);
}

// GPS -------------------------------------------------------------------------------------------------------

void ZentrixViewController::startUpdatingGPS() { m_location->startUpdating(); }

// Operations of the shooting runs, the camera controls and the point boxes --------------------------------------

bool ZentrixViewController::isTorchON() const { return m_controls->isTorchOn(); }
// These forward to the run, camera switch and torch parts. The screen adds nothing of its own.
bool ZentrixViewController::resetTimer() { return m_shooting->run().resetTimer(); }
void ZentrixViewController::Stop() { m_shooting->run().Stop(); }
void ZentrixViewController::camSwitch() { m_cameraSwitch->camSwitchPost(); }
void ZentrixViewController::switchTorch(bool on) { m_torch->switchTorch(on); }
void ZentrixViewController::updateTorchButton() { m_torch->updateTorchButton(); }
void ZentrixViewController::checkAndToggleFrontFlash(bool on) { m_torch->checkAndToggleFrontFlash(on); }

void ZentrixViewController::setAutoFocus()
{
    // With the setting off, the focus mode is left as it is. m_manual must exist, because it is
    // not checked here.
    if (defaults().boolForKey(keys::autoFocus))
        m_manual->boxes().setFocusMode(av::FocusMode::ContinuousAutoFocus);
}

CameraSwitch::Host ZentrixViewController::cameraSwitchHost()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto call = [this](void (ZentrixViewController::*method)()) { return callback(method); };
    // What the camera switch may ask of the screen. Run queries read false once the screen is
    // gone, so a switch then neither stops nor restarts a run.
    return CameraSwitch::Host{
        .takingPhoto =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->m_shooting->photos().takingPhoto();
            },
        .runActive =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->sessionRunning();
            },
        .stopRun = call(&ZentrixViewController::Stop),
        .canStartCapture =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->canStartCapture();
            },
        .startCapturingPhotos = call(&ZentrixViewController::startCapturingPhotos),
        .fastLoop =
            [weak] {
                if (auto screen = weak.lock())
                    screen->m_shooting->run().fastLoop();
            },
        .switchTorch =
            [weak](bool on) {
                if (auto screen = weak.lock())
                    screen->switchTorch(on);
            },
        .showManualControls = call(&ZentrixViewController::showManualControls),
        .hideManualControls = call(&ZentrixViewController::hideManualControls),
        .setupCameraOrientation = call(&ZentrixViewController::setupCameraOrientation),
        .flipTransition =
            [weak](std::function<void()> changes) {
                // The flip animates the screen's whole view for CameraSwitch::flipDuration, with
                // the switch's changes applied inside it.
                if (auto screen = weak.lock())
                    ui::transitionWithView(screen->view(), CameraSwitch::flipDuration, changes);
            },
        .showOKAlert =
            [](const char* title, const char* message) {
                // A plain alert with only an OK button and no delegate: nothing is told when it is
                // dismissed.
                std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "OK")->show();
            },
        .teleOrUltrawideLensPresent =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->m_state.isTeleOrUltrawideLensPresent;
            },
        .sessionRestarted =
            [weak] {
                // After the session restarts from a switch, the run takes up a shot it held back.
                if (auto screen = weak.lock())
                    screen->m_shooting->run().resumeHeldShot();
            },
    };
}
CaptureShooting::Host ZentrixViewController::shootingHost()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    // What the shooting may ask of the screen. Each entry locks the weak screen at call time.
    return CaptureShooting::Host{
        .savedPhotosCount =
            [weak] {
                auto screen = weak.lock();
                // Zero saved photos once the screen is gone.
                return screen ? screen->savedPhotosCount() : 0;
            },
        .setSavedImagesCount =
            [weak](int64_t count) {
                if (auto screen = weak.lock())
                    screen->setSavedImagesCount(count);
            },
        .setButtonsEnabled =
            [weak](bool enabled) {
                // Goes through enableButtons and disableButtons, so the count container follows
                // the buttons too.
                if (auto screen = weak.lock())
                    enabled ? screen->enableButtons() : screen->disableButtons();
            },
        .refreshReviewAccess =
            [weak] {
                if (auto screen = weak.lock())
                    screen->m_reviewAccess->refreshReviewAccess();
            },
        .setupCameraOrientation =
            [weak] {
                if (auto screen = weak.lock())
                    screen->setupCameraOrientation();
            },
        .cameraSwitchWaiting =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->m_cameraSwitch->switchingCamFlag();
            },
        .runCameraSwitch =
            [weak] {
                // The switch is queued on the main queue, not run inside the shooting's call. It
                // starts only after the shooting's current work has returned.
                dispatch::mainQueue().async([weak] {
                    if (auto screen = weak.lock())
                        screen->m_cameraSwitch->camSwitchPost();
                });
            },
        .cameraSwitchRunning =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->m_cameraSwitch->switchingCam();
            },
        .checkAndToggleFrontFlash =
            [weak](bool on) {
                if (auto screen = weak.lock())
                    screen->checkAndToggleFrontFlash(on);
            },
        .updateStartStopButton =
            [weak] {
                if (auto screen = weak.lock())
                    screen->updateStartStopButton();
            },
        .setAutoFocusUnlessLocked =
            [weak] {
                auto screen = weak.lock();
                // Auto focus comes back only while focus and exposure are not locked from the
                // boxes. m_manual must exist by then.
                if (screen && !screen->m_manual->boxes().lockedFE())
                    screen->setAutoFocus();
            },
    };
}

// The nib views the shooting drives. The saving panel is the nib's TSClone group, with its box,
// background, title and cancel button.
CaptureShooting::Views ZentrixViewController::shootingViews() const
{
    return CaptureShooting::Views{
        .root = m_nib.view,
        .holder = m_nib.vholder,
        .moreButton = m_nib.moreButton,
        .countDownImage = m_nib.countDownImageView,
        .savingPanel = m_nib.viewTSClone,
        .savingPanelBox = m_nib.viewTSCloneIn,
        .savingPanelBackground = m_nib.imgViewTSBG,
        .savingPanelTitle = m_nib.lblTSTitle,
        .savingPanelCancel = m_nib.btnTSCancel,
    };
}

void ZentrixViewController::showManualControls() { m_manual->showManualControls(); }
void ZentrixViewController::hideManualControls() { m_manual->hideManualControls(); }

void ZentrixViewController::unlockManualControls()
{
    // Each of the white-balance, focus and exposure boxes that exists is unlocked. A missing one
    // is skipped.
    CapturePointBoxes& boxes = m_manual->boxes();
    for (const auto& box : {boxes.btnWb(), boxes.btnFocus(), boxes.btnExposure()})
        if (box)
            box->unlockControl();
}

void ZentrixViewController::makePointBoxes()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    // One device lookup is shared by the point boxes and the manual controls. It gives nullptr
    // once the screen is gone.
    auto device = [weak] {
        auto screen = weak.lock();
        return screen ? screen->m_session->currentCaptureDevice() : nullptr;
    };
    CapturePointBoxes::Host host{
        .currentCaptureDevice = device,
        .pointOfInterest =
            [weak](Point point) {
                auto screen = weak.lock();
                // Without the screen, a point maps to the centre of the frame, (0.5, 0.5).
                return screen ? screen->convertToPointOfInterestFromViewCoordinates(point) : Point{0.5, 0.5};
            },
        .updateManualButtonStateForlockFocusExposureWithLock =
            [weak](bool lock) {
                if (auto screen = weak.lock())
                    screen->m_manual->updateManualButtonStateForlockFocusExposureWithLock(lock);
            },
        .panel = [weak]() -> ui::View* {
            auto screen = weak.lock();
            // The panel may still be null, because its creation is only scheduled in the last line
            // of this method.
            return screen ? screen->m_manual->panel() : nullptr;
        },
        .panelLocked =
            [weak] {
                auto screen = weak.lock();
                // With no panel, the boxes read it as unlocked.
                return screen && screen->m_manual->panel() && screen->m_manual->panel()->isManualControlViewLocked();
            },
        .manualControlButtonFrame =
            [weak] {
                auto screen = weak.lock();
                // Frames are read when asked, so they follow layout changes. Each gives an empty
                // Rect once the screen is gone.
                return screen ? screen->m_controls->manualControlButton()->frame() : Rect();
            },
        .previewFrame =
            [weak] {
                auto screen = weak.lock();
                return screen ? screen->m_preview->previewImage()->frame() : Rect();
            },
        .captureButtonFrame =
            [weak] {
                auto screen = weak.lock();
                return screen ? screen->m_controls->captureButton()->frame() : Rect();
            },
    };
    // The boxes are made hidden before the manual controls, which take them along with the
    // controls and the device lookup.
    auto boxes = CapturePointBoxes::create(view(), *m_nib.vholder, *m_nib.vholder, std::move(host));
    boxes->buildHiddenBoxes();
    m_manual = std::make_shared<CaptureManualControls>(view(), *m_controls, boxes, device);
    // The panel is created later, not here, so m_manual->panel() can be null for a while after
    // this returns.
    m_manual->schedulePanelCreation();
}
// The run owns photo groups, count-down, starting a run and the photo limit. These methods only
// forward to it.
void ZentrixViewController::openNewPhotoGroup() { m_shooting->run().openNewPhotoGroup(); }
void ZentrixViewController::checkForCountDown() { m_shooting->run().checkForCountDown(); }
void ZentrixViewController::startCapturingPhotos() { m_shooting->run().startCapturingPhotos(); }
bool ZentrixViewController::checkForPhotosLimit() { return m_shooting->run().checkForPhotosLimit(); }

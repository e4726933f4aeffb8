/*
 * Builds the camera screen and wires its helpers to it: the session manager, the preview, the
 * on-screen controls, the navigator, prompts, alerts, location, torch, Turbo host, shooting runs,
 * camera switch and manual controls. Nearly every callback handed to a helper holds the screen
 * only weakly and does nothing once the screen is gone, so no helper keeps the screen alive. Setup
 * goes create(), then initWithNibName(), whose view() call runs loadView() and viewDidLoad(), then
 * the helpers that need the loaded view. Each appearance runs viewWillAppear(), then
 * performViewWillAppearOps(), then viewWillAppearContinue(), either at once or after the
 * camera-permission dialog; viewWillDisappear() stops the session and the orientation observer.
 */
#include "src/Classes/ZentrixViewController.h"

#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/DiscoverySession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "src/Classes/AppContextHelper.h"
#include "src/Classes/CamPreviewView.h"
#include "src/Classes/CameraGridView.h"
#include "src/Classes/CameraSwitch.h"
#include "src/Classes/CaptureAlerts.h"
#include "src/Classes/CaptureControls.h"
#include "src/Classes/CaptureLocation.h"
#include "src/Classes/CapturePreview.h"
#include "src/Classes/CaptureScreenConstants.h"
#include "src/Classes/CaptureSessionRules.h"
#include "src/Classes/CaptureShooting.h"
#include "src/Classes/CaptureTorch.h"
#include "src/Classes/CaptureTurboHost.h"
#include "src/Classes/Keys.h"
#include "src/Classes/LibraryScreen.h"
#include "src/Classes/ManualControls/CaptureManualControls.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/PreviewGeometry.h"
#include "src/Classes/ReviewScreen.h"
#include "src/Classes/SettingsTable.h"
#include "src/Classes/TurboCapture.h"
#include "src/Classes/VideoPreviewLayer.h"
#include "src/Classes/ZTSettingContext.h"
#include "src/Classes/ZentrixAppDelegate.h"

#include <filesystem>

namespace {

using namespace capturescreen;

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
bool isPad() { return ui::Device::current().isPad(); }

// A failed save is only logged under the given label; callers go on as if the value were stored.
void synchronize(const char* what)
{
    if (Result<void> saved = defaults().synchronize(); !saved)
        zlog::error(what, " not saved: ", saved.error().message);
}

// True when discovery finds at least one wide-angle or TrueDepth video camera at that position; a
// position with only telephoto or ultra-wide cameras counts as having none.
bool hasCameraAt(av::DevicePosition position)
{
    return !av::DiscoverySession::discoverySession(
                {av::DeviceType::BuiltInWideAngleCamera, av::DeviceType::BuiltInTrueDepthCamera}, av::MediaType::Video,
                position)
                .devices()
                .empty();
}

}

// Creation ------------------------------------------------------------------------------------------------

std::shared_ptr<ZentrixViewController> ZentrixViewController::self()
{
    // Needs the screen to be owned by a shared_ptr already; with no owner, shared_from_this
    // throws, which is why nothing in the constructor calls this.
    return std::static_pointer_cast<ZentrixViewController>(shared_from_this());
}

std::shared_ptr<ZentrixViewController> ZentrixViewController::create(const std::string& nibName,
                                                                     CaptureNeighbours neighbours)
{
    // The screen is made through make_shared before any wiring, because initWithNibName() takes
    // weak and shared handles to itself.
    auto screen = std::make_shared<ZentrixViewController>(Token{}, nibName, std::move(neighbours));
    // All helpers and observers are made here, not in the constructor, since they capture self().
    screen->initWithNibName();
    return screen;
}

ZentrixViewController::ZentrixViewController(Token, const std::string& nibName, CaptureNeighbours neighbours)
    : ui::ViewController(nibName), m_neighbours(std::move(neighbours))
{
}

ZentrixViewController::~ZentrixViewController()
{
    // Every observer token the screen registered is removed, so no later notification reaches a
    // destroyed screen.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (NotificationCenter::Token token : m_lifeObservers)
        center.removeObserver(token);
    if (m_orientationObserver)
        center.removeObserver(*m_orientationObserver);
    if (m_sessionStartObserver)
        center.removeObserver(*m_sessionStartObserver);
}

void ZentrixViewController::initWithNibName()
{
    // Every closure below holds this weak handle, so the helpers that own the closures never keep
    // the screen alive.
    std::weak_ptr<ZentrixViewController> weak = self();
    m_session = std::make_shared<CaptureSessionManager>(m_state, std::weak_ptr<CaptureSessionDelegate>(self()),
                                                        m_neighbours.turbo);
    m_preview = std::make_unique<CapturePreview>();
    // Turns a member-function pointer into a closure that calls it on the screen if the screen
    // still exists, and otherwise does nothing.
    auto call = [weak](void (ZentrixViewController::*method)()) {
        return [weak, method] {
            if (auto screen = weak.lock())
                (screen.get()->*method)();
        };
    };
    // The torch, manual and tele/wide actions reach helpers that are made later (m_torch below,
    // m_manual in makePointBoxes, m_cameraSwitch after the view loads); they run only when tapped,
    // by which time those helpers exist.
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
    // The navigator and prompts get host tables of weak closures, so they can present screens and
    // query the run without owning this screen.
    m_navigator = std::make_shared<CaptureNavigator>(m_neighbours, navigatorHost());
    m_prompts = CapturePrompts::create(promptsHost());
    m_alerts = CaptureAlerts::create(
        {
            .runActive =
                [weak] {
                    auto screen = weak.lock();
                    return screen && screen->sessionRunning();
                },
            .stopRun = call(&ZentrixViewController::Stop),
            .reviewPhotos = call(&ZentrixViewController::reviewPhotos),
            .showSettings = call(&ZentrixViewController::showMoreView),
        },
        m_neighbours.turbo);
    m_location = CaptureLocation::create(launchGPSDuration);
    m_torch = std::make_unique<CaptureTorch>(*m_session, *m_controls, m_state, m_nib);
    // The Turbo host refers to this screen and is handed to the Turbo neighbour only when one was
    // given; every Turbo check in this file tests m_neighbours.turbo first.
    m_turboHost = std::make_shared<CaptureTurboHost>(*this);
    if (m_neighbours.turbo)
        m_neighbours.turbo->setHost(m_turboHost);

    // The three switches are, in order, portrait, live photos and RAW; before the view loads only
    // the portrait setting is read and the other two are off.
    m_session->setModeSwitches(settings::readBool(defaults(), keys::isPortraitModeOn), false, false);
    // Every helper that viewDidLoad() uses (session, preview, controls, torch) is made above this
    // line; the shooting runs and the camera switch are made only after it.
    view();   // loads the view: everything of viewDidLoad happens here
    makePointBoxes();
    m_nib.view->insertSubviewBelow(m_preview->previewImage(), *m_nib.vholder);

    // With a front camera but no back camera, the back camera is marked unavailable; otherwise the
    // "defaultCamera" setting picks the camera, 0 meaning the back one and any other value the
    // front one.
    const bool front = hasCameraAt(av::DevicePosition::Front);
    const bool back = hasCameraAt(av::DevicePosition::Back);
    if (front && !back) {
        m_session->setBackCameraAvailable(false);
    } else {
        m_session->setUsesBackCamera(settings::readInteger(defaults(), keys::defaultCamera) == 0);
        m_session->setBackCameraAvailable(true);
    }
    // Sets the preview rotation to 1 after the view has loaded, replacing the status-bar
    // orientation that viewDidLoad() set.
    defineRotation(1);
    m_session->setFrontCameraAvailable(front);
    // The shooting runs take references to the session, controls, nib, state, location and alerts,
    // so all of these must already exist and outlive it.
    m_shooting = std::make_unique<CaptureShooting>(
        CaptureShooting::Parts{*this, *m_session, *m_controls, m_nib, m_state, *m_location, *m_alerts});
    m_cameraSwitch = CameraSwitch::create(*m_session, *m_controls, cameraSwitchHost());

    // The two application-state observers are kept in m_lifeObservers and removed in the
    // destructor.
    m_lifeObservers.push_back(NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillResignActiveNotification, nullptr, [weak](const Notification&) {
            if (auto screen = weak.lock())
                screen->willResignActive();
        }));
    m_lifeObservers.push_back(NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidBecomeActiveNotification, nullptr, [weak](const Notification&) {
            if (auto screen = weak.lock())
                screen->didBecomeActive();
        }));
}

void ZentrixViewController::loadView()
{
    // The view hierarchy is sized to the main screen's bounds at load time.
    m_nib = ZentrixViewNib::build(ui::Screen::main().bounds());
    setView(m_nib.view);
    std::weak_ptr<ZentrixViewController> weak = self();
    // Pressing the review button blocks touches on the preview holder; dragging off the button
    // unblocks it, and lifting on the button opens the review, whose navigator gets the unblocking
    // call as its releaseHolder.
    m_nib.reviewsButton->addAction(ui::ControlEvent::TouchDown, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->reviewButtonTouchDownEvent();
    });
    m_nib.reviewsButton->addAction(ui::ControlEvent::TouchUpOutside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->reviewButtonTouchUpOutsideEvent();
    });
    m_nib.reviewsButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->reviewPhotos();
    });
    m_nib.moreButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->moreButtonDidTap();
    });
}

void ZentrixViewController::viewDidLoad()
{
    zlog::info("viewDidLoad");
    ui::View& root = view();
    setCaptureMode();

    std::error_code ignored;
    // When the LivePhotos path is missing or is not a directory, whatever is there is removed and
    // the folder is created; errors land in the ignored error code, so a failure here does not
    // stop loading.
    const std::filesystem::path livePhotos = paths::library() / "LivePhotos";
    if (!std::filesystem::is_directory(livePhotos, ignored)) {
        std::filesystem::remove_all(livePhotos, ignored);
        std::filesystem::create_directories(livePhotos, ignored);
    }

    m_state.actualDeviceBrightness = float(ui::Screen::main().brightness());
    // True when either a telephoto or an ultra-wide back camera exists; it later decides whether
    // the tele/wide button may be shown.
    m_state.isTeleOrUltrawideLensPresent =
        av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInTelephotoCamera, av::MediaType::Video,
                                         av::DevicePosition::Back)
        || av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInUltraWideCamera, av::MediaType::Video,
                                            av::DevicePosition::Back);

    CaptureControls& controls = *m_controls;
    controls.createControls(root);
    m_torch->initializeFrontFlashView();
    m_torch->buildTorchFlashPanel(*controls.torchButton());
    m_preview->setupConstraintsForPortrait(root, controls);

    // The black backing view covers the app window when there is one, otherwise the main screen;
    // the window and root view are made clear so that the preview beneath shows through.
    ui::Window* window = ZentrixAppDelegate::current() ? ZentrixAppDelegate::current()->window().get() : nullptr;
    m_blackView = std::make_shared<ui::View>(window ? window->frame() : ui::Screen::main().bounds());
    m_blackView->setBackgroundColor(Color::black());
    if (window)
        window->setBackgroundColor(Color::clear());
    root.setBackgroundColor(Color::clear());

    defineRotation(int64_t(ui::Application::shared().statusBarOrientation()));
    m_state.locationPermission = false;
    // The switch-camera button shows only when both a front and a back camera are available.
    controls.switchCameraButton()->setHidden(!m_session->flags().frontCamAvailable
                                             || !m_session->flags().backCameraAvailable);

    m_state.currentDevice = machineIdentifier();
    zlog::info("current device ", m_state.currentDevice);
    // The device identifier must be read first: the default resolution scale is chosen from it.
    applyDefaultResolution();

    m_nib.torchFlashButtonsView->layer().setCornerRadius(8);
    m_nib.torchFlashButtonsView->setClipsToBounds(true);
    m_nib.lblCount->setFont(Font::named("BebasNeue", isPad() ? 21 : 15));
    controls.updateLibraryButtonThumb();

    std::weak_ptr<ZentrixViewController> weak = self();
    m_lifeObservers.push_back(NotificationCenter::defaultCenter().addObserver(
        lockedCaptureContentNotification, nullptr, [weak](const Notification&) {
            // Posted from the import's thread: the screen is not even held there, since the last hold on it
            // would tear it down on that thread.
            dispatch::mainQueue().async([weak] {
                if (auto screen = weak.lock())
                    screen->handleLockedCaptureContent();
            });
        }));
}

void ZentrixViewController::applyDefaultResolution()
{
    // Runs only while "resolutionChanged" reads 0, writing the device's default scale on each such
    // load; once the key holds any other value the stored scale is left as it is.
    if (settings::readInteger(defaults(), keys::resolutionChanged) != 0)
        return;
    defaults().setInteger(capturerules::defaultResolutionScale(m_state.currentDevice), keys::resolutionScale);
    synchronize("Default resolution");
}

void ZentrixViewController::setCaptureMode()
{
    m_session->setCaptureMode();
    // At view load the button is not made yet; it is made shown, and every appearance sets it again.
    if (auto& button = m_controls->manualControlButton())
        button->setHidden(m_session->flags().currentCaptureMode == CaptureSessionFlags::modeRAW);
}

// Appearance -----------------------------------------------------------------------------------------------

void ZentrixViewController::viewWillAppear(bool)
{
    zlog::info("viewWillAppear");
    // Top buttons are shown again here; viewWillDisappear() hides them.
    toggleTopButtonVisibility(false);
    performViewWillAppearOps();

    ui::Device& device = ui::Device::current();
    // The screen forces portrait and starts device-orientation notifications, which
    // viewWillDisappear() ends again.
    device.setOrientation(ui::DeviceOrientation::Portrait);
    device.beginGeneratingDeviceOrientationNotifications();
    std::weak_ptr<ZentrixViewController> weak = self();
    // The old observer is dropped before a new one is added, so repeated appearances never deliver
    // one rotation twice.
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
    m_orientationObserver = NotificationCenter::defaultCenter().addObserver(
        ui::DeviceOrientationDidChangeNotification, &device, [weak](const Notification&) {
            // Delivered on the main queue, as the observer asked.
            dispatch::mainQueue().asyncOrRunHere([weak] {
                auto screen = weak.lock();
                // While the orientation-lock setting is on, rotations are ignored: the buttons
                // keep their angle and the preview its orientation.
                if (!screen || settings::readBool(defaults(), keys::orientLock))
                    return;
                screen->deviceOrientationDidChange();
                screen->setOrientation(int64_t(ui::Device::current().orientation()));
                screen->moveControlsToPreview(true);
            });
        });
    // The lock screen's snapshot carries the delay of the settings, which the first appearance has not read yet.
    m_shooting->run().loadDelaySetting();
    updateAppContext();
}

void ZentrixViewController::performViewWillAppearOps()
{
    // Launching in 48MP forces RAW on with portrait and live photos off, whatever the settings
    // say; otherwise each switch follows its own setting.
    if (m_session->flags().launchIn48MP)
        m_session->setModeSwitches(false, false, true);
    else
        m_session->setModeSwitches(settings::readBool(defaults(), keys::isPortraitModeOn),
                                   settings::readBool(defaults(), keys::isLivePhotosOn),
                                   settings::readBool(defaults(), keys::isRawPhotosOn));
    m_controls->setShowsTeleWideButton(true);
    setCaptureMode();
    m_session->setupCaptureDeviceAndInput();

    std::shared_ptr<av::CaptureSession> session = m_session->captureSession();
    // A session flagged for refresh is rebuilt (inputs and outputs) and the flag is cleared; any
    // other existing session is just restarted, off the main thread.
    if (session && m_session->flags().captureSessionNeedsRefresh) {
        m_session->configureSessionInputsAndOutputs();
        m_session->setNeedsRefresh(false);
    } else if (session) {
        restartSessionAfterAppearance(session);
    }

    hideActivityIndictor();
    setAspectRatio(previewgeometry::aspectForSetting(settings::readInteger(defaults(), keys::previewAspect)));
    m_state.isVisible = true;
    m_nib.reviewsButton->setExclusiveTouch(true);
    m_nib.btnStop->setExclusiveTouch(true);

    // With a session the appearance goes on at once; without one it goes on only in the permission
    // dialog's completion, after the counters are refreshed.
    if (session) {
        viewWillAppearContinue();
    } else {
        m_session->setupCaptureDeviceAndInput();
        std::weak_ptr<ZentrixViewController> weak = self();
        m_session->setupSessionCamPermissionDialogWithCompletion([weak] {
            if (auto screen = weak.lock()) {
                screen->cleanUpResources();
                screen->viewWillAppearContinue();
            }
        });
    }
    // The camera cannot be switched while Turbo capture is on, so its button stays hidden.
    m_controls->switchCameraButton()->setHidden(m_neighbours.turbo
                                                && m_neighbours.turbo->shouldStartBufferBasedCapture());
}

void ZentrixViewController::restartSessionAfterAppearance(const std::shared_ptr<av::CaptureSession>& session)
{
    std::weak_ptr<ZentrixViewController> weak = self();
    // The session is held strongly while it starts on the background queue; once starting returns,
    // the preview is shown and the review prompt is offered on the main thread.
    dispatch::globalQueue(dispatch::Priority::Background).async([weak, session] {
        CaptureSessionManager::startRunning(*session);
        dispatch::mainQueue().async([weak] {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->setPreviewLayerHidden(false);
            screen->m_prompts->requestReviewIfDue();
        });
    });
}

void ZentrixViewController::viewWillAppearContinue()
{
    m_shooting->run().loadDelaySetting();
    showActivityIndicator();
    m_nib.viewTSClone->setHidden(true);
    enableButtons();

    // Back-camera availability is checked again on each appearance, and the switch button is
    // hidden when only a front camera exists.
    if (m_session->flags().frontCamAvailable && !hasCameraAt(av::DevicePosition::Back)) {
        m_session->setBackCameraAvailable(false);
        m_controls->switchCameraButton()->setHidden(true);
    } else {
        m_session->setBackCameraAvailable(true);
    }
    PhotoManager::instance().setCurrentGroupIndex(-1);

    const int64_t saved = savedPhotosCount();
    // The review button is hidden and the counter ignores touches while no photo is saved; in
    // Turbo mode the count is the recording's frame count.
    m_nib.reviewsButton->setHidden(saved < 1);
    m_nib.countContainer->setUserInteractionEnabled(saved > 0);

    // Only one status is shown: with both auto-save and GPS on, the label reads "Auto-Save On".
    if (settings::readBool(defaults(), keys::autoSave)) {
        m_nib.lblStatus->setText(localized("Auto-Save On"));
        m_nib.lblStatus->setHidden(false);
    } else if (settings::readBool(defaults(), keys::isGPSOn)) {
        m_nib.lblStatus->setText(localized("GPS On"));
        m_nib.lblStatus->setHidden(false);
    } else {
        m_nib.lblStatus->setHidden(true);
    }

    // A torch that was forced off on leaving for another screen comes back on here, but only on
    // the back camera; the forced-off flag is cleared first.
    if (m_controls->torchForcedOff() && m_session->flags().isBackCamera) {
        m_controls->setTorchForcedOff(false);
        switchTorch(true);
    }
    if (settings::readBool(defaults(), keys::manualControlsIsOn))
        showManualControls();
    else
        hideManualControls();
    setSavedImagesCount(saved);

    // When "imageNamesArray" is present a database update is due; this alert stays up until the
    // update started in viewDidAppear() ends.
    if (defaults().hasKey(keys::imageNamesArray)) {
        m_updateDBAlert = std::make_shared<ui::AlertView>("Database update", "Updating...");
        m_updateDBAlert->show();
    }
    hideActivityIndictor();

    // The tele/wide button is hidden when the flag asks for it, and the flag is set back to true,
    // so each hide lasts one appearance.
    if (m_state.isTeleOrUltrawideLensPresent)
        m_controls->teleWideButton()->setHidden(!m_controls->showsTeleWideButton());
    m_controls->setShowsTeleWideButton(true);
}

void ZentrixViewController::updateAppContext()
{
    // Nothing is sent below the required system major version or when no app-context neighbour was
    // given.
    if (ui::Device::current().systemMajorVersion() < appContextSystemVersion)
        return;
    if (!m_neighbours.appContext)
        return;
    m_neighbours.appContext->updateAppContextWithContextObj(
        ZTSettingContext::fromUserDefaults(defaults(), m_shooting->run().delayBetweenCaptures()));
}

void ZentrixViewController::viewDidAppear(bool)
{
    zlog::info("did appear");
    // A run paused for another screen resumes: the stop button works again and the countdown is
    // checked.
    if (m_shooting->run().resumeAfterOtherScreen()) {
        m_nib.btnStop->setEnabled(true);
        checkForCountDown();
    }
    setupCameraOrientationOnVideoConnection();
    setAutoFocus();
    m_cameraSwitch->setupBlurEffectView(view(), *m_preview->previewImage());
    if (const auto& review = m_navigator->made())
        review->resetFilters();

    // The database update runs on a high-priority queue; the alert, the counter and the review
    // access are refreshed afterwards on the main thread.
    if (defaults().hasKey(keys::imageNamesArray)) {
        std::weak_ptr<ZentrixViewController> weak = self();
        dispatch::globalQueue(dispatch::Priority::High).async([weak] {
            if (ZentrixAppDelegate* delegate = ZentrixAppDelegate::current())
                delegate->updateDB();
            dispatch::mainQueue().async([weak] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                if (screen->m_updateDBAlert)
                    screen->m_updateDBAlert->dismissWithClickedButtonIndex(-1, true);
                screen->m_updateDBAlert.reset();
                screen->setSavedImagesCount(screen->savedPhotosCount());
                const bool enable = screen->shouldEnableReviewsButton();
                screen->m_nib.reviewsButton->setHidden(!enable);
                screen->m_nib.countContainer->setUserInteractionEnabled(enable);
            });
        });
    } else {
        // Dialogs are shown only on an appearance that has no database update to run.
        showDialogs();
    }
    // With Turbo capture on, the Turbo neighbour is asked on each appearance to check for a kept
    // recording to resume.
    if (m_neighbours.turbo && m_neighbours.turbo->shouldStartBufferBasedCapture())
        m_neighbours.turbo->checkForResumeAndLoadLastSession();
}

void ZentrixViewController::viewWillDisappear(bool)
{
    // Clears any capture still waiting for the session to become ready, so leaving the screen
    // never starts a capture later.
    m_shooting->run().setStartWhenSessionReady(false);
    toggleTopButtonVisibility(true);
    // The session is stopped only if it is running, and the preview layer is hidden with it.
    if (auto session = m_session->captureSession(); session && session->isRunning()) {
        session->stopRunning();
        setPreviewLayerHidden(true);
    }
    ui::Device::current().endGeneratingDeviceOrientationNotifications();
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
    m_orientationObserver.reset();
    m_state.isVisible = false;
}

// Orientation ------------------------------------------------------------------------------------------------

uint32_t ZentrixViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMask::Portrait;
}

bool ZentrixViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    // With orientation lock on, rotation is allowed only to the orientation the preview already
    // has.
    return !settings::readBool(defaults(), keys::orientLock) || int64_t(orientation) == m_preview->orientation();
}

void ZentrixViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation, double)
{
    // The black backing view is refitted to the window before the rotation.
    if (ui::Window* window = view().window())
        m_blackView->setFrame(window->frame());
}

void ZentrixViewController::defineRotation(int64_t orientation) { m_preview->defineRotation(orientation); }

void ZentrixViewController::setOrientation(int64_t orientation) { m_preview->setOrientation(orientation); }

void ZentrixViewController::deviceOrientationDidChange()
{
    rotateButtonsToAngle(previewgeometry::controlAngleForDeviceOrientation(ui::Device::current().orientation()));
}

void ZentrixViewController::rotateButtonsToAngle(double radians)
{
    CaptureControls& c = *m_controls;
    // Some of these controls may not exist yet; null entries are skipped inside the animation.
    std::vector<ui::View*> turned = {
        c.infoButton().get(),          c.torchButton().get(),    c.switchCameraButton().get(),
        c.manualControlButton().get(), c.teleWideButton().get(), c.captureButton().get(),
        c.libraryButton().get(),       c.badgeLabel().get(),     m_nib.countDownImageView.get()};
    // Every listed view gets the same rotation transform, animated over rotationDuration.
    ui::animate(rotationDuration, [turned, radians] {
        for (ui::View* view : turned)
            if (view)
                view->setTransform(AffineTransform::rotation(radians));
    });
}

void ZentrixViewController::moveControlsToPreview(bool toPreview)
{
    // The exposure, focus and white-balance boxes join the screen with the point boxes; until then none move.
    m_preview->moveControlsToPreview(toPreview, {}, *m_nib.vholder);
}

Size ZentrixViewController::getAspectRatioForCurrentPreview() const
{
    // The preview's aspect setting is fitted to the current bounds of the nib's root view.
    return previewgeometry::aspectSize(m_preview->aspectRatio(), m_nib.view->bounds().size);
}

void ZentrixViewController::setAspectRatio(uint64_t aspectRatio) { m_preview->setAspectRatio(aspectRatio, view()); }

void ZentrixViewController::setupCameraOrientation()
{
    m_preview->setupCameraOrientation(m_session->stillPhotoOutput().get());
}

void ZentrixViewController::setupCameraOrientationOnVideoConnection()
{
    m_preview->setupCameraOrientationOnVideoConnection(
        m_session->videoDataOutput().get(), m_neighbours.turbo && m_neighbours.turbo->shouldStartBufferBasedCapture());
}

Point ZentrixViewController::convertToPointOfInterestFromViewCoordinates(Point viewPoint) const
{
    return m_preview->convertToPointOfInterestFromViewCoordinates(viewPoint, m_session->stillPhotoOutput().get(),
                                                                  m_session->currentDeviceInput().get());
}

void ZentrixViewController::didBecomeActive()
{
    m_shooting->run().checkIfLaunchedFromLockOrControlWidget();
    // Capture at launch waits for a running camera: a session still starting asks again once it runs.
    if (isCaptureSessionRunning())
        m_shooting->run().checkIfNeedToStartCapture();
}

void ZentrixViewController::willResignActive()
{
    m_nib.viewTSClone->setHidden(true);
    m_shooting->run().setStartWhenSessionReady(false);
    zlog::info("will resign active view controller");
}

// The session's calls ----------------------------------------------------------------------------------------

void ZentrixViewController::addNotifObservers()
{
    // Replaces any earlier session-start observer, so only one is registered at a time.
    if (m_sessionStartObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_sessionStartObserver);
    // The observer holds the session manager only weakly and just sets its flag on the starting
    // thread; the screen's own reaction comes through captureSessionDidStart().
    std::weak_ptr<CaptureSessionManager> session = m_session;
    // Delivered on the thread that starts the session; it only sets the flag.
    m_sessionStartObserver = NotificationCenter::defaultCenter().addObserver(
        av::capturesession::DidStartRunningNotification, nullptr, [session](const Notification&) {
            if (auto alive = session.lock())
                alive->setStartNotificationReceived(true);
        });
}

void ZentrixViewController::setupPreviewLayer() { m_preview->setupPreviewLayer(m_session->captureSession()); }

void ZentrixViewController::updateLensSwitchButtonTitle()
{
    m_controls->updateLensSwitchButtonTitle(m_session->currentCaptureDevice().get());
}

void ZentrixViewController::captureSessionDidStart()
{
    // The preview is shown before a held shot resumes and before any pending capture is checked.
    setPreviewLayerHidden(false);
    m_shooting->run().resumeHeldShot();
    m_shooting->run().checkIfNeedToStartCapture();
}

void ZentrixViewController::setPreviewLayerHidden(bool hidden) { m_preview->setPreviewLayerHidden(hidden); }

bool ZentrixViewController::hasCaptureSession() const { return m_session->captureSession() != nullptr; }

void ZentrixViewController::finishShootingBeforeQuit(double seconds)
{
    // Runs the main run loop until shootingHasEnded() is true or the given seconds pass, and only
    // logs when time runs out.
    if (!dispatch::RunLoop::main().runUntil([this] { return shootingHasEnded(); }, seconds))
        zlog::warning("the process ends before the auto-save has finished: it goes on at the next start");
}

bool ZentrixViewController::shootingHasEnded()
{
    ShootingRun& run = m_shooting->run();
    // A Turbo sub-session still being finished or joined counts as unfinished shooting.
    const bool turboFinishing = m_neighbours.turbo && m_neighbours.turbo->isFinishingRecording();
    // Shooting has ended only when there is no run, no countdown, no photo in progress, no
    // auto-save starting or saving, and no Turbo finishing.
    return !run.sessionRunning() && !run.isCountingDown() && m_shooting->photos().idle()
        && !m_shooting->autoSaveStarting() && !m_shooting->autoSaver().isSaving() && !turboFinishing;
}

bool ZentrixViewController::isCaptureSessionRunning() const
{
    auto session = m_session->captureSession();
    return session && session->isRunning();
}

bool ZentrixViewController::isShowingCameraFrames() const
{
    const std::shared_ptr<VideoPreviewLayer>& layer = m_preview->previewLayer();
    // Frames count as shown only when the session runs, the screen is visible, the preview layer
    // exists and is not hidden, and at least one sensor frame has arrived.
    return isCaptureSessionRunning() && isVisible() && layer && !layer->isHidden()
        && layer->preview().currentSensorFrame() != nullptr;
}

void ZentrixViewController::startCaptureSessionRunning()
{
    auto session = m_session->captureSession();
    if (!session)
        return;
    CaptureSessionManager::startRunning(*session);
    // A capture asked for at launch waits for the camera: tell the screen it runs, as the screen's own start does.
    if (!session->isRunning())
        return;
    // The start is announced on the main queue later, even when called on the main thread, so
    // captureSessionDidStart() always runs there.
    dispatch::mainQueue().async([weak = std::weak_ptr<ZentrixViewController>(self())] {
        if (auto screen = weak.lock())
            screen->captureSessionDidStart();
    });
}

void ZentrixViewController::stopCaptureSessionRunning()
{
    if (auto session = m_session->captureSession())
        session->stopRunning();
}

// Labels on the holder ---------------------------------------------------------------------------------------

void ZentrixViewController::showLabel(std::shared_ptr<ui::Label>& label, std::shared_ptr<ui::Label> replacement)
{
    // The old label leaves the holder before the replacement is stored and added; a null
    // replacement only removes it.
    if (label)
        label->removeFromSuperview();
    label = std::move(replacement);
    if (label)
        m_nib.vholder->addSubview(label);
}

void ZentrixViewController::aeCamNoPermLbl(bool shown)
{
    if (!shown)
        return showLabel(m_camNoPermLabel, nullptr);
    // A 280-point square label centred in the holder; the flexible margins keep it centred when
    // the holder resizes.
    const double side = 280;
    auto label = std::make_shared<ui::Label>(Rect{0, 0, side, side});
    label->setAccessibilityIdentifier("camNoPermLabel");
    label->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin
                               | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    label->setText("NO CAMERA PERMISSION\nEnable camera access in device settings for Zentrix");
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::white(1));
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::named("TradeGothicLTCom-BdCn20", isPad() ? 24 : 16));
    label->setClipsToBounds(true);
    const Rect holder = m_nib.vholder->bounds();
    label->setCenter({holder.midX(), holder.midY()});
    showLabel(m_camNoPermLabel, label);
}

void ZentrixViewController::aeAEFLabel(bool shown)
{
    // The manual boxes hear of the lock change whether the label is shown or removed; before
    // makePointBoxes() has run there are no boxes to tell.
    if (m_manual)
        m_manual->boxes().setLockedFE(shown);
    if (!shown)
        return showLabel(m_aefLabel, nullptr);
    const double h = m_nib.vholder->bounds().height();
    // The label sits near the holder's bottom-left corner: on a phone with a 600-point holder its
    // frame starts at y = 530, on a pad at y = 470 with a wider frame.
    auto label = std::make_shared<ui::Label>(isPad() ? Rect{14, h - 130, 120, 20} : Rect{8, h - 70, 80, 20});
    label->setAccessibilityIdentifier("aefLabel");
    label->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleTopMargin);
    label->setText("Ae/f lock");
    label->setTextAlignment(TextAlignment::Center);
    label->setTextColor(Color::white(1, 0.6));
    label->setBackgroundColor(Color::white(0, 0.5));
    label->setFont(Font::named("TradeGothicLTCom-BdCn20", isPad() ? 18 : 11));
    label->layer().setCornerRadius(10);
    label->layer().setBorderColor(Color::white(1, 0.6));
    label->layer().setBorderWidth(isPad() ? 2 : 1);
    label->setClipsToBounds(true);
    showLabel(m_aefLabel, label);
}

// Counters and controls --------------------------------------------------------------------------------------

int64_t ZentrixViewController::savedPhotosCount() const
{
    // With Turbo capture on, the count shown is the Turbo recording's frame count rather than the
    // photo library's count.
    if (m_neighbours.turbo && m_neighbours.turbo->shouldStartBufferBasedCapture())
        return m_neighbours.turbo->framesCount();
    return int64_t(PhotoManager::instance().photoCount());
}

bool ZentrixViewController::shouldEnableReviewsButton() const
{
    // The review button stays off for any Turbo recording, whatever its frame count.
    if (m_neighbours.turbo && m_neighbours.turbo->shouldStartBufferBasedCapture())
        return false;
    return savedPhotosCount() > 0;
}

void ZentrixViewController::setSavedImagesCount(int64_t count)
{
    m_nib.lblCount->setText(std::to_string(count));
    m_controls->updateBadgeLabel(count);
}

void ZentrixViewController::refreshReviewAccess()
{
    const bool enable = shouldEnableReviewsButton();
    m_nib.reviewsButton->setHidden(!enable);
    m_nib.countContainer->setUserInteractionEnabled(enable);
    updateLibraryButtonThumb();
}

void ZentrixViewController::cleanUpResources()
{
    // The counter, badge and library button are set from the run's own count, not from the photo
    // manager.
    const int64_t count = m_shooting->run().iCount();
    m_nib.lblCount->setText(std::to_string(count));
    m_controls->updateBadgeLabel(count);
    m_controls->updateLibraryButtonState(count);
}

void ZentrixViewController::enableButtons()
{
    setButtonsEnabled(true);
    m_nib.countContainer->setUserInteractionEnabled(shouldEnableReviewsButton());
}

void ZentrixViewController::disableButtons()
{
    setButtonsEnabled(false);
    m_nib.countContainer->setUserInteractionEnabled(false);
}

void ZentrixViewController::setButtonsEnabled(bool enabled)
{
    // The preview image, stop, review, info, switch-camera, torch and more buttons all get the
    // same setting.
    for (ui::View* view :
         {static_cast<ui::View*>(m_preview->previewImage().get()), static_cast<ui::View*>(m_nib.btnStop.get()),
          static_cast<ui::View*>(m_nib.reviewsButton.get()), static_cast<ui::View*>(m_controls->infoButton().get()),
          static_cast<ui::View*>(m_controls->switchCameraButton().get()),
          static_cast<ui::View*>(m_controls->torchButton().get()), static_cast<ui::View*>(m_nib.moreButton.get())})
        view->setUserInteractionEnabled(enabled);
}

void ZentrixViewController::setCountContainerUserInteractionEnabled(bool enabled)
{
    m_nib.countContainer->setUserInteractionEnabled(enabled);
}

void ZentrixViewController::showActivityIndicator()
{
    // Long operations end on media queues; the indicator and the views it touches belong to the main thread.
    if (!dispatch::isMainThread()) {
        // Called off the main thread, the call is reposted to the main queue and repeated there,
        // doing nothing if the screen is gone by then.
        std::weak_ptr<ZentrixViewController> weak = self();
        dispatch::mainQueue().async([weak] {
            if (auto screen = weak.lock())
                screen->showActivityIndicator();
        });
        return;
    }
    m_controls->showActivityIndicator(*m_nib.view, *m_nib.vholder, m_nib.reviewsButton.get());
}

void ZentrixViewController::hideActivityIndictor()
{
    // Same hop to the main thread as showActivityIndicator(); the saved count is read there to
    // decide the review button's state.
    if (!dispatch::isMainThread()) {
        std::weak_ptr<ZentrixViewController> weak = self();
        dispatch::mainQueue().async([weak] {
            if (auto screen = weak.lock())
                screen->hideActivityIndictor();
        });
        return;
    }
    m_controls->hideActivityIndictor(*m_nib.vholder, m_nib.reviewsButton.get(), savedPhotosCount());
}

void ZentrixViewController::toggleTopButtonVisibility(bool hidden)
{
    m_controls->toggleTopButtonVisibility(hidden, m_preview->gridView().get());
}

void ZentrixViewController::updateLibraryButtonThumb() { m_controls->updateLibraryButtonThumb(); }

void ZentrixViewController::handleLockedCaptureContent()
{
    // The run's count is reset to the number of photos now in the library.
    m_shooting->run().setICount(int64_t(PhotoManager::instance().allPhotos().size()));
    updateLibraryButtonThumb();
    // The lock screen's library button asks for the review once, not on every later import.
    if (m_state.openLibraryAfterContentLoading) {
        m_state.openLibraryAfterContentLoading = false;
        reviewPhotos();
    }
}

// Other screens ----------------------------------------------------------------------------------------------

std::shared_ptr<ui::ViewController> ZentrixViewController::viewController() { return shared_from_this(); }

std::shared_ptr<ReviewScreen> ZentrixViewController::ric() { return m_navigator->review(); }
std::shared_ptr<LibraryScreen> ZentrixViewController::lvc() { return m_navigator->library(); }
void ZentrixViewController::reviewPhotos() { m_navigator->reviewPhotos(); }
void ZentrixViewController::openReviewController() { m_navigator->openReview(); }
void ZentrixViewController::openLibraryController() { m_navigator->openLibrary(); }
void ZentrixViewController::showMoreView() { m_navigator->openSettings(); }
void ZentrixViewController::moreButtonDidTap() { m_navigator->openMore(); }

void ZentrixViewController::openHelpScreen()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto guide = std::make_shared<HelpTextViewController>(
        HelpTextViewController::nibName(), HelpTextViewController::Opener::CaptureScreen, [weak](bool visible) {
            if (auto screen = weak.lock())
                screen->setIsVisible(visible);
        });
    m_state.isVisible = false;
    presentViewController(guide, true);
}

void ZentrixViewController::reviewButtonTouchDownEvent() { m_nib.vholder->setUserInteractionEnabled(false); }

void ZentrixViewController::reviewButtonTouchUpOutsideEvent() { m_nib.vholder->setUserInteractionEnabled(true); }

CaptureNavigator::Host ZentrixViewController::navigatorHost()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto call = [weak](void (ZentrixViewController::*method)()) {
        return [weak, method] {
            if (auto screen = weak.lock())
                (screen.get()->*method)();
        };
    };
    return {
        .present =
            [weak](std::shared_ptr<ui::ViewController> other) {
                // Presenting marks the screen as not visible first; with a null screen to present,
                // only the visibility changes.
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
                // With the screen gone, the machine name is an empty string.
                return screen ? screen->m_state.currentDevice : std::string();
            },
        .launchIn48MP =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->m_session->flags().launchIn48MP;
            },
    };
}

CapturePrompts::Host ZentrixViewController::promptsHost()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto call = [weak](void (ZentrixViewController::*method)()) {
        return [weak, method] {
            if (auto screen = weak.lock())
                (screen.get()->*method)();
        };
    };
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
                // Reachability and the jump to reviews go through the app delegate and do nothing
                // when there is none.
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

void ZentrixViewController::closeOtherScreenOpening()
{
    turnTorchOffForOtherScreen();
    m_nib.animatorView->setHidden(true);
}

void ZentrixViewController::pauseRunForOtherScreen()
{
    // The stop button is disabled and the session stopped only when the run actually paused; the
    // torch is turned off either way.
    if (m_shooting->run().pauseForOtherScreen()) {
        m_nib.btnStop->setEnabled(false);
        stopCaptureSessionRunning();
    }
    turnTorchOffForOtherScreen();
}

void ZentrixViewController::turnTorchOffForOtherScreen()
{
    // Only a lit torch is forced off; the forced-off flag lets viewWillAppearContinue() light it
    // again on return.
    if (!m_controls->isTorchOn())
        return;
    m_controls->setTorchForcedOff(true);
    switchTorch(false);
}

// GPS -------------------------------------------------------------------------------------------------------

void ZentrixViewController::startUpdatingGPS() { m_location->startUpdating(); }

// Operations of the shooting runs, the camera controls and the point boxes --------------------------------------

bool ZentrixViewController::isTorchON() const { return m_controls->isTorchOn(); }
bool ZentrixViewController::resetTimer() { return m_shooting->run().resetTimer(); }
void ZentrixViewController::Stop() { m_shooting->run().Stop(); }
void ZentrixViewController::camSwitch() { m_cameraSwitch->camSwitchPost(); }
void ZentrixViewController::switchTorch(bool on) { m_torch->switchTorch(on); }
void ZentrixViewController::updateTorchButton() { m_torch->updateTorchButton(); }
void ZentrixViewController::checkAndToggleFrontFlash(bool on) { m_torch->checkAndToggleFrontFlash(on); }

void ZentrixViewController::setAutoFocus()
{
    // With auto-focus off in the settings the focus mode is left unchanged; the manual boxes must
    // exist, which holds after makePointBoxes().
    if (defaults().boolForKey(keys::autoFocus))
        m_manual->boxes().setFocusMode(av::FocusMode::ContinuousAutoFocus);
}

void ZentrixViewController::setAutoFocusUnlessLocked()
{
    // A focus/exposure lock held by the boxes keeps auto-focus from being set.
    if (!m_manual->boxes().lockedFE())
        setAutoFocus();
}
bool ZentrixViewController::cameraSwitchWaiting() const { return m_cameraSwitch->switchingCamFlag(); }
bool ZentrixViewController::cameraSwitchRunning() const { return m_cameraSwitch->switchingCam(); }

void ZentrixViewController::runCameraSwitch()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    // The switch is always posted to the main queue, and is dropped if the screen is gone before
    // it runs.
    dispatch::mainQueue().async([weak] {
        if (auto screen = weak.lock())
            screen->m_cameraSwitch->camSwitchPost();
    });
}

CameraSwitch::Host ZentrixViewController::cameraSwitchHost()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto call = [weak](void (ZentrixViewController::*method)()) {
        return [weak, method] {
            if (auto screen = weak.lock())
                (screen.get()->*method)();
        };
    };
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
                if (auto screen = weak.lock())
                    ui::transitionWithView(screen->view(), CameraSwitch::flipDuration, changes);
            },
        .showOKAlert =
            [](const char* title, const char* message) {
                // Shows a single-button alert with no delegate.
                std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "OK")->show();
            },
        .teleOrUltrawideLensPresent =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->m_state.isTeleOrUltrawideLensPresent;
            },
        .sessionRestarted =
            [weak] {
                if (auto screen = weak.lock())
                    screen->m_shooting->run().resumeHeldShot();
            },
    };
}
void ZentrixViewController::showManualControls() { m_manual->showManualControls(); }
void ZentrixViewController::hideManualControls() { m_manual->hideManualControls(); }

void ZentrixViewController::unlockManualControls()
{
    CapturePointBoxes& boxes = m_manual->boxes();
    // Each of the white-balance, focus and exposure boxes that exists is unlocked.
    for (const auto& box : {boxes.btnWb(), boxes.btnFocus(), boxes.btnExposure()})
        if (box)
            box->unlockControl();
}

void ZentrixViewController::makePointBoxes()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    // The boxes and the manual controls share this getter, so both always read the session's
    // current device.
    auto device = [weak] {
        auto screen = weak.lock();
        return screen ? screen->m_session->currentCaptureDevice() : nullptr;
    };
    CapturePointBoxes::Host host{
        .currentCaptureDevice = device,
        .pointOfInterest =
            [weak](Point point) {
                auto screen = weak.lock();
                // With the screen gone, the point of interest falls back to the frame centre,
                // (0.5, 0.5).
                return screen ? screen->convertToPointOfInterestFromViewCoordinates(point) : Point{0.5, 0.5};
            },
        .updateManualButtonStateForlockFocusExposureWithLock =
            [weak](bool lock) {
                if (auto screen = weak.lock())
                    screen->m_manual->updateManualButtonStateForlockFocusExposureWithLock(lock);
            },
        .panel = [weak]() -> ui::View* {
            auto screen = weak.lock();
            return screen ? screen->m_manual->panel() : nullptr;
        },
        .panelLocked =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->m_manual->panel() && screen->m_manual->panel()->isManualControlViewLocked();
            },
        .manualControlButtonFrame =
            [weak] {
                auto screen = weak.lock();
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
    // Needs the loaded view and its holder, so this runs only after view() in initWithNibName().
    auto boxes = CapturePointBoxes::create(view(), *m_nib.vholder, *m_nib.vholder, std::move(host));
    boxes->buildHiddenBoxes();
    // m_manual stays null until this point; code that can run earlier, such as aeAEFLabel(),
    // checks it before use.
    m_manual = std::make_shared<CaptureManualControls>(view(), *m_controls, boxes, device);
    m_manual->schedulePanelCreation();
}
void ZentrixViewController::checkForCountDown() { m_shooting->run().checkForCountDown(); }
void ZentrixViewController::startCapturingPhotos() { m_shooting->run().startCapturingPhotos(); }
bool ZentrixViewController::checkForPhotosLimit() { return m_shooting->run().checkForPhotosLimit(); }

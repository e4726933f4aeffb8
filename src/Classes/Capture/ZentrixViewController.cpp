/*
 * Runs the capture screen. It builds its nib view and its parts, follows appearance, orientation
 * and application activity, and routes taps, notifications and outside requests to those parts,
 * where the session, preview, controls, shooting run, torch and navigator do the work. The screen
 * is made only through create, whose initWithNibName builds m_parts before view() loads the view,
 * so loadView and viewDidLoad can already use the parts. Observers, button actions and async
 * blocks hold the screen weakly, and the destructor removes the observers it registered. Requests
 * from outside go through OutsideRequests, whose host queries and actions are built here; it is
 * asked again to carry out what is due whenever the camera may be showing once more.
 */
#include "src/Classes/Capture/ZentrixViewController.h"

#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/DiscoverySession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/AppContextHelper.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Capture/CaptureAlerts.h"
#include "src/Classes/Capture/CaptureApplication.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureHolderLabels.h"
#include "src/Classes/Capture/CaptureReviewAccess.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/CaptureShutterInputs.h"
#include "src/Classes/Capture/Session/CamPreviewView.h"
#include "src/Classes/Capture/Session/CameraGridView.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/Session/CapturePreview.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"
#include "src/Classes/Capture/Session/CaptureTorch.h"
#include "src/Classes/Capture/Session/PreviewGeometry.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/Capture/Shooting/CaptureLocation.h"
#include "src/Classes/Capture/Shooting/CaptureShooting.h"
#include "src/Classes/Capture/Turbo/CaptureTurboHost.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"
#include "src/Classes/Library/LibraryScreen.h"
#include "src/Classes/LockScreen/LockScreenImportNotice.h"
#include "src/Classes/LockScreen/ZTSettingContext.h"
#include "src/Classes/ManualControls/CaptureManualControls.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewScreen.h"

#include <filesystem>
#include <utility>

namespace {

using namespace capturescreen;

// Length of the animated transform of the UI elements in updateViewToTransform.
constexpr double viewTransformDuration = 0.4;

bool hasCameraAt(av::DevicePosition position)
{
    // Counts only wide-angle and TrueDepth cameras: a position with just a telephoto or ultra-wide
    // lens gives false.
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
    // Works only once create has put the screen under a shared_ptr; shared_from_this throws before
    // that. This is why initWithNibName runs after construction instead of inside the constructor.
    return std::static_pointer_cast<ZentrixViewController>(shared_from_this());
}

std::shared_ptr<ZentrixViewController> ZentrixViewController::create(const std::string& nibName,
                                                                     CaptureNeighbours neighbours)
{
    // The session's calls come from other threads too, each owning the screen while it calls: whichever lets go last,
    // the screen and everything it holds are torn down on the main thread.
    auto screen = dispatch::destroyedOnMainThread(new ZentrixViewController(Token{}, nibName, std::move(neighbours)));
    // Runs after the shared_ptr exists, because initWithNibName hands out weak pointers to the
    // screen.
    screen->initWithNibName();
    return screen;
}

ZentrixViewController::ZentrixViewController(Token, const std::string& nibName, CaptureNeighbours neighbours)
    : ui::ViewController(nibName), m_neighbours(std::move(neighbours))
{
}

ZentrixViewController::~ZentrixViewController()
{
    // Removes every observer registered in initWithNibName and viewDidLoad, so none of their
    // blocks is called after the screen is gone.
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (NotificationCenter::Token token : m_lifeObservers)
        center.removeObserver(token);
    // A screen that goes while shown stops the orientation notifications it asked for, as disappearing would.
    if (m_orientationObserver) {
        // This observer exists only between an appearance and a disappearance, so its presence
        // means the begin call of viewWillAppear still needs its end.
        center.removeObserver(*m_orientationObserver);
        ui::Device::current().endGeneratingDeviceOrientationNotifications();
    }
    // Registered by the first performViewWillAppearOps and kept for the screen's whole life.
    if (m_openedFromControlObserver)
        center.removeObserver(*m_openedFromControlObserver);
    // Drops the session-start observer and clears the session's capture session, if the parts were
    // built.
    releaseSession();
}

void ZentrixViewController::initWithNibName()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    // The parts receive the screen weakly, plus references to its state, nib and neighbours.
    m_parts = std::make_unique<CaptureParts>(weak, m_state, m_nib, m_neighbours);
    m_parts->makeParts();
    // Portrait mode is read from the settings before the view loads. The other two switches start
    // off until performViewWillAppearOps sets all three.
    m_parts->session().setModeSwitches(settings::readBool(defaults(), keys::isPortraitModeOn), false, false);
    // loadView and viewDidLoad both run inside this call, so the point boxes and the preview image
    // below go into a view that already exists.
    view();   // loads the view: everything of viewDidLoad happens here
    m_parts->makePointBoxes(view());
    // The preview image goes beneath the holder view, so the holder's controls stay above it.
    m_nib.view->insertSubviewBelow(m_parts->preview().previewImage(), *m_nib.vholder);

    const bool front = hasCameraAt(av::DevicePosition::Front);
    const bool back = hasCameraAt(av::DevicePosition::Back);
    // A device with a front camera but no back camera is marked as having no back camera.
    // Otherwise the default-camera setting chooses, with 0 meaning the back camera.
    if (front && !back) {
        m_parts->session().setBackCameraAvailable(false);
    } else {
        m_parts->session().setUsesBackCamera(settings::readInteger(defaults(), keys::defaultCamera) == 0);
        m_parts->session().setBackCameraAvailable(true);
    }
    // Runs after viewDidLoad, so this value replaces the rotation viewDidLoad derived from the
    // status bar orientation.
    defineRotation(1);
    m_parts->session().setFrontCameraAvailable(front);
    // The shooting parts are made once the view exists and camera availability is known.
    m_parts->makeShootingParts(*this);
    // The outside-request handler reaches the screen only through the weak host built in
    // outsideRequestsHost.
    m_outsideRequests = std::make_unique<OutsideRequests>(outsideRequestsHost());

    // Each observer token is kept so the destructor can remove it.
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
    // An alert covers the camera as a screen does: what was asked while it was up may come once it is answered.
    m_lifeObservers.push_back(NotificationCenter::defaultCenter().addObserver(
        ui::AlertPanelViewDidDismissNotification, nullptr, [weak](const Notification&) {
            // Deferred to a later main-queue pass, not run inside the notification, so the alert
            // has finished going when the requests are checked.
            if (auto screen = weak.lock())
                screen->carryOutOutsideRequestsSoon();
        }));
}

void ZentrixViewController::loadView()
{
    // The nib is built to the main screen's bounds and becomes the root view before the view parts
    // are made from it.
    m_nib = ZentrixViewNib::build(ui::Screen::main().bounds());
    setView(m_nib.view);
    m_parts->makeViewParts();
    // Each action reaches the screen only while it lives: the nib's buttons may outlast it.
    std::weak_ptr<ZentrixViewController> weak = self();
    // Binds a button event to a member action through a weak pointer, so a tap that comes after
    // the screen is gone does nothing.
    auto wire = [weak](ui::Button& button, uint32_t event, void (ZentrixViewController::*action)()) {
        button.addAction(event, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                (screen.get()->*action)();
        });
    };
    // Touching down on the review button takes touches away from the holder. Lifting outside gives
    // them back, and lifting inside opens the review.
    wire(*m_nib.reviewsButton, ui::ControlEvent::TouchDown, &ZentrixViewController::reviewButtonTouchDownEvent);
    wire(*m_nib.reviewsButton, ui::ControlEvent::TouchUpOutside,
         &ZentrixViewController::reviewButtonTouchUpOutsideEvent);
    wire(*m_nib.reviewsButton, ui::ControlEvent::TouchUpInside, &ZentrixViewController::reviewPhotos);
    wire(*m_nib.moreButton, ui::ControlEvent::TouchUpInside, &ZentrixViewController::moreButtonDidTap);
    // The stop button gets only its touch-down and touch-up-outside handlers here.
    wire(*m_nib.btnStop, ui::ControlEvent::TouchDown, &ZentrixViewController::startStopButtonTouchDownEvent);
    wire(*m_nib.btnStop, ui::ControlEvent::TouchUpOutside, &ZentrixViewController::startStopButtonTouchUpOutsideEvent);
    wire(*m_nib.cancelButton, ui::ControlEvent::TouchUpInside, &ZentrixViewController::cancelCountDown);
}

void ZentrixViewController::viewDidLoad()
{
    zlog::info("viewDidLoad");
    ui::View& root = view();
    // Runs before the controls exist, so setCaptureMode finds no manual-control button to hide
    // yet.
    setCaptureMode();

    // The application's own folder: a link or a file in its place is set aside and told, never followed or removed.
    const std::filesystem::path livePhotos = paths::library() / "LivePhotos";
    // A failure is only logged, and the screen goes on loading without the folder.
    if (Result<void> made = beneath::makeOwnFolder(livePhotos); !made)
        zlog::error("cannot make ", livePhotos.string(), ": ", made.error().message);

    m_state.actualDeviceBrightness = float(ui::Screen::main().brightness());
    // True when the back side has a telephoto or ultra-wide camera. viewWillAppearContinue uses it
    // to decide whether the tele/wide button may show.
    m_state.isTeleOrUltrawideLensPresent =
        av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInTelephotoCamera, av::MediaType::Video,
                                         av::DevicePosition::Back)
        || av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInUltraWideCamera, av::MediaType::Video,
                                            av::DevicePosition::Back);

    CaptureControls& controls = m_parts->controls();
    controls.createControls(root);
    m_parts->torch().initializeFrontFlashView();
    // The front flash view is set up before the torch panel is built around the torch button.
    m_parts->torch().buildTorchFlashPanel(*controls.torchButton());
    m_parts->preview().setupConstraintsForPortrait(root, controls);

    // The black view takes the window's frame, or the main screen's bounds when the application or
    // its window is gone. The window and the root view are then made clear.
    auto application = m_neighbours.application.lock();
    ui::Window* window = application ? application->window().get() : nullptr;
    m_blackView = std::make_shared<ui::View>(window ? window->frame() : ui::Screen::main().bounds());
    m_blackView->setBackgroundColor(Color::black());
    if (window)
        window->setBackgroundColor(Color::clear());
    root.setBackgroundColor(Color::clear());

    // The status bar orientation's raw value becomes the rotation, and
    // willRotateToInterfaceOrientation keeps the black view's frame in step later.
    defineRotation(int64_t(ui::Application::shared().statusBarOrientation()));
    m_state.locationPermission = false;
    // The switch-camera button shows only when cameras on both sides are available.
    controls.switchCameraButton()->setHidden(!m_parts->session().flags().frontCamAvailable
                                             || !m_parts->session().flags().backCameraAvailable);

    m_state.currentDevice = machineIdentifier();
    zlog::info("current device ", m_state.currentDevice);
    // Needs m_state.currentDevice, which is set just above.
    applyDefaultResolution();

    m_nib.torchFlashButtonsView->layer().setCornerRadius(8);
    m_nib.torchFlashButtonsView->setClipsToBounds(true);
    // The count label's font is 21 points when isPad() holds and 15 points otherwise.
    m_nib.lblCount->setFont(Font::named("BebasNeue", isPad() ? 21 : 15));
    controls.updateLibraryButtonThumb();

    // This observer's token joins the others that the destructor removes.
    m_lifeObservers.push_back(observeLockScreenImports([weak = std::weak_ptr<ZentrixViewController>(self())] {
        if (auto screen = weak.lock())
            screen->handleLockedCaptureContent();
    }));
    addVolumeButtonHandlerEvents();
}

void ZentrixViewController::applyDefaultResolution()
{
    // Runs only until a resolution has been chosen: a nonzero resolutionChanged leaves the stored
    // scale as it is.
    if (settings::readInteger(defaults(), keys::resolutionChanged) != 0)
        return;
    const std::shared_ptr<av::CaptureDevice> back =
        CaptureSessionManager::getCameraWithPosition(av::DevicePosition::Back);
    // True when some format of the back camera offers a maximum photo size of exactly that width.
    // With no back camera, the answer is always false.
    auto backCameraShoots = [&](int32_t width) {
        if (!back)
            return false;
        for (const av::CaptureDeviceFormatRef& format : back->formats())
            for (const av::Dimensions& dimensions : format->supportedMaxPhotoDimensions())
                if (dimensions.width == width)
                    return true;
        return false;
    };
    // capturerules picks the scale from the device identifier and that query. The scale is written
    // and synchronized at once.
    defaults().setInteger(capturerules::defaultResolutionScale(m_state.currentDevice, backCameraShoots),
                          keys::resolutionScale);
    synchronizeDefaults("Default resolution");
}

void ZentrixViewController::setCaptureMode()
{
    m_parts->session().setCaptureMode();
    // At view load the button is not made yet; it is made shown, and every appearance sets it again.
    if (auto& button = m_parts->controls().manualControlButton())
        button->setHidden(m_parts->session().flags().currentCaptureMode == CaptureSessionFlags::modeRAW);
}

// Appearance -----------------------------------------------------------------------------------------------

void ZentrixViewController::viewWillAppear(bool)
{
    zlog::info("viewWillAppear");
    // The session hears the screen is shown before the mode and camera are set up in
    // performViewWillAppearOps.
    m_parts->session().screenShown();
    // Shows the top buttons for this appearance; viewWillDisappear hides them again.
    toggleTopButtonVisibility(false);
    performViewWillAppearOps();

    ui::Device& device = ui::Device::current();
    // The device orientation is written back to portrait before orientation notifications are
    // observed.
    device.writeOrientation(ui::DeviceOrientation::Portrait);
    std::weak_ptr<ZentrixViewController> weak = self();
    // Appearing again without disappearing between keeps the one request it made.
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
    else
        device.beginGeneratingDeviceOrientationNotifications();
    // The new observer replaces any old one. Its block does nothing while the orientation lock
    // setting is on, or once the screen is gone.
    m_orientationObserver = NotificationCenter::defaultCenter().addObserver(
        ui::DeviceOrientationDidChangeNotification, &device, [weak](const Notification&) {
            // Delivered on the main queue, as the observer asked.
            dispatch::mainQueue().asyncOrRunHere([weak] {
                auto screen = weak.lock();
                if (!screen || settings::readBool(defaults(), keys::orientLock))
                    return;
                screen->deviceOrientationDidChange();
                screen->setOrientation(int64_t(ui::Device::current().orientation()));
                // The controls are moved into the preview after the rotation and the new
                // orientation are applied.
                screen->moveControlsToPreview(true);
            });
        });
    // The lock screen's snapshot carries the delay of the settings, which the first appearance has not read yet.
    m_parts->shooting().run().loadDelaySetting();
    // Runs after the delay is reloaded, so the app context gets the current delay with the
    // settings.
    updateAppContext();
}

void ZentrixViewController::performViewWillAppearOps()
{
    // Registers the open-from-control observer on the first appearance only; later calls return
    // early.
    observeOpenedFromControl();
    // A launch that forces RAW turns portrait and live photos off and RAW on. Otherwise all three
    // follow the settings.
    if (m_parts->session().launchForcesRAW())
        m_parts->session().setModeSwitches(false, false, true);
    else
        m_parts->session().setModeSwitches(settings::readBool(defaults(), keys::isPortraitModeOn),
                                           settings::readBool(defaults(), keys::isLivePhotosOn),
                                           m_parts->session().rawPhotosSetting());
    // Allows the tele/wide button for this appearance; viewWillAppearContinue reads this and then
    // sets it back.
    m_parts->controls().setShowsTeleWideButton(true);
    setCaptureMode();
    // The lens in use stays, unless the mode Settings left offers it no more: then the camera the digital 2x zoomed
    // goes back to 1x as it is left, and the session takes up the mode's first camera.
    const std::shared_ptr<av::CaptureDevice> inUse = m_parts->session().currentCaptureDevice();
    m_parts->session().setupCaptureDeviceAndInput();
    // A different device pointer after the setup means the mode dropped the lens that was in use.
    if (m_parts->session().currentCaptureDevice() != inUse)
        m_parts->controls().leaveDigital2x(inUse.get());

    std::shared_ptr<av::CaptureSession> session = m_parts->session().captureSession();
    // A session that needs a refresh, or whose inputs no longer shoot with the current camera, is
    // reconfigured and the flag is cleared. An unchanged session is restarted in the background
    // instead. With no session, neither happens here.
    if (session
        && (m_parts->session().flags().captureSessionNeedsRefresh || !m_parts->session().shootsWithCurrentCamera())) {
        m_parts->session().configureSessionInputsAndOutputs();
        m_parts->session().setNeedsRefresh(false);
    } else if (session) {
        restartSessionAfterAppearance(session);
    }

    hideActivityIndictor();
    setAspectRatio(previewgeometry::aspectForSetting(settings::readInteger(defaults(), keys::previewAspect)));
    // From here on the screen counts as showing the camera, which showsTheCamera and the outside
    // requests read.
    m_state.isVisible = true;
    m_nib.reviewsButton->setExclusiveTouch(true);
    m_nib.btnStop->setExclusiveTouch(true);

    // Without a session, the camera-permission dialog runs first. The rest of the appearance, with
    // the run count shown, continues in its completion.
    if (session) {
        viewWillAppearContinue();
    } else {
        m_parts->session().setupCaptureDeviceAndInput();
        std::weak_ptr<ZentrixViewController> weak = self();
        m_parts->session().setupSessionCamPermissionDialogWithCompletion([weak] {
            if (auto screen = weak.lock()) {
                screen->cleanUpResources();
                screen->viewWillAppearContinue();
            }
        });
    }
    // In Turbo mode the switch-camera button is hidden; with no Turbo part, it shows.
    m_parts->controls().switchCameraButton()->setHidden(m_neighbours.turbo
                                                        && m_neighbours.turbo->shouldStartBufferBasedCapture());
}

void ZentrixViewController::restartSessionAfterAppearance(const std::shared_ptr<av::CaptureSession>& session)
{
    std::weak_ptr<ZentrixViewController> weak = self();
    // Starting the session blocks, so it runs on a background queue. The manager is held strongly
    // and the screen weakly.
    dispatch::globalQueue(dispatch::Priority::Background).async([weak, session, manager = m_parts->sessionManager()] {
        // A failed start ends here. The screen is not told, and its preview stays hidden.
        if (!manager->startRunning(*session))
            return;   // covered again meanwhile: the preview stays hidden until the next appearance
        dispatch::mainQueue().async([weak] {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The camera is back with the screen: a shot held while it was covered is taken, and a capture asked
            // for meanwhile (Capture at Launch over the review) starts.
            screen->captureSessionDidStart();
            // The review prompt is asked for only after a restart that succeeded on this path.
            screen->prompts().requestReviewIfDue();
        });
    });
}

void ZentrixViewController::viewWillAppearContinue()
{
    // The delay is loaded again, as in viewWillAppear, because this also runs from the permission
    // dialog's completion.
    m_parts->shooting().run().loadDelaySetting();
    showActivityIndicator();
    m_nib.viewTSClone->setHidden(true);
    enableButtons();

    // Back-camera availability is checked again on each appearance. A device with only a front
    // camera also loses its switch-camera button here.
    if (m_parts->session().flags().frontCamAvailable && !hasCameraAt(av::DevicePosition::Back)) {
        m_parts->session().setBackCameraAvailable(false);
        m_parts->controls().switchCameraButton()->setHidden(true);
    } else {
        m_parts->session().setBackCameraAvailable(true);
    }
    PhotoManager::instance().setCurrentGroupIndex(-1);

    // The saved-photo count decides both the review button and the count container. With 0 saved,
    // the button hides and the container takes no touches; with 1 or more, both work.
    const int64_t saved = savedPhotosCount();
    m_nib.reviewsButton->setHidden(saved < 1);
    m_nib.countContainer->setUserInteractionEnabled(saved > 0);

    // Auto-save takes the status label before GPS does. With neither setting on, the label hides.
    if (settings::readBool(defaults(), keys::autoSave)) {
        m_nib.lblStatus->setText(localized("Auto-Save On"));
        m_nib.lblStatus->setHidden(false);
    } else if (settings::readBool(defaults(), keys::isGPSOn)) {
        m_nib.lblStatus->setText(localized("GPS On"));
        m_nib.lblStatus->setHidden(false);
    } else {
        m_nib.lblStatus->setHidden(true);
    }

    // The torch, or on the front camera the white screen, that the other screen put out.
    if (m_parts->controls().torchForcedOff()) {
        // The forced-off flag is cleared before the torch is switched on, so the torch comes back
        // only once per return.
        m_parts->controls().setTorchForcedOff(false);
        switchTorch(true);
    }
    if (settings::readBool(defaults(), keys::manualControlsIsOn))
        showManualControls();
    else
        hideManualControls();
    setSavedImagesCount(saved);

    // A stored image-names list means the database still needs updating. The alert stays until
    // viewDidAppear's background update ends.
    if (defaults().hasKey(keys::imageNamesArray)) {
        m_updateDBAlert = std::make_shared<ui::AlertView>("Database update", "Updating...");
        m_updateDBAlert->show();
    }
    hideActivityIndictor();

    // The tele/wide button shows only on a device with such a lens, and only while
    // showsTeleWideButton still holds.
    if (m_state.isTeleOrUltrawideLensPresent)
        m_parts->controls().teleWideButton()->setHidden(!m_parts->controls().showsTeleWideButton());
    // Allowed again for the next appearance.
    m_parts->controls().setShowsTeleWideButton(true);
}

void ZentrixViewController::updateAppContext()
{
    // Skipped below appContextSystemVersion, or when there is no app context.
    if (ui::Device::current().systemMajorVersion() < appContextSystemVersion)
        return;
    if (!m_neighbours.appContext)
        return;
    m_neighbours.appContext->updateAppContextWithContextObj(
        ZTSettingContext::fromUserDefaults(defaults(), m_parts->shooting().run().delayBetweenCaptures()));
}

void ZentrixViewController::viewDidAppear(bool)
{
    zlog::info("did appear");
    // A run paused for another screen resumes first, before the camera orientation and focus are
    // set again.
    resumeRunAfterOtherScreen();
    setupCameraOrientationOnVideoConnection();
    setAutoFocus();
    m_parts->cameraSwitch().setupBlurEffectView(view(), *m_parts->preview().previewImage());
    // Only a review screen that has already been made gets its filters reset; none is made here.
    if (const auto& review = m_parts->navigator().made())
        review->resetFilters();

    // The database update runs on a high-priority queue. Back on main, it closes the alert if
    // there still is one and refreshes the counts. The dialogs show only on the path with no
    // update.
    if (defaults().hasKey(keys::imageNamesArray)) {
        std::weak_ptr<ZentrixViewController> weak = self();
        dispatch::globalQueue(dispatch::Priority::High).async([weak, application = m_neighbours.application] {
            if (auto app = application.lock())
                app->updateDB();
            dispatch::mainQueue().async([weak] {
                auto screen = weak.lock();
                if (!screen)
                    return;
                if (screen->m_updateDBAlert)
                    screen->m_updateDBAlert->dismissWithClickedButtonIndex(-1, true);
                screen->m_updateDBAlert.reset();
                screen->setSavedImagesCount(screen->savedPhotosCount());
                screen->m_parts->reviewAccess().showStoredCount();
            });
        });
    } else {
        showDialogs();
    }
    // In Turbo mode, a recording left to resume puts its frame count back into the screen's
    // counts.
    if (m_neighbours.turbo && m_neighbours.turbo->shouldStartBufferBasedCapture())
        m_neighbours.turbo->checkForResumeAndLoadLastSession();
    // Whatever was asked while the screen was covered gets a chance on a later main-queue pass.
    carryOutOutsideRequestsSoon();
}

void ZentrixViewController::viewWillDisappear(bool)
{
    toggleTopButtonVisibility(true);
    // The preview layer hides only when the session stops while the screen is covered.
    if (m_parts->session().stopWhileCovered())
        setPreviewLayerHidden(true);
    // Ends the notifications begun in viewWillAppear and drops the observer, so the destructor
    // finds no observer and ends nothing a second time.
    ui::Device::current().endGeneratingDeviceOrientationNotifications();
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
    m_orientationObserver.reset();
    // From here on the screen counts as not showing the camera, so outside requests wait.
    m_state.isVisible = false;
}

// Orientation ------------------------------------------------------------------------------------------------

uint32_t ZentrixViewController::supportedInterfaceOrientations() const
{
    // The interface stays portrait. Device rotations turn the controls through the observer set in
    // viewWillAppear.
    return ui::InterfaceOrientationMask::Portrait;
}

bool ZentrixViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    // With the orientation lock on, only the preview's current orientation is allowed; without it,
    // any orientation is.
    return !settings::readBool(defaults(), keys::orientLock)
        || int64_t(orientation) == m_parts->preview().orientation();
}

void ZentrixViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation, double)
{
    // Keeps the black view's frame matching the window's frame.
    if (ui::Window* window = view().window())
        m_blackView->setFrame(window->frame());
}

void ZentrixViewController::defineRotation(int64_t orientation) { m_parts->preview().defineRotation(orientation); }

void ZentrixViewController::setOrientation(int64_t orientation) { m_parts->preview().setOrientation(orientation); }

void ZentrixViewController::deviceOrientationDidChange()
{
    // The controls' angle comes from the device orientation, not the interface orientation, which
    // stays portrait.
    rotateButtonsToAngle(previewgeometry::controlAngleForDeviceOrientation(ui::Device::current().orientation()));
}

void ZentrixViewController::rotateButtonsToAngle(double radians)
{
    m_parts->controls().rotateButtonsToAngle(radians, m_nib.countDownImageView.get());
}

void ZentrixViewController::moveControlsToPreview(bool toPreview)
{
    const CapturePointBoxes& boxes = m_parts->manualControls().boxes();
    std::vector<std::shared_ptr<ui::View>> held;
    // Only the focus, exposure and white-balance boxes that exist move with the preview.
    for (const auto& box : {boxes.btnFocus(), boxes.btnExposure(), boxes.btnWb()})
        if (box)
            held.push_back(box);
    m_parts->preview().moveControlsToPreview(toPreview, held, *m_nib.vholder);
}

AffineTransform ZentrixViewController::getTransformForPreview() const
{
    return m_parts->preview().getTransformForPreview();
}

// The animated flag is ignored: the camera orientation is set up the same way either way.
void ZentrixViewController::updateToCurrentOrientationAnimated(bool) { setupCameraOrientation(); }

void ZentrixViewController::updateViewToTransform(const AffineTransform& transform, bool animated)
{
    // Without animation the transform applies at once. With animation it runs over
    // viewTransformDuration and is skipped if the screen is gone by then.
    if (!animated) {
        transformUIElementsWithTransform(transform);
        return;
    }
    std::weak_ptr<ZentrixViewController> weak = self();
    ui::animate(viewTransformDuration, [weak, transform] {
        if (auto screen = weak.lock())
            screen->transformUIElementsWithTransform(transform);
    });
}

void ZentrixViewController::didRotate(const Notification&)
{
    zlog::info("did rotate start = ", 0);
    const Rect bounds = view().bounds();
    const Point centre{bounds.midX(), bounds.midY()};
    // The manual-control panel is placed again, and the spinner, if made, is centred in the view's
    // bounds.
    m_parts->manualControls().placePanel();
    if (const auto& spinner = m_parts->controls().spinner())
        spinner->setCenter(centre);
}

AffineTransform ZentrixViewController::applyCounterRotationTransform() const
{
    // The transform that undoes the current status bar orientation.
    return previewgeometry::transformBackForOrientation(int64_t(ui::Application::shared().statusBarOrientation()));
}

Size ZentrixViewController::getAspectRatioForCurrentPreview() const
{
    // The preview's aspect ratio fitted to the root view's bounds.
    return previewgeometry::aspectSize(m_parts->preview().aspectRatio(), m_nib.view->bounds().size);
}

void ZentrixViewController::setAspectRatio(uint64_t aspectRatio)
{
    m_parts->preview().setAspectRatio(aspectRatio, view());
}

void ZentrixViewController::setupCameraOrientation()
{
    m_parts->preview().setupCameraOrientation(m_parts->session().stillPhotoOutput().get());
}

void ZentrixViewController::setupCameraOrientationOnVideoConnection()
{
    m_parts->preview().setupCameraOrientationOnVideoConnection(
        m_parts->session().videoDataOutput().get(),
        m_neighbours.turbo && m_neighbours.turbo->shouldStartBufferBasedCapture());
}

Point ZentrixViewController::convertToPointOfInterestFromViewCoordinates(Point viewPoint) const
{
    return m_parts->preview().convertToPointOfInterestFromViewCoordinates(
        viewPoint, m_parts->session().stillPhotoOutput().get(), m_parts->session().currentDeviceInput().get());
}

void ZentrixViewController::didBecomeActive()
{
    // Leaving took the saving panel down; a save with photos still waiting holds the controls, so its panel and
    // Cancel come back with the application (after Cancel nothing waits, and the panel stays down).
    const PhotoAutoSaver& saver = m_parts->shooting().autoSaver();
    if (saver.isSaving() && saver.queuedCount() > 0)
        m_nib.viewTSClone->setHidden(false);
    m_parts->shooting().run().checkIfLaunchedFromLockOrControlWidget();
    m_outsideRequests->carryOutWhatIsDue();
}

void ZentrixViewController::willResignActive()
{
    if (defaults().boolForKey(keys::stealthModeIsOn))
        m_parts->shooting().removeStealthModeView();
    m_parts->manualControls().boxes().removeBoxes();
    m_nib.viewTSClone->setHidden(true);
    zlog::info("will resign active view controller");
}

// The session's calls ----------------------------------------------------------------------------------------

void ZentrixViewController::addNotifObservers()
{
    // Any earlier observer is removed first, so repeated calls leave exactly one.
    if (m_sessionStartObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_sessionStartObserver);
    // The block holds the session manager weakly and only sets its start-received flag, so it does
    // not depend on which thread delivers it.
    std::weak_ptr<CaptureSessionManager> session = m_parts->sessionManager();
    // Delivered on the thread that starts the session; it only sets the flag.
    m_sessionStartObserver = NotificationCenter::defaultCenter().addObserver(
        av::capturesession::DidStartRunningNotification, nullptr, [session](const Notification&) {
            if (auto alive = session.lock())
                alive->setStartNotificationReceived(true);
        });
}

void ZentrixViewController::setupPreviewLayer()
{
    m_parts->preview().setupPreviewLayer(m_parts->session().captureSession());
}

void ZentrixViewController::updateLensSwitchButtonTitle()
{
    m_parts->controls().updateLensSwitchButtonTitle(m_parts->session().currentCaptureDevice().get());
}

void ZentrixViewController::cameraInUseChanged(const std::shared_ptr<av::CaptureDevice>& left)
{
    // The torch always hears of the change. Manual controls hear of it, with the camera that was
    // left, only if they have been built.
    m_parts->torch().cameraChanged();
    if (m_parts->hasManualControls())
        m_parts->manualControls().cameraChanged(left);
}

void ZentrixViewController::captureSessionDidStart()
{
    // A start told after the camera was stopped again (the screen covered meanwhile) shows no preview of a stopped
    // camera and starts no capture: the next start tells its own.
    if (!isCaptureSessionRunning())
        return;
    // The preview shows first, then a held shot is taken, then any due outside requests are
    // carried out.
    setPreviewLayerHidden(false);
    m_parts->shooting().run().resumeHeldShot();
    m_outsideRequests->carryOutWhatIsDue();
}

void ZentrixViewController::setPreviewLayerHidden(bool hidden) { m_parts->preview().setPreviewLayerHidden(hidden); }

bool ZentrixViewController::hasCaptureSession() const { return m_parts->session().captureSession() != nullptr; }

void ZentrixViewController::finishShootingBeforeQuit(double seconds)
{
    // Runs the main run loop until shooting has ended or the seconds run out. On a timeout it
    // logs, and the auto-saver is stopped for the quit either way.
    if (!dispatch::RunLoop::main().runUntil([this] { return shootingHasEnded(); }, seconds))
        zlog::warning("the process ends before the auto-save has finished: it goes on at the next start");
    m_parts->shooting().autoSaver().stopForQuit();
}

bool ZentrixViewController::shootingHasEnded()
{
    // Shooting counts as ended only when the shooting parts are idle and no Turbo recording is
    // finishing. With no Turbo part, the shooting parts alone decide.
    const bool turboFinishing = m_neighbours.turbo && m_neighbours.turbo->isFinishingRecording();
    return m_parts->shooting().isIdle() && !turboFinishing;
}

bool ZentrixViewController::isCaptureSessionRunning() const
{
    auto session = m_parts->session().captureSession();
    return session && session->isRunning();
}

bool ZentrixViewController::isShowingCameraFrames() const
{
    const std::shared_ptr<VideoPreviewLayer>& layer = m_parts->preview().previewLayer();
    // Needs a running session, a visible screen, a preview layer that is not hidden, and a sensor
    // frame already shown by the preview.
    return isCaptureSessionRunning() && isVisible() && layer && !layer->isHidden()
        && layer->preview().currentSensorFrame() != nullptr;
}

void ZentrixViewController::startCaptureSessionRunning()
{
    auto session = m_parts->session().captureSession();
    if (!session)
        return;
    // If the session is still not running after the start, the screen is not told; a later start
    // that succeeds tells it.
    m_parts->session().startRunning(*session);
    // A capture asked for at launch waits for the camera: tell the screen it runs, as the screen's own start does.
    if (!session->isRunning())
        return;
    // Told on a later main-queue pass, not inside this call.
    dispatch::mainQueue().async([weak = std::weak_ptr<ZentrixViewController>(self())] {
        if (auto screen = weak.lock())
            screen->captureSessionDidStart();
    });
}

void ZentrixViewController::stopCaptureSessionRunning()
{
    if (auto session = m_parts->session().captureSession())
        session->stopRunning();
}

// Labels on the holder ---------------------------------------------------------------------------------------

void ZentrixViewController::aeCamNoPermLbl(bool shown) { m_parts->holderLabels().showNoCameraPermission(shown); }

void ZentrixViewController::aeAEFLabel(bool shown)
{
    // The exposure/focus lock reaches the point boxes only if manual controls have been made. The
    // holder's label always changes.
    if (m_parts->hasManualControls())
        m_parts->manualControls().boxes().setLockedFE(shown);
    m_parts->holderLabels().showExposureFocusLock(shown);
}

// Counters and controls --------------------------------------------------------------------------------------

int64_t ZentrixViewController::savedPhotosCount() const { return m_parts->reviewAccess().savedPhotosCount(); }

bool ZentrixViewController::shouldEnableReviewsButton() const
{
    return m_parts->reviewAccess().shouldEnableReviewsButton();
}

void ZentrixViewController::setSavedImagesCount(int64_t count) { m_parts->reviewAccess().setSavedImagesCount(count); }

void ZentrixViewController::cleanUpResources()
{
    // Shows the run's count; the permission dialog's completion calls this before the appearance
    // continues.
    m_parts->reviewAccess().showRunCount(m_parts->shooting().run().iCount());
}

void ZentrixViewController::enableButtons()
{
    setButtonsEnabled(true);
    // The count container follows the review access's rule, not plain enabling, so it may stay
    // closed when the buttons open.
    m_parts->reviewAccess().setCountContainerUserInteractionEnabled(shouldEnableReviewsButton());
}

void ZentrixViewController::disableButtons()
{
    setButtonsEnabled(false);
    // Disabling closes the count container too, whatever the review rule says.
    m_parts->reviewAccess().setCountContainerUserInteractionEnabled(false);
}

void ZentrixViewController::enableButtons(bool enabled)
{
    CaptureControls& controls = m_parts->controls();
    // Covers only the review, more and info buttons. Unlike setButtonsEnabled, it leaves the
    // shutter, the preview image and the other controls as they are.
    for (ui::View* view :
         {static_cast<ui::View*>(m_nib.reviewsButton.get()), static_cast<ui::View*>(m_nib.moreButton.get()),
          static_cast<ui::View*>(controls.infoButton().get())})
        if (view)
            view->setUserInteractionEnabled(enabled);
}

void ZentrixViewController::updateReviewPhotosButton()
{
    // The nib's stop button, which the same step showed in earlier designs, stays out of sight: the shutter
    // stands in its place.
    const ShootingRun& run = m_parts->shooting().run();
    // The review access decides the button from whether the run is counting down, running or
    // paused.
    m_parts->reviewAccess().updateReviewPhotosButton(run.isCountingDown(), run.sessionRunning(), run.sessionPaused());
}

void ZentrixViewController::setButtonsEnabled(bool enabled)
{
    // The shutter and the library button built in code stand where the nib's stop and review buttons were: they
    // are held too, or a tap during a save would start a run or open the review over photos still being saved.
    CaptureControls& controls = m_parts->controls();
    for (ui::View* view :
         {static_cast<ui::View*>(m_parts->preview().previewImage().get()), static_cast<ui::View*>(m_nib.btnStop.get()),
          static_cast<ui::View*>(controls.captureButton().get()), static_cast<ui::View*>(m_nib.reviewsButton.get()),
          static_cast<ui::View*>(controls.libraryButton().get()), static_cast<ui::View*>(controls.infoButton().get()),
          static_cast<ui::View*>(controls.switchCameraButton().get()),
          static_cast<ui::View*>(controls.torchButton().get()), static_cast<ui::View*>(m_nib.moreButton.get())})
        if (view)
            view->setUserInteractionEnabled(enabled);
}

void ZentrixViewController::setCountContainerUserInteractionEnabled(bool enabled)
{
    m_parts->reviewAccess().setCountContainerUserInteractionEnabled(enabled);
}

void ZentrixViewController::showActivityIndicator() { m_parts->reviewAccess().showActivityIndicator(); }

void ZentrixViewController::hideActivityIndictor() { m_parts->reviewAccess().hideActivityIndictor(); }

void ZentrixViewController::toggleTopButtonVisibility(bool hidden)
{
    m_parts->controls().toggleTopButtonVisibility(hidden, m_parts->preview().gridView().get());
}

void ZentrixViewController::updateLibraryButtonThumb() { m_parts->controls().updateLibraryButtonThumb(); }

void ZentrixViewController::handleLockedCaptureContent()
{
    // After a lock-screen import, the run's count becomes the number of all photos in the photo
    // manager.
    m_parts->shooting().run().setICount(int64_t(PhotoManager::instance().allPhotos().size()));
    updateLibraryButtonThumb();
    // Tells the outside-request handler the import is done, after the count and thumbnail are
    // current.
    m_outsideRequests->importDone();
}

void ZentrixViewController::runEnded()
{
    // Once the run's shots have settled, as a review waits for them: their photos in the store and their captures
    // finished (a live photo's movie, or a capture whose end the camera tells a little after its photo), and the stop
    // has done all it does.
    m_parts->shooting().photos().whenSettled([weak = std::weak_ptr<ZentrixViewController>(self())] {
        if (auto screen = weak.lock())
            screen->carryOutOutsideRequestsSoon();
    });
}

void ZentrixViewController::carryOutOutsideRequestsSoon()
{
    // Deferred to a later main-queue pass, so the call that caused it (a dismissal, an alert
    // closing, a run settling) has finished before the requests are checked.
    dispatch::mainQueue().async([weak = std::weak_ptr<ZentrixViewController>(self())] {
        if (auto screen = weak.lock())
            screen->m_outsideRequests->carryOutWhatIsDue();
    });
}

bool ZentrixViewController::showsTheCamera() const
{
    // The camera counts as shown only when all five hold: the application is active, the screen is
    // marked visible, nothing is presented over it, the navigator is not opening a screen, and no
    // alert panel is visible.
    return ui::Application::shared().applicationState() == ui::ApplicationState::Active && m_state.isVisible
        && !presentedViewController() && !m_parts->navigator().isOpening()
        && ui::AlertPanelView::visibleAlerts().empty();
}

OutsideRequests::Host ZentrixViewController::outsideRequestsHost()
{
    // Each call reaches the screen while it lives.
    std::weak_ptr<ZentrixViewController> weak = self();
    // Wraps an action so it runs on the screen only while the screen lives.
    auto does = [weak](auto action) {
        return [weak, action] {
            if (auto screen = weak.lock())
                action(*screen);
        };
    };
    // Every query answers false once the screen is gone. The actions call the same methods the
    // screen's own buttons and parts use.
    return OutsideRequests::Host{
        .cameraShows =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->showsTheCamera();
            },
        .cameraRuns =
            [weak] {
                auto screen = weak.lock();
                // A session that runs but is being configured counts as not running.
                return screen && screen->isCaptureSessionRunning() && !screen->isSessionUnderConfiguration();
            },
        .backCameraInUse =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->isBackCamera();
            },
        .switchUnderWay =
            [weak] {
                auto screen = weak.lock();
                // Either the switch in progress or its flag counts as a switch under way.
                return screen && (screen->cameraSwitch().switchingCam() || screen->cameraSwitch().switchingCamFlag());
            },
        .runUnderWay =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->shooting().run().runUnderWay();
            },
        .recordingUnderWay =
            [weak] {
                // A run in Turbo mode on the back camera records, or will once its count-down ends.
                auto screen = weak.lock();
                return screen && screen->shooting().run().runUnderWay() && screen->session().turboRecordingApplies();
            },
        .recording =
            [weak] {
                auto screen = weak.lock();
                return screen && screen->session().turboRecording();
            },
        .photosInFlight =
            [weak] {
                auto screen = weak.lock();
                return screen && !screen->shooting().photos().idle();
            },
        .photosShown =
            [weak] {
                auto screen = weak.lock();
                ui::ViewController* covering = screen ? screen->presentedViewController() : nullptr;
                // With nothing presented, the answer is false; otherwise the navigator decides
                // whether the presented screen shows the photos.
                return covering && screen->navigator().showsPhotos(*covering);
            },
        .settingsShown =
            [weak] {
                auto screen = weak.lock();
                ui::ViewController* covering = screen ? screen->presentedViewController() : nullptr;
                return covering && screen->navigator().showsSettings(*covering);
            },
        .startRun = does([](ZentrixViewController& screen) { screen.shooting().run().startRunAskedFromOutside(); }),
        .switchCamera = does([](ZentrixViewController& screen) { screen.cameraSwitch().camSwitchPost(); }),
        .setUpFor48MP = does([](ZentrixViewController& screen) { screen.setUpFor48MP(); }),
        .openReview = does([](ZentrixViewController& screen) { screen.reviewPhotos(); }),
        .openSettings = does([](ZentrixViewController& screen) { screen.navigator().openSettings(); }),
    };
}

void ZentrixViewController::askForRun() { m_outsideRequests->askForRun(); }

bool ZentrixViewController::hasCamerasOnBothSides() const
{
    const CaptureSessionFlags& flags = m_parts->session().flags();
    // Both sides must be available; the four ask methods below check this before passing a camera
    // request on.
    return flags.frontCamAvailable && flags.backCameraAvailable;
}

void ZentrixViewController::askForCameraSwitch()
{
    // A phone with a camera on one side only has none to switch to.
    if (hasCamerasOnBothSides())
        m_outsideRequests->askForCameraSwitch();
}

void ZentrixViewController::askForCamera(bool back)
{
    // As with a switch, a specific side is asked for only when cameras exist on both sides.
    if (hasCamerasOnBothSides())
        m_outsideRequests->askForCamera(back);
}

void ZentrixViewController::askFor48MP()
{
    // Settings, where it shows, takes the launch up at once; the camera is set up again where the person sees it.
    setLaunchIn48MP(true);
    // The session is marked for refresh and set to take the first camera next. setUpFor48MP later
    // reruns the appearance setup only if that refresh is still pending.
    setCaptureSessionNeedsRefresh(true);
    m_parts->session().takeFirstCameraNext();
    m_outsideRequests->askFor48MP();
}

void ZentrixViewController::setUpFor48MP()
{
    // Settings closed since the request set the camera up as the screen appeared.
    if (m_parts->session().flags().captureSessionNeedsRefresh)
        performViewWillAppearOps();
}

void ZentrixViewController::askForReviewAfterImport() { m_outsideRequests->askForReviewAfterImport(); }

void ZentrixViewController::askForSettings() { m_outsideRequests->askForSettings(); }

// Other screens ----------------------------------------------------------------------------------------------

std::shared_ptr<ui::ViewController> ZentrixViewController::viewController() { return shared_from_this(); }

std::shared_ptr<ReviewScreen> ZentrixViewController::ric() { return m_parts->navigator().review(); }
std::shared_ptr<LibraryScreen> ZentrixViewController::lvc() { return m_parts->navigator().library(); }
void ZentrixViewController::reviewPhotos() { m_parts->navigator().reviewPhotos(); }
void ZentrixViewController::openReviewController() { m_parts->navigator().openReview(); }
void ZentrixViewController::openLibraryController() { m_parts->navigator().openLibrary(); }
void ZentrixViewController::showMoreView() { m_parts->navigator().openSettings(); }
void ZentrixViewController::moreButtonDidTap() { m_parts->navigator().openMore(); }

void ZentrixViewController::openHelpScreen()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    auto guide = std::make_shared<HelpTextViewController>(
        HelpTextViewController::nibName(), HelpTextViewController::Opener::CaptureScreen, [weak](bool visible) {
            if (auto screen = weak.lock()) {
                // The guide reports its own visibility. Becoming visible again also lets pending
                // outside requests run.
                screen->setIsVisible(visible);
                if (visible)
                    screen->carryOutOutsideRequestsSoon();
            }
        });
    // The screen is marked not visible before the guide is presented, so outside requests wait
    // while the guide covers the camera.
    m_state.isVisible = false;
    presentViewController(guide, true);
}

// While the review button is held down, the holder takes no touches.
void ZentrixViewController::reviewButtonTouchDownEvent() { m_nib.vholder->setUserInteractionEnabled(false); }

void ZentrixViewController::reviewButtonTouchUpOutsideEvent() { m_nib.vholder->setUserInteractionEnabled(true); }

void ZentrixViewController::closeOtherScreenOpening()
{
    // The torch goes off as it does for any other screen, and the animator view hides.
    turnTorchOffForOtherScreen();
    m_nib.animatorView->setHidden(true);
}

void ZentrixViewController::pauseRunForOtherScreen()
{
    // Only a run that actually paused disables the stop button and stops the camera. The torch
    // goes off either way.
    if (m_parts->shooting().run().pauseForOtherScreen()) {
        m_nib.btnStop->setEnabled(false);
        stopCaptureSessionRunning();
    }
    turnTorchOffForOtherScreen();
}

void ZentrixViewController::resumeRunAfterOtherScreen()
{
    // Nothing happens unless a paused run resumes.
    if (!m_parts->shooting().run().resumeAfterOtherScreen())
        return;
    m_nib.btnStop->setEnabled(true);
    // The pause stopped the camera: Settings starts it again with its new settings as the screen appears; the
    // More sheet leaves it to be started here.
    if (!isCaptureSessionRunning())
        m_parts->session().startCapturSession();
    // Once the camera is running again, the run checks for its count-down.
    checkForCountDown();
}

void ZentrixViewController::moreClosed()
{
    // However the sheet went, nothing covers the camera now.
    m_state.isVisible = true;
    // The paused run resumes before the due requests are carried out, so they see it running
    // again.
    resumeRunAfterOtherScreen();
    m_outsideRequests->carryOutWhatIsDue();
}

void ZentrixViewController::didDismissPresentedViewController()
{
    // The base class handles the dismissal first; the requests come later, on a main-queue pass.
    ui::ViewController::didDismissPresentedViewController();
    // Whatever screen it was (a mail sheet, the guide, the review), what was asked while it covered the camera may
    // come now.
    carryOutOutsideRequestsSoon();
}

void ZentrixViewController::turnTorchOffForOtherScreen()
{
    CaptureControls& controls = m_parts->controls();
    // Only a lit torch is forced off. The flag tells viewWillAppearContinue to light it again when
    // the screen returns.
    if (!controls.isTorchOn())
        return;
    controls.setTorchForcedOff(true);
    switchTorch(false);
}

// GPS -------------------------------------------------------------------------------------------------------

void ZentrixViewController::startUpdatingGPS() { m_parts->location().startUpdating(); }

// Operations of the shooting runs, the camera and the controls -------------------------------------------------

bool ZentrixViewController::isTorchON() const { return m_parts->controls().isTorchOn(); }
bool ZentrixViewController::isBackCamera() const { return m_parts->session().flags().isBackCamera; }
bool ZentrixViewController::resetTimer() { return m_parts->shooting().run().resetTimer(); }
bool ZentrixViewController::sessionRunning() const { return m_parts->shooting().run().sessionRunning(); }
bool ZentrixViewController::canStartCapture() const { return capturerules::canStartCapture(); }
void ZentrixViewController::Stop() { m_parts->shooting().run().Stop(); }
void ZentrixViewController::camSwitch()
{
    // A phone with one side has none to switch to.
    if (hasCamerasOnBothSides())
        m_parts->cameraSwitch().camSwitchPost();
}
void ZentrixViewController::switchTorch(bool on) { m_parts->torch().switchTorch(on); }
void ZentrixViewController::updateTorchButton() { m_parts->torch().updateTorchButton(); }
void ZentrixViewController::checkAndToggleFrontFlash(bool on) { m_parts->torch().checkAndToggleFrontFlash(on); }
void ZentrixViewController::joinNewestPhotoGroup() { m_parts->shooting().run().joinNewestPhotoGroup(); }
void ZentrixViewController::checkForCountDown() { m_parts->shooting().run().checkForCountDown(); }
void ZentrixViewController::cancelCountDown() { m_parts->shooting().run().cancelCountDown(); }
void ZentrixViewController::startCapturingPhotos() { m_parts->shooting().run().startCapturingPhotos(); }
void ZentrixViewController::resetSavedImagesCount() { m_parts->shooting().run().resetSavedImagesCount(); }

void ZentrixViewController::setIsValidImageCaptureCall(bool valid)
{
    m_parts->shooting().run().setValidImageCaptureCall(valid);
}

bool ZentrixViewController::isSessionUnderConfiguration() const
{
    return m_parts->session().flags().isSessionUnderConfiguration;
}

void ZentrixViewController::setLaunchIn48MP(bool launch)
{
    m_parts->session().setLaunchIn48MP(launch);
    // Only a true value tells the navigator; clearing the setting does not.
    if (launch)
        m_parts->navigator().launchIn48MPAsked();
}

void ZentrixViewController::setCaptureSessionNeedsRefresh(bool refresh) { m_parts->session().setNeedsRefresh(refresh); }

void ZentrixViewController::photoCapturedWithSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer,
                                                          const std::optional<Error>& error)
{
    m_parts->shooting().photos().photoCapturedWithSampleBuffer(sampleBuffer, error);
}

void ZentrixViewController::setAutoFocus()
{
    // Continuous autofocus is set only when the autoFocus setting is on; otherwise focus stays as
    // it was.
    if (defaults().boolForKey(keys::autoFocus))
        m_parts->manualControls().boxes().setFocusMode(av::FocusMode::ContinuousAutoFocus);
}

void ZentrixViewController::showManualControls() { m_parts->manualControls().showManualControls(); }
void ZentrixViewController::hideManualControls() { m_parts->manualControls().hideManualControls(); }

void ZentrixViewController::unlockManualControls()
{
    CapturePointBoxes& boxes = m_parts->manualControls().boxes();
    // Unlocks whichever of the white-balance, focus and exposure boxes exist.
    for (const auto& box : {boxes.btnWb(), boxes.btnFocus(), boxes.btnExposure()})
        if (box)
            box->unlockControl();
}

// The shutter inputs -----------------------------------------------------------------------------------------

void ZentrixViewController::updateStartStopButton() { m_parts->shutterInputs().updateStartStopButton(); }

void ZentrixViewController::startStopButtonTouchDownEvent()
{
    m_parts->shutterInputs().startStopButtonTouchDownEvent();
}

void ZentrixViewController::startStopButtonTouchUpOutsideEvent()
{
    m_parts->shutterInputs().startStopButtonTouchUpOutsideEvent();
}

void ZentrixViewController::addVolumeButtonHandlerEvents()
{
    // Volume-button notifications reach the screen through a weak pointer, so none arrives after
    // it is gone.
    m_parts->shutterInputs().addVolumeButtonHandlerEvents(
        [weak = std::weak_ptr<ZentrixViewController>(self())](const Notification& notification) {
            if (auto screen = weak.lock())
                screen->volumeChanged(notification);
        });
}

void ZentrixViewController::provideHapticFeedback() { CaptureShutterInputs::provideHapticFeedback(); }

void ZentrixViewController::observeOpenedFromControl()
{
    // One observer for the screen's whole life, removed in the destructor.
    if (m_openedFromControlObserver)
        return;
    std::weak_ptr<ZentrixViewController> weak = self();
    m_openedFromControlObserver = NotificationCenter::defaultCenter().addObserver(
        capturescreen::openedFromControlWidgetNotification, nullptr, [weak](const Notification&) {
            if (auto screen = weak.lock())
                screen->performOpenFromControlActions();
        });
}

void ZentrixViewController::releaseSession()
{
    // The start observer is removed and forgotten, so a second call finds nothing to remove. The
    // session is cleared only when m_parts exists.
    if (m_sessionStartObserver) {
        NotificationCenter::defaultCenter().removeObserver(*m_sessionStartObserver);
        m_sessionStartObserver.reset();
    }
    if (m_parts)
        m_parts->session().setCaptureSession(nullptr);
}

void ZentrixViewController::setupFrontCam()
{
    m_parts->session().setupFrontCam();
    // The application, if it still lives, is told the camera type after the session sets up the
    // front camera.
    if (auto application = m_neighbours.application.lock())
        application->setCameraType(1);
}

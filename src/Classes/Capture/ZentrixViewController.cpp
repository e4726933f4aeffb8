#include "src/Classes/Capture/ZentrixViewController.h"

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
#include "src/AppContextHelper.h"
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
#include "src/Classes/LockScreen/ZTSettingContext.h"
#include "src/Classes/ManualControls/CaptureManualControls.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewScreen.h"

#include <filesystem>

namespace {

using namespace capturescreen;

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
    return std::static_pointer_cast<ZentrixViewController>(shared_from_this());
}

std::shared_ptr<ZentrixViewController> ZentrixViewController::create(const std::string& nibName,
                                                                     CaptureNeighbours neighbours)
{
    auto screen = std::make_shared<ZentrixViewController>(Token{}, nibName, std::move(neighbours));
    screen->initWithNibName();
    return screen;
}

ZentrixViewController::ZentrixViewController(Token, const std::string& nibName, CaptureNeighbours neighbours)
    : ui::ViewController(nibName), m_neighbours(std::move(neighbours))
{
}

ZentrixViewController::~ZentrixViewController()
{
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (NotificationCenter::Token token : m_lifeObservers)
        center.removeObserver(token);
    // A screen that goes while shown stops the orientation notifications it asked for, as disappearing would.
    if (m_orientationObserver) {
        center.removeObserver(*m_orientationObserver);
        ui::Device::current().endGeneratingDeviceOrientationNotifications();
    }
    if (m_sessionStartObserver)
        center.removeObserver(*m_sessionStartObserver);
}

void ZentrixViewController::initWithNibName()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    makeParts();
    m_session->setModeSwitches(settings::readBool(defaults(), keys::isPortraitModeOn), false, false);
    view();   // loads the view: everything of viewDidLoad happens here
    makePointBoxes();
    m_nib.view->insertSubviewBelow(m_preview->previewImage(), *m_nib.vholder);

    const bool front = hasCameraAt(av::DevicePosition::Front);
    const bool back = hasCameraAt(av::DevicePosition::Back);
    if (front && !back) {
        m_session->setBackCameraAvailable(false);
    } else {
        m_session->setUsesBackCamera(settings::readInteger(defaults(), keys::defaultCamera) == 0);
        m_session->setBackCameraAvailable(true);
    }
    defineRotation(1);
    m_session->setFrontCameraAvailable(front);
    makeShootingParts();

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
    m_nib = ZentrixViewNib::build(ui::Screen::main().bounds());
    setView(m_nib.view);
    makeViewParts();
    // Each action reaches the screen only while it lives: the nib's buttons may outlast it.
    std::weak_ptr<ZentrixViewController> weak = self();
    auto wire = [weak](ui::Button& button, uint32_t event, void (ZentrixViewController::*action)()) {
        button.addAction(event, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                (screen.get()->*action)();
        });
    };
    wire(*m_nib.reviewsButton, ui::ControlEvent::TouchDown, &ZentrixViewController::reviewButtonTouchDownEvent);
    wire(*m_nib.reviewsButton, ui::ControlEvent::TouchUpOutside,
         &ZentrixViewController::reviewButtonTouchUpOutsideEvent);
    wire(*m_nib.reviewsButton, ui::ControlEvent::TouchUpInside, &ZentrixViewController::reviewPhotos);
    wire(*m_nib.moreButton, ui::ControlEvent::TouchUpInside, &ZentrixViewController::moreButtonDidTap);
    wire(*m_nib.btnStop, ui::ControlEvent::TouchDown, &ZentrixViewController::startStopButtonTouchDownEvent);
    wire(*m_nib.btnStop, ui::ControlEvent::TouchUpOutside, &ZentrixViewController::startStopButtonTouchUpOutsideEvent);
}

void ZentrixViewController::viewDidLoad()
{
    zlog::info("viewDidLoad");
    ui::View& root = view();
    setCaptureMode();

    std::error_code ignored;
    const std::filesystem::path livePhotos = paths::library() / "LivePhotos";
    if (!std::filesystem::is_directory(livePhotos, ignored)) {
        std::filesystem::remove_all(livePhotos, ignored);
        std::filesystem::create_directories(livePhotos, ignored);
    }

    m_state.actualDeviceBrightness = float(ui::Screen::main().brightness());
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

    ui::Window* window = ZentrixAppDelegate::current() ? ZentrixAppDelegate::current()->window().get() : nullptr;
    m_blackView = std::make_shared<ui::View>(window ? window->frame() : ui::Screen::main().bounds());
    m_blackView->setBackgroundColor(Color::black());
    if (window)
        window->setBackgroundColor(Color::clear());
    root.setBackgroundColor(Color::clear());

    defineRotation(int64_t(ui::Application::shared().statusBarOrientation()));
    m_state.locationPermission = false;
    controls.switchCameraButton()->setHidden(!m_session->flags().frontCamAvailable
                                             || !m_session->flags().backCameraAvailable);

    m_state.currentDevice = machineIdentifier();
    zlog::info("current device ", m_state.currentDevice);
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
    addVolumeButtonHandlerEvents();
}

void ZentrixViewController::applyDefaultResolution()
{
    if (settings::readInteger(defaults(), keys::resolutionChanged) != 0)
        return;
    defaults().setInteger(capturerules::defaultResolutionScale(m_state.currentDevice), keys::resolutionScale);
    synchronizeDefaults("Default resolution");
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
    m_session->screenShown();
    toggleTopButtonVisibility(false);
    performViewWillAppearOps();

    ui::Device& device = ui::Device::current();
    device.setOrientation(ui::DeviceOrientation::Portrait);
    std::weak_ptr<ZentrixViewController> weak = self();
    // Appearing again without disappearing between keeps the one request it made.
    if (m_orientationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
    else
        device.beginGeneratingDeviceOrientationNotifications();
    m_orientationObserver = NotificationCenter::defaultCenter().addObserver(
        ui::DeviceOrientationDidChangeNotification, &device, [weak](const Notification&) {
            // Delivered on the main queue, as the observer asked.
            dispatch::mainQueue().asyncOrRunHere([weak] {
                auto screen = weak.lock();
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
    m_controls->switchCameraButton()->setHidden(m_neighbours.turbo
                                                && m_neighbours.turbo->shouldStartBufferBasedCapture());
}

void ZentrixViewController::restartSessionAfterAppearance(const std::shared_ptr<av::CaptureSession>& session)
{
    std::weak_ptr<ZentrixViewController> weak = self();
    dispatch::globalQueue(dispatch::Priority::Background).async([weak, session, manager = m_session] {
        if (!manager->startRunning(*session))
            return;   // covered again meanwhile: the preview stays hidden until the next appearance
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

    if (m_session->flags().frontCamAvailable && !hasCameraAt(av::DevicePosition::Back)) {
        m_session->setBackCameraAvailable(false);
        m_controls->switchCameraButton()->setHidden(true);
    } else {
        m_session->setBackCameraAvailable(true);
    }
    PhotoManager::instance().setCurrentGroupIndex(-1);

    const int64_t saved = savedPhotosCount();
    m_nib.reviewsButton->setHidden(saved < 1);
    m_nib.countContainer->setUserInteractionEnabled(saved > 0);

    if (settings::readBool(defaults(), keys::autoSave)) {
        m_nib.lblStatus->setText(localized("Auto-Save On"));
        m_nib.lblStatus->setHidden(false);
    } else if (settings::readBool(defaults(), keys::isGPSOn)) {
        m_nib.lblStatus->setText(localized("GPS On"));
        m_nib.lblStatus->setHidden(false);
    } else {
        m_nib.lblStatus->setHidden(true);
    }

    if (m_controls->torchForcedOff() && m_session->flags().isBackCamera) {
        m_controls->setTorchForcedOff(false);
        switchTorch(true);
    }
    if (settings::readBool(defaults(), keys::manualControlsIsOn))
        showManualControls();
    else
        hideManualControls();
    setSavedImagesCount(saved);

    if (defaults().hasKey(keys::imageNamesArray)) {
        m_updateDBAlert = std::make_shared<ui::AlertView>("Database update", "Updating...");
        m_updateDBAlert->show();
    }
    hideActivityIndictor();

    if (m_state.isTeleOrUltrawideLensPresent)
        m_controls->teleWideButton()->setHidden(!m_controls->showsTeleWideButton());
    m_controls->setShowsTeleWideButton(true);
}

void ZentrixViewController::updateAppContext()
{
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
    if (m_shooting->run().resumeAfterOtherScreen()) {
        m_nib.btnStop->setEnabled(true);
        checkForCountDown();
    }
    setupCameraOrientationOnVideoConnection();
    setAutoFocus();
    m_cameraSwitch->setupBlurEffectView(view(), *m_preview->previewImage());
    if (const auto& review = m_navigator->made())
        review->resetFilters();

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
                screen->m_reviewAccess->showStoredCount();
            });
        });
    } else {
        showDialogs();
    }
    if (m_neighbours.turbo && m_neighbours.turbo->shouldStartBufferBasedCapture())
        m_neighbours.turbo->checkForResumeAndLoadLastSession();
}

void ZentrixViewController::viewWillDisappear(bool)
{
    m_shooting->run().setStartWhenSessionReady(false);
    toggleTopButtonVisibility(true);
    if (m_session->stopWhileCovered())
        setPreviewLayerHidden(true);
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
    return !settings::readBool(defaults(), keys::orientLock) || int64_t(orientation) == m_preview->orientation();
}

void ZentrixViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation, double)
{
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
    m_controls->rotateButtonsToAngle(radians, m_nib.countDownImageView.get());
}

void ZentrixViewController::moveControlsToPreview(bool toPreview)
{
    // The exposure, focus and white-balance boxes join the screen with the point boxes; until then none move.
    m_preview->moveControlsToPreview(toPreview, {}, *m_nib.vholder);
}

Size ZentrixViewController::getAspectRatioForCurrentPreview() const
{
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
    // Leaving took the saving panel down; a save with photos still waiting holds the controls, so its panel and
    // Cancel come back with the application (after Cancel nothing waits, and the panel stays down).
    const PhotoAutoSaver& saver = m_shooting->autoSaver();
    if (saver.isSaving() && saver.queuedCount() > 0)
        m_nib.viewTSClone->setHidden(false);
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
    if (m_sessionStartObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_sessionStartObserver);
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
    setPreviewLayerHidden(false);
    m_shooting->run().resumeHeldShot();
    m_shooting->run().checkIfNeedToStartCapture();
}

void ZentrixViewController::setPreviewLayerHidden(bool hidden) { m_preview->setPreviewLayerHidden(hidden); }

bool ZentrixViewController::hasCaptureSession() const { return m_session->captureSession() != nullptr; }

void ZentrixViewController::finishShootingBeforeQuit(double seconds)
{
    if (!dispatch::RunLoop::main().runUntil([this] { return shootingHasEnded(); }, seconds))
        zlog::warning("the process ends before the auto-save has finished: it goes on at the next start");
    m_shooting->autoSaver().stopForQuit();
}

bool ZentrixViewController::shootingHasEnded()
{
    const bool turboFinishing = m_neighbours.turbo && m_neighbours.turbo->isFinishingRecording();
    return m_shooting->isIdle() && !turboFinishing;
}

bool ZentrixViewController::isCaptureSessionRunning() const
{
    auto session = m_session->captureSession();
    return session && session->isRunning();
}

bool ZentrixViewController::isShowingCameraFrames() const
{
    const std::shared_ptr<VideoPreviewLayer>& layer = m_preview->previewLayer();
    return isCaptureSessionRunning() && isVisible() && layer && !layer->isHidden()
        && layer->preview().currentSensorFrame() != nullptr;
}

void ZentrixViewController::startCaptureSessionRunning()
{
    auto session = m_session->captureSession();
    if (!session)
        return;
    m_session->startRunning(*session);
    // A capture asked for at launch waits for the camera: tell the screen it runs, as the screen's own start does.
    if (!session->isRunning())
        return;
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

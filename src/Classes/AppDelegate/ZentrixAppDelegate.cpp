#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"

#include "platform/av/media/playback/AudioPlayer.h"
#include "platform/av/media/playback/AudioSession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HomeLock.h"
#include "platform/foundation/InterruptedWrites.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLCache.h"
#include "platform/net/Url.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/Analytics.h"
#include "platform/services/LockedCameraCapture.h"
#include "platform/services/MusicPlayerController.h"
#include "platform/services/RemoteNotifications.h"
#include "platform/services/SystemActivities.h"
#include "platform/services/VolumeView.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/ViewAnimation.h"
#include "src/Classes/AppDelegate/AppInfo.h"
#include "src/Classes/AppDelegate/FirstRunDefaults.h"
#include "src/Classes/AppDelegate/LegacyPhotoMigration.h"
#include "src/Classes/Capture/CaptureScreen.h"
#include "src/Classes/Controls/ScreenPopup.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Device/DeviceModelNames.h"
#include "src/Classes/Device/DiskStatistics.h"
#include "src/Classes/Export/VideoRecorder.h"
#include "src/Classes/Keys.h"
#include "src/Classes/LockScreen/LockScreenContentImporter.h"
#include "src/Classes/MakerServer/OtherAppsUpdater.h"
#include "src/Classes/MakerServer/ServerRequests.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewScreen.h"
#include "src/Classes/SignIns/SignInSessions.h"
#include "src/Classes/SupportMail/SupportMail.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace {

constexpr char urlHostCaptureIntent[] = "ztintent";
constexpr char urlHostCaptureAtLaunch[] = "openCaptureAtLaunch";
constexpr char urlHostFrontCamera[] = "openFrontCam";
constexpr char urlHost48MP[] = "open48MP";

constexpr char shutterSoundName[] = "photoshutter";

constexpr double popupCornerRadius = 8;
constexpr double popupRemovalSeconds = 1.0;

constexpr double tabletThumbnailPoints = 244;
constexpr double phoneThumbnailPoints = 154;

}

ZentrixAppDelegate::ZentrixAppDelegate(Neighbours neighbours)
    : m_neighbours(std::move(neighbours)),
      m_launchCounter(UserDefaults::standardUserDefaults()),
      m_push(std::make_shared<AppPushNotifications>(m_neighbours.serverRequests, [this] {
          return m_viewController && m_viewController->sessionRunning() && m_viewController->isVisible();
      }))
{
}

ZentrixAppDelegate::~ZentrixAppDelegate()
{
    // The device outlives the delegate: what the launch asked of it ends with the delegate.
    if (m_generatesOrientationNotifications)
        ui::Device::current().endGeneratingDeviceOrientationNotifications();
}

ZentrixAppDelegate* ZentrixAppDelegate::current()
{
    return dynamic_cast<ZentrixAppDelegate*>(ui::Application::shared().delegate());
}

UserDefaults& ZentrixAppDelegate::defaults() const { return UserDefaults::standardUserDefaults(); }

int ZentrixAppDelegate::systemMajorVersion() const { return ui::Device::current().systemMajorVersion(); }

bool ZentrixAppDelegate::applicationDidFinishLaunchingWithOptions(ui::Application& application,
                                                                  const plist::Dict& options)
{
    // One application on a home: a copy started on a home that another holds ends here, having touched nothing.
    Result<std::shared_ptr<HomeLock>> home = HomeLock::take(paths::home());
    if (!home) {
        zlog::error(home.error().message, ": this copy ends without touching it");
        return false;
    }
    m_homeLock = std::move(*home);
    // A language chosen in Settings at an earlier start is this start's, before any screen reads a text.
    Bundle::main().readPreferredLanguages(defaults());
    ui::Device& device = ui::Device::current();
    ui::Screen& screen = ui::Screen::main();

    if (!m_generatesOrientationNotifications)
        device.beginGeneratingDeviceOrientationNotifications();
    m_generatesOrientationNotifications = true;
    if (Result<void> configured = Analytics::shared().configure(); !configured)
        zlog::error("Analytics not configured: ", configured.error().message);
    RemoteNotifications::shared().setDelegate(m_push);
    application.setStatusBarHidden(true);
    application.setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    av::AudioSession::sharedInstance().setCategory(av::AudioSession::categoryAmbient);
    net::URLCache::shared().setMemoryCapacity(0);
    net::URLCache::shared().setDiskCapacity(0);

    m_isAppActive = true;
    m_supportMail->resetForLaunch();
    m_push->setGotPush(false);
    m_cameraType = 0;
    m_isRetinaDisplay = screen.scale() >= 2;

    if (Result<bool> written = settings::writeFirstRunDefaults(defaults(), screen.bounds().size, device.isPad());
        !written)
        zlog::error("First-run settings not saved: ", written.error().message);

    PhotoManager& store = PhotoManager::instance();
    // What writes that a process ended mid-way left is cleared before anything reads: everywhere in the home by one
    // rule, but where the folder's owner clears it by its own (the store's, Save to Files' and the photo library's
    // folders, the last two a person's as well).
    interruptedwrites::clearBeneath(paths::home(),
                                    {store.photosPath(), systemactivities::filesFolder(), paths::photoLibrary()});
    store.clearInterruptedWrites();
    VideoRecorder::clearEndedExports();
    systemactivities::clearInterruptedSaves();
    store.reloadData();
    photos::PhotoLibrary::sharedPhotoLibrary().recoverInterruptedChangesInBackground();
    const Size bounds = screen.bounds().size;
    store.setScreenDim(float(std::max(bounds.width, bounds.height) * screen.scale()));
    store.setThumbDim(float((device.isPad() ? tabletThumbnailPoints : phoneThumbnailPoints) * screen.scale()));

    startup();

    std::weak_ptr<ZentrixAppDelegate> weakSelf = weak_from_this();
    dispatch::mainQueue().after(launchNotificationDelay, [weakSelf, options] {
        auto self = weakSelf.lock();
        if (!self || options.empty())
            return;
        self->m_push->handleLaunchOptions(options);
    });

    m_launchCounter.removeCountLock();
    m_launchCounter.saveCountAndLock();
    m_captureDirectoryLoaded = true;
    if (systemMajorVersion() >= lockScreenCaptureSystemVersion)
        importLockScreenContent();
    return true;
}

void ZentrixAppDelegate::startup()
{
    Rect frame = ui::Screen::main().bounds();
    if (systemMajorVersion() >= 8 && frame.width() > frame.height())
        frame = Rect(frame.x(), frame.y(), frame.height(), frame.width());

    const bool isPad = ui::Device::current().isPad();
    m_viewController = m_neighbours.makeCaptureScreen(
        localized(isPad ? "ZentrixViewController-iPad" : "ZentrixViewController"), weak_from_this());

    if (!m_window)
        m_window = std::make_shared<ui::Window>(frame);
    // Made after the main window, so that the main window stays the first of the application's windows.
    if (!m_window2)
        m_window2 = std::make_shared<ui::Window>(frame);
    m_window->setRootViewController(m_viewController->viewController());
    if (settings::readBool(defaults(), keys::isGPSOn))
        m_viewController->startUpdatingGPS();
    m_window->setFrame(frame);
    m_window->setBackgroundColor(Color::black());
    m_window->makeKeyAndVisible();
    m_window->setClipsToBounds(false);
    m_viewController->viewController()->view().setClipsToBounds(false);

    trackTap();
    if (m_neighbours.otherApps)
        m_neighbours.otherApps->updateApps();
    if (m_neighbours.serverRequests) {
        m_neighbours.serverRequests->getPromoLinks();
        m_neighbours.serverRequests->getPromo2Links();
    }
    if (auto signIns = m_neighbours.signIns)
        dispatch::globalQueue(dispatch::Priority::Background).async([signIns] { signIns->authorizeFlickr(); });
}

void ZentrixAppDelegate::importLockScreenContent()
{
    if (m_neighbours.lockScreenImporter)
        m_neighbours.lockScreenImporter->retrieveCapturedContentWithCompletion([] {});
}

void ZentrixAppDelegate::applicationWillResignActive(ui::Application&)
{
    m_isAppActive = false;
    CaptureScreen& capture = *m_viewController;
    capture.setIsValidImageCaptureCall(false);
    ui::Screen::main().setBrightness(capture.actualDeviceBrightness());
    MusicPlayerController::applicationMusicPlayer().setVolume(m_initialvolume);
    defaults().setInteger(capture.isBackCamera() ? 1 : 0, keys::currentCamera);
    if (Result<void> saved = defaults().synchronize(); !saved)
        zlog::error("Current camera not saved: ", saved.error().message);
    // A count-down would shoot while the person is away; Capture at Launch reads the self-timer as it starts.
    capture.resetTimer();
    if (capture.sessionRunning() && capture.isVisible())
        capture.Stop();
    if (capture.hasCaptureSession())
        capture.stopCaptureSessionRunning();
}

void ZentrixAppDelegate::applicationDidEnterBackground(ui::Application&)
{
    m_isAppActive = false;
    m_viewController->setIsValidImageCaptureCall(false);
    m_viewController->aeAEFLabel(false);
    if (Result<void> saved = defaults().synchronize(); !saved)
        zlog::error("Settings not saved on entering the background: ", saved.error().message);
    m_viewController->setPreviewLayerHidden(true);
}

void ZentrixAppDelegate::applicationWillEnterForeground(ui::Application&)
{
    // The screen is held weakly, so that the block, which may end after the application has let the screen go, is
    // never what keeps it: it owns the screen only while it calls it (and a screen is destroyed on the main thread).
    dispatch::globalQueue(dispatch::Priority::Background)
        .async([weak = std::weak_ptr<CaptureScreen>(m_viewController)] {
            if (auto capture = weak.lock(); capture && capture->hasCaptureSession())
                capture->startCaptureSessionRunning();
            dispatch::mainQueue().async([weak] {
                if (auto capture = weak.lock())
                    capture->setPreviewLayerHidden(false);
            });
        });
    m_isAppActive = true;
    m_push->setGotPush(false);
    zlog::info("applicationWillEnterForeground");

    // Back to the default camera: the back one was left active but the front is the default, or the reverse. The
    // camera of the default side is asked for, which comes once the camera shows and runs again: a trip away before
    // that (the camera left in use then still the other) asks for it again, not for one more switch.
    const int64_t current = settings::readInteger(defaults(), keys::currentCamera);
    const int64_t preferred = settings::readInteger(defaults(), keys::defaultCamera);
    if ((current == 1 && preferred == 1) || (current == 0 && preferred == 0))
        m_viewController->askForCamera(preferred == 0);

    m_launchCounter.saveCountIfNotLocked();
}

void ZentrixAppDelegate::applicationDidBecomeActive(ui::Application&)
{
    CaptureScreen& capture = *m_viewController;
    zlog::info("applicationDidBecomeActive, ", capture.isVisible() ? "YES" : "NO");
    // Held weakly, as on entering the foreground.
    dispatch::globalQueue(dispatch::Priority::Background)
        .async([weak = std::weak_ptr<CaptureScreen>(m_viewController)] {
            auto session = weak.lock();
            if (session && session->hasCaptureSession() && !session->isCaptureSessionRunning()
                && !session->isSessionUnderConfiguration())
                session->startCaptureSessionRunning();
        });

    m_isAppActive = true;
    capture.enableButtons();
    capture.setupCameraOrientation();

    if (settings::readBool(defaults(), keys::isAutoOn) && !defaults().hasKey(keys::imageNamesArray)
        && capture.canStartCapture() && capture.isVisible()
        && settings::readInteger(defaults(), keys::shootingMode) == 0) {
        capture.setCountContainerUserInteractionEnabled(false);
        // The run starts once the camera runs.
        if (!m_photosLimitAlertActive)
            capture.askForRun();
    } else {
        capture.setLocationPermission(false);
    }

    if (capture.isTorchON() && m_cameraType != 1)
        capture.switchTorch(true);
    if (settings::readBool(defaults(), keys::manualControlsIsOn))
        capture.showManualControls();
    else
        capture.hideManualControls();
    capture.unlockManualControls();

    if (m_neighbours.signIns)
        m_neighbours.signIns->applicationDidBecomeActive();
    capture.showDialogs();
    stopVolumeViewFromAppearing();

    if (m_captureDirectoryLoaded)
        m_captureDirectoryLoaded = false;
    else if (systemMajorVersion() >= lockScreenCaptureSystemVersion)
        importLockScreenContent();
}

void ZentrixAppDelegate::applicationWillTerminate(ui::Application& application)
{
    m_isAppActive = false;
    if (!m_viewController)
        return;
    m_viewController->setIsValidImageCaptureCall(false);
    // A stopped run's photos are stored and auto-saved for as long as the quit's allowance lets them.
    m_viewController->finishShootingBeforeQuit(application.secondsLeftForQuitWork());
}

void ZentrixAppDelegate::stopVolumeViewFromAppearing()
{
    // Read into memory now, so that the first shutter sound of a run is not late.
    if (std::optional<std::filesystem::path> path = Bundle::main().pathForResource(shutterSoundName, "wav")) {
        Result<std::shared_ptr<av::AudioPlayer>> player = av::AudioPlayer::createWithContentsOfFile(*path);
        if (player && (*player)->prepareToPlay())
            (*player)->stop();
        else
            zlog::warning("The shutter sound could not be read: ",
                          player ? std::string("its samples are unreadable") : player.error().message);
    } else {
        zlog::warning("The shutter sound is missing from the bundle");
    }
    // One view, kept: a new one at every activation would pile up in the window.
    if (!m_volumeView) {
        m_volumeView = std::make_shared<VolumeView>(Rect(-1000, -1000, 100, 100));
        m_volumeView->sizeToFit();
    }
    if (m_window && m_volumeView->superview() != m_window.get())
        m_window->addSubview(m_volumeView);
    m_initialvolume = av::AudioSession::sharedInstance().outputVolume();
}

uint32_t ZentrixAppDelegate::applicationSupportedInterfaceOrientationsForWindow(ui::Application&, ui::Window* window)
{
    return window && window == m_window2.get() ? ui::InterfaceOrientationMask::Portrait
                                               : ui::InterfaceOrientationMask::All;
}

void ZentrixAppDelegate::startTakingPics()
{
    if (!gotPush())
        m_viewController->checkForCountDown();
}

bool ZentrixAppDelegate::applicationOpenURL(ui::Application&, const std::string& url, const plist::Dict& options)
{
    Result<net::Url> parsed = net::Url::parse(url);
    if (!parsed) {
        zlog::warning("URL not opened: it is malformed");   // not named: a callback's query carries tokens
        return false;
    }
    const std::string& host = parsed->host;
    zlog::info(host);

    if (host == urlHostCaptureIntent || host == urlHostCaptureAtLaunch) {
        // Any page or application can open a URL; only our own intents may make the camera start shooting.
        auto source = options.find(ui::OpenURLOptionsSourceApplicationKey);
        if (source == options.end() || source->second.stringOr("") != bundleIdentifier) {
            zlog::warning("Capture at launch asked by another opener: the capture screen only is shown");
            return true;
        }
        return openCaptureAtLaunch();
    }
    if (host == urlHostFrontCamera) {
        // To the other camera each time: taken twice, the shortcut goes back to where it was.
        m_viewController->askForCameraSwitch();
        return true;
    }
    if (host == urlHost48MP) {
        m_viewController->askFor48MP();
        return true;
    }
    return m_neighbours.signIns && m_neighbours.signIns->handleOpenURL(url);
}

bool ZentrixAppDelegate::openCaptureAtLaunch()
{
    // Absent counts as allowed: only a stored NO keeps the widget's control from starting a run.
    if (!settings::readBool(defaults(), keys::isAutoOnFromControlCenter))
        return true;

    CaptureScreen& capture = *m_viewController;
    // A camera the person refused takes no photo: no run shows as if it did.
    if (!capture.canStartCapture())
        return true;
    capture.setCountContainerUserInteractionEnabled(false);
    if (m_photosLimitAlertActive)
        return true;
    // The capture screen starts the run once the camera shows and runs (over another screen or from the
    // background, once it is back), or takes the run under way for it.
    capture.askForRun();
    return true;
}

bool ZentrixAppDelegate::applicationContinueUserActivity(ui::Application&, const ui::UserActivity& activity)
{
    if (systemMajorVersion() < lockScreenCaptureSystemVersion
        || activity.activityType != userActivityTypeLockedCameraCapture)
        return false;
    zlog::info("App opened from Locked Camera Capture activity");
    auto button = activity.userInfo.find(activityButtonKey);
    const std::string pressed = button == activity.userInfo.end() ? std::string() : button->second.stringOr("");
    if (pressed == activityLibraryButton)
        m_viewController->askForReviewAfterImport();
    else if (pressed == activitySettingsButton)
        m_viewController->askForSettings();
    return true;
}

bool ZentrixAppDelegate::isReachable(const std::string& hostName) const
{
    switch (net::Reachability(hostName).currentReachabilityStatus()) {
    case net::NetworkStatus::NotReachable: zlog::info("Not Reachable"); return false;
    case net::NetworkStatus::ReachableViaWiFi:
    case net::NetworkStatus::ReachableViaWWAN: zlog::info("Reachable"); return true;
    }
    return true;
}

void ZentrixAppDelegate::getDiskSpaceGB(float& total, float& free, float& video,
                                        const std::function<void()>& completion, bool /*cached*/)
{
    const DiskStatistics statistics = DiskStatistics::measure();
    if (statistics.totalGB && statistics.freeGB) {
        total = *statistics.totalGB;
        free = *statistics.freeGB;
    }
    video = statistics.appGB;
    if (completion)
        completion();
}

std::string ZentrixAppDelegate::getCurrentDeviceModel() const { return deviceModelName(machineIdentifier()); }

void ZentrixAppDelegate::showIssueMailView()
{
    float total = 0, free = 0, app = 0;
    getDiskSpaceGB(total, free, app);
    supportmail::Facts facts{AppInfo::main().shortVersion(),
                             ui::Device::current().systemVersion(),
                             getCurrentDeviceModel(),
                             free,
                             total,
                             app,
                             static_cast<long long>(PhotoManager::instance().allPhotos().size())};
    m_supportMail->show(m_viewController, facts);
}

void ZentrixAppDelegate::dismissExportPopupOfReviewScreen()
{
    if (auto review = m_viewController->ric())
        review->dismissExportPopup();
}

void ZentrixAppDelegate::addPopup(bool showIndicator, const std::string& title, const std::string& message,
                                  ui::View& hostView)
{
    removePopup();
    if (!m_objScreenPopup)
        m_objScreenPopup = std::make_shared<ScreenPopup>();
    ScreenPopup& popup = *m_objScreenPopup;
    popup.indicator().setHidden(!showIndicator);
    ui::View& panel = popup.view();
    panel.layer().setCornerRadius(popupCornerRadius);
    const Rect host = hostView.bounds();
    panel.setCenter({host.midX(), host.midY()});
    hostView.addSubview(popup.viewPointer());
    popup.lblTitle().setText(title);
    popup.lblMessage().setText(message);
}

void ZentrixAppDelegate::removePopup()
{
    ui::animate(popupRemovalSeconds, [popup = m_objScreenPopup] {
        if (popup && popup->isViewLoaded())
            popup->view().removeFromSuperview();
    });
}

void ZentrixAppDelegate::gotoReviews()
{
    const std::string identifier = AppInfo::main().appStoreIdentifier();
    const std::string url = systemMajorVersion() >= 6
        ? "itms-apps://itunes.apple.com/app/id" + identifier + "?action=write-review"
        : "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id="
            + identifier;
    ui::Application::shared().openURL(url);
}

void ZentrixAppDelegate::registerForRemoteNotifications()
{
    RemoteNotifications::shared().registerForRemoteNotifications();
}

void ZentrixAppDelegate::updateDB() { legacy::updateDB(defaults(), PhotoManager::instance(), paths::library()); }

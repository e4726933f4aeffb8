#pragma once
#include "platform/ui/app/Application.h"
#include "src/Classes/AppDelegate/LaunchCounter.h"
#include "src/Classes/AppDelegate/ProgressPopups.h"
#include "src/Classes/Capture/CaptureApplication.h"
#include "src/Classes/Export/ExportPopupRoute.h"
#include "src/Classes/MakerServer/AppPushNotifications.h"
#include "src/Classes/SupportMail/SupportMailSheet.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CaptureScreen;
class HomeLock;
class LockScreenContentImporter;
class OtherAppsUpdater;
class ScreenPopup;
class ServerRequests;
class SignInSessions;
class UserDefaults;
class VolumeView;

namespace ui {
class View;
class Window;
}

// The application delegate: runs the launch, owns the main window and the one capture screen for the life of
// the process, answers the life-cycle events and the entry points (the "zentrix" URLs, the lock-screen
// capture's hand-over), counts launches, migrates the photos of very old versions, and offers the services the
// screens it starts are handed (CaptureApplication, ProgressPopups). Push notifications and the support mail
// are parts of their own.
class ZentrixAppDelegate : public ui::ApplicationDelegate,
                           public ExportPopupRoute,
                           public CaptureApplication,
                           public ProgressPopups,
                           public std::enable_shared_from_this<ZentrixAppDelegate> {
public:
    // The screens and services the shell starts or hands over to, each built with its own subsystem.
    struct Neighbours {
        // The capture screen, handed the application (not retained) for what it and the screens it opens ask
        // of it.
        std::function<std::shared_ptr<CaptureScreen>(const std::string& nibName,
                                                     const std::weak_ptr<ZentrixAppDelegate>& application)>
            makeCaptureScreen;
        std::shared_ptr<OtherAppsUpdater> otherApps;
        std::shared_ptr<LockScreenContentImporter> lockScreenImporter;
        std::shared_ptr<ServerRequests> serverRequests;
        std::shared_ptr<SignInSessions> signIns;
    };

    explicit ZentrixAppDelegate(Neighbours neighbours);
    ~ZentrixAppDelegate() override;

    // The running application's delegate, or null.
    static ZentrixAppDelegate* current();

    static constexpr double launchNotificationDelay = 0.5;
    static constexpr const char* bundleIdentifier = "com.Tessaro.zentrix";
    static constexpr const char* urlScheme = "zentrix";
    // The system version from which the lock-screen capture exists.
    static constexpr int lockScreenCaptureSystemVersion = 18;

    // The system's calls.
    bool applicationDidFinishLaunchingWithOptions(ui::Application&, const plist::Dict& options) override;
    void applicationWillResignActive(ui::Application&) override;
    void applicationDidEnterBackground(ui::Application&) override;
    void applicationWillEnterForeground(ui::Application&) override;
    void applicationDidBecomeActive(ui::Application&) override;
    void applicationWillTerminate(ui::Application&) override;
    bool applicationOpenURL(ui::Application&, const std::string& url, const plist::Dict& options) override;
    bool applicationContinueUserActivity(ui::Application&, const ui::UserActivity& activity) override;
    // Portrait only for the spare window; the four orientations for any other (its screen decides).
    uint32_t applicationSupportedInterfaceOrientationsForWindow(ui::Application&, ui::Window* window) override;
    bool prefersStatusBarHidden() const { return true; }
    void dismissExportPopupOfReviewScreen() override;
    // The remote notifications' delegate.
    AppPushNotifications& pushNotifications() { return *m_push; }

    // Services for the screens it starts.
    const std::shared_ptr<CaptureScreen>& viewController() const { return m_viewController; }
    const std::shared_ptr<ui::Window>& window() const override { return m_window; }
    // A screen-sized, portrait window the start-up makes and keeps; never shown.
    const std::shared_ptr<ui::Window>& window2() const { return m_window2; }
    // The progress popup, centred on `hostView`: the activity indicator only when asked for. Made on first use
    // and kept; a popup already shown is removed first.
    void addPopup(bool showIndicator, const std::string& title, const std::string& message,
                  ui::View& hostView) override;
    // Takes the popup's view off its host inside a 1.0 s animation; the popup is kept.
    void removePopup() override;
    const std::shared_ptr<ScreenPopup>& objScreenPopup() const override { return m_objScreenPopup; }
    void setObjScreenPopup(std::shared_ptr<ScreenPopup> popup) { m_objScreenPopup = std::move(popup); }
    // Whether the host resolves and accepts a connection now; blocks for at most a short time-out.
    bool isReachable(const std::string& hostName) const override;
    // The Documents volume's total and free size and the home's size, in units of 2^30 bytes; total and free
    // are left as they are when the volume cannot be read. Measured now, on the calling thread. The last flag
    // is accepted and changes nothing.
    void getDiskSpaceGB(float& total, float& free, float& video, const std::function<void()>& completion = {},
                        bool cached = false);
    std::string getCurrentDeviceModel() const;
    // The support mail, when the device can send mail.
    void showIssueMailView();
    // The store's page for writing a review of the application.
    void gotoReviews() override;
    // Asks for notification permission and registers for remote notifications (the settings screen's
    // reminder).
    void registerForRemoteNotifications();
    // The legacy-photo migration; the capture screen runs it on the high-priority global queue.
    void updateDB() override;
    // Keeps the system's volume overlay off the screen and readies the shutter sound.
    void stopVolumeViewFromAppearing();
    // The window and the capture screen as its root.
    void startup();
    // Usage is not tracked at start-up.
    void trackTap() {}
    // The capture screen's self-timer check, unless a notification is being answered.
    void startTakingPics();

    bool isAppActive() const override { return m_isAppActive; }
    bool isRetinaDisplay() const { return m_isRetinaDisplay; }
    int cameraType() const { return m_cameraType; }
    void setCameraType(int type) override { m_cameraType = type; }
    bool photosLimitAlertActive() const { return m_photosLimitAlertActive; }
    void setPhotosLimitAlertActive(bool active) override { m_photosLimitAlertActive = active; }
    float initialvolume() const { return m_initialvolume; }
    void setInitialvolume(float volume) { m_initialvolume = volume; }
    bool captureDirectoryLoaded() const { return m_captureDirectoryLoaded; }
    void setCaptureDirectoryLoaded(bool loaded) { m_captureDirectoryLoaded = loaded; }
    bool gotPush() const { return m_push->gotPush(); }
    void setGotPush(bool got) { m_push->setGotPush(got); }
    LaunchCounter& launchCounter() { return m_launchCounter; }

private:
    UserDefaults& defaults() const;
    int systemMajorVersion() const;
    void importLockScreenContent();
    bool openCaptureAtLaunch();

    // The process's hold on the home, from the launch on: declared first, so that it goes last, after the screens.
    std::shared_ptr<HomeLock> m_homeLock;
    Neighbours m_neighbours;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ui::Window> m_window2;
    std::shared_ptr<CaptureScreen> m_viewController;
    std::shared_ptr<VolumeView> m_volumeView;   // made once, kept in the window
    std::shared_ptr<ScreenPopup> m_objScreenPopup;
    LaunchCounter m_launchCounter;
    std::shared_ptr<AppPushNotifications> m_push;
    const std::shared_ptr<SupportMailSheet> m_supportMail = std::make_shared<SupportMailSheet>();

    std::atomic<bool> m_isAppActive{false};   // the photo path reads it from its own queue
    bool m_isRetinaDisplay = false;
    int m_cameraType = 0;
    bool m_photosLimitAlertActive = false;
    bool m_generatesOrientationNotifications = false;
    bool m_captureDirectoryLoaded = false;
    float m_initialvolume = 0;
};

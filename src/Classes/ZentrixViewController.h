#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"
#include "src/Classes/CaptureNeighbours.h"
#include "src/Classes/CaptureScreen.h"
#include "src/Classes/CaptureSessionManager.h"
#include "src/Classes/CaptureState.h"
#include "src/Classes/ZentrixViewNib.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CaptureControls;
class CaptureShooting;
class CapturePreview;
namespace ui {
class NavigationController;
}
class LibraryScreen;
class SettingsScreen;

// The capture screen, the window's root for the life of the process: one facade over its parts (the camera
// session, the preview, the controls), which share one CaptureState. This class is the screen's own life
// cycle: creation (its view loads inside it), each appearance (capture mode, session start, status line,
// counters, preview aspect, orientation observer, the settings snapshot for the lock-screen side) and
// disappearance, opening the review, Library, Settings and More screens, the one alert handler, GPS, and the
// refresh after the lock screen's photos were imported. Main thread, except where CaptureScreen says otherwise.
class ZentrixViewController : public ui::ViewController,
                              public CaptureScreen,
                              public CaptureSessionDelegate,
                              public ui::AlertViewDelegate,
                              public services::LocationManagerDelegate {
    struct Token {};

public:
    // Alert tags the screen answers.
    static constexpr int tagTurboJoinRetry = 9941212;
    static constexpr int tagLowSpace = 999;
    static constexpr int tagMemoryLimit = 6633;
    // Screens open this long after the library button.
    static constexpr double reviewOpeningDelay = 0.1;
    // GPS started at launch stops this long after the screen was made; runs start it again.
    static constexpr double launchGPSDuration = 1.0;
    static constexpr double rotationDuration = 0.3;

    // Creation: the screen and its view, loaded on the way.
    static std::shared_ptr<ZentrixViewController> create(const std::string& nibName, CaptureNeighbours neighbours);
    ZentrixViewController(Token, const std::string& nibName, CaptureNeighbours neighbours);
    ~ZentrixViewController() override;

    CaptureState& state() { return m_state; }
    CaptureSessionManager& session() { return *m_session; }
    CapturePreview& preview() { return *m_preview; }
    CaptureControls& controls() { return *m_controls; }
    CaptureShooting& shooting() { return *m_shooting; }
    const ZentrixViewNib& nib() const { return m_nib; }

    // The platform's calls.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    uint32_t supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    bool prefersStatusBarHidden() const override { return true; }
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // Appearance
    void viewWillAppearContinue();
    void updateAppContext();
    void defineRotation(int64_t orientation);
    void deviceOrientationDidChange();
    void rotateButtonsToAngle(double radians);
    Size getAspectRatioForCurrentPreview() const;
    void setAspectRatio(uint64_t aspectRatio);
    void setOrientation(int64_t orientation);
    void moveControlsToPreview(bool toPreview);
    void setupCameraOrientationOnVideoConnection() override;
    Point convertToPointOfInterestFromViewCoordinates(Point viewPoint) const;
    void willResignActive();
    void handleLockedCaptureContent();

    // Other screens
    std::shared_ptr<LibraryScreen> lvc();
    void reviewPhotos();
    void openReviewController();
    void openLibraryController();
    void reviewButtonTouchDownEvent();
    void reviewButtonTouchUpOutsideEvent();
    void moreButtonDidTap();

    // Alerts: the limit alerts made at creation, and the one handler.
    const std::shared_ptr<ui::AlertView>& memAlertView() const { return m_memAlertView; }
    const std::shared_ptr<ui::AlertView>& picAlertView() const { return m_picAlertView; }
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // GPS
    void stopUpdatingGPS();
    const std::optional<services::Location>& loc() const { return m_loc; }
    const std::shared_ptr<services::LocationManager>& locationManager() const { return m_locationManager; }
    void locationManagerDidUpdateLocations(services::LocationManager&, const std::vector<services::Location>& locations) override;
    void locationManagerDidFailWithError(services::LocationManager&, const Error& error) override;

    // Counters and controls the appearance and the shell use.
    int64_t savedPhotosCount() const;
    bool shouldEnableReviewsButton() const;
    void setSavedImagesCount(int64_t count);
    void cleanUpResources();
    void showActivityIndicator();
    void hideActivityIndictor();
    void toggleTopButtonVisibility(bool hidden);
    void updateLibraryButtonThumb();
    void aeCamNoPermLbl(bool shown) override;

    // CaptureSessionDelegate
    void addNotifObservers() override;
    void setupPreviewLayer() override;
    void updateLensSwitchButtonTitle() override;
    void captureSessionDidStart() override;

    // CaptureScreen
    std::shared_ptr<ui::ViewController> viewController() override;
    std::shared_ptr<ReviewScreen> ric() override;
    bool isVisible() const override { return m_state.isVisible; }
    void setIsVisible(bool visible) override { m_state.isVisible = visible; }
    void setIsValidImageCaptureCall(bool valid) override { m_state.isValidImageCaptureCall = valid; }
    float actualDeviceBrightness() const override { return m_state.actualDeviceBrightness; }
    bool isBackCamera() const override { return m_state.isBackCamera; }
    bool resetTimer() override;
    bool sessionRunning() const override { return m_state.sessionRunning; }
    void Stop() override;
    bool hasCaptureSession() const override;
    bool isCaptureSessionRunning() const override;
    bool isSessionUnderConfiguration() const override { return m_state.isSessionUnderConfiguration; }
    void startCaptureSessionRunning() override;
    void stopCaptureSessionRunning() override;
    void aeAEFLabel(bool shown) override;
    void setPreviewLayerHidden(bool hidden) override;
    void camSwitch() override;
    void enableButtons() override;
    void setupCameraOrientation() override;
    bool canStartCapture() const override { return true; }
    void setCountContainerUserInteractionEnabled(bool enabled) override;
    void setShouldStartAutoOnAfterSessionReady(bool start) override { m_state.shouldStartAutoOnAfterSessionReady = start; }
    void setLocationPermission(bool permitted) override { m_state.locationPermission = permitted; }
    bool isTorchON() const override { return m_state.isTorchON; }
    void switchTorch(bool on) override;
    void showManualControls() override;
    void hideManualControls() override;
    void unlockManualControls() override;
    void showDialogs() override {}
    void startUpdatingGPS() override;
    bool checkForPhotosLimit() override;
    void checkForCountDown() override;
    void startCapturingPhotos() override;
    void setLaunchIn48MP(bool launch) override { m_state.launchIn48MP = launch; }
    void setCaptureSessionNeedsRefresh(bool refresh) override { m_state.captureSessionNeedsRefresh = refresh; }
    void performViewWillAppearOps() override;
    void setOpenLibraryAfterContentLoading(bool open) override { m_state.openLibraryAfterContentLoading = open; }
    void showMoreView() override;

private:
    std::shared_ptr<ZentrixViewController> self();
    void initWithNibName();
    void setCaptureMode();
    void applyDefaultResolution();
    void restartSessionAfterAppearance(const std::shared_ptr<av::CaptureSession>& session);
    void requestReviewIfDue();
    // Full screen in a navigation controller with a translucent bar, styled further by `style`.
    void presentInNavigation(const std::shared_ptr<ui::ViewController>& screen, bool pushAnimated,
                             const std::function<void(ui::NavigationController&)>& style);
    void closeOtherScreenOpening();
    void pauseRunForOtherScreen();
    void showLabel(std::shared_ptr<ui::Label>& label, std::shared_ptr<ui::Label> replacement);
    std::shared_ptr<ui::AlertView> makeLimitAlert(const std::string& title, const std::string& message,
                                                  std::vector<std::string> buttons, int tag);
    void notifyUnbuilt(const char* operation) const;

    CaptureNeighbours m_neighbours;
    CaptureState m_state;
    std::shared_ptr<CaptureSessionManager> m_session;
    std::unique_ptr<CapturePreview> m_preview;
    std::unique_ptr<CaptureControls> m_controls;
    std::unique_ptr<CaptureShooting> m_shooting;
    ZentrixViewNib m_nib;
    std::shared_ptr<ui::View> m_blackView;
    std::shared_ptr<ui::Label> m_camNoPermLabel;
    std::shared_ptr<ui::Label> m_aefLabel;

    std::shared_ptr<ReviewScreen> m_ric;
    std::shared_ptr<LibraryScreen> m_lvc;
    std::shared_ptr<SettingsScreen> m_moreAppsView;
    std::shared_ptr<ui::ViewController> m_moreView;

    std::shared_ptr<ui::AlertView> m_memAlertView;
    std::shared_ptr<ui::AlertView> m_picAlertView;
    std::shared_ptr<ui::AlertView> m_updateDBAlert;

    std::shared_ptr<services::LocationManager> m_locationManager;
    std::optional<services::Location> m_loc;

    std::vector<NotificationCenter::Token> m_lifeObservers;   // for the life of the screen
    std::optional<NotificationCenter::Token> m_sessionStartObserver;
    std::optional<NotificationCenter::Token> m_orientationObserver;   // while the screen is on screen
};

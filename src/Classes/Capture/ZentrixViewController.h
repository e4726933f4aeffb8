#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ViewController.h"
#include "src/Classes/Capture/CaptureNavigator.h"
#include "src/Classes/Capture/CaptureNeighbours.h"
#include "src/Classes/Capture/CapturePrompts.h"
#include "src/Classes/Capture/CaptureScreen.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Shooting/CaptureShooting.h"
#include "src/Classes/Capture/ZentrixViewNib.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class CaptureAlerts;
class CaptureControls;
class CaptureHolderLabels;
class CaptureLocation;
class CaptureManualControls;
class CaptureTorch;
class CaptureTurboHost;
class CapturePreview;
class CaptureReviewAccess;
class LibraryScreen;
namespace av {
class SampleBuffer;
}
namespace ui {
class AlertView;
}

// The capture screen, the window's root for the life of the process: one facade over its parts, each owning
// its concern: the camera session, the preview, the controls, the torch, the camera switch, the shooting, the
// navigator that opens the other screens, the alerts, the GPS, the review button with its counter and the
// notices on the holder. Each part is given only the views and calls it needs; ZentrixViewControllerParts.cpp
// makes and wires them. This class is the screen's own life cycle: creation (its view loads
// inside it), each appearance (capture mode, session start, status line, counters, preview aspect,
// orientation observer, the settings snapshot for the lock-screen side) and disappearance, and the refresh
// after the lock screen's photos were imported. Main thread, except where CaptureScreen says otherwise.
class ZentrixViewController : public ui::ViewController, public CaptureScreen, public CaptureSessionDelegate {
    struct Token {};

public:
    // Creation: the screen and its view, loaded on the way.
    static std::shared_ptr<ZentrixViewController> create(const std::string& nibName, CaptureNeighbours neighbours);
    ZentrixViewController(Token, const std::string& nibName, CaptureNeighbours neighbours);
    ~ZentrixViewController() override;

    CaptureState& state() { return m_state; }
    CaptureSessionManager& session() { return *m_session; }
    CapturePreview& preview() { return *m_preview; }
    CaptureControls& controls() { return *m_controls; }
    CaptureShooting& shooting() { return *m_shooting; }
    CaptureNavigator& navigator() { return *m_navigator; }
    CaptureAlerts& alerts() { return *m_alerts; }
    CaptureLocation& location() { return *m_location; }
    CameraSwitch& cameraSwitch() { return *m_cameraSwitch; }
    CaptureTorch& torch() { return *m_torch; }
    CaptureManualControls& manualControls() { return *m_manual; }
    CapturePrompts& prompts() { return *m_prompts; }
    const ZentrixViewNib& nib() const { return m_nib; }
    // No run, self-timer, photo in flight, auto-save or Turbo recording still being finished.
    bool shootingHasEnded();
    // The camera runs and its preview, shown on the screen, has a frame to draw (until then it is black).
    bool isShowingCameraFrames() const;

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
    void didBecomeActive();
    void disableButtons();
    void willResignActive();
    // Main thread: an import has brought the lock screen's shots into the store.
    void handleLockedCaptureContent();

    // Other screens (the navigator's)
    std::shared_ptr<LibraryScreen> lvc();
    void reviewPhotos();
    void openReviewController();
    void openLibraryController();
    void reviewButtonTouchDownEvent();
    void reviewButtonTouchUpOutsideEvent();
    void moreButtonDidTap();
    // The user guide over the capture screen, which it gives back its visibility as it closes.
    void openHelpScreen();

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
    void checkAndToggleFrontFlash(bool on);
    // Counters back to none (between runs: a run's delayed shot is keyed to its count).
    void resetSavedImagesCount();

    // The nib's start/stop button, kept out of sight: the stop look once a Turbo recording starts (with the
    // front camera's screen flash), a burst on touch-down and the controls' holder released when the finger
    // leaves it.
    void updateStartStopButton();
    void startStopButtonTouchDownEvent();
    void startStopButtonTouchUpOutsideEvent();
    // The shutter's look and the top buttons follow the run by themselves: nothing to change at a stop.
    void setStartButtonImagesForPreferences() {}
    void adjustTopButtonsAccordingToCaptureState() {}

    // The volume buttons are heard but take no photo.
    void addVolumeButtonHandlerEvents();
    void volumeChanged(const Notification&) {}

    // A photo of the older still-image output: its JPEG goes to the store as a standard photo.
    void photoCapturedWithSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer,
                                       const std::optional<Error>& error);
    // A soft tap in the hand.
    void provideHapticFeedback();
    // Continuous auto focus when the "Auto Focus" setting is on.
    void setAutoFocus();

    // CaptureSessionDelegate
    void addNotifObservers() override;
    void setupPreviewLayer() override;
    void updateLensSwitchButtonTitle() override;
    void updateTorchButton() override;
    void captureSessionDidStart() override;

    // CaptureScreen
    std::shared_ptr<ui::ViewController> viewController() override;
    std::shared_ptr<ReviewScreen> ric() override;
    bool isVisible() const override { return m_state.isVisible; }
    void setIsVisible(bool visible) override { m_state.isVisible = visible; }
    void setIsValidImageCaptureCall(bool valid) override { m_shooting->run().setValidImageCaptureCall(valid); }
    float actualDeviceBrightness() const override { return m_state.actualDeviceBrightness; }
    bool isBackCamera() const override { return m_session->flags().isBackCamera; }
    bool resetTimer() override;
    bool sessionRunning() const override { return m_shooting->run().sessionRunning(); }
    void Stop() override;
    bool hasCaptureSession() const override;
    bool isCaptureSessionRunning() const override;
    bool isSessionUnderConfiguration() const override { return m_session->flags().isSessionUnderConfiguration; }
    void startCaptureSessionRunning() override;
    void stopCaptureSessionRunning() override;
    void aeAEFLabel(bool shown) override;
    void setPreviewLayerHidden(bool hidden) override;
    void camSwitch() override;
    void enableButtons() override;
    void setupCameraOrientation() override;
    bool canStartCapture() const override { return true; }
    void setCountContainerUserInteractionEnabled(bool enabled) override;
    void setShouldStartAutoOnAfterSessionReady(bool start) override
    {
        m_shooting->run().setStartWhenSessionReady(start);
    }
    void setLocationPermission(bool permitted) override { m_state.locationPermission = permitted; }
    bool isTorchON() const override;
    void switchTorch(bool on) override;
    void showManualControls() override;
    void hideManualControls() override;
    void unlockManualControls() override;
    void showDialogs() override {}
    void startUpdatingGPS() override;
    bool checkForPhotosLimit() override;
    void openNewPhotoGroup() override;
    void checkForCountDown() override;
    void startCapturingPhotos() override;
    void setLaunchIn48MP(bool launch) override { m_session->setLaunchIn48MP(launch); }
    void setCaptureSessionNeedsRefresh(bool refresh) override { m_session->setNeedsRefresh(refresh); }
    void performViewWillAppearOps() override;
    void finishShootingBeforeQuit(double seconds) override;
    void setOpenLibraryAfterContentLoading(bool open) override { m_state.openLibraryAfterContentLoading = open; }
    void showMoreView() override;

private:
    std::shared_ptr<ZentrixViewController> self();
    // A callback that runs `method` on the screen while it lives.
    std::function<void()> callback(void (ZentrixViewController::*method)());
    void initWithNibName();
    // The parts the view needs, the parts that show things in the view once it is loaded, and the shooting
    // with the parts that drive it.
    void makeParts();
    void makeViewParts();
    void makeShootingParts();
    void setCaptureMode();
    void applyDefaultResolution();
    void restartSessionAfterAppearance(const std::shared_ptr<av::CaptureSession>& session);
    CaptureNavigator::Host navigatorHost();
    CapturePrompts::Host promptsHost();
    CameraSwitch::Host cameraSwitchHost();
    CaptureShooting::Host shootingHost();
    CaptureShooting::Views shootingViews() const;
    void makePointBoxes();
    void setButtonsEnabled(bool enabled);
    void closeOtherScreenOpening();
    void pauseRunForOtherScreen();
    void turnTorchOffForOtherScreen();

    CaptureNeighbours m_neighbours;
    CaptureState m_state;
    std::shared_ptr<CaptureSessionManager> m_session;
    std::unique_ptr<CapturePreview> m_preview;
    std::unique_ptr<CaptureControls> m_controls;
    std::unique_ptr<CaptureShooting> m_shooting;
    std::shared_ptr<CaptureNavigator> m_navigator;
    std::shared_ptr<CaptureAlerts> m_alerts;
    std::shared_ptr<CaptureLocation> m_location;
    std::unique_ptr<CaptureTorch> m_torch;
    std::shared_ptr<CameraSwitch> m_cameraSwitch;
    std::shared_ptr<CaptureManualControls> m_manual;
    std::shared_ptr<CapturePrompts> m_prompts;
    std::shared_ptr<CaptureTurboHost> m_turboHost;
    std::shared_ptr<CaptureReviewAccess> m_reviewAccess;
    std::unique_ptr<CaptureHolderLabels> m_holderLabels;
    ZentrixViewNib m_nib;
    std::shared_ptr<ui::View> m_blackView;

    std::shared_ptr<ui::AlertView> m_updateDBAlert;

    std::vector<NotificationCenter::Token> m_lifeObservers;   // for the life of the screen
    std::optional<NotificationCenter::Token> m_sessionStartObserver;
    std::optional<NotificationCenter::Token> m_orientationObserver;   // while the screen is on screen
};

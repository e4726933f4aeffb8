#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/ViewController.h"
#include "src/Classes/Capture/CaptureNeighbours.h"
#include "src/Classes/Capture/CaptureParts.h"
#include "src/Classes/Capture/CaptureScreen.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/OutsideRequests.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/ZentrixViewNib.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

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
// notices on the holder, the shutter inputs. Each part is given only the views and calls it needs; CaptureParts
// makes, wires and holds them. This class is the screen's own life cycle: creation (its view loads
// inside it), each appearance (capture mode, session start, status line, counters, preview aspect,
// orientation observer, the settings snapshot for the lock-screen side) and disappearance, the refresh after the
// lock screen's photos were imported, and the moments at which what was asked from outside the screen
// (OutsideRequests, which holds it) may be carried out. Main thread, except where CaptureScreen says otherwise.
class ZentrixViewController : public ui::ViewController, public CaptureScreen, public CaptureSessionDelegate {
    struct Token {};

public:
    // Creation: the screen and its view, loaded on the way.
    static std::shared_ptr<ZentrixViewController> create(const std::string& nibName, CaptureNeighbours neighbours);
    ZentrixViewController(Token, const std::string& nibName, CaptureNeighbours neighbours);
    ~ZentrixViewController() override;

    CaptureState& state() { return m_state; }
    CaptureSessionManager& session() { return m_parts->session(); }
    CapturePreview& preview() { return m_parts->preview(); }
    CaptureControls& controls() { return m_parts->controls(); }
    CaptureShooting& shooting() { return m_parts->shooting(); }
    CaptureNavigator& navigator() { return m_parts->navigator(); }
    CaptureAlerts& alerts() { return m_parts->alerts(); }
    CaptureLocation& location() { return m_parts->location(); }
    CameraSwitch& cameraSwitch() { return m_parts->cameraSwitch(); }
    CaptureTorch& torch() { return m_parts->torch(); }
    CaptureManualControls& manualControls() { return m_parts->manualControls(); }
    CapturePrompts& prompts() { return m_parts->prompts(); }
    OutsideRequests& outsideRequests() { return *m_outsideRequests; }
    const ZentrixViewNib& nib() const { return m_nib; }
    // No run, self-timer, photo in flight, auto-save or Turbo recording still being finished.
    bool shootingHasEnded();
    // The camera runs and its preview, shown on the screen, has a frame to draw (until then it is black).
    bool isShowingCameraFrames() const;
    // The screen is the one the person sees: the application active, no other screen or alert over it or on its way
    // up.
    bool showsTheCamera() const;

    // The platform's calls.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didDismissPresentedViewController() override;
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
    // The preview's turn for the stored orientation (the way back from it).
    AffineTransform getTransformForPreview() const;
    // The photo connection takes the stored orientation.
    void updateToCurrentOrientationAnimated(bool animated);
    // The screen's elements take `transform`, in a 0.4 s animation when animated.
    void updateViewToTransform(const AffineTransform& transform, bool animated);
    // The controls turn by themselves (rotateButtonsToAngle) and keep their places: nothing else turns or moves.
    void transformUIElementsWithTransform(const AffineTransform&) {}
    void adjustTopButtonFramesWithRotation(bool) {}
    // After a turn of the interface the manual panel and the activity indicator stand at the screen's centre.
    void didRotate(const Notification& notification);
    // The turn that counters the status bar's orientation; nothing takes it.
    AffineTransform applyCounterRotationTransform() const;
    void setupCameraOrientationOnVideoConnection() override;
    Point convertToPointOfInterestFromViewCoordinates(Point viewPoint) const;
    void didBecomeActive();
    void disableButtons();
    // The review, More and settings buttons take touches, or not.
    void enableButtons(bool enabled);
    // The review button and the counter area for where the run is (see CaptureReviewAccess).
    void updateReviewPhotosButton();
    void willResignActive();
    // Main thread: an import has brought the lock screen's shots into the store.
    void handleLockedCaptureContent();
    // A run has ended: what was asked for meanwhile from outside (the lock screen's review) may come now.
    void runEnded();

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
    // The overlay a first-use help would hang from.
    CaptureHelpHook& helpHook() { return m_parts->helpHook(); }
    // The application was opened from its control in the Control Center: the appearance does all there is.
    void performOpenFromControlActions() {}
    // Stops observing the session's start and drops the session, as the screen ends.
    void releaseSession();
    // The front camera of an older design, kept apart from the cameras the session uses (CaptureSessionManager),
    // and the application told that the front camera is in use. The telephoto and ultra-wide ones have nothing to
    // set up: the lens button reaches them through the session's camera list.
    void setupFrontCam();
    void setupTelephotoCam() {}
    void setupUltraWideCam() {}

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

    // The nib's start/stop button, kept out of sight (CaptureShutterInputs).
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
    void cameraInUseChanged(const std::shared_ptr<av::CaptureDevice>& left) override;
    void captureSessionDidStart() override;

    // CaptureScreen
    std::shared_ptr<ui::ViewController> viewController() override;
    std::shared_ptr<ReviewScreen> ric() override;
    bool isVisible() const override { return m_state.isVisible; }
    void setIsVisible(bool visible) override { m_state.isVisible = visible; }
    void setIsValidImageCaptureCall(bool valid) override;
    float actualDeviceBrightness() const override { return m_state.actualDeviceBrightness; }
    bool isBackCamera() const override;
    bool resetTimer() override;
    bool sessionRunning() const override;
    void Stop() override;
    bool hasCaptureSession() const override;
    bool isCaptureSessionRunning() const override;
    bool isSessionUnderConfiguration() const override;
    void startCaptureSessionRunning() override;
    void stopCaptureSessionRunning() override;
    void aeAEFLabel(bool shown) override;
    void setPreviewLayerHidden(bool hidden) override;
    void enableButtons() override;
    void setupCameraOrientation() override;
    bool canStartCapture() const override;
    void setCountContainerUserInteractionEnabled(bool enabled) override;
    void setLocationPermission(bool permitted) override { m_state.locationPermission = permitted; }
    bool isTorchON() const override;
    void switchTorch(bool on) override;
    // The switch button: dropped while a switch is under way.
    void camSwitch();
    void showManualControls() override;
    void hideManualControls() override;
    void unlockManualControls() override;
    void showDialogs() override {}
    void startUpdatingGPS() override;
    void joinNewestPhotoGroup();
    void checkForCountDown() override;
    // The nib's cancel button: the count-down ends, and the run it belongs to.
    void cancelCountDown();
    void startCapturingPhotos();
    void setLaunchIn48MP(bool launch) override;
    void setCaptureSessionNeedsRefresh(bool refresh) override;
    void performViewWillAppearOps() override;
    void finishShootingBeforeQuit(double seconds) override;
    // The settings button: Settings over the camera.
    void showMoreView();

    // CaptureOutsideRequests
    void askForRun() override;
    void askForCameraSwitch() override;
    void askForCamera(bool back) override;
    void askFor48MP() override;
    void askForReviewAfterImport() override;
    void askForSettings() override;

    // What the navigator asks as another screen opens: the review or Library (the torch goes off), the
    // Settings or More screen (a run pauses too).
    void closeOtherScreenOpening();
    void pauseRunForOtherScreen();
    void resumeRunAfterOtherScreen();
    // More's sheet has gone, and nothing else covers the camera: the screen under it neither disappeared nor
    // appears again.
    void moreClosed();
    // A moment at which what was asked from outside may be carried out, once what the main queue holds now has
    // run (a screen's dismissal ends there).
    void carryOutOutsideRequestsSoon();

private:
    std::shared_ptr<ZentrixViewController> self();
    void initWithNibName();
    void setCaptureMode();
    void applyDefaultResolution();
    void restartSessionAfterAppearance(const std::shared_ptr<av::CaptureSession>& session);
    void setButtonsEnabled(bool enabled);
    bool hasCamerasOnBothSides() const;
    void turnTorchOffForOtherScreen();
    void observeOpenedFromControl();
    OutsideRequests::Host outsideRequestsHost();
    // The 48 MP launch's session, unless an appearance has set it up already.
    void setUpFor48MP();

    CaptureNeighbours m_neighbours;
    CaptureState m_state;
    ZentrixViewNib m_nib;
    std::unique_ptr<CaptureParts> m_parts;
    std::shared_ptr<ui::View> m_blackView;

    std::unique_ptr<OutsideRequests> m_outsideRequests;
    std::shared_ptr<ui::AlertView> m_updateDBAlert;

    std::vector<NotificationCenter::Token> m_lifeObservers;   // for the life of the screen
    std::optional<NotificationCenter::Token> m_sessionStartObserver;
    std::optional<NotificationCenter::Token> m_openedFromControlObserver;
    std::optional<NotificationCenter::Token> m_orientationObserver;   // while the screen is on screen
};

#pragma once
#include <memory>

class ReviewScreen;

namespace ui {
class ViewController;
}

// What the application shell asks of the capture screen (ZentrixViewController): its place in the window, the
// life-cycle steps, the URL and lock-screen entries. All on the main thread, except the capture-session calls,
// which the shell also makes from the background-priority global queue.
class CaptureScreen {
public:
    virtual ~CaptureScreen() = default;

    // The screen as the window's root.
    virtual std::shared_ptr<ui::ViewController> viewController() = 0;
    // The review screen, made on first use.
    virtual std::shared_ptr<ReviewScreen> ric() = 0;

    virtual bool isVisible() const = 0;
    // The screens the capture screen opens set it visible again when they close.
    virtual void setIsVisible(bool visible) = 0;
    virtual void setIsValidImageCaptureCall(bool valid) = 0;
    virtual float actualDeviceBrightness() const = 0;
    virtual bool isBackCamera() const = 0;
    // Stops a running count-down; answers whether a self-timer was set for the run.
    virtual bool resetTimer() = 0;
    virtual bool sessionRunning() const = 0;
    virtual void Stop() = 0;

    // The capture session, when one exists; any thread.
    virtual bool hasCaptureSession() const = 0;
    virtual bool isCaptureSessionRunning() const = 0;
    virtual bool isSessionUnderConfiguration() const = 0;
    virtual void startCaptureSessionRunning() = 0;
    virtual void stopCaptureSessionRunning() = 0;

    virtual void aeAEFLabel(bool shown) = 0;
    virtual void setPreviewLayerHidden(bool hidden) = 0;
    virtual void camSwitch() = 0;
    virtual void enableButtons() = 0;
    virtual void setupCameraOrientation() = 0;
    virtual bool canStartCapture() const = 0;
    // The counter area under the library button.
    virtual void setCountContainerUserInteractionEnabled(bool enabled) = 0;
    virtual void setShouldStartAutoOnAfterSessionReady(bool start) = 0;
    virtual void setLocationPermission(bool permitted) = 0;
    virtual bool isTorchON() const = 0;
    virtual void switchTorch(bool on) = 0;
    virtual void showManualControls() = 0;
    virtual void hideManualControls() = 0;
    virtual void unlockManualControls() = 0;
    virtual void showDialogs() = 0;
    virtual void startUpdatingGPS() = 0;

    // Shooting from the URL entries.
    // Answers YES, and shows the limit alert, when the photo limit is reached.
    virtual bool checkForPhotosLimit() = 0;
    // A run begins here without the shutter: its photos get a group of their own, as the shutter's run does.
    virtual void openNewPhotoGroup() = 0;
    virtual void checkForCountDown() = 0;
    virtual void startCapturingPhotos() = 0;
    virtual void setLaunchIn48MP(bool launch) = 0;
    virtual void setCaptureSessionNeedsRefresh(bool refresh) = 0;
    virtual void performViewWillAppearOps() = 0;
    // The process ends: the stopped run's last photos are stored and its auto-save finished, waiting up to
    // `seconds` (real time); an auto-save still unfinished then goes on at the next start.
    virtual void finishShootingBeforeQuit(double seconds) = 0;

    // The lock-screen capture's hand-over.
    virtual void setOpenLibraryAfterContentLoading(bool open) = 0;
    virtual void showMoreView() = 0;
};

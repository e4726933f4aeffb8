#pragma once
#include <functional>
#include <memory>

#include "src/Classes/Capture/Shooting/PhotoAutoSaver.h"
#include "src/Classes/Capture/Shooting/PhotoCaptureProcessor.h"
#include "src/Classes/Capture/Shooting/ShootingRun.h"

class CaptureAlerts;
class CaptureControls;
class CaptureHelpHook;
class CaptureLocation;
class CaptureSessionManager;
struct CaptureState;

namespace ui {
class Button;
class ImageView;
class Label;
class View;
}

// The capture screen's shooting: the run controller, the still-photo path and the auto-save, wired to the
// screen's session, controls, alerts, GPS and photo store. Main thread.
class CaptureShooting : public ShootingRunHost, public PhotoCaptureClient {
public:
    // What the shooting needs of the rest of the screen, beside the parts it is given.
    struct Host {
        // The frames of the kept Turbo recording.
        std::function<int64_t()> turboFramesCount;
        std::function<void(int64_t)> setSavedImagesCount;
        // The screen's buttons, while the saving panel is up and after.
        std::function<void(bool)> setButtonsEnabled;
        // The library button, the counter area and the thumbnail follow what is stored now.
        std::function<void()> refreshReviewAccess;
        std::function<void()> setupCameraOrientation;
        // The camera switch a shot in flight held back, and the front camera's screen flash.
        std::function<bool()> cameraSwitchWaiting;
        std::function<void()> runCameraSwitch;
        std::function<bool()> cameraSwitchRunning;
        // The switch under way has stopped the run to start it again on the other camera.
        std::function<bool()> runGoesOnAfterCameraSwitch;
        std::function<void(bool)> checkAndToggleFrontFlash;
        std::function<void()> updateStartStopButton;
        // Continuous auto focus when the "Auto Focus" setting is on, unless focus and exposure are locked.
        std::function<void()> setAutoFocusUnlessLocked;
        // The application is in the foreground (true without an application).
        std::function<bool()> isAppActive;
        // A run has stopped (none: nothing to tell).
        std::function<void()> runEnded;
    };
    // The screen's views the shooting shows things in.
    struct Views {
        std::shared_ptr<ui::View> root;                  // the stealth overlay goes over everything
        std::shared_ptr<ui::View> holder;                // and covers the controls' holder
        std::shared_ptr<ui::Button> moreButton;          // hidden during a run, out of reach while shooting
        std::shared_ptr<ui::ImageView> countDownImage;   // the self-timer's count
        std::shared_ptr<ui::Button> cancelCountDown;     // hidden once shooting begins
        std::shared_ptr<ui::View> savingPanel;           // the auto-save's panel
        std::shared_ptr<ui::View> savingPanelBox;        // its inner box
        std::shared_ptr<ui::ImageView> savingPanelBackground;
        std::shared_ptr<ui::Label> savingPanelTitle;
        std::shared_ptr<ui::Button> savingPanelCancel;
    };
    struct Parts {
        Host host;
        Views views;
        CaptureSessionManager& session;
        CaptureControls& controls;
        const CaptureState& state;   // the machine identifier
        CaptureLocation& location;
        CaptureAlerts& alerts;
        CaptureHelpHook& helpHook;   // run at the end of a run and of an auto-save
    };
    explicit CaptureShooting(Parts parts);
    ~CaptureShooting() override;

    ShootingRun& run() { return m_run; }
    PhotoCaptureProcessor& photos() { return *m_photos; }
    PhotoAutoSaver& autoSaver() { return m_autoSaver; }
    // A stopped run's auto-save waits for its last photos to be stored.
    bool autoSaveStarting() const { return m_autoSaveStarting; }
    // No run, count-down, photo in flight or auto-save is left.
    bool isIdle();
    // The saving panel's Cancel: the panel goes, the photos still queued are not saved, the buttons take touches.
    void cancelTSClone();

    // ShootingRunHost
    bool requestPhoto() override;
    bool isAppActive() const override;
    void setupCameraOrientation() override { m_parts.host.setupCameraOrientation(); }
    bool cameraSwitchWaiting() const override { return m_parts.host.cameraSwitchWaiting(); }
    void runCameraSwitch() override { m_parts.host.runCameraSwitch(); }
    bool photoInFlight() const override { return m_photos->takingPhoto(); }
    bool cameraSwitchRunning() const override { return m_parts.host.cameraSwitchRunning(); }
    bool runGoesOnAfterCameraSwitch() const override { return m_parts.host.runGoesOnAfterCameraSwitch(); }
    bool cameraReady() const override;
    int64_t savedPhotosCount() const override;
    int64_t photosOnTheirWay() const override;
    void openNewPhotoGroup() override;
    void joinNewestPhotoGroup() override;
    bool canStartCapture() const override;
    std::optional<DiskSpace> diskSpace() const override;
    bool startTurboRecordingIfSelected(TurboFramesAllowed allowed) override;
    bool turboRecording() const override;
    void stopTurboRecordingIfRecording() override;
    void runDidStart() override;
    void shootingDidBegin() override;
    void runDidStop(bool captureError) override;
    void showCountDownImage(const std::string& name) override;
    void addStealthModeView() override;
    void removeStealthModeView() override;
    void checkAndToggleFrontFlash(bool on) override { m_parts.host.checkAndToggleFrontFlash(on); }
    void updateStartStopButton() override { m_parts.host.updateStartStopButton(); }
    void setFocusForShooting() override { m_parts.host.setAutoFocusUnlessLocked(); }
    void updateCounters(int64_t iCount) override;
    void showPhotosLimitAlert(bool defaultLimit) override;
    void showLowSpaceWarning() override;
    void showOKAlert(const std::string& title, const std::string& message) override;
    void showStoreFailureAlert(const std::string& title, const std::string& message) override;
    void whenShotsSettled(std::function<void()> block) override { m_photos->whenSettled(std::move(block)); }
    void rebuildSession(std::function<void()> completion) override;
    bool captureError() const override;
    void setCaptureError(bool failed) override;
    void startAutoSave() override;
    void logEvent(const std::string& name, const plist::Dict& parameters) override;

    // PhotoCaptureClient
    StillPhotoRequest stillPhotoRequest() const override;
    bool waitsForScreenFlash() const override;
    std::optional<services::Location> taggingLocation() const override;
    void photoStored(const std::shared_ptr<PhotoItem>& item) override;

private:
    // The photo limit counts the Turbo recording's frames, not the photos in the store.
    bool limitCountsTurboFrames() const;
    void setOtherScreenButtonsEnabled(bool enabled);
    void showSavingPanel(size_t count);
    void hideSavingPanel();
    // The auto-save ended with `title` and `message` to tell (none when all went well): one alert with the run's
    // store failure held for it when both are a full disk, else each of its own.
    void autoSaveEnded(std::optional<std::pair<std::string, std::string>> notice);

    Parts m_parts;
    // Its end waits for what it runs, serving the main queue meanwhile: it goes after the auto-saver, whose
    // library answers it would otherwise hand to a screen half gone.
    std::shared_ptr<dispatch::SerialQueue> m_thumbnailQueue = dispatch::SerialQueue::create("library-thumbnail");
    ShootingRun m_run;
    std::shared_ptr<PhotoCaptureProcessor> m_photos;
    PhotoAutoSaver m_autoSaver;
    bool m_autoSaveStarting = false;
    // The run's notice of shots not written, held while its auto-save is starting or saving: (title, message).
    std::optional<std::pair<std::string, std::string>> m_heldStoreFailure;
    bool m_thumbnailUpdatePending = false;   // main thread: a thumbnail is being made
    bool m_thumbnailWanted = false;          // main thread: a photo came since it started
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

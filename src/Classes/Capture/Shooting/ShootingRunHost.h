#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/PlistValue.h"
#include "src/Classes/TurboRecorder/TurboFramesAllowed.h"

// What a shooting run asks of the capture screen it runs on: the shot itself, the screen's controls and
// overlays, its alerts, and the camera and photo store behind it. Main thread.
class ShootingRunHost {
public:
    virtual ~ShootingRunHost() = default;

    // Asks the photo output for one photo, answering whether it was asked; may throw PlatformException as the
    // platform raises.
    virtual bool requestPhoto() = 0;
    virtual bool isAppActive() const = 0;
    // The device's current orientation goes to the photo connection, so the run's photos stand as it is held.
    virtual void setupCameraOrientation() = 0;
    // A camera switch waits for the current photo: it runs instead of the next shot.
    virtual bool cameraSwitchWaiting() const = 0;
    virtual void runCameraSwitch() = 0;
    // A photo asked for has not yet come back from the camera: a waiting switch would be put off again.
    virtual bool photoInFlight() const = 0;
    virtual bool cameraSwitchRunning() const = 0;
    // A camera switch stops the run to start it again once the other camera runs (a run lit by the torch): that
    // stop is not the run's end.
    virtual bool runGoesOnAfterCameraSwitch() const = 0;
    // The camera's session runs and can take a photo (not while it is stopped or reconfigured for a switch).
    virtual bool cameraReady() const = 0;

    // What the limit counts: what the run under way (or the one about to start) stores into, the frames of the
    // Turbo recording for a run that records one, else all stored photos.
    virtual int64_t savedPhotosCount() const = 0;
    // Photos asked of the camera, by any run, that are neither in the store nor failed yet: they count against
    // the limit of a run that stores photos too. One leaves this count only once the store counts it, so reading
    // this first and the stored photos second never misses a photo.
    virtual int64_t photosOnTheirWay() const = 0;
    // The next stored photo opens a new photo group.
    virtual void openNewPhotoGroup() = 0;
    // A run started without the shutter: its photos join the group the store files them in (the newest), which
    // the auto-save's record of the run must cover as it does a new group.
    virtual void joinNewestPhotoGroup() = 0;
    // Whether a run may start: not with a camera the person refused, which takes no photo.
    virtual bool canStartCapture() const = 0;
    // Free and total bytes of the documents volume; none when they cannot be read.
    struct DiskSpace {
        double freeBytes = 0;
        double totalBytes = 0;
    };
    virtual std::optional<DiskSpace> diskSpace() const = 0;

    // Turbo: starts a recording of at most the frames allowed when Turbo mode applies (back camera), answering
    // whether it did; whether one records (the run takes no still photo then); stops one.
    virtual bool startTurboRecordingIfSelected(TurboFramesAllowed allowed) = 0;
    virtual bool turboRecording() const = 0;
    virtual void stopTurboRecordingIfRecording() = 0;

    // Controls and overlays.
    virtual void runDidStart() = 0;        // recording look of the capture button, More hidden, idle timer off
    virtual void shootingDidBegin() = 0;   // the More and settings buttons disabled
    // Idle look, More shown, the More and settings buttons enabled, idle timer on.
    virtual void runDidStop(bool captureError) = 0;
    virtual void showCountDownImage(const std::string& name) = 0;   // empty clears it
    virtual void addStealthModeView() = 0;
    virtual void removeStealthModeView() = 0;
    virtual void checkAndToggleFrontFlash(bool on) = 0;
    // A Turbo recording starts: the front camera's screen flash and the start/stop button's stop look.
    virtual void updateStartStopButton() = 0;
    virtual void setFocusForShooting() = 0;            // automatic focus unless focus and exposure are locked
    virtual void updateCounters(int64_t iCount) = 0;   // count label and icon badge

    // Alerts.
    virtual void showPhotosLimitAlert(bool defaultLimit) = 0;   // unless one is up
    virtual void showLowSpaceWarning() = 0;
    virtual void showOKAlert(const std::string& title, const std::string& message) = 0;
    // The notice of shots that could not be written (a full disk): the screen may join it with the auto-save's
    // notice of the same cause, so one cause gets one alert.
    virtual void showStoreFailureAlert(const std::string& title, const std::string& message)
    {
        showOKAlert(title, message);
    }
    // Runs `block` on the main queue once every shot asked for so far is stored or failed, its live-photo movie
    // included (at once where nothing is in flight).
    virtual void whenShotsSettled(std::function<void()> block) { block(); }

    // The session is built again; `completion` runs on the main queue once it is.
    virtual void rebuildSession(std::function<void()> completion) = 0;
    // The session's record of a failed capture, which the next build clears.
    virtual bool captureError() const = 0;
    virtual void setCaptureError(bool failed) = 0;
    // The saving of the stopped run's photos to the photo library.
    virtual void startAutoSave() = 0;
    virtual void logEvent(const std::string& name, const plist::Dict& parameters = {}) = 0;
};

#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/PlatformException.h"
#include "src/Classes/Capture/Shooting/ShootingRunHost.h"

// Records what the run asks of the screen; a requested photo is "captured" only when the test says so.
struct RecordingHost : ShootingRunHost {
    int requests = 0;
    int groupsOpened = 0;
    int64_t storedPhotos = 0;
    double freeBytes = 50.0 * 1073741824;
    bool throwOnRequest = false;
    bool withoutOutput = false;   // the screen has no photo output to ask
    int autoSaves = 0;
    int lowSpaceWarnings = 0;
    std::vector<bool> limitAlerts;     // defaultLimit of each
    std::vector<std::string> alerts;   // OK alert titles
    std::vector<std::string> countDownImages;
    std::vector<std::function<void()>> pendingRebuilds;
    std::vector<double> requestTimes;

    std::function<void()> onRequest;
    std::function<void()> onNewGroup;

    bool requestPhoto() override
    {
        if (throwOnRequest)
            throw PlatformException(InvalidArgumentException, "no active video connection");
        if (withoutOutput)
            return false;
        ++requests;
        ++inFlight;
        requestTimes.push_back(dispatch::RunLoop::main().now());
        if (onRequest)
            onRequest();
        return true;
    }
    bool isAppActive() const override { return true; }
    void setupCameraOrientation() override {}
    bool switchingCamera = false;
    bool switchWaiting = false;   // a switch waits for the photo in flight
    bool cameraSwitchWaiting() const override { return switchWaiting; }
    void runCameraSwitch() override {}
    bool photoInFlight() const override { return false; }
    bool cameraSwitchRunning() const override { return switchingCamera; }
    bool switchRestartsRun = false;
    bool runGoesOnAfterCameraSwitch() const override { return switchRestartsRun; }
    bool ready = true;
    bool cameraReady() const override { return ready; }
    int64_t savedPhotosCount() const override { return storedPhotos; }
    int64_t inFlight = 0;                  // asked for, and not yet stored or failed as the test says
    std::function<int64_t()> onTheirWay;   // the real photo path's count, where a test has one
    int64_t photosOnTheirWay() const override { return onTheirWay ? onTheirWay() : inFlight; }
    void openNewPhotoGroup() override
    {
        ++groupsOpened;
        if (onNewGroup)
            onNewGroup();
    }
    int groupsJoined = 0;
    void joinNewestPhotoGroup() override { ++groupsJoined; }
    bool cameraAllowed = true;
    bool canStartCapture() const override { return cameraAllowed; }
    std::optional<DiskSpace> diskSpace() const override { return DiskSpace{freeBytes, 64.0 * 1073741824}; }
    bool turboOn = false;   // a run records a Turbo movie
    bool recording = false;
    TurboFramesAllowed framesAllowed;
    bool startTurboRecordingIfSelected(TurboFramesAllowed allowed) override
    {
        framesAllowed = allowed;
        recording = turboOn;
        return recording;
    }
    bool turboRecording() const override { return recording; }
    void stopTurboRecordingIfRecording() override { recording = false; }
    void runDidStart() override {}
    void shootingDidBegin() override {}
    std::vector<bool> stops;   // whether each run ended as a failed one
    void runDidStop(bool failed) override { stops.push_back(failed); }
    void showCountDownImage(const std::string& name) override
    {
        if (!name.empty())
            countDownImages.push_back(name);
    }
    void addStealthModeView() override {}
    void removeStealthModeView() override {}
    void checkAndToggleFrontFlash(bool) override {}
    void updateStartStopButton() override {}
    void setFocusForShooting() override {}
    void updateCounters(int64_t) override {}
    void showPhotosLimitAlert(bool defaultLimit) override { limitAlerts.push_back(defaultLimit); }
    void showLowSpaceWarning() override { ++lowSpaceWarnings; }
    bool captureFailed = false;
    bool captureError() const override { return captureFailed; }
    void setCaptureError(bool failed) override { captureFailed = failed; }
    std::vector<std::string> messages;   // OK alert messages
    void showOKAlert(const std::string& title, const std::string& message) override
    {
        alerts.push_back(title);
        messages.push_back(message);
    }
    // How the screen waits for the shots in flight; at once without one.
    std::function<void(std::function<void()>)> settle;
    void whenShotsSettled(std::function<void()> block) override
    {
        if (settle)
            settle(std::move(block));
        else
            block();
    }
    void rebuildSession(std::function<void()> completion) override { pendingRebuilds.push_back(std::move(completion)); }
    void startAutoSave() override { ++autoSaves; }
    void logEvent(const std::string&, const plist::Dict&) override {}
};

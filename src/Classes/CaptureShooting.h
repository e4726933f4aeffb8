/*
 * Declares CaptureShooting, which owns the run controller, the still-photo processor and the
 * auto-saver, and is itself the host and client those parts call back into. The screen reaches
 * these parts through run(), photos() and autoSaver(). The camera-switch, Turbo-stop, front-flash
 * and focus hooks are empty here, and both camera-switch queries return false, so a run never
 * waits on a switch.
 */
#pragma once
#include <memory>

#include "src/Classes/PhotoAutoSaver.h"
#include "src/Classes/PhotoCaptureProcessor.h"
#include "src/Classes/ShootingRun.h"

class ZentrixViewController;

namespace ui {
class AlertView;
}

// The capture screen's shooting: the run controller, the still-photo path and the auto-save, wired to the
// screen's session, controls, alerts and photo store. Main thread.
class CaptureShooting : public ShootingRunHost, public PhotoCaptureClient {
public:
    explicit CaptureShooting(ZentrixViewController& screen);
    ~CaptureShooting() override;

    ShootingRun& run() { return m_run; }
    PhotoCaptureProcessor& photos() { return *m_photos; }
    PhotoAutoSaver& autoSaver() { return m_autoSaver; }

    // ShootingRunHost
    void requestPhoto() override;
    bool isAppActive() const override;
    // Always false, so ShootingRun never takes its camera-switch path through this host.
    bool cameraSwitchWaiting() const override { return false; }
    void runCameraSwitch() override {}
    bool cameraSwitchRunning() const override { return false; }
    int64_t savedPhotosCount() const override;
    void openNewPhotoGroup() override;
    std::optional<DiskSpace> diskSpace() const override;
    bool startTurboRecordingIfSelected() override;
    void stopTurboRecordingIfRecording() override {}
    void runDidStart() override;
    void shootingDidBegin() override;
    void runDidStop(bool captureError) override;
    void showCountDownImage(const std::string& name) override;
    void addStealthModeView() override;
    void removeStealthModeView() override;
    void checkAndToggleFrontFlash(bool) override {}
    void setFocusForShooting() override {}
    void updateCounters(int64_t iCount) override;
    void showPhotosLimitAlert(bool defaultLimit) override;
    void showLowSpaceWarning() override;
    void showOKAlert(const std::string& title, const std::string& message) override;
    void rebuildSession(std::function<void()> completion) override;
    void startAutoSave() override;
    void logEvent(const std::string& name, const plist::Dict& parameters) override;

    // PhotoCaptureClient
    StillPhotoRequest stillPhotoRequest() const override;
    bool waitsForScreenFlash() const override;
    std::optional<services::Location> taggingLocation() const override;
    void photoStored(const std::shared_ptr<PhotoItem>& item) override;

    // Marks the stealth overlay in the nib's root view, so addStealthModeView can find an existing
    // overlay and removeStealthModeView can find the one to remove.
    static constexpr int stealthViewTag = 1974;

private:
    ZentrixViewController& m_screen;
    // Must stay declared before m_photos, because the processor is created from this run in the
    // constructor's initialiser list.
    ShootingRun m_run;
    std::shared_ptr<PhotoCaptureProcessor> m_photos;
    PhotoAutoSaver m_autoSaver;
    // Holds the most recent low-space alert so it stays alive while it is on screen.
    std::shared_ptr<ui::AlertView> m_lowSpaceAlert;
    // Released together with this object; deferred callbacks keep only a weak_ptr to it and skip
    // their work once it is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

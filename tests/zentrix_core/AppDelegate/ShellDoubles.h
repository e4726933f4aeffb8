/*
 * Test doubles for the shell's neighbours, each recording into one shared CallLog the calls the
 * shell makes of it, so a test can compare the exact sequence of strings. A boolean argument
 * becomes a ":YES" or ":NO" suffix, and a few calls carry their argument, such as a URL or a
 * token's length. The capture-screen double also answers the shell's questions from public atomic
 * fields, which a test sets before driving the shell. It owns a review-screen double that writes
 * into the same log. The log is guarded by a mutex because the shell reaches some neighbours from
 * background queues.
 */
#pragma once
#include "platform/ui/app/ViewController.h"
#include "src/Classes/Capture/CaptureScreen.h"
#include "src/Classes/LockScreen/LockScreenContentImporter.h"
#include "src/Classes/MakerServer/OtherAppsUpdater.h"
#include "src/Classes/MakerServer/ServerRequests.h"
#include "src/Classes/Review/ReviewScreen.h"
#include "src/Classes/SignIns/SignInSessions.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The calls the shell makes of its neighbours, in the order they came, from any thread.
class CallLog {
public:
    // Appends, then hands the hook the entry just stored, still under the lock. A hook must
    // therefore not call back into this log, because the std::mutex is not recursive.
    void add(std::string call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
        if (m_onCall)
            m_onCall(m_calls.back());
    }
    // Returns a copy, so the caller can iterate over it while other threads keep adding.
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    // Matches whole entries only, so "askForRun" is not found when the log holds only
    // "setCountContainerUserInteractionEnabled:NO".
    bool contains(const std::string& call) const
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_calls.begin(), m_calls.end(), call) != m_calls.end();
    }
    // Empties the entries but keeps the hook set by setOnCall.
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // Runs, under the log's lock, at each call (a test reads the world at that moment).
    void setOnCall(std::function<void(const std::string&)> onCall)
    {
        std::lock_guard lock(m_mutex);
        m_onCall = std::move(onCall);
    }

private:
    // Mutable so that the const readers calls() and contains() can lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::function<void(const std::string&)> m_onCall;
};

// The review screen reached through the capture screen's ric(); only the calls that act are
// logged.
class RecordingReviewScreen : public ui::ViewController, public ReviewScreen {
public:
    explicit RecordingReviewScreen(std::shared_ptr<CallLog> log)
        : ui::ViewController("reviewImages"), m_log(std::move(log))
    {
    }
    std::shared_ptr<ui::ViewController> viewController() override
    {
        // Casts to the ViewController base, which is the one of the two bases the shell's window
        // and presentation code deal in.
        return std::static_pointer_cast<ui::ViewController>(shared_from_this());
    }
    void dismissExportPopup() override { m_log->add("dismissExportPopup"); }
    // The argument is logged, so a show and a hide can be told apart.
    void aeSetupView(bool show) override { m_log->add(show ? "aeSetupView:YES" : "aeSetupView:NO"); }
    // The argument is ignored; only the call itself is recorded.
    void updateWithFolderContents(bool) override { m_log->add("updateWithFolderContents"); }
    void resetFilters() override { m_log->add("resetFilters"); }

private:
    std::shared_ptr<CallLog> m_log;
};

// The capture screen as the shell sees it: answers from settable state, records every call that acts.
class RecordingCaptureScreen : public ui::ViewController, public CaptureScreen {
    // Members are initialized in declaration order whatever the constructor lists, so this must
    // come before review, whose default initializer copies it.
    std::shared_ptr<CallLog> m_log;   // first, so that the members below may use it

public:
    explicit RecordingCaptureScreen(std::shared_ptr<CallLog> log, std::string nibName)
        : ui::ViewController(std::move(nibName)), m_log(std::move(log))
    {
    }

    // Atomic because the shell reads these from background queues while the test thread writes
    // them between steps; each one is the answer of the matching getter below.
    std::atomic<bool> visible{true};
    std::atomic<bool> backCamera{true};
    std::atomic<bool> runInProgress{false};
    std::atomic<bool> sessionExists{true};
    // Also changed by start/stopCaptureSessionRunning, so a restarted session reads as running on
    // the next check.
    std::atomic<bool> sessionIsRunning{false};
    std::atomic<bool> underConfiguration{false};
    std::atomic<bool> captureAllowed{true};
    std::atomic<bool> torchOn{false};
    std::atomic<bool> countDownWasSet{false};
    // Reported as actualDeviceBrightness(); a test sets it to see which brightness the shell puts
    // back on the screen.
    std::atomic<float> brightness{0.7f};
    std::shared_ptr<RecordingReviewScreen> review = std::make_shared<RecordingReviewScreen>(m_log);

    std::shared_ptr<ui::ViewController> viewController() override
    {
        return std::static_pointer_cast<ui::ViewController>(shared_from_this());
    }
    // Always the same review object, so calls made through it land in the same log.
    std::shared_ptr<ReviewScreen> ric() override { return review; }

    bool isVisible() const override { return visible; }
    void setIsVisible(bool value) override { visible = value; }
    void setIsValidImageCaptureCall(bool valid) override { record("setIsValidImageCaptureCall", valid); }
    float actualDeviceBrightness() const override { return brightness; }
    bool isBackCamera() const override { return backCamera; }
    // Logs the reset, then reports whether a count-down was set, as a test chose through
    // countDownWasSet.
    bool resetTimer() override
    {
        m_log->add("resetTimer");
        return countDownWasSet;
    }
    // Reports a shooting run (runInProgress), which is separate from whether the capture session
    // runs (sessionIsRunning).
    bool sessionRunning() const override { return runInProgress; }
    void Stop() override { m_log->add("Stop"); }

    bool hasCaptureSession() const override { return sessionExists; }
    bool isCaptureSessionRunning() const override { return sessionIsRunning; }
    bool isSessionUnderConfiguration() const override { return underConfiguration; }
    void startCaptureSessionRunning() override
    {
        // State changes before the log entry, so a hook or a runUntil that fires on the entry
        // already sees the session running.
        sessionIsRunning = true;
        m_log->add("startCaptureSessionRunning");
    }
    void stopCaptureSessionRunning() override
    {
        sessionIsRunning = false;
        m_log->add("stopCaptureSessionRunning");
    }

    void aeAEFLabel(bool shown) override { record("aeAEFLabel", shown); }
    void setPreviewLayerHidden(bool hidden) override { record("setPreviewLayerHidden", hidden); }
    void enableButtons() override { m_log->add("enableButtons"); }
    void setupCameraOrientation() override { m_log->add("setupCameraOrientation"); }
    bool canStartCapture() const override { return captureAllowed; }
    void setCountContainerUserInteractionEnabled(bool enabled) override
    {
        record("setCountContainerUserInteractionEnabled", enabled);
    }
    void setLocationPermission(bool permitted) override { record("setLocationPermission", permitted); }
    bool isTorchON() const override { return torchOn; }
    void switchTorch(bool on) override { record("switchTorch", on); }
    void showManualControls() override { m_log->add("showManualControls"); }
    void hideManualControls() override { m_log->add("hideManualControls"); }
    void unlockManualControls() override { m_log->add("unlockManualControls"); }
    void showDialogs() override { m_log->add("showDialogs"); }
    void startUpdatingGPS() override { m_log->add("startUpdatingGPS"); }

    void checkForCountDown() override { m_log->add("checkForCountDown"); }
    void setLaunchIn48MP(bool launch) override { record("setLaunchIn48MP", launch); }
    void setCaptureSessionNeedsRefresh(bool refresh) override { record("setCaptureSessionNeedsRefresh", refresh); }
    void performViewWillAppearOps() override { m_log->add("performViewWillAppearOps"); }
    // The wait time is not recorded.
    void finishShootingBeforeQuit(double) override { m_log->add("finishShootingBeforeQuit"); }
    void askForRun() override { m_log->add("askForRun"); }
    void askForCameraSwitch() override { m_log->add("askForCameraSwitch"); }
    // The side is encoded in the entry, e.g. askForCamera(true) logs "askForCamera:back".
    void askForCamera(bool back) override { m_log->add(back ? "askForCamera:back" : "askForCamera:front"); }
    void askFor48MP() override { m_log->add("askFor48MP"); }
    void askForReviewAfterImport() override { m_log->add("askForReviewAfterImport"); }
    void askForSettings() override { m_log->add("askForSettings"); }

private:
    // Builds "name:YES" or "name:NO"; record("switchTorch", true) logs "switchTorch:YES".
    void record(const char* name, bool value) { m_log->add(std::string(name) + ":" + (value ? "YES" : "NO")); }
};

class RecordingOtherApps : public OtherAppsUpdater {
public:
    explicit RecordingOtherApps(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}
    void updateApps() override { m_log->add("updateApps"); }

private:
    std::shared_ptr<CallLog> m_log;
};

class RecordingLockScreenImporter : public LockScreenContentImporter {
public:
    explicit RecordingLockScreenImporter(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}
    // Records the request only; the completion it is given is not run here.
    void retrieveCapturedContentWithCompletion(std::function<void()>) override
    {
        m_log->add("retrieveCapturedContent");
    }

private:
    std::shared_ptr<CallLog> m_log;
};

class RecordingServerRequests : public ServerRequests {
public:
    explicit RecordingServerRequests(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}
    // Holds a copy of the last options handed over, for comparison with what the launch was given.
    plist::Dict launchOptions;
    void handleLaunchOptions(const plist::Dict& options) override
    {
        launchOptions = options;
        m_log->add("handleLaunchOptions");
    }
    void getPromoLinks() override { m_log->add("getPromoLinks"); }
    void getPromo2Links() override { m_log->add("getPromo2Links"); }
    // Logs only the token's byte count; a 32-byte token gives "didRegister:32".
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) override
    {
        m_log->add("didRegister:" + std::to_string(token.size()));
    }
    void didReceiveRemoteNotification(const plist::Dict&) override { m_log->add("didReceiveRemoteNotification"); }

private:
    std::shared_ptr<CallLog> m_log;
};

class RecordingSignIns : public SignInSessions {
public:
    explicit RecordingSignIns(std::shared_ptr<CallLog> log) : m_log(std::move(log)) {}
    // What handleOpenURL answers; a test sets it to false to see a URL declined.
    bool handles = true;
    void authorizeFlickr() override { m_log->add("authorizeFlickr"); }
    bool handleOpenURL(const std::string& url) override
    {
        // The full URL goes into the entry, so a test can check which URL was passed on.
        m_log->add("handleOpenURL:" + url);
        return handles;
    }
    // Prefixed so it cannot be mistaken for an entry from another neighbour.
    void applicationDidBecomeActive() override { m_log->add("signIns.applicationDidBecomeActive"); }

private:
    std::shared_ptr<CallLog> m_log;
};

#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Result.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Shooting/ShootingRunHost.h"

// The capture screen's run controller: the shutter starts and stops runs (one photo, continuous with a delay
// or none, counted runs of 5, 10 and 25), the self-timer counts down first, and each captured photo decides
// the next shot, at once or through the delay timer. Runs end at their count, at the photo limit, on capture
// errors or when stopped. Everything runs on the main thread: the photo output's callbacks hop there first.
// The run owns its flags and counters; the screen changes them through the setters below.
class ShootingRun {
public:
    // "SHOOTING_MODE"
    static constexpr int64_t modeContinuousWithDelay = 0;
    static constexpr int64_t modeBurst = 1;
    static constexpr int64_t modeOnePhoto = 2;
    static constexpr int64_t modeRunOf5 = 3;
    static constexpr int64_t modeRunOf10 = 4;
    static constexpr int64_t modeRunOf25 = 5;

    static constexpr int defaultPhotosLimit = 3000;
    static constexpr double lowSpaceGiB = 0.1;
    // Free space is measured again this often during a run, so the low-space warning can fire mid-run.
    static constexpr double diskSpaceRefreshInterval = 10.0;
    // Consecutive capture errors (other than out of memory and disk full) that rebuild the session; one more
    // stops the run with an alert instead of looping for ever.
    static constexpr int maxCaptureErrorRetries = 3;
    static constexpr int errorOutOfMemory = -11801;
    static constexpr int errorDiskFull = -11807;
    // A shot the camera refused to take: the run stops with this alert, its cause below the message.
    static constexpr char kShotNotTakenTitle[] = "Camera Error";
    static constexpr char kShotNotTakenMessage[] = "The camera could not take the photo, and shooting has stopped.";

    // `screen` gives the machine identifier.
    ShootingRun(ShootingRunHost& host, const CaptureState& screen);
    ~ShootingRun();
    ShootingRun(const ShootingRun&) = delete;
    ShootingRun& operator=(const ShootingRun&) = delete;

    // The shutter: stops the active run, otherwise starts one.
    void Stop();
    // A new run's photos go to a group of their own, and a write failure gets its own alert.
    void openNewPhotoGroup();
    // A run started without the shutter (Capture at Launch): its photos join the newest group, a new one only
    // where the store has none open; a write failure gets its own alert all the same.
    void joinNewestPhotoGroup();
    void checkForCountDown();
    void cancelCountDown();
    // Stops a running count-down; answers whether one was running.
    bool resetTimer();
    void startCapturingPhotos();
    void captureStillImage();
    // Marks the run active and shoots; a camera switch restarts a running run's shots with it.
    void fastLoop();
    // The camera's session runs again (after a switch or a change of lens): a shot held meanwhile is taken.
    void resumeHeldShot();
    // The photo in flight has come back from the camera: a camera switch that waited for it goes now, in a run
    // through the shot held for it.
    void photoSettled();

    // The photo output reported a photo captured (for RAW, its whole capture finished): the next-shot decision.
    void photoCaptured();
    void checkForStopAndResume();
    // A photo is in the photo store.
    void photoStored();
    // The run a shot belongs to, for filing its photo: a new number each time a run opens its own photo group
    // (0 before the first), so a photo still being processed when its run stops stays in that run's group.
    uint64_t photoGroupRun() const { return m_photoGroupRun; }
    // The run going, or the last one: a new number at every start (the shutter's, or one asked from outside), so that
    // a shot's next-shot decision that comes later (the screen flash's second, a RAW capture's finish) reaches its own
    // run only, never one started after it stopped.
    uint64_t currentRun() const { return m_currentRun; }
    // Turbo: a frame was recorded (counted like a photo, and through the run's limits); every count becomes
    // `count` (a kept recording's frames, or 0 once it is finished with).
    void turboFrameRecorded();
    void updateCurrentFramesCountTo(int64_t count);
    // A photo asked for will never be in the store (its file could not be written): the run stops and the user
    // is told once per run, with "Disk Full" when the disk is out of space.
    void photoNotStored(const Error& error);
    // A live photo's movie could not be written: its photo stays a still. Counted and told as photoNotStored,
    // and a full disk stops the run.
    void movieNotWritten(const Error& error);
    // Turbo: the movie could not be written. The run stops at once; the alert waits for the take's end, when the
    // recorder has told the frames the movie kept (turboFramesKept) and those the failure cost (turboFramesLost),
    // which it counts.
    void turboRecordingNotWritten(const Error& error);
    void turboFramesKept(int64_t count);
    void turboFramesLost(int64_t count);
    // Turbo: another user of the camera changed its format under the recording, which takes none of those frames:
    // the run ends as the shutter ends it, its movie keeping every frame it took.
    void turboCameraTaken();
    // Turbo: the recorder refused the take this run began (the last take could not be joined, or no movie could be
    // started), and its alert says why. The run ends as a failed one, rather than show a take that records nothing.
    void turboTakeRefused();
    void turboTakeEnded();
    void handleCaptureError(const Error& error);

    // Automatic start: at activation from the lock screen or the control widget; and the run Capture at Launch
    // asks for, once the camera shows and runs (OutsideRequests), not a press of the shutter: nothing when the
    // camera is refused or the photo limit is reached.
    void checkIfLaunchedFromLockOrControlWidget();
    void startRunAskedFromOutside();
    // Counting down, shooting (a photo in flight or the delay before the next), paused under another screen or
    // stopped by a camera switch that starts it again, or ended at its count with its last photos still on their
    // way to the store: a run asked for at any of these moments is this one.
    bool runUnderWay() const;

    // YES, with the limit alert, when the photo limit is reached. Every photo taken counts, stored or still on
    // its way to the store, whichever run took it, so no run passes the limit.
    bool checkForPhotosLimit();
    void setDiskSpaceValues();

    // "None", "1/10 seconds" ... "5 minutes" to seconds.
    static double timeIntervalFromDelayString(const std::string& text);
    // The count-down picture for `seconds` left.
    static std::string countDownImageName(int64_t seconds);

    // Any thread.
    bool sessionRunning() const { return m_sessionRunning; }
    // Cleared when the application resigns active, so a delayed shot due then is not taken.
    void setValidImageCaptureCall(bool valid) { m_validImageCaptureCall = valid; }
    double delayBetweenCaptures() const { return m_delayBetweenCaptures; }
    // Takes the delay between shots from "DELAY_STRING" when it holds one: at every appearance of the screen
    // and at the start of shooting, so a changed setting counts from the next run.
    void loadDelaySetting();
    void setDelayBetweenCaptures(double seconds) { m_delayBetweenCaptures = seconds; }
    // Another screen covers the capture screen: an active run pauses (YES), its count-down stopped, and resumes
    // when it closes.
    bool pauseForOtherScreen();
    bool resumeAfterOtherScreen();
    bool sessionPaused() const { return m_paused; }
    // While a Turbo run records or a kept recording is shown, this counts its frames instead (see
    // turboFrameRecorded), so only the timer tells whether a count-down goes on.
    int64_t countDown() const { return m_countDown; }
    bool isCountingDown() const { return m_countDownTimer && m_countDownTimer->isValid(); }
    int64_t savedImagesCount() const { return m_savedImagesCount; }
    int64_t iCount() const { return m_iCount; }
    void setICount(int64_t count);
    // The counters back to none; refused (NO) during a run, whose delayed shot is keyed to its count.
    bool resetSavedImagesCount();
    bool photosLimitReached() const { return m_photosLimitReached; }
    double freeSpace() const { return m_freeSpace; }

private:
    void startRun();
    // A failed run ends as any other, without what follows a run that shot (the first run's help).
    void stopRun(bool failed = false);
    void startTimerWithCountDownValue(int64_t seconds);
    void endAtItsCount();
    // What a Turbo recording begun now may write: the rest of a counted run's count, and the photo limit.
    TurboFramesAllowed turboFramesAllowed() const;
    void timerFunc();
    void scheduleDelayedShot(double delay);
    void callCaptureStillImage(int64_t scheduledAtCount);
    void dropDelayTimer();
    void warnIfLowOnSpace();
    static int64_t timerSeconds(int64_t timerKey);
    int64_t photosCounted() const;
    // A shot of the run is lost (its photo, or only its movie; `count` of them, none when they are counted later):
    // the run stops at a full disk or at a lost photo, and once every shot in flight has settled the user is told
    // once, with what the run lost.
    void shotLost(bool outOfSpace, bool movie, int64_t count = 1);
    void tellShotsLostOnceSettled();
    void tellShotsLost();
    // A new run's count of what it lost, and its own store-failure alert.
    void beginRunFailureCount();

    ShootingRunHost& m_host;
    const CaptureState& m_screen;

    std::atomic<bool> m_sessionRunning{false};
    std::atomic<bool> m_validImageCaptureCall{false};
    bool m_paused = false;
    double m_delayBetweenCaptures = 0;
    int64_t m_iCount = 0;   // photos handed to the store, shown in the count label and the badge

    int64_t m_savedImagesCount = 0;
    int64_t m_manualCount = 0;
    int64_t m_countDown = 0;
    int64_t m_maxPhotosCount = defaultPhotosLimit;
    bool m_photosLimitReached = false;
    double m_freeSpace = 0;
    double m_totalSpace = 0;
    double m_diskSpaceMeasuredAt = 0;
    bool m_memoryAlertShown = false;
    int m_captureErrorRetries = 0;
    bool m_storeFailureShown = false;   // in this run: its alert is shown or waits for the shots in flight
    bool m_storeFailureOutOfSpace = false;
    int64_t m_runPhotosLost = 0;   // photos and live-photo movies of this run that could not be written
    int64_t m_runMoviesLost = 0;
    bool m_turboTakeEndAwaited = false;   // a Turbo write failure waits for its take's end to be told
    bool m_shotHeld = false;              // a shot waits for the camera to run again
    bool m_endedAtItsCount = false;       // the last run ended at its count, not stopped
    uint64_t m_photoGroupRun = 0;
    uint64_t m_currentRun = 0;
    std::shared_ptr<dispatch::Timer> m_countDownTimer;
    std::shared_ptr<dispatch::Timer> m_captureThreadTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

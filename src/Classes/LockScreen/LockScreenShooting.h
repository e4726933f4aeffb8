#pragma once
#include "platform/av/capture/PhotoCaptureDelegate.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/LockScreen/LockScreenCamera.h"
#include "src/Classes/LockScreen/LockShotWriter.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// The shooting runs of the lock-screen capture screen: the shutter, the self-timer, one photo at a time from
// the photo output, the decision about the next shot, and each photo written as a shot folder for the
// application's import. Everything runs on the main thread; the photo output's callbacks are moved there.
class LockScreenShooting : public av::PhotoCaptureDelegate, public std::enable_shared_from_this<LockScreenShooting> {
public:
    using CaptureMode = LockScreenCamera::CaptureMode;

    struct Settings {
        int64_t shootingMode = 0;   // 0 with delay, 1 without, 2 one photo, 3/4/5 runs of 5/10/25
        int64_t timerSeconds = 0;   // the self-timer index
        double delayBetweenCaptures = 0;
        CaptureMode captureMode = CaptureMode::Standard;
        bool frontCameraWithFlash = false;   // the front camera with the flash on: each decision waits 1 s
    };

    // What a run could not keep: the first cause, the photos taken that have no shot, and the live photos
    // whose shot was written but whose movie was not (they are kept as stills).
    struct WriteFailure {
        Error cause;
        int photos = 0;
        int movies = 0;
    };

    // What the screen does around the run.
    struct Host {
        // Asks the photo output for one photo of the mode; the live movie, if any, goes to `liveMovie`. Answers the
        // request's settings ID, which the output's calls about it carry.
        std::function<int64_t(const std::shared_ptr<av::PhotoCaptureDelegate>&, const std::filesystem::path& liveMovie)>
            capturePhoto;
        std::function<void()> performCameraSwitch;
        // A camera switch is under way: no photo is asked for until it has ended and resumes the run.
        std::function<bool()> cameraSwitching;
        std::function<bool()> canStartCapture;                       // asked as the shutter starts a run (none: always)
        std::function<void(bool running)> runChanged;                // capture button look, settings button
        std::function<void(std::optional<int> seconds)> countDown;   // none: label cleared and hidden
        std::function<void(int shots)> shotsChanged;                 // the badge
        std::function<void(const plist::Data& photo)> photoWritten;   // the library button's thumbnail
        // Shots could not be written (a full disk, say): the run has stopped, and every photo on its way has
        // landed or failed too; once a run.
        std::function<void(const WriteFailure& failure)> shotNotWritten;
    };

    static std::shared_ptr<LockScreenShooting> create(std::filesystem::path sessionFolder, Settings settings,
                                                      Host host);
    ~LockScreenShooting() override;

    // The shutter: starts a run (through the self-timer where the mode has one) or ends the one going on.
    void Stop();
    // Starts shooting at once, as the automatic run after a launch from the widget or an intent does.
    void startCapturingPhotos();
    // A camera switch asked for during a run while a photo is being taken: the next shot performs it instead of
    // shooting.
    void deferCameraSwitch() { m_switchingCamFlag = true; }
    // After a camera switch: the next shot of a run that is on.
    void resumeAfterCameraSwitch();
    // The screen has closed and its folder goes to the application: a run is stopped, and a photo or movie
    // arriving after this is not written (logged), so nothing lands in a folder already handed back. The screen
    // has said what it gave up: the live shots still waiting for their movie are marked as told.
    void close();

    bool sessionRunning() const { return m_sessionRunning; }
    bool takingPhoto() const { return m_takingPhoto; }
    // Photos asked for (and live movies) the photo output has not delivered yet. In the continuous modes the
    // next photo is asked for before the last is processed, so several may be on their way.
    int photosInFlight() const { return m_photosInFlight; }
    // Of those, the live movies.
    int moviesInFlight() const { return m_moviesInFlight; }
    int countDown() const { return m_countDown; }
    int iCount() const { return m_iCount; }
    int savedImagesCount() const { return m_savedImagesCount; }
    const Settings& settings() const { return m_settings; }
    void setSettings(const Settings& settings) { m_settings = settings; }

    void captureOutputDidCapturePhoto(av::PhotoOutput&, const av::ResolvedPhotoSettings&) override;
    void captureOutputDidFinishProcessingPhoto(av::PhotoOutput&, const av::CapturePhoto&,
                                               const std::optional<Error>&) override;
    void captureOutputDidFinishProcessingLivePhotoToMovieFile(av::PhotoOutput&, const std::filesystem::path&, MediaTime,
                                                              MediaTime, const av::ResolvedPhotoSettings&,
                                                              const std::optional<Error>&) override;
    void captureOutputDidFinishCapture(av::PhotoOutput&, const av::ResolvedPhotoSettings&,
                                       const std::optional<Error>&) override;

private:
    struct Token {};
    LockScreenShooting(std::filesystem::path sessionFolder, Settings settings, Host host);
    void checkForCountDown();
    void startTimerWithCountDownValue(int seconds);
    bool resetTimer();
    void captureStillImage();
    // The run of the shot of this settings ID, while its capture has not finished.
    std::optional<uint64_t> runOf(int64_t settingsID) const;
    // The next-shot decision of a shot of `run`, which reaches the run only while it is the one going or the last.
    void decideNextShot(std::optional<uint64_t> run);
    void checkForStopAndResume();
    void scheduleDelayedShot();
    void writeShot(const std::shared_ptr<const plist::Data>& data, const std::optional<Error>& error);
    // A photo or movie of the run was not kept: the run stops, and the person is told once what was lost, when
    // nothing is on its way any more.
    void notKept(const Error& cause, bool photo);
    void tellWhatWasNotKept();
    void onMain(std::function<void(LockScreenShooting&)> work);

    LockShotWriter m_writer;
    Settings m_settings;
    Host m_host;
    bool m_sessionRunning = false;
    // The run going, or the last one: a new number at every start, so that a shot's next-shot decision that comes
    // later (the screen flash's second, a RAW capture's finish, a live photo's movie) reaches its own run only, never
    // one started right after it stopped.
    uint64_t m_currentRun = 0;
    std::map<int64_t, uint64_t> m_shotRuns;   // by settings ID, the run of each shot whose capture has not finished
    bool m_takingPhoto = false;
    int m_photosInFlight = 0;
    int m_moviesInFlight = 0;
    bool m_switchingCamFlag = false;
    bool m_closed = false;
    bool m_writeFailureShown = false;        // this run's shots that cannot be written have been told of
    std::optional<WriteFailure> m_notKept;   // what is to be told once nothing is on its way
    int m_countDown = 0;
    int m_manualCount = 0;
    int m_savedImagesCount = 0;
    int m_iCount = 0;
    std::shared_ptr<dispatch::Timer> m_countDownTimer;
    std::shared_ptr<dispatch::Timer> m_captureThreadTimer;
    std::deque<std::filesystem::path> m_livePhotosPaths;
};

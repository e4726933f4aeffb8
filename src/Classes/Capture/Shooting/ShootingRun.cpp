#include "src/Classes/Capture/Shooting/ShootingRun.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformException.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Capture/Shooting/StoreFailureTexts.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"

namespace {

constexpr double bytesPerGiB = 1073741824.0;
constexpr char eventCapturePressed[] = "Capture_pressed";
constexpr char paramCaptureState[] = "capture_state";
constexpr char eventCaptureException[] = "capture_exc_stuck";

bool isSlowOldDevice(const std::string& machine)
{
    return machine == "iPod4,1" || machine == "iPhone2,1" || machine == "iPhone3,1";
}

bool isCounted(int64_t mode) { return mode >= ShootingRun::modeOnePhoto && mode <= ShootingRun::modeRunOf25; }

int64_t runLength(int64_t mode)
{
    switch (mode) {
    case ShootingRun::modeRunOf5: return 5;
    case ShootingRun::modeRunOf10: return 10;
    case ShootingRun::modeRunOf25: return 25;
    default: return 1;
    }
}

}

ShootingRun::ShootingRun(ShootingRunHost& host, const CaptureState& screen) : m_host(host), m_screen(screen) {}

bool ShootingRun::pauseForOtherScreen()
{
    // A count-down started without the shutter (the Capture at Launch shortcut) is a run all the same.
    if (!m_sessionRunning && !isCountingDown())
        return false;
    m_paused = true;
    m_sessionRunning = false;
    // A count-down left going would shoot under the other screen, and the return starts it again: one photo
    // asked for would be two. It starts again, whole, when the capture screen is back.
    m_countDown = 0;
    resetTimer();
    return true;
}

bool ShootingRun::resumeAfterOtherScreen()
{
    if (!m_paused)
        return false;
    m_paused = false;
    m_sessionRunning = true;
    return true;
}

ShootingRun::~ShootingRun()
{
    *m_alive = false;
    dropDelayTimer();
    if (m_countDownTimer)
        m_countDownTimer->invalidate();
}

double ShootingRun::timeIntervalFromDelayString(const std::string& text)
{
    if (text == "None")
        return 0;
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto number = [](const std::string& part) { return double(std::strtof(part.c_str(), nullptr)); };
    auto seconds = [&]() -> double {
        if (lower.find("second") != std::string::npos) {
            const std::string amount = text.substr(0, lower.find(" second"));
            const auto slash = amount.find('/');
            if (slash == std::string::npos)
                return number(amount);
            const double divisor = number(amount.substr(slash + 1));
            return divisor == 0 ? 0 : number(amount.substr(0, slash)) / divisor;
        }
        return number(text.substr(0, lower.find(" minute"))) * 60;
    };
    // A setting edited by hand may read "nan", "inf" or a number past a float's range: no time to wait, as "None".
    const double delay = seconds();
    if (!std::isfinite(delay) || delay < 0) {
        zlog::warning("Delay between shots \"", text, "\" is no time to wait: shooting without a delay");
        return 0;
    }
    return delay;
}

std::string ShootingRun::countDownImageName(int64_t seconds)
{
    char name[64];
    std::snprintf(name, sizeof name, seconds <= 9 ? "012-countdown-0%lld.png" : "012-countdown-%lld.png",
                  static_cast<long long>(seconds));
    return name;
}

int64_t ShootingRun::timerSeconds(int64_t timerKey)
{
    static constexpr int64_t seconds[] = {0, 3, 5, 10, 30};
    // An unknown value counts as no timer rather than a run that never shoots.
    if (timerKey < 0 || timerKey > 4) {
        zlog::warning("Unknown self-timer setting ", timerKey, ": shooting without a count-down");
        return 0;
    }
    return seconds[timerKey];
}

void ShootingRun::Stop()
{
    if (m_sessionRunning)
        stopRun();
    else
        startRun();
}

bool ShootingRun::runUnderWay() const
{
    return m_sessionRunning || m_paused || isCountingDown() || m_host.runGoesOnAfterCameraSwitch()
        || (m_endedAtItsCount && m_host.photosOnTheirWay() > 0);
}

void ShootingRun::startRun()
{
    if (!m_host.canStartCapture())
        return;
    m_host.logEvent(eventCapturePressed, plist::Dict{{paramCaptureState, plist::Value("Started")}});
    m_maxPhotosCount = settings::readInteger(defaults(), keys::photosLimit);
    if (checkForPhotosLimit())
        return;
    m_sessionRunning = true;
    m_endedAtItsCount = false;
    ++m_currentRun;
    openNewPhotoGroup();
    m_host.runDidStart();
    const int64_t mode = defaults().integerForKey(keys::shootingMode);
    if (mode == modeBurst || mode < modeContinuousWithDelay || mode > modeRunOf25)
        startCapturingPhotos();
    else
        checkForCountDown();
}

void ShootingRun::checkForCountDown()
{
    if (defaults().boolForKey(keys::stealthModeIsOn))
        m_host.addStealthModeView();
    const int64_t seconds = timerSeconds(defaults().integerForKey(keys::timer));
    if (seconds == 0)
        startCapturingPhotos();
    else
        startTimerWithCountDownValue(seconds);
}

void ShootingRun::startTimerWithCountDownValue(int64_t seconds)
{
    m_countDown = seconds;
    if (m_countDownTimer)
        m_countDownTimer->invalidate();
    m_host.showCountDownImage(countDownImageName(seconds));
    std::weak_ptr<bool> alive = m_alive;
    m_countDownTimer = dispatch::Timer::scheduled(1.0, true, [this, alive](dispatch::Timer&) {
        if (alive.lock())
            timerFunc();
    });
}

void ShootingRun::timerFunc()
{
    m_countDown -= 1;
    if (m_countDown > 0) {
        m_host.showCountDownImage(countDownImageName(m_countDown));
        return;
    }
    resetTimer();
    setDiskSpaceValues();
    startCapturingPhotos();
}

bool ShootingRun::resetTimer()
{
    if (!m_countDownTimer || !m_countDownTimer->isValid())
        return false;
    m_host.showCountDownImage({});
    m_countDownTimer->invalidate();
    m_countDownTimer.reset();
    return true;
}

void ShootingRun::cancelCountDown()
{
    m_countDown = 0;
    resetTimer();
    if (m_sessionRunning)
        Stop();
}

void ShootingRun::loadDelaySetting()
{
    if (const std::string delay = defaults().stringForKey(keys::delayString); !delay.empty())
        m_delayBetweenCaptures = timeIntervalFromDelayString(delay);
}

void ShootingRun::startCapturingPhotos()
{
    loadDelaySetting();
    if (defaults().boolForKey(keys::stealthModeIsOn))
        m_host.addStealthModeView();
    m_countDown = 0;
    m_host.showCountDownImage({});
    setDiskSpaceValues();
    m_host.shootingDidBegin();
    if (m_host.startTurboRecordingIfSelected(turboFramesAllowed())) {
        m_sessionRunning = true;
        m_host.updateStartStopButton();
        return;
    }
    m_host.setupCameraOrientation();
    fastLoop();
}

void ShootingRun::fastLoop()
{
    m_sessionRunning = true;
    defaults().setBool(false, keys::isReviewTapped);
    if (Result<void> saved = defaults().synchronize(); !saved)
        zlog::warning("settings not saved: ", saved.error().message);
    m_host.setFocusForShooting();
    captureStillImage();
}

void ShootingRun::captureStillImage()
{
    if (!m_host.isAppActive() || m_countDown != 0)
        return;
    if (m_host.cameraSwitchWaiting()) {
        // The run goes on through the switch, which a photo still in flight would only put off again, leaving
        // nothing to take the next shot: the shot waits for that photo (photoSettled) and hands over then.
        if (m_host.photoInFlight()) {
            m_shotHeld = true;
            return;
        }
        m_host.runCameraSwitch();
        return;
    }
    // While the camera changes its session takes no photo: the shot waits for it instead of failing and ending
    // the run without a word.
    if (m_host.cameraSwitchRunning() || !m_host.cameraReady()) {
        m_shotHeld = true;
        return;
    }
    m_shotHeld = false;
    std::string cause;
    try {
        if (m_host.requestPhoto())
            return;
        cause = "the camera has no photo output";
    } catch (const PlatformException& exception) {
        m_host.logEvent(eventCaptureException);
        zlog::error("Exception: ", exception.what());
        cause = exception.what();
    }
    // The shot is lost: the run ends instead of staying marked active with nothing pending, and says why.
    if (m_sessionRunning)
        stopRun();
    m_host.showOKAlert(kShotNotTakenTitle, std::string(kShotNotTakenMessage) + "\n\n" + cause);
}

void ShootingRun::resumeHeldShot()
{
    if (!m_shotHeld)
        return;
    m_shotHeld = false;
    if (m_sessionRunning)
        captureStillImage();
}

void ShootingRun::photoSettled()
{
    if (m_sessionRunning)
        return resumeHeldShot();
    // Outside a run nothing else would take a switch asked for during its photo, until a later run's first shot.
    if (m_host.cameraSwitchWaiting())
        m_host.runCameraSwitch();
}

void ShootingRun::photoCaptured()
{
    m_savedImagesCount += 1;
    m_captureErrorRetries = 0;
}

void ShootingRun::checkForStopAndResume()
{
    if (dispatch::RunLoop::main().now() - m_diskSpaceMeasuredAt >= diskSpaceRefreshInterval)
        setDiskSpaceValues();
    warnIfLowOnSpace();
    if (checkForPhotosLimit()) {
        if (m_sessionRunning)
            stopRun();
        return;
    }
    if (!m_sessionRunning)
        return;
    const int64_t mode = defaults().integerForKey(keys::shootingMode);
    // Each recorded frame is a shot of the run: it asks for no next one, and a counted run ends at its count.
    if (m_host.turboRecording()) {
        if (isCounted(mode) && ++m_manualCount >= runLength(mode))
            endAtItsCount();
        return;
    }
    switch (mode) {
    case modeContinuousWithDelay:
        if (isSlowOldDevice(m_screen.currentDevice))
            scheduleDelayedShot(m_delayBetweenCaptures + 0.05);
        else if (m_delayBetweenCaptures == 0)
            captureStillImage();
        else
            scheduleDelayedShot(m_delayBetweenCaptures);
        return;
    case modeBurst: captureStillImage(); return;
    case modeOnePhoto:
    case modeRunOf5:
    case modeRunOf10:
    case modeRunOf25:
        m_manualCount += 1;
        if (m_manualCount < runLength(mode))
            scheduleDelayedShot(m_delayBetweenCaptures);
        else
            endAtItsCount();
        return;
    default: return;
    }
}

void ShootingRun::endAtItsCount()
{
    m_manualCount = 0;
    m_endedAtItsCount = true;
    stopRun();
}

TurboFramesAllowed ShootingRun::turboFramesAllowed() const
{
    // The limit counts every frame of the recording, kept ones included.
    TurboFramesAllowed allowed{.inRecording = m_maxPhotosCount};
    if (const int64_t mode = defaults().integerForKey(keys::shootingMode); isCounted(mode))
        allowed.inTake = runLength(mode) - m_manualCount;
    return allowed;
}

void ShootingRun::scheduleDelayedShot(double delay)
{
    m_validImageCaptureCall = true;
    dropDelayTimer();
    zlog::debug("delay ", delay);
    const int64_t count = m_savedImagesCount;
    std::weak_ptr<bool> alive = m_alive;
    m_captureThreadTimer = dispatch::Timer::scheduled(delay, false, [this, alive, count](dispatch::Timer&) {
        if (alive.lock())
            callCaptureStillImage(count);
    });
}

void ShootingRun::callCaptureStillImage(int64_t scheduledAtCount)
{
    m_captureThreadTimer.reset();
    if (scheduledAtCount == m_savedImagesCount && m_sessionRunning && m_validImageCaptureCall) {
        m_countDown = 0;
        captureStillImage();
    }
}

void ShootingRun::dropDelayTimer()
{
    if (m_captureThreadTimer) {
        m_captureThreadTimer->invalidate();
        m_captureThreadTimer.reset();
    }
}

void ShootingRun::photoStored() { setICount(m_iCount + 1); }

// While a Turbo run records, countDown counts its frames.
void ShootingRun::turboFrameRecorded()
{
    ++m_countDown;
    ++m_savedImagesCount;
    setICount(m_iCount + 1);
    checkForStopAndResume();
}

void ShootingRun::updateCurrentFramesCountTo(int64_t count)
{
    m_countDown = count;
    m_savedImagesCount = count;
    setICount(count);
}

void ShootingRun::photoNotStored(const Error& error) { shotLost(files::isOutOfSpace(error), false); }

void ShootingRun::movieNotWritten(const Error& error)
{
    zlog::warning("a live photo is kept without its movie: ", error.message);
    shotLost(files::isOutOfSpace(error), true);
}

void ShootingRun::turboRecordingNotWritten(const Error& error)
{
    // A failure already told in this run leaves nothing to wait for.
    m_turboTakeEndAwaited = m_turboTakeEndAwaited || !m_storeFailureShown;
    // The frames it costs are known once the take has ended (turboFramesLost).
    shotLost(files::isOutOfSpace(error), false, 0);
}

void ShootingRun::turboFramesKept(int64_t count) { updateCurrentFramesCountTo(count); }

void ShootingRun::turboCameraTaken()
{
    if (m_sessionRunning && m_host.turboRecording())
        stopRun();
}

void ShootingRun::turboTakeRefused()
{
    if (m_sessionRunning && m_host.turboRecording())
        stopRun(true);
}

void ShootingRun::turboFramesLost(int64_t count) { m_runPhotosLost += count; }

void ShootingRun::turboTakeEnded()
{
    if (std::exchange(m_turboTakeEndAwaited, false) && m_storeFailureShown)
        tellShotsLostOnceSettled();
}

void ShootingRun::shotLost(bool outOfSpace, bool movie, int64_t count)
{
    (movie ? m_runMoviesLost : m_runPhotosLost) += count;
    // A photo kept without its movie is no reason to stop, unless the disk is full: the next would fare the same.
    if (m_sessionRunning && (outOfSpace || !movie))
        stopRun();
    // Every shot in flight fails the same way: one alert says it, once they have all come, with what was lost.
    if (m_storeFailureShown)
        return;
    m_storeFailureShown = true;
    m_storeFailureOutOfSpace = outOfSpace;
    if (!m_turboTakeEndAwaited)
        tellShotsLostOnceSettled();
}

void ShootingRun::tellShotsLostOnceSettled()
{
    std::weak_ptr<bool> alive = m_alive;
    m_host.whenShotsSettled([this, alive] {
        if (alive.lock())
            tellShotsLost();
    });
}

void ShootingRun::tellShotsLost()
{
    const std::string lost = storefailure::lostShotsText(m_runPhotosLost, m_runMoviesLost);
    const std::string base =
        m_storeFailureOutOfSpace ? storefailure::kDiskFullMessage : storefailure::kStorageErrorMessage;
    if (m_storeFailureOutOfSpace)
        m_memoryAlertShown = true;   // the low-space warning would tell the same cause again
    m_host.showStoreFailureAlert(m_storeFailureOutOfSpace ? storefailure::kDiskFullTitle
                                                          : storefailure::kStorageErrorTitle,
                                 lost.empty() ? base : base + "\n\n" + lost);
}

void ShootingRun::openNewPhotoGroup()
{
    // A new run: its photos get a group of their own, and a write failure its own alert and count.
    ++m_photoGroupRun;
    beginRunFailureCount();
    m_host.openNewPhotoGroup();
}

void ShootingRun::joinNewestPhotoGroup()
{
    // The run number stays: the photos are filed where the last run's went, unless that group is gone.
    beginRunFailureCount();
    m_host.joinNewestPhotoGroup();
}

void ShootingRun::beginRunFailureCount()
{
    m_storeFailureShown = false;
    m_runPhotosLost = 0;
    m_runMoviesLost = 0;
}

int64_t ShootingRun::photosCounted() const
{
    // The photos on their way first: one stored between the two readings then counts twice for that moment, where
    // the other order could miss it. Earlier runs' photos still being stored count as this run's do.
    const int64_t onTheirWay = m_host.photosOnTheirWay();
    return m_host.savedPhotosCount() + onTheirWay;
}

void ShootingRun::setICount(int64_t count)
{
    m_iCount = count;
    m_host.updateCounters(count);
}

bool ShootingRun::resetSavedImagesCount()
{
    if (m_sessionRunning)
        return false;
    m_savedImagesCount = 0;
    setICount(0);
    return true;
}

void ShootingRun::warnIfLowOnSpace()
{
    // It asks to stop capturing: once shooting has stopped, it has nothing to ask.
    if (m_sessionRunning && m_freeSpace < lowSpaceGiB && !m_memoryAlertShown && m_totalSpace > 0) {
        m_memoryAlertShown = true;
        m_host.showLowSpaceWarning();
    }
}

bool ShootingRun::checkForPhotosLimit()
{
    if (photosCounted() < m_maxPhotosCount) {
        m_photosLimitReached = false;
        return false;
    }
    if (m_maxPhotosCount == defaultPhotosLimit)
        zlog::info("Maximum photo count reached...");
    m_host.showPhotosLimitAlert(m_maxPhotosCount == defaultPhotosLimit);
    m_photosLimitReached = true;
    return true;
}

void ShootingRun::setDiskSpaceValues()
{
    m_diskSpaceMeasuredAt = dispatch::RunLoop::main().now();
    if (const auto space = m_host.diskSpace()) {
        m_totalSpace = space->totalBytes / bytesPerGiB;
        m_freeSpace = space->freeBytes / bytesPerGiB;
    }
}

void ShootingRun::stopRun(bool failed)
{
    m_host.logEvent(eventCapturePressed, plist::Dict{{paramCaptureState, plist::Value("Stopped")}});
    m_host.checkAndToggleFrontFlash(false);
    m_host.stopTurboRecordingIfRecording();
    m_manualCount = 0;
    if (defaults().boolForKey(keys::stealthModeIsOn) && defaults().integerForKey(keys::timer) > 0)
        resetTimer();
    if (defaults().boolForKey(keys::stealthModeIsOn))
        m_host.removeStealthModeView();
    m_sessionRunning = false;
    m_shotHeld = false;
    dropDelayTimer();
    if (m_countDownTimer) {
        m_countDownTimer->invalidate();
        m_countDownTimer.reset();
        m_host.showCountDownImage({});
    }
    m_countDown = 0;
    m_host.runDidStop(failed || m_host.captureError());
    // A run ends whatever else is under way (a camera switch waiting for its last photo, one running): its photos
    // are saved now. Only a stop that the switch starts again is not its end.
    if (defaults().boolForKey(keys::autoSave) && !m_host.runGoesOnAfterCameraSwitch())
        m_host.startAutoSave();
}

void ShootingRun::handleCaptureError(const Error& error)
{
    zlog::warning("Trying to handle error ", error.message);
    m_host.setCaptureError(true);
    if (m_sessionRunning)
        stopRun();
    if (error.code == errorOutOfMemory) {
        m_host.showOKAlert("Out Of Memory",
                           "Your device is running low on memory. Please close all running apps "
                           "from the multitasking tray and try again.");
        return;
    }
    if (error.code == errorDiskFull)
        return shotLost(true, false);
    if (m_captureErrorRetries >= maxCaptureErrorRetries) {
        m_captureErrorRetries = 0;
        m_host.showOKAlert("Camera Error", "The camera could not take photos. Please try again.");
        return;
    }
    m_captureErrorRetries += 1;
    std::weak_ptr<bool> alive = m_alive;
    m_host.rebuildSession([this, alive] {
        if (!alive.lock())
            return;
        m_host.setCaptureError(false);
        // Resumes into the same photo group: no new group is opened.
        startCapturingPhotos();
    });
}

void ShootingRun::checkIfLaunchedFromLockOrControlWidget()
{
    if (defaults().integerForKey(keys::launchedFromLockOrControlCenter) != 1)
        return;
    defaults().setInteger(0, keys::launchedFromLockOrControlCenter);
    Stop();
}

void ShootingRun::startRunAskedFromOutside()
{
    if (!m_host.canStartCapture())
        return;
    m_maxPhotosCount = settings::readInteger(defaults(), keys::photosLimit);
    if (checkForPhotosLimit())
        return;
    // Not a press of the shutter: the photos join the newest group, a new one only where the store has none open
    // (at its start, or once that group was removed).
    m_endedAtItsCount = false;
    ++m_currentRun;
    joinNewestPhotoGroup();
    if (timerSeconds(defaults().integerForKey(keys::timer)) == 0) {
        startCapturingPhotos();
    } else {
        m_sessionRunning = true;
        checkForCountDown();
    }
}

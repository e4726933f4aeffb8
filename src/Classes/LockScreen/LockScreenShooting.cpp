#include "src/Classes/LockScreen/LockScreenShooting.h"

#include "platform/av/capture/CapturePhoto.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/WallClock.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int countDownSeconds[] = {0, 3, 5, 10, 30};
constexpr double frontFlashDecisionDelay = 1.0;

// Photos in a counted run of shooting modes 2 to 5.
int runSize(int64_t mode)
{
    switch (mode) {
    case 3: return 5;
    case 4: return 10;
    case 5: return 25;
    default: return 1;
    }
}
}

std::shared_ptr<LockScreenShooting> LockScreenShooting::create(std::filesystem::path sessionFolder, Settings settings,
                                                               Host host)
{
    return std::shared_ptr<LockScreenShooting>(
        new LockScreenShooting(std::move(sessionFolder), settings, std::move(host)));
}

LockScreenShooting::LockScreenShooting(std::filesystem::path sessionFolder, Settings settings, Host host)
    : m_writer(std::move(sessionFolder)), m_settings(settings), m_host(std::move(host))
{
}

LockScreenShooting::~LockScreenShooting()
{
    if (m_countDownTimer)
        m_countDownTimer->invalidate();
    if (m_captureThreadTimer)
        m_captureThreadTimer->invalidate();
}

void LockScreenShooting::onMain(std::function<void(LockScreenShooting&)> work)
{
    auto run = [weak = weak_from_this(), work = std::move(work)] {
        if (auto self = weak.lock())
            work(*self);
    };
    if (dispatch::isMainThread())
        run();
    else
        dispatch::mainQueue().async(run);
}

void LockScreenShooting::Stop()
{
    if (m_sessionRunning) {
        m_manualCount = 0;
        // The count-down is cleared whatever the dim mode, so no digit stays on screen after the run.
        resetTimer();
        m_sessionRunning = false;
        if (m_captureThreadTimer)
            m_captureThreadTimer->invalidate();
        m_captureThreadTimer.reset();
        m_countDown = 0;
        if (m_host.runChanged)
            m_host.runChanged(false);
        return;
    }
    if (m_host.canStartCapture && !m_host.canStartCapture())
        return;
    m_sessionRunning = true;
    ++m_currentRun;
    if (m_host.shotsChanged)
        m_host.shotsChanged(m_iCount);
    if (m_settings.shootingMode == 1 || m_settings.shootingMode < 0 || m_settings.shootingMode > 5)
        startCapturingPhotos();
    else
        checkForCountDown();
}

void LockScreenShooting::checkForCountDown()
{
    const int64_t index = m_settings.timerSeconds;
    if (index == 0)
        startCapturingPhotos();
    else if (index >= 1 && index <= 4)
        startTimerWithCountDownValue(countDownSeconds[index]);
    // Any other index leaves the run on without shooting until the shutter is pressed again.
}

void LockScreenShooting::startTimerWithCountDownValue(int seconds)
{
    m_countDown = seconds;
    if (m_countDownTimer)
        m_countDownTimer->invalidate();
    if (m_host.countDown)
        m_host.countDown(seconds);
    m_countDownTimer = dispatch::Timer::scheduled(1.0, true, [weak = weak_from_this()](dispatch::Timer&) {
        auto self = weak.lock();
        if (!self)
            return;
        if (--self->m_countDown != 0) {
            if (self->m_host.countDown)
                self->m_host.countDown(self->m_countDown);
            return;
        }
        self->resetTimer();
        self->startCapturingPhotos();
    });
}

bool LockScreenShooting::resetTimer()
{
    if (!m_countDownTimer || !m_countDownTimer->isValid())
        return false;
    if (m_host.countDown)
        m_host.countDown(std::nullopt);
    m_countDownTimer->invalidate();
    m_countDownTimer.reset();
    return true;
}

void LockScreenShooting::startCapturingPhotos()
{
    // Started by itself (after a launch from the widget), not by the shutter: a run of its own all the same.
    if (!m_sessionRunning)
        ++m_currentRun;
    m_writeFailureShown = false;
    if (m_host.countDown)
        m_host.countDown(std::nullopt);
    m_countDown = 0;
    if (m_host.runChanged)
        m_host.runChanged(true);
    m_sessionRunning = true;
    captureStillImage();
}

void LockScreenShooting::resumeAfterCameraSwitch()
{
    m_switchingCamFlag = false;
    if (m_sessionRunning)
        captureStillImage();
}

void LockScreenShooting::captureStillImage()
{
    if (m_countDown != 0)
        return;
    // A photo asked for now could land after the switch has stopped its camera, or its movie never.
    if (m_host.cameraSwitching && m_host.cameraSwitching())
        return;   // the switch asks for the next shot once the camera has changed sides
    if (m_switchingCamFlag) {
        m_switchingCamFlag = false;
        if (m_host.performCameraSwitch)
            m_host.performCameraSwitch();
        return;   // the switch asks for the next shot once the camera has changed sides
    }
    m_takingPhoto = true;
    std::filesystem::path liveMovie;
    const int deliveries = m_settings.captureMode == CaptureMode::Live ? 2 : 1;   // the photo, and a live photo's movie
    if (m_settings.captureMode == CaptureMode::Live) {
        Result<std::filesystem::path> pending = m_writer.newPendingMoviePath();
        if (!pending) {
            m_takingPhoto = false;
            zlog::error("Exception: ", pending.error().message);
            return;
        }
        liveMovie = *pending;
    }
    m_photosInFlight += deliveries;
    m_moviesInFlight += deliveries - 1;
    try {
        if (m_host.capturePhoto)
            m_shotRuns[m_host.capturePhoto(shared_from_this(), liveMovie)] = m_currentRun;
    } catch (const std::exception& exception) {
        m_takingPhoto = false;
        m_photosInFlight -= deliveries;
        m_moviesInFlight -= deliveries - 1;
        zlog::error("Exception: ", exception.what());
    }
}

std::optional<uint64_t> LockScreenShooting::runOf(int64_t settingsID) const
{
    const auto found = m_shotRuns.find(settingsID);
    return found == m_shotRuns.end() ? std::nullopt : std::optional<uint64_t>(found->second);
}

void LockScreenShooting::decideNextShot(std::optional<uint64_t> run)
{
    // The shutter pressed twice while the decision waited stopped this shot's run and started another: the new run
    // neither counts this shot nor is ended or driven by it.
    if (run == m_currentRun)
        checkForStopAndResume();
}

void LockScreenShooting::captureOutputDidCapturePhoto(av::PhotoOutput&, const av::ResolvedPhotoSettings& resolved)
{
    onMain([id = resolved.uniqueID](LockScreenShooting& self) {
        ++self.m_savedImagesCount;
        const std::optional<uint64_t> run = self.runOf(id);
        if (self.m_settings.frontCameraWithFlash) {
            dispatch::mainQueue().after(frontFlashDecisionDelay, [weak = self.weak_from_this(), run] {
                if (auto later = weak.lock())
                    later->decideNextShot(run);
            });
            return;
        }
        if (self.m_settings.captureMode == CaptureMode::Standard
            || self.m_settings.captureMode == CaptureMode::Portrait)
            self.decideNextShot(run);
    });
}

void LockScreenShooting::captureOutputDidFinishCapture(av::PhotoOutput&, const av::ResolvedPhotoSettings& resolved,
                                                       const std::optional<Error>&)
{
    onMain([id = resolved.uniqueID](LockScreenShooting& self) {
        const std::optional<uint64_t> run = self.runOf(id);
        self.m_shotRuns.erase(id);
        if (self.m_settings.captureMode == CaptureMode::Raw && !self.m_settings.frontCameraWithFlash)
            self.decideNextShot(run);
    });
}

void LockScreenShooting::captureOutputDidFinishProcessingLivePhotoToMovieFile(av::PhotoOutput&,
                                                                              const std::filesystem::path& movie,
                                                                              MediaTime, MediaTime,
                                                                              const av::ResolvedPhotoSettings& resolved,
                                                                              const std::optional<Error>& error)
{
    onMain([movie, error, id = resolved.uniqueID](LockScreenShooting& self) {
        self.m_photosInFlight = std::max(0, self.m_photosInFlight - 1);
        self.m_moviesInFlight = std::max(0, self.m_moviesInFlight - 1);
        std::filesystem::path target;   // none: its photo has no shot, and the movie belongs to none
        if (!self.m_livePhotosPaths.empty()) {
            target = self.m_livePhotosPaths.front();
            self.m_livePhotosPaths.pop_front();
        }
        if (self.m_closed && !target.empty()) {
            zlog::error("Live movie arrived after the lock screen closed: not kept");
            target.clear();
        }
        std::optional<Error> lost = error;
        if (!lost && !target.empty()) {
            if (Result<void> moved = LockShotWriter::putMovieInPlace(movie, target.parent_path()); !moved)
                lost =
                    makeError("cannot move the live movie into its shot: " + moved.error().message, moved.error().code);
        }
        if (lost || target.empty()) {
            (void)beneath::remove(movie);
        }
        // The shot stays, a still without its movie, and the run tells so.
        if (lost && !target.empty()) {
            zlog::error("Live movie not kept: ", lost->message);
            LockShotWriter::movieGivenUp(target.parent_path());
            self.notKept(*lost, false);
        }
        if (!self.m_settings.frontCameraWithFlash)
            self.decideNextShot(self.runOf(id));
        self.tellWhatWasNotKept();
    });
}

void LockScreenShooting::captureOutputDidFinishProcessingPhoto(av::PhotoOutput&, const av::CapturePhoto& photo,
                                                               const std::optional<Error>& error)
{
    onMain([data = photo.fileDataRepresentation(), error](LockScreenShooting& self) { self.writeShot(data, error); });
}

void LockScreenShooting::writeShot(const std::shared_ptr<const plist::Data>& data, const std::optional<Error>& error)
{
    m_takingPhoto = false;
    m_photosInFlight = std::max(0, m_photosInFlight - 1);
    const bool live = m_settings.captureMode == CaptureMode::Live;
    // A photo that failed is no shot: not counted and no folder, so the import never meets a half shot.
    if (m_closed || error || !data || data->empty()) {
        if (m_closed)
            zlog::error("Photo arrived after the lock screen closed: not kept");
        else
            zlog::error("Photo failed: ", error ? error->message : std::string("no data"));
        if (live)
            m_livePhotosPaths.emplace_back();
        tellWhatWasNotKept();
        return;
    }
    LockShotWriter::Companion companion = LockShotWriter::Companion::None;
    if (m_settings.captureMode == CaptureMode::Portrait)
        companion = LockShotWriter::Companion::Portrait;
    if (m_settings.captureMode == CaptureMode::Raw)
        companion = LockShotWriter::Companion::Raw;
    if (live)
        companion = LockShotWriter::Companion::Live;
    Result<std::filesystem::path> folder = m_writer.writeShot(*data, secondsSince1970(), companion);
    if (!folder) {
        zlog::error("Shot not written: ", folder.error().message);
        if (live)
            m_livePhotosPaths.emplace_back();
        notKept(folder.error(), true);
        tellWhatWasNotKept();
        return;
    }
    ++m_iCount;
    if (live)
        m_livePhotosPaths.push_back(*folder / photofiles::kLive);
    if (m_host.shotsChanged)
        m_host.shotsChanged(m_iCount);
    if (m_host.photoWritten)
        m_host.photoWritten(*data);
    tellWhatWasNotKept();
}

// Shooting on would take photos that cannot be kept while the shutter sounds for each: the run stops. The shots
// written stay.
void LockScreenShooting::notKept(const Error& cause, bool photo)
{
    if (!m_notKept)
        m_notKept = WriteFailure{cause};
    ++(photo ? m_notKept->photos : m_notKept->movies);
    if (m_sessionRunning)
        Stop();
}

// Told once a run, when every photo on its way has landed or failed, so the count holds them all.
void LockScreenShooting::tellWhatWasNotKept()
{
    if (!m_notKept || m_photosInFlight > 0 || m_closed)
        return;
    const WriteFailure failure = *std::exchange(m_notKept, std::nullopt);
    if (m_writeFailureShown)
        return;
    m_writeFailureShown = true;
    if (m_host.shotNotWritten)
        m_host.shotNotWritten(failure);
}

void LockScreenShooting::close()
{
    if (m_sessionRunning)
        Stop();
    m_closed = true;
    // The screen has said in the log what it gave up: the movies still to come are no longer awaited.
    for (const std::filesystem::path& movie : m_livePhotosPaths)
        if (!movie.empty())
            LockShotWriter::movieGivenUp(movie.parent_path());
}

void LockScreenShooting::checkForStopAndResume()
{
    if (!m_sessionRunning)
        return;
    switch (m_settings.shootingMode) {
    case 0:
        if (m_captureThreadTimer)
            m_captureThreadTimer->invalidate();
        m_captureThreadTimer.reset();
        zlog::debug("delay ", m_settings.delayBetweenCaptures);
        if (m_settings.delayBetweenCaptures == 0)
            captureStillImage();
        else
            scheduleDelayedShot();
        break;
    case 1: captureStillImage(); break;
    case 2:
    case 3:
    case 4:
    case 5:
        if (++m_manualCount < runSize(m_settings.shootingMode)) {
            scheduleDelayedShot();
        } else {
            m_manualCount = 0;
            Stop();
        }
        break;
    default: break;
    }
}

// The shot fires only if no photo was captured since it was scheduled, so a late timer never doubles a shot.
void LockScreenShooting::scheduleDelayedShot()
{
    const int scheduledAt = m_savedImagesCount;
    m_captureThreadTimer = dispatch::Timer::scheduled(
        m_settings.delayBetweenCaptures, false, [weak = weak_from_this(), scheduledAt](dispatch::Timer& timer) {
            auto self = weak.lock();
            if (!self)
                return;
            if (self->m_captureThreadTimer.get() == &timer)
                self->m_captureThreadTimer.reset();
            if (scheduledAt == self->m_savedImagesCount && self->m_sessionRunning) {
                self->m_countDown = 0;
                self->captureStillImage();
            }
        });
}

#include "src/Classes/Capture/Shooting/CaptureShooting.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/av/capture/CaptureSession.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Layer.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Capture/CaptureAlerts.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureHelpHook.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"
#include "src/Classes/Capture/Shooting/CaptureLocation.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Keys.h"

namespace {

constexpr double photoWriteTimeout = 30;
// Under Library: the photos an auto-save still has to save, kept so that one cut short by the end of the process
// goes on at the next start.
constexpr char pendingAutoSaveFile[] = "PendingAutoSave.log";
}

CaptureShooting::CaptureShooting(Parts parts)
    : m_parts(parts),
      m_run(*this, parts.state),
      m_photos(PhotoCaptureProcessor::create(m_run, *this, PhotoManager::instance())),
      m_autoSaver(PhotoAutoSaver::Panel{
                      [this](size_t count) { showSavingPanel(count); },
                      [this] {
                          hideSavingPanel();
                          m_parts.helpHook.shootingEnded(captureError());
                          // A notice of the save's own follows at once, from the same turn: it comes first.
                          dispatch::mainQueue().async([this, alive = std::weak_ptr<bool>(m_alive)] {
                              if (alive.lock())
                                  autoSaveEnded(std::nullopt);
                          });
                      },
                      [this](const std::string& title, const std::string& message) {
                          autoSaveEnded(std::pair{title, message});
                      },
                      [this] { hideSavingPanel(); },
                  },
                  paths::library() / pendingAutoSaveFile)
{
    // An auto-save the last process could not finish goes on once the screen is up, its record read off the main
    // thread however long it is. What it takes is among the photos stored now, before anything else (a lock-screen
    // import) adds photos to the store.
    m_autoSaver.resumeUnfinishedInBackground(PhotoManager::instance().allPhotos(),
                                             [this, alive = std::weak_ptr<bool>(m_alive)](size_t resumed) {
                                                 if (alive.lock() && resumed > 0)
                                                     m_autoSaver.start();
                                             });
    m_parts.views.savingPanelCancel->addAction(ui::ControlEvent::TouchUpInside,
                                               [this](ui::Control&) { cancelTSClone(); });
}

void CaptureShooting::cancelTSClone()
{
    // A save already handed to the photo library completes; the queue behind it is emptied.
    m_autoSaver.cancel();
    hideSavingPanel();
}

void CaptureShooting::showSavingPanel(size_t count)
{
    const Views& views = m_parts.views;
    views.savingPanelBox->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    views.savingPanelBox->layer().setCornerRadius(8);
    views.savingPanelBackground->setHidden(true);
    views.savingPanelTitle->setTextColor(Color::white(1));
    views.savingPanelTitle->setText(PhotoAutoSaver::panelTitle(count));
    views.savingPanelCancel->setBackgroundImage(Image(), ui::ControlState::Normal);
    views.savingPanelCancel->setTitle("Cancel", ui::ControlState::Normal);
    views.savingPanelCancel->setTitleColor(Color::white(1), ui::ControlState::Normal);
    views.savingPanel->setHidden(false);
    m_parts.host.setButtonsEnabled(false);
    zlog::info(PhotoAutoSaver::panelTitle(count));
}

void CaptureShooting::hideSavingPanel()
{
    m_parts.views.savingPanel->setHidden(true);
    m_parts.host.setButtonsEnabled(true);
}

CaptureShooting::~CaptureShooting()
{
    // The photo path outlives the screen while its blocks are queued; they must not reach it.
    m_photos->close(photoWriteTimeout);
}

bool CaptureShooting::requestPhoto()
{
    const auto& output = m_parts.session.stillPhotoOutput();
    if (!output) {
        zlog::warning("no photo output to take a photo with");
        return false;
    }
    m_photos->capturePhoto(*output);
    return true;
}

bool CaptureShooting::isAppActive() const { return !m_parts.host.isAppActive || m_parts.host.isAppActive(); }

bool CaptureShooting::isIdle()
{
    return !m_run.sessionRunning() && !m_run.isCountingDown() && m_photos->idle() && !m_autoSaveStarting
        && !m_autoSaver.isSaving();
}

bool CaptureShooting::cameraReady() const
{
    const auto& session = m_parts.session.captureSession();
    return !session || (session->isRunning() && !m_parts.session.flags().isSessionUnderConfiguration);
}

bool CaptureShooting::limitCountsTurboFrames() const
{
    // What the run under way stores into, or the run about to start: a Turbo recording its frames, a run on the
    // front camera in Turbo mode photos as any other run.
    return m_run.sessionRunning() ? m_parts.session.turboRecording() : m_parts.session.turboRecordingApplies();
}

int64_t CaptureShooting::savedPhotosCount() const
{
    return limitCountsTurboFrames() ? m_parts.host.turboFramesCount() : int64_t(PhotoManager::instance().photoCount());
}

int64_t CaptureShooting::photosOnTheirWay() const
{
    // Photos still being stored go to the store, not into a recording's frames.
    return limitCountsTurboFrames() ? 0 : m_photos->photosOnTheirWay();
}

void CaptureShooting::openNewPhotoGroup()
{
    PhotoManager& store = PhotoManager::instance();
    int newestGroup = 0;
    for (const auto& group : store.groups())
        newestGroup = std::max(newestGroup, group->iden());
    m_autoSaver.runStarted(defaults().boolForKey(keys::autoSave), newestGroup);
    store.setAddGroupFlag(true);
}

void CaptureShooting::joinNewestPhotoGroup()
{
    // Which group the photos go to is decided as each is stored: the record covers a new group and every photo
    // added to a group that is here now, so a photo stored and not yet queued when the process ends is still
    // saved at the next start, and none of the group's earlier photos is.
    int newestGroup = 0;
    std::map<int, int> lastPhotos;
    for (const auto& group : PhotoManager::instance().groups()) {
        newestGroup = std::max(newestGroup, group->iden());
        int last = 0;
        for (const auto& item : group->subItems())
            last = std::max(last, item->iden());
        lastPhotos[group->iden()] = last;
    }
    m_autoSaver.runStarted(defaults().boolForKey(keys::autoSave), newestGroup, lastPhotos);
}

bool CaptureShooting::canStartCapture() const { return capturerules::canStartCapture(); }

std::optional<ShootingRunHost::DiskSpace> CaptureShooting::diskSpace() const
{
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(paths::documents(), error);
    if (error)
        return std::nullopt;
    return DiskSpace{double(space.available), double(space.capacity)};
}

bool CaptureShooting::startTurboRecordingIfSelected(TurboFramesAllowed allowed)
{
    return m_parts.session.startTurboRecording(allowed);
}

bool CaptureShooting::turboRecording() const { return m_parts.session.turboRecording(); }

void CaptureShooting::stopTurboRecordingIfRecording()
{
    if (m_parts.session.turboRecording())
        m_parts.session.stopTurboRecording();
}

void CaptureShooting::runDidStart()
{
    m_parts.helpHook.closeHelp();
    m_parts.views.moreButton->setHidden(true);
    m_parts.location.startUpdating();
    ui::Application::shared().setIdleTimerDisabled(true);
}

// The shutter turns to its stop square only when shooting begins: a count-down shows the idle disc, and a run
// started by itself (Capture at Launch) shows the square as any other. The More and settings buttons would open
// another screen over the shots: they wait for the run's end.
void CaptureShooting::shootingDidBegin()
{
    m_parts.controls.animateCaptureButtonToRecordingState();
    m_parts.views.cancelCountDown->setHidden(true);
    setOtherScreenButtonsEnabled(false);
}

void CaptureShooting::setOtherScreenButtonsEnabled(bool enabled)
{
    m_parts.views.moreButton->setEnabled(enabled);
    if (const auto& settings = m_parts.controls.infoButton())
        settings->setEnabled(enabled);
}

void CaptureShooting::runDidStop(bool captureError)
{
    // An auto-save that follows runs the help hook when it ends.
    if (!defaults().boolForKey(keys::autoSave))
        m_parts.helpHook.shootingEnded(captureError);
    m_parts.controls.animateCaptureButtonToIdleState();
    m_parts.views.moreButton->setHidden(false);
    setOtherScreenButtonsEnabled(true);
    m_parts.location.stopUpdating();
    ui::Application::shared().setIdleTimerDisabled(false);
    m_parts.host.refreshReviewAccess();
    m_parts.alerts.runEnded();
    if (m_parts.host.runEnded)
        m_parts.host.runEnded();
}

void CaptureShooting::showCountDownImage(const std::string& name)
{
    const auto& view = m_parts.views.countDownImage;
    if (!view)
        return;
    view->setImage(name.empty() ? Image() : ui::imageNamed(name));
    view->setHidden(name.empty());
}

void CaptureShooting::addStealthModeView()
{
    ui::View& root = *m_parts.views.root;
    if (root.viewWithTag(capturescreen::stealthViewTag))
        return;
    auto overlay = std::make_shared<ui::Button>();
    overlay->setFrame(m_parts.views.holder->frame());
    overlay->setBackgroundColor(Color::rgba(0, 0, 0, 0.95));
    overlay->setTag(capturescreen::stealthViewTag);
    overlay->setAccessibilityIdentifier("stealthOverlay");
    overlay->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { m_run.Stop(); });
    root.addSubview(overlay);
}

void CaptureShooting::removeStealthModeView()
{
    if (ui::View* overlay = m_parts.views.root->viewWithTag(capturescreen::stealthViewTag))
        overlay->removeFromSuperview();
}

void CaptureShooting::updateCounters(int64_t iCount) { m_parts.host.setSavedImagesCount(iCount); }

void CaptureShooting::showPhotosLimitAlert(bool defaultLimit) { m_parts.alerts.showPhotosLimitAlert(defaultLimit); }

void CaptureShooting::showLowSpaceWarning() { m_parts.alerts.showLowSpaceWarning(); }

void CaptureShooting::showOKAlert(const std::string& title, const std::string& message)
{
    m_parts.alerts.showOKAlert(title, message);
}

void CaptureShooting::showStoreFailureAlert(const std::string& title, const std::string& message)
{
    // A full disk fails the auto-save that follows the run as well: its notice and this one become one alert.
    if (m_autoSaveStarting || m_autoSaver.isSaving()) {
        m_heldStoreFailure = std::pair{title, message};
        return;
    }
    showOKAlert(title, message);
}

void CaptureShooting::autoSaveEnded(std::optional<std::pair<std::string, std::string>> notice)
{
    std::optional<std::pair<std::string, std::string>> held = std::exchange(m_heldStoreFailure, std::nullopt);
    if (held && notice && m_autoSaver.failedForSpace()) {
        held->second += "\n\n" + notice->second;
        notice.reset();
    }
    if (held)
        showOKAlert(held->first, held->second);
    if (notice)
        showOKAlert(notice->first, notice->second);
}

void CaptureShooting::rebuildSession(std::function<void()> completion)
{
    m_parts.session.setupSessionWithCompletion(std::move(completion));
}

bool CaptureShooting::captureError() const { return m_parts.session.flags().captureError; }

void CaptureShooting::setCaptureError(bool failed) { m_parts.session.setCaptureError(failed); }

void CaptureShooting::startAutoSave()
{
    m_autoSaveStarting = true;
    // Once the run's shots have all settled, so that what they lost (a full disk) is known before the save ends.
    m_photos->whenSettled([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (!alive.lock())
            return;
        m_autoSaveStarting = false;
        m_autoSaver.start();
        if (!m_autoSaver.isSaving())
            autoSaveEnded(std::nullopt);   // nothing to save: a notice held for the save is shown now
    });
}

void CaptureShooting::logEvent(const std::string& name, const plist::Dict& parameters)
{
    Analytics::shared().logEvent(name, parameters);
}

StillPhotoRequest CaptureShooting::stillPhotoRequest() const
{
    const CaptureSessionFlags& session = m_parts.session.flags();
    StillPhotoRequest request;
    request.portraitSetting = defaults().boolForKey(keys::isPortraitModeOn);
    request.livePhotoMode = session.isLivePhotoMode;
    request.rawEnabled = session.isRAWEnabled;
    request.flashMode = m_parts.controls.getFlashMode();
    // The camera's own sizes now: a format chosen before a switch of camera or mode is not the one shooting.
    request.supportedMaxPhotoDimensions = m_parts.session.activePhotoSizes();
    request.resolutionWidth = m_parts.session.getDimensionFromResolution();
    return request;
}

bool CaptureShooting::waitsForScreenFlash() const
{
    return !m_parts.session.flags().isBackCamera && m_parts.controls.torchState() == TorchState::FlashOn;
}

std::optional<services::Location> CaptureShooting::taggingLocation() const
{
    if (!defaults().boolForKey(keys::isGPSOn) || !m_parts.location.lastLocation())
        return std::nullopt;
    const auto status = services::LocationManager::authorizationStatus();
    if (status != services::LocationAuthorizationStatus::AuthorizedAlways
        && status != services::LocationAuthorizationStatus::AuthorizedWhenInUse)
        return std::nullopt;
    return m_parts.location.lastLocation();
}

void CaptureShooting::photoStored(const std::shared_ptr<PhotoItem>& item)
{
    if (item && defaults().boolForKey(keys::autoSave))
        m_autoSaver.enqueue(item);
    // Making the thumbnail decodes the photo and codes its smaller copies: it is done off the main thread, which
    // drives the next shots. In a burst, photos are stored faster than that: those stored while one thumbnail is
    // being made are covered by the next, which shows the newest photo.
    if (m_thumbnailUpdatePending) {
        m_thumbnailWanted = true;
        return;
    }
    m_thumbnailUpdatePending = true;
    m_thumbnailWanted = false;
    m_thumbnailQueue->async([this, alive = std::weak_ptr<bool>(m_alive)] {
        // The newest photo of the whole store: the loaded photos are the group the review showed last.
        const std::vector<std::shared_ptr<PhotoItem>> all = PhotoManager::instance().allPhotos();
        Image thumb = all.empty() ? Image() : all.back()->photoThumbCreateMissing(true);
        dispatch::mainQueue().async([this, alive, thumb] {
            if (alive.expired())
                return;
            m_thumbnailUpdatePending = false;
            if (!thumb.isNull())
                m_parts.controls.updateLibraryButtonWithImage(thumb);
            if (m_thumbnailWanted)
                photoStored(nullptr);
        });
    });
}

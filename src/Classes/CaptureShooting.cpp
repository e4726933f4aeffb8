/*
 * Serves as the capture screen's side of a shooting run. ShootingRun calls back through
 * ShootingRunHost to request photos and to report start, stop, counters, alerts and the stealth
 * overlay. PhotoCaptureProcessor asks through PhotoCaptureClient for each photo's settings and
 * tagging location, then reports each stored photo. When auto-save is on, stored photos are queued
 * on PhotoAutoSaver, whose panel callbacks show and hide the nib's saving panel. Everything
 * reaches the screen through the reference in m_screen, so the screen must outlive this object.
 */
#include "src/Classes/CaptureShooting.h"

#include <filesystem>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/LocationManager.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "src/Classes/CaptureControls.h"
#include "src/Classes/CaptureSessionManager.h"
#include "src/Classes/Keys.h"
#include "src/Classes/TurboCapture.h"
#include "src/Classes/ZentrixAppDelegate.h"
#include "src/Classes/ZentrixViewController.h"

namespace {

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

}

// Members are initialised in declaration order: m_run first, then m_photos, which is given m_run,
// then m_autoSaver. The saver's first callback shows the saving panel and logs its title for the
// count; the second hides it and re-enables the screen's buttons; the third shows errors as an OK
// alert.
CaptureShooting::CaptureShooting(ZentrixViewController& screen)
    : m_screen(screen),
      m_run(*this, screen.state()),
      m_photos(PhotoCaptureProcessor::create(m_run, *this, PhotoManager::instance())),
      m_autoSaver(PhotoAutoSaver::Panel{
          [this](size_t count) {
              // The nib's pointer can be empty; in that case only the log line (or the button
              // re-enable below) runs.
              if (m_screen.nib().viewTSClone)
                  m_screen.nib().viewTSClone->setHidden(false);
              zlog::info(PhotoAutoSaver::panelTitle(count));
          },
          [this] {
              if (m_screen.nib().viewTSClone)
                  m_screen.nib().viewTSClone->setHidden(true);
              m_screen.enableButtons();
          },
          [this](const std::string& title, const std::string& message) { showOKAlert(title, message); },
      })
{
}

CaptureShooting::~CaptureShooting() = default;

// With no still-photo output, the request is dropped with only a warning; the run is not told that
// no photo came.
void CaptureShooting::requestPhoto()
{
    const auto& output = m_screen.session().stillPhotoOutput();
    if (!output) {
        zlog::warning("no photo output to take a photo with");
        return;
    }
    m_photos->capturePhoto(*output);
}

// When there is no app delegate, the app counts as active, so the run is not held back.
bool CaptureShooting::isAppActive() const
{
    const ZentrixAppDelegate* delegate = ZentrixAppDelegate::current();
    return !delegate || delegate->isAppActive();
}

int64_t CaptureShooting::savedPhotosCount() const { return m_screen.savedPhotosCount(); }

void CaptureShooting::openNewPhotoGroup() { PhotoManager::instance().setAddGroupFlag(true); }

// The error_code overload reports failure instead of throwing; the host then gets no figure rather
// than a zero. The values are byte counts, with available meaning what this process may still use.
std::optional<ShootingRunHost::DiskSpace> CaptureShooting::diskSpace() const
{
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(paths::documents(), error);
    if (error)
        return std::nullopt;
    return DiskSpace{double(space.available), double(space.capacity)};
}

bool CaptureShooting::startTurboRecordingIfSelected()
{
    // The Turbo recorder is its own part; until it is wired here, Turbo mode shoots stills.
    return false;
}

// The idle timer stays disabled for the whole run so the device does not sleep mid-run; runDidStop
// turns it back on.
void CaptureShooting::runDidStart()
{
    m_screen.controls().animateCaptureButtonToRecordingState();
    m_screen.startUpdatingGPS();
    ui::Application::shared().setIdleTimerDisabled(true);
}

void CaptureShooting::shootingDidBegin()
{
    m_screen.nib().moreButton->setEnabled(false);
}

// captureError is not used here. The reviews button is shown, and the count container accepts
// taps, only when the screen says reviews are possible; the library thumbnail is refreshed last.
void CaptureShooting::runDidStop(bool)
{
    m_screen.controls().animateCaptureButtonToIdleState();
    m_screen.nib().moreButton->setEnabled(true);
    m_screen.stopUpdatingGPS();
    ui::Application::shared().setIdleTimerDisabled(false);
    const bool enable = m_screen.shouldEnableReviewsButton();
    m_screen.nib().reviewsButton->setHidden(!enable);
    m_screen.nib().countContainer->setUserInteractionEnabled(enable);
    m_screen.updateLibraryButtonThumb();
}

// An empty name clears the image and hides the view, so "" ends the count-down display.
void CaptureShooting::showCountDownImage(const std::string& name)
{
    const auto& view = m_screen.nib().countDownImageView;
    if (!view)
        return;
    view->setImage(name.empty() ? Image() : ui::imageNamed(name));
    view->setHidden(name.empty());
}

// The tag check keeps a second call from stacking another overlay. The overlay is a 95% black
// button over vholder's frame, and a tap anywhere on it stops the run.
void CaptureShooting::addStealthModeView()
{
    ui::View& root = *m_screen.nib().view;
    if (root.viewWithTag(stealthViewTag))
        return;
    auto overlay = std::make_shared<ui::Button>();
    overlay->setFrame(m_screen.nib().vholder->frame());
    overlay->setBackgroundColor(Color::rgba(0, 0, 0, 0.95));
    overlay->setTag(stealthViewTag);
    overlay->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { m_run.Stop(); });
    root.addSubview(overlay);
}

// Does nothing when no view with the stealth tag is present.
void CaptureShooting::removeStealthModeView()
{
    if (ui::View* overlay = m_screen.nib().view->viewWithTag(stealthViewTag))
        overlay->removeFromSuperview();
}

void CaptureShooting::updateCounters(int64_t iCount)
{
    m_screen.setSavedImagesCount(iCount);
}

// A true defaultLimit picks the memory alert, otherwise the picture alert. An alert that is
// already visible is not shown again, but the delegate's limit flag is set either way.
void CaptureShooting::showPhotosLimitAlert(bool defaultLimit)
{
    const auto& alert = defaultLimit ? m_screen.memAlertView() : m_screen.picAlertView();
    if (alert && !alert->isVisible())
        alert->show();
    if (ZentrixAppDelegate* delegate = ZentrixAppDelegate::current())
        delegate->setPhotosLimitAlertActive(true);
}

// The screen acts as the alert's delegate, and the tag lets it tell this alert's buttons apart
// from other alerts. m_lowSpaceAlert keeps the alert alive while it shows; a later call replaces
// it.
void CaptureShooting::showLowSpaceWarning()
{
    auto screen = std::dynamic_pointer_cast<ui::AlertViewDelegate>(m_screen.shared_from_this());
    m_lowSpaceAlert = std::make_shared<ui::AlertView>(
        "WARNING", "Remaining free space is only 100MBs. Please stop capturing and review photos", screen, "IGNORE",
        std::vector<std::string>{"Stop & Review"});
    m_lowSpaceAlert->setTag(ZentrixViewController::tagLowSpace);
    m_lowSpaceAlert->show();
}

void CaptureShooting::showOKAlert(const std::string& title, const std::string& message)
{
    std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "OK")->show();
}

void CaptureShooting::rebuildSession(std::function<void()> completion)
{
    m_screen.session().setupSessionWithCompletion(std::move(completion));
}

// Auto-save waits until the processor has stored its photos. If this object is destroyed first,
// m_alive is released, the lock fails, and the callback does nothing.
void CaptureShooting::startAutoSave()
{
    m_photos->whenStored([this, alive = std::weak_ptr<bool>(m_alive)] {
        if (alive.lock())
            m_autoSaver.start();
    });
}

void CaptureShooting::logEvent(const std::string& name, const plist::Dict& parameters)
{
    Analytics::shared().logEvent(name, parameters);
}

// Portrait comes from user defaults and the other fields from the shared state. The maximum photo
// dimensions are filled in only when the session has a selected format.
StillPhotoRequest CaptureShooting::stillPhotoRequest() const
{
    const CaptureState& state = m_screen.state();
    StillPhotoRequest request;
    request.portraitSetting = defaults().boolForKey(keys::isPortraitModeOn);
    request.livePhotoMode = state.isLivePhotoMode;
    request.rawEnabled = state.isRAWEnabled;
    request.torchState = state.torchState;
    if (const auto& format = m_screen.session().selectedFormat())
        request.supportedMaxPhotoDimensions = format->supportedMaxPhotoDimensions();
    request.resolutionWidth = m_screen.session().getDimensionFromResolution();
    return request;
}

// A front-camera photo waits for the screen flash only when torchState is 2 (flash on).
bool CaptureShooting::waitsForScreenFlash() const
{
    return !m_screen.state().isBackCamera && m_screen.state().torchState == 2;
}

// A location is returned only when the GPS setting is on, the screen has a location, and
// authorization is Always or WhenInUse; any other status yields none.
std::optional<services::Location> CaptureShooting::taggingLocation() const
{
    if (!defaults().boolForKey(keys::isGPSOn) || !m_screen.loc())
        return std::nullopt;
    const auto status = services::LocationManager::authorizationStatus();
    if (status != services::LocationAuthorizationStatus::AuthorizedAlways &&
        status != services::LocationAuthorizationStatus::AuthorizedWhenInUse)
        return std::nullopt;
    return m_screen.loc();
}

// The library thumbnail is refreshed for every stored photo, whether or not auto-save queued it.
void CaptureShooting::photoStored(const std::shared_ptr<PhotoItem>& item)
{
    if (defaults().boolForKey(keys::autoSave))
        m_autoSaver.enqueue(item);
    m_screen.updateLibraryButtonThumb();
}

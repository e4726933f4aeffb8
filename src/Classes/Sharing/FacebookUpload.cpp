/*
 * Runs one upload at a time of a photo selection to the social network through the sign-in object.
 * shareOnFacebook checks and stores the selection, then either tests an open session with a
 * profile request or opens the login. A session-open notification, observed for the object's
 * lifetime, calls startUploadingPhotosToFB, which marks the upload running and waits for the
 * host's screen. Photos are then prepared, posted and counted one by one, with each next step
 * posted back to the main queue. The run ends in finish or stop, which clear the selection, reset
 * the running flag, remove the indicator and show any message.
 */
#include "src/Classes/Sharing/FacebookUpload.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Keys.h"
#include "src/Classes/Sharing/ShareCounters.h"
#include "src/Classes/Sharing/SharedPicture.h"
#include "src/Classes/Sharing/UnreadablePhotos.h"

#include <cstdio>

namespace {

constexpr char unreachableMessage[] = "Facebook cannot be reached. Check the network connection and try again.";

}

std::shared_ptr<FacebookUpload> FacebookUpload::create(std::shared_ptr<SocialNetworkSignIn> signIn,
                                                       std::weak_ptr<FacebookUploadHost> host)
{
    // Built with new because the constructor is private; the shared_ptr must exist before the
    // observer below can capture a weak reference to it.
    std::shared_ptr<FacebookUpload> upload(new FacebookUpload);
    upload->m_signIn = std::move(signIn);
    upload->m_host = std::move(host);
    std::weak_ptr<FacebookUpload> weak = upload;
    upload->m_sessionOpenObserver = NotificationCenter::defaultCenter().addObserver(
        SocialNetworkSignIn::sessionOpenNotification, nullptr, [weak](const Notification&) {
            if (auto self = weak.lock())
                self->startUploadingPhotosToFB();
        });
    return upload;
}

FacebookUpload::~FacebookUpload() { NotificationCenter::defaultCenter().removeObserver(m_sessionOpenObserver); }

void FacebookUpload::shareOnFacebook(std::vector<std::shared_ptr<PhotoItem>> photos, PhotoFilter filter)
{
    if (m_uploading) {
        // The photos in work are read from a background queue: they are not replaced under it.
        zlog::info("upload: one runs already; the new selection waits for another try");
        return;
    }
    // More than maximumPhotos is refused before anything is stored: 11 photos show the alert, 10
    // go on.
    if (photos.size() > maximumPhotos) {
        m_alertView = std::make_shared<ui::AlertView>(
            localized("Facebook"),
            localized("Please select 10 or fewer images before attempting to share on Facebook."),
            std::weak_ptr<ui::AlertViewDelegate>(), "OK");
        m_alertView->show();
        return;
    }
    // Stored before the session checks so a later session-open notification finds the selection to
    // upload.
    m_operatingItems = std::move(photos);
    m_filter = std::move(filter);
    SocialNetwork& network = *m_signIn->network();
    if (!network.isReachable()) {
        // An unreachable network only shows the alert; the selection stays stored and the share
        // counters are still marked.
        showAlert(localized(unreachableMessage));
    } else if (network.isOpen()) {
        // An open session may hold an expired login: the profile tells.
        network.requestMe([self = shared_from_this()](const std::optional<SocialNetworkError>& error) {
            if (error)
                self->m_signIn->openSessionWithAllowLoginUI(true);
            else
                self->startUploadingPhotosToFB();
        });
    } else {
        // The upload starts when the login reports the session open.
        m_signIn->openSessionWithAllowLoginUI(true);
    }
    sharecounters::markShared();
}

void FacebookUpload::startUploadingPhotosToFB()
{
    // Called directly and from every session-open notification; with nothing stored, or an upload
    // already running, it does nothing, so a repeated login cannot start a second pass.
    if (m_operatingItems.empty() || m_uploading)
        return;
    // Set before the asynchronous hop so a second call during the wait is refused.
    m_uploading = true;
    dispatch::mainQueue().async([self = shared_from_this()] {
        if (auto host = self->m_host.lock())
            host->whenScreenFree([self] { self->beginUploading(); });
        else
            self->beginUploading();
    });
}

void FacebookUpload::beginUploading()
{
    if (auto host = m_host.lock())
        host->showUploading();
    SocialNetwork& network = *m_signIn->network();
    if (!network.isReachable()) {
        // Both checks run again because the network or session may have changed while waiting for
        // the screen; stop clears the selection and the running flag.
        stop(localized(unreachableMessage));
        return;
    }
    if (!network.isOpen()) {
        stop(localized("The Facebook login has ended. Please try again."));
        return;
    }
    // The counters are reset for each pass, since finish reports them against the current
    // selection size.
    m_currentSaveCount = 0;
    m_failed = 0;
    m_unreadable = 0;
    fbProcessNextPhoto();
}

void FacebookUpload::fbProcessNextPhoto()
{
    // After a stop, completions still in flight arrive here and end without doing anything.
    if (!m_uploading)
        return;
    auto self = shared_from_this();
    if (m_currentSaveCount >= m_operatingItems.size()) {
        finish();
        return;
    }
    // The index moves before preparation starts, so number is the 1-based position used in the
    // logs: the first photo logs as 1.
    std::shared_ptr<PhotoItem> photo = m_operatingItems[m_currentSaveCount++];
    const size_t number = m_currentSaveCount;
    prepareSharedPicture(photo, m_filter, [self, number](SharedPicture shared) {
        if (shared.unreadable) {
            zlog::error("upload: photo ", number, " cannot be read; left out");
            ++self->m_unreadable;
            return self->fbProcessNextPhoto();
        }
        if (shared.picture.isNull())
            zlog::error("upload: photo ", number, " cannot be drawn; left out");
        // A null picture is still passed on; upload counts it as failed, so it lands in the failed
        // count rather than the unreadable one.
        self->upload(shared.picture);
    });
}

void FacebookUpload::upload(Image picture)
{
    if (picture.isNull()) {
        uploaded(false);
        return;
    }
    auto self = shared_from_this();
    // The first callback runs the request once posting is permitted; the second ends the whole
    // upload without a message.
    m_signIn->performPublishAction(
        [self, picture] {
            self->m_signIn->network()->requestUploadPhoto(
                picture, [self](const std::optional<SocialNetworkError>& error) {
                    if (error)
                        zlog::warning("upload: a photo was not posted: ", error->localizedDescription);
                    self->uploaded(!error);
                });
        },
        // The sign-in has told the user; no further photo can go.
        [self] { self->stop({}); });
}

void FacebookUpload::uploaded(bool succeeded)
{
    // Null pictures and network refusals both count in m_failed.
    if (!succeeded)
        ++m_failed;
    // The next photo starts from the main queue: a completion may arrive inside the request's own call.
    dispatch::mainQueue().async([self = shared_from_this()] { self->fbProcessNextPhoto(); });
}

void FacebookUpload::finish()
{
    std::string message;
    // Failures read as failed of total, for example 2 of 7; the unreadable count is then appended
    // against the same total.
    if (m_failed > 0) {
        char failed[160];
        std::snprintf(failed, sizeof failed, localized("%d of %d photos could not be uploaded.").c_str(), int(m_failed),
                      int(m_operatingItems.size()));
        message = failed;
    }
    stop(unreadablephotos::appended(message, m_unreadable, m_operatingItems.size()));
}

void FacebookUpload::stop(const std::string& message)
{
    // The selection is done with, finished or not: a later login must not post it again unasked.
    m_operatingItems.clear();
    m_uploading = false;
    // The indicator is removed even when the upload ends before any photo was sent.
    if (auto host = m_host.lock())
        host->removeShareIndicator();
    // An empty message, such as a run with no failures, ends without an alert.
    if (!message.empty())
        showAlert(message);
}

void FacebookUpload::showAlert(const std::string& message)
{
    m_alertView = std::make_shared<ui::AlertView>(localized("Facebook"), message,
                                                  std::weak_ptr<ui::AlertViewDelegate>(), localized("OK"));
    m_alertView->show();
}

/*
 * Uploads a photo selection to Flickr through one kept API request object, one photo at a time.
 * Each photo is prepared, encoded as JPEG and uploaded, then the returned photo id gets a title
 * and description before the next photo starts. The request's session info marks which of the two
 * steps an answer belongs to, so the completion callback drives the loop and any failure ends the
 * whole batch. Without a stored login, exportToFlickr begins the sign-in and sets m_beganSignIn;
 * the sign-in's notification continues only when that flag was set and a login was stored.
 * m_uploading and m_waiting keep a second start from running alongside.
 */
#include "src/Classes/Sharing/FlickrUpload.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/services/FlickrResponse.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/Sharing/PhotoMail.h"
#include "src/Classes/Sharing/ShareCounters.h"
#include "src/Classes/Sharing/SharedPicture.h"
#include "src/Classes/Sharing/UnreadablePhotos.h"
#include "src/Classes/SignIns/FlickrSignIn.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

std::shared_ptr<FlickrUpload> FlickrUpload::create(std::weak_ptr<FlickrUploadHost> host,
                                                   std::shared_ptr<FlickrSignIn> signIn)
{
    std::shared_ptr<FlickrUpload> upload(new FlickrUpload(std::move(host), std::move(signIn)));
    // The observer captures only a weak reference, so the notification center never keeps the
    // upload alive; the destructor removes it by token.
    std::weak_ptr<FlickrUpload> weak = upload;
    // Heard on the main queue, after the sign-in has finished with its own request.
    upload->m_observer = NotificationCenter::defaultCenter().addObserver(FlickrSignIn::updateAuthInfoNotification,
                                                                         nullptr, [weak](const Notification&) {
                                                                             dispatch::mainQueue().async([weak] {
                                                                                 if (auto self = weak.lock())
                                                                                     self->signInAnswered();
                                                                             });
                                                                         });
    return upload;
}

void FlickrUpload::signInAnswered()
{
    // The flag is cleared as it is read, so one sign-in answer continues at most one upload;
    // notifications that no press began return here.
    if (!std::exchange(m_beganSignIn, false))
        return;
    if (!m_signIn->hasStoredLogin()) {
        zlog::info("Flickr sign-in ended without a login; the upload that began it is abandoned");
        return;
    }
    // The selection is read afresh when the export starts, not the one current at the press.
    exportWhenScreenFree();
}

void FlickrUpload::exportWhenScreenFree()
{
    auto host = m_host.lock();
    if (!host)
        return;
    // One start is enough: an upload running, or one already waiting, takes the photos.
    if (m_uploading || m_waiting) {
        zlog::info("Flickr upload already running; this start is ignored");
        return;
    }
    // m_waiting covers the wait until the host runs the callback; it is cleared inside that
    // callback before exportToFlickr, so later starts are accepted again.
    m_waiting = true;
    std::weak_ptr<FlickrUpload> weak = weak_from_this();
    host->whenScreenFree([weak] {
        if (auto self = weak.lock()) {
            self->m_waiting = false;
            self->exportToFlickr();
        }
    });
}

FlickrUpload::~FlickrUpload() { NotificationCenter::defaultCenter().removeObserver(m_observer); }

const std::shared_ptr<FlickrAPIRequest>& FlickrUpload::flickrRequest()
{
    // Created lazily and reused for every step, with this object as its weakly held delegate and
    // requestTimeout as its timeout.
    if (!m_request) {
        m_request = FlickrAPIRequest::create(m_signIn->flickrContext());
        m_request->setDelegate(weak_from_this());
        m_request->setRequestTimeoutInterval(requestTimeout);
    }
    return m_request;
}

void FlickrUpload::exportToFlickr()
{
    // A second start would upload the same photos again.
    if (m_uploading) {
        zlog::info("Flickr upload already running; this start is ignored");
        return;
    }
    auto host = m_host.lock();
    if (!host)
        return;
    // Without application keys nothing else runs, not even the share counter.
    if (!m_signIn->isSetUp()) {
        zlog::warning("Flickr upload not started: the application has no Flickr keys");
        return FlickrSignIn::showNotSetUp();
    }
    FlickrUploadHost::Batch batch = host->flickrSelection();
    // An empty selection only shows the prompt; the share counter at the end is still marked.
    if (batch.photos.empty()) {
        host->showSelectionPrompt();
    } else if (m_signIn->hasStoredLogin()) {
        // The batch state is reset before the first photo; m_next indexes the photo to take next.
        m_uploading = true;
        m_photos = std::move(batch.photos);
        m_filter = std::move(batch.filter);
        m_next = 0;
        m_unreadable = 0;
        host->showFlickrUploading();
        uploadNextPhoto();
    } else {
        // A token the store does not hold is no login; the new one must not be signed with it.
        if (!m_signIn->flickrContext()->OAuthToken().empty())
            m_signIn->setAndStoreFlickrAuthToken({}, {});
        // The flag is set only when authorization actually began, so a failed start leaves later
        // notifications ignored.
        if (m_signIn->beginAuthorization())
            m_beganSignIn = true;
    }
    sharecounters::markShared();
}

void FlickrUpload::uploadNextPhoto()
{
    if (m_next >= m_photos.size())
        return finish();
    // m_next has already moved past this photo, so the logs show its 1-based position: the third
    // photo logs as 3.
    std::shared_ptr<PhotoItem> photo = m_photos[m_next++];
    prepareSharedPicture(photo, m_filter, [self = shared_from_this(), photo](SharedPicture shared) {
        if (shared.picture.isNull()) {
            zlog::error("Flickr upload: photo ", self->m_next, " cannot be ", shared.unreadable ? "read" : "drawn",
                        "; left out");
            // A null picture that was readable is logged as not drawn and left out, but is not
            // counted in m_unreadable, so the final alert omits it.
            if (shared.unreadable)
                ++self->m_unreadable;
            return self->uploadNextPhoto();
        }
        // The photo item is passed along so its attachment name becomes the uploaded file's name.
        self->upload(*photo, shared.picture);
    });
}

void FlickrUpload::upload(const PhotoItem& photo, const Image& picture)
{
    // An encoding failure skips the photo without counting it; the loop continues at once.
    Result<plist::Data> jpeg = imageJPEGRepresentation(picture, 0.85);
    if (!jpeg) {
        zlog::error("Flickr upload: photo ", m_next, " cannot be encoded; left out: ", jpeg.error().message);
        return uploadNextPhoto();
    }
    const auto& request = flickrRequest();
    // The step marker is set before the upload so the completion can tell an upload answer from a
    // metadata answer.
    request->setSessionInfo(kUploadImageStep);
    // A false return means the request object is busy, which is treated as a transport failure
    // that ends the batch.
    if (!request->uploadImageStream(*jpeg, PhotoMail::attachmentName(photo, {}), "image/jpeg", {{"is_public", "0"}}))
        fail({FlickrErrorKind::Transport, 0, "Another Flickr request is still running"});
}

void FlickrUpload::finish()
{
    zlog::info("Flickr upload of ", m_photos.size(), " photos ended");
    ui::Application::shared().setIdleTimerDisabled(false);
    // The count is taken before the list is cleared, because the unreadable sentence needs the
    // total.
    const size_t photos = m_photos.size();
    m_photos.clear();
    m_filter = {};
    m_uploading = false;
    if (auto host = m_host.lock())
        host->endFlickrUploading();
    // Only unreadable photos bring an alert at the end; a batch with none ends silently.
    if (m_unreadable > 0) {
        m_alert = std::make_shared<ui::AlertView>(localized("Flickr"), unreadablephotos::sentence(m_unreadable, photos),
                                                  std::weak_ptr<ui::AlertViewDelegate>(), localized("OK"));
        m_alert->show();
    }
}

void FlickrUpload::fail(const FlickrError& error)
{
    // The rest of the batch is abandoned: the photo list and filter are cleared as in finish, and
    // the failure is shown instead of the unreadable count.
    m_photos.clear();
    m_filter = {};
    m_uploading = false;
    ui::Application::shared().setIdleTimerDisabled(false);
    if (auto host = m_host.lock())
        host->endFlickrUploading();
    FlickrSignIn::showFailure(error);
}

void FlickrUpload::flickrAPIRequestDidCompleteWithResponse(FlickrAPIRequest& request, const plist::Dict& response)
{
    const std::string marker = request.sessionInfo();
    if (marker == kUploadImageStep) {
        // The id read from the upload answer feeds setMeta, and the marker moves to the properties
        // step before that call.
        const std::string photoID = flickr::uploadedPhotoID(response);
        zlog::info("Flickr upload answered: photo id ", photoID);
        request.setSessionInfo(kSetImagePropertiesStep);
        if (!request.callAPIMethodWithPOST(
                "flickr.photos.setMeta",
                {{"photo_id", photoID}, {"title", "Image"}, {"description", localized("Uploaded via Zentrix")}}))
            fail({FlickrErrorKind::Transport, 0, "Another Flickr request is still running"});
    } else if (marker == kSetImagePropertiesStep) {
        // Clearing the marker means an answer arriving with no step set is only logged.
        request.setSessionInfo({});
        uploadNextPhoto();
    } else {
        zlog::info("Flickr request answered for ", marker.empty() ? "nothing" : marker);
    }
}

void FlickrUpload::flickrAPIRequestDidFailWithError(FlickrAPIRequest& request, const FlickrError& error)
{
    const std::string marker = request.sessionInfo();
    // The marker is cleared so a late answer is not taken for a step.
    request.setSessionInfo({});
    // The description names at most an address without its query: tokens and signatures travel in a header.
    zlog::warning("flickrAPIRequestDidFailWithError ", marker, ": ", error.description);
    fail(error);
}

void FlickrUpload::flickrAPIRequestImageUploadSentBytes(FlickrAPIRequest&, uint64_t sent, uint64_t total)
{
    // Once all bytes are sent, only the server's answer is awaited; otherwise progress logs in
    // whole kilobytes, so 3000 of 10000 bytes logs as 2/9 (KB).
    if (sent == total) {
        zlog::info("Waiting for Flickr");
        return;
    }
    char line[64];
    std::snprintf(line, sizeof line, "%" PRIu64 "/%" PRIu64 " (KB)", sent / 1024, total / 1024);
    zlog::info(line);
}

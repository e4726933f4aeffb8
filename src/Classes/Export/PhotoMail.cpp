/*
 * Puts the chosen photos into a mail composer as JPEG attachments and presents the composer
 * through a weakly held host. sendMail prepares the composer and clears the per-mail state.
 * mailProcessNextPhoto then walks m_operatingItems one at a time: it reads the photo on a global
 * queue, filters it on the main queue, attaches it there, and goes back to a global queue for the
 * next. The composer is presented only once every photo has been handled. m_currentSaveCount,
 * m_names and m_composer are shared by these steps, so a new send must go through sendMail.
 */
#include "src/Classes/Export/PhotoMail.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/Export/CaptureStamp.h"
#include "src/Classes/Export/ShareCounters.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoGroup.h"

// Made through a shared_ptr, so shared_from_this and weak_from_this, which sendMail and the photo
// loop rely on, have an owner.
std::shared_ptr<PhotoMail> PhotoMail::create(std::weak_ptr<PhotoMailHost> host, PhotoFilter filter)
{
    std::shared_ptr<PhotoMail> mail(new PhotoMail);
    mail->m_host = std::move(host);
    mail->m_filter = std::move(filter);
    return mail;
}

std::string PhotoMail::attachmentName(const PhotoItem& photo, const std::set<std::string>& taken)
{
    const auto group = photo.group();
    // Example: two photos with group 7 and id 12 get Photo-7-12.jpg and then Photo-7-12-2.jpg. A
    // photo without a group uses 0.
    const std::string base = "Photo-" + std::to_string(group ? group->iden() : 0) + "-" + std::to_string(photo.iden());
    std::string name = base + ".jpg";
    for (int copy = 2; taken.count(name); ++copy) name = base + "-" + std::to_string(copy) + ".jpg";
    return name;
}

void PhotoMail::performEmailOperations(std::vector<std::shared_ptr<PhotoItem>> photos)
{
    m_operatingItems = std::move(photos);
    sendMail();
    // Recorded right after sendMail returns, also when no mail account stops the send at the
    // alert.
    sharecounters::markShared();
}

void PhotoMail::sendMail()
{
    if (!MailComposer::canSendMail()) {
        // The alert has no delegate and only an Ok button. It is kept in m_mailAlertView so it
        // stays alive while shown.
        m_mailAlertView = std::make_shared<ui::AlertView>(localized("Message"), localized("Please configure your Email Account"),
                                                          std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                                          std::vector<std::string>{localized("Ok")});
        m_mailAlertView->show();
        return;
    }
    if (auto host = m_host.lock()) host->showPreparing();
    m_composer = std::make_shared<MailComposeViewController>();
    MailComposer& mail = m_composer->composer();
    mail.setMailComposeDelegate(weak_from_this());
    mail.setSubject(localized("Photos from Zentrix"));
    mail.setMessageBody(localized("Here are some photos taken with Zentrix!"), false);
    // The count and the names are reset before the first step is queued, because the loop and
    // attachmentName read them.
    m_currentSaveCount = 0;
    m_names.clear();
    dispatch::globalQueue().async([self = shared_from_this()] { self->mailProcessNextPhoto(); });
}

void PhotoMail::mailProcessNextPhoto()
{
    auto self = shared_from_this();
    // With an empty list this presents the composer at once, with no attachments.
    if (m_currentSaveCount >= m_operatingItems.size()) {
        dispatch::mainQueue().async([self] {
            if (auto host = self->m_host.lock()) {
                host->removeShareIndicator();
                host->presentComposer(self->m_composer);
            }
        });
        return;
    }
    // The count is advanced before the photo is used, so it is the 1-based position in the log
    // line below.
    std::shared_ptr<PhotoItem> photo = m_operatingItems[m_currentSaveCount++];
    Image picture = photo ? photo->photoFull() : Image();
    if (picture.isNull()) {
        // Nothing can be attached for it; the others still go.
        zlog::error("photo mail: photo ", m_currentSaveCount, " cannot be read; left out");
        // Continues with the next photo on this same thread, without the queue hop used after an
        // attachment.
        mailProcessNextPhoto();
        return;
    }
    if (UserDefaults::standardUserDefaults().boolForKey(keys::timestamps))
        picture = capturestamp::stamped(std::move(picture), *photo);
    dispatch::mainQueue().async([self, photo, picture] {
        auto attachThenNext = [self, photo](Image filtered) {
            // The filter may answer on any thread. This returns to the main queue before touching
            // the composer, then reads the next photo on a global queue.
            dispatch::mainQueue().asyncOrRunHere([self, photo, filtered] {
                self->attach(*photo, filtered);
                dispatch::globalQueue().async([self] { self->mailProcessNextPhoto(); });
            });
        };
        if (self->m_filter) self->m_filter(*photo, picture, attachThenNext);
        else attachThenNext(picture);
    });
}

void PhotoMail::attach(const PhotoItem& photo, Image picture)
{
    // A photo that cannot be encoded is logged and left out, and the loop goes on.
    Result<plist::Data> jpeg = imageJPEGRepresentation(picture, 0.85);
    if (!jpeg) {
        zlog::error("photo mail: a photo cannot be encoded: ", jpeg.error().message);
        return;
    }
    const std::string name = attachmentName(photo, m_names);
    // The name is recorded so a later photo with the same group and id gets the next numbered
    // suffix.
    m_names.insert(name);
    m_composer->composer().addAttachmentData(std::move(*jpeg), "image/jpeg", name);
}

void PhotoMail::mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&)
{
    // The composer is dismissed whatever the result; sent, saved and cancelled are not told apart.
    if (m_composer) m_composer->dismissViewController(true);
}

/*
 * Builds one mail of photos. performEmailOperations stores the selection and calls sendMail, which
 * checks for a mail account and the host's popup, makes the composer and resets the per-mail
 * state. mailProcessNextPhoto then walks the selection one photo at a time: each photo goes
 * through prepareSharedPicture, and its callback attaches the JPEG and moves on, so attachments
 * follow selection order. Once the index passes the end, the host drops its popup and presents the
 * composer, with an alert over it when any photo was unreadable.
 */
#include "src/Classes/Sharing/PhotoMail.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/PhotoManager/PhotoGroup.h"
#include "src/Classes/Sharing/ShareCounters.h"
#include "src/Classes/Sharing/SharedPicture.h"
#include "src/Classes/Sharing/UnreadablePhotos.h"

// The constructor is private, so a mail is always owned by a shared_ptr; the later
// shared_from_this and weak_from_this calls rely on that.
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
    // A photo without a group gets 0 as its first number: group 3, photo 17 gives the base
    // "Photo-3-17".
    const std::string base = "Photo-" + std::to_string(group ? group->iden() : 0) + "-" + std::to_string(photo.iden());
    std::string name = base + ".jpg";
    // Counts up from 2 until the name is free: with "Photo-3-17.jpg" and "Photo-3-17-2.jpg" taken,
    // the result is "Photo-3-17-3.jpg".
    for (int copy = 2; taken.count(name); ++copy)
        name = base + "-" + std::to_string(copy) + ".jpg";
    return name;
}

void PhotoMail::performEmailOperations(std::vector<std::shared_ptr<PhotoItem>> photos)
{
    m_operatingItems = std::move(photos);
    sendMail();
    // Runs as soon as sendMail returns, whether it stopped at the no-account alert, stopped at a
    // busy host, or started the photos.
    sharecounters::markShared();
}

void PhotoMail::sendMail()
{
    if (!MailComposer::canSendMail()) {
        // The alert is kept in a member so it outlives this call; the mail goes no further.
        m_mailAlertView = std::make_shared<ui::AlertView>(
            localized("Message"), localized("Please configure your Email Account"),
            std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt, std::vector<std::string>{localized("Ok")});
        m_mailAlertView->show();
        return;
    }
    // A host that is gone does not stop the mail; only a living host that refuses the popup does.
    if (auto host = m_host.lock(); host && !host->showPreparing())
        return;
    m_composer = std::make_shared<MailComposeViewController>();
    MailComposer& mail = m_composer->composer();
    mail.setMailComposeDelegate(weak_from_this());
    mail.setSubject(localized("Photos from Zentrix"));
    mail.setMessageBody(localized("Here are some photos taken with Zentrix!"), false);
    // Reset on every send, so calling performEmailOperations again starts the index, the
    // unreadable count and the names from zero.
    m_currentSaveCount = 0;
    m_unreadable = 0;
    m_names.clear();
    mailProcessNextPhoto();
}

void PhotoMail::mailProcessNextPhoto()
{
    // Captured by the callback so the mail stays alive while a photo is prepared, even if the host
    // lets its reference go.
    auto self = shared_from_this();
    // An empty selection takes this branch at once, and the composer opens with no attachments.
    if (m_currentSaveCount >= m_operatingItems.size()) {
        if (auto host = m_host.lock()) {
            host->removeShareIndicator();
            host->presentComposer(m_composer);
        }
        // The mail goes with the others; the person learns, over the composer, how many it lacks.
        if (m_unreadable > 0) {
            m_unreadableAlert = std::make_shared<ui::AlertView>(
                localized("Mail"), unreadablephotos::sentence(m_unreadable, m_operatingItems.size()),
                std::weak_ptr<ui::AlertViewDelegate>(), localized("OK"));
            m_unreadableAlert->show();
        }
        return;
    }
    // The index moves on before preparing, so inside the callback m_currentSaveCount is this
    // photo's 1-based position, which the log line reports.
    std::shared_ptr<PhotoItem> photo = m_operatingItems[m_currentSaveCount++];
    prepareSharedPicture(photo, m_filter, [self, photo](SharedPicture shared) {
        // A photo that cannot be read is left out; the others still go.
        if (shared.picture.isNull())
            zlog::error("photo mail: photo ", self->m_currentSaveCount, " cannot be read; left out");
        else
            self->attach(*photo, shared.picture);
        if (shared.unreadable)
            ++self->m_unreadable;
        // Each callback starts the next photo, so only one photo is prepared at a time.
        self->mailProcessNextPhoto();
    });
}

void PhotoMail::attach(const PhotoItem& photo, Image picture)
{
    // Quality 0.85 on the encoder's 0 to 1 scale. A failed encoding is logged and the photo gets
    // no attachment, but it is not counted as unreadable.
    Result<plist::Data> jpeg = imageJPEGRepresentation(picture, 0.85);
    if (!jpeg) {
        zlog::error("photo mail: a photo cannot be encoded: ", jpeg.error().message);
        return;
    }
    const std::string name = attachmentName(photo, m_names);
    // Recorded before the next photo is named, so a later photo with the same group and iden gets
    // the "-2" suffix.
    m_names.insert(name);
    m_composer->composer().addAttachmentData(std::move(*jpeg), "image/jpeg", name);
}

void PhotoMail::mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&)
{
    // Dismisses the composer whatever the result or error.
    if (m_composer)
        m_composer->dismissViewController(true);
}

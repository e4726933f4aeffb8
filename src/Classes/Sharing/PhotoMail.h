#pragma once
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Export/PhotoFilter.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

// The screen a mail of photos is made on: it shows the progress popup while the photos are prepared and
// presents the composer when they are attached.
class PhotoMailHost {
public:
    virtual ~PhotoMailHost() = default;
    // The popup up; false when the screen is busy with another job and the mail cannot start.
    virtual bool showPreparing() = 0;
    virtual void removeShareIndicator() = 0;
    virtual void presentComposer(std::shared_ptr<MailComposeViewController> composer) = 0;
};

// One mail of the selected photos: each read (and stamped when the user asks for stamps) on a background
// queue, drawn through its filter and attached as a JPEG on the main queue, one photo at a time in selection
// order; the composer opens when the last is attached, with an alert over it counting the photos that could not
// be read.
class PhotoMail : public MailComposerDelegate, public std::enable_shared_from_this<PhotoMail> {
public:
    static std::shared_ptr<PhotoMail> create(std::weak_ptr<PhotoMailHost> host, PhotoFilter filter = {});

    // Starts the mail, or shows the no-account alert; the share counters are set either way.
    void performEmailOperations(std::vector<std::shared_ptr<PhotoItem>> photos);

    // "Photo-<run>-<photo>.jpg", with "-2", "-3"... when the mail already has that name (one photo under
    // several filters), so a receiver that saves the attachments keeps them all.
    static std::string attachmentName(const PhotoItem& photo, const std::set<std::string>& taken);

    const std::shared_ptr<ui::AlertView>& mailAlertView() const { return m_mailAlertView; }
    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&) override;

private:
    PhotoMail() = default;
    void sendMail();
    void mailProcessNextPhoto();
    void attach(const PhotoItem& photo, Image picture);

    std::weak_ptr<PhotoMailHost> m_host;
    PhotoFilter m_filter;
    std::vector<std::shared_ptr<PhotoItem>> m_operatingItems;
    size_t m_currentSaveCount = 0;
    size_t m_unreadable = 0;
    std::set<std::string> m_names;
    std::shared_ptr<MailComposeViewController> m_composer;
    std::shared_ptr<ui::AlertView> m_mailAlertView;
    std::shared_ptr<ui::AlertView> m_unreadableAlert;
};

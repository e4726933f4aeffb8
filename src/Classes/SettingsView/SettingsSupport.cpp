/*
 * Carries out the Settings screen's Support taps and other-application taps, logging analytics for
 * mail and review. sendSupportMail opens the in-app composer when mail can be sent, filled with
 * the version, system, device name, disk figures and photo count; otherwise it opens a mail link.
 * The composer sheet is held weakly and dismissed when its delegate call comes back.
 */
#include "src/Classes/SettingsView/SettingsSupport.h"

#include "platform/foundation/Bundle.h"
#include "platform/services/Analytics.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/AppDelegate/AppInfo.h"
#include "src/Classes/Device/DiskStatistics.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/SettingsView/SettingsEvents.h"
#include "src/Classes/SupportMail/SettingsSupportMail.h"
#include "src/Classes/SupportMail/SupportMail.h"

SettingsSupport::SettingsSupport(Host host, ui::ViewController& screen, ui::TableView& table)
    : m_host(std::move(host)),
      m_screen(screen),
      m_table(table),
      m_otherAppSheet(std::make_shared<OtherAppSheet>(m_host.isReachable))
{
}

void SettingsSupport::sendSupportMail()
{
    Analytics::shared().logEvent(kEventSupportEmail);
    if (MailComposer::canSendMail())
        displayComposerSheet();
    else
        launchMailAppOnDevice();
}

void SettingsSupport::displayComposerSheet()
{
    if (!MailComposer::canSendMail())
        return;
    const DiskStatistics disk = DiskStatistics::measure();
    // An unknown free or total disk space goes into the mail as 0.
    supportmail::Facts facts{AppInfo::main().shortVersion(),
                             ui::Device::current().systemVersion(),
                             m_host.deviceName(),
                             disk.freeGB.value_or(0),
                             disk.totalGB.value_or(0),
                             disk.appGB,
                             static_cast<long long>(PhotoManager::instance().allPhotos().size())};
    auto sheet = std::make_shared<MailComposeViewController>();
    MailComposer& mail = sheet->composer();
    // The delegate is a weak pointer to this, so this object must be owned by a shared_ptr, as the
    // Settings screen makes it.
    mail.setMailComposeDelegate(weak_from_this());
    mail.setSubject(localized(settingsmail::subject));
    mail.setMessageBody(supportmail::body(facts, Bundle::main()), true);
    mail.setToRecipients({AppInfo::main().supportEmail()});
    m_mailSheet = sheet;
    m_screen.presentViewController(sheet, false);
}

void SettingsSupport::launchMailAppOnDevice()
{
    ui::Application::shared().openURL(
        settingsmail::mailLink(AppInfo::main().supportEmail(), localized(settingsmail::subject)));
}

void SettingsSupport::mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&)
{
    // The sheet is dismissed whatever the result or error; a sheet already released is skipped.
    if (auto sheet = m_mailSheet.lock())
        sheet->dismissViewController(true);
}

void SettingsSupport::reviewApp()
{
    Analytics::shared().logEvent(kEventReviewApp);
    // Opens the store's write-review page for this application's store identifier.
    ui::Application::shared().openURL("itms-apps://itunes.apple.com/app/id" + AppInfo::main().appStoreIdentifier()
                                      + "?mt=8&action=write-review");
}

void SettingsSupport::goToApp(const plist::Value& app)
{
    // Unreachable, the row stays selected.
    if (m_otherAppSheet->open(app, m_screen))
        m_table.selectRow(std::nullopt);
}

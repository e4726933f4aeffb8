// What tapping a Settings row does: the value picker, the launch reminder, the language sheet, the guide, the
// support mail, the review page and the store sheet of another application.
#include "src/Classes/SettingsView/SettingsView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Switch.h"
#include "src/Classes/AppInfo.h"
#include "src/Classes/DiskStatistics.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/MoreView/OtherAppStore.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/SettingsTable.h"
#include "src/Classes/SettingsView/SettingsEvents.h"
#include "src/Classes/SettingsView/SettingsLanguages.h"
#include "src/Classes/SettingsView/SettingsSupportMail.h"
#include "src/Classes/SupportMail.h"

#include <algorithm>
#include <chrono>

namespace {

bool isPad() { return ui::Device::current().isPad(); }
double now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

const std::vector<std::string>* listFor(const std::optional<std::string>& title)
{
    if (!title)
        return nullptr;
    if (*title == "Delay Between Pics")
        return &settingsrows::delayOptions();
    if (*title == "Picture Limit")
        return &settingsrows::pictureLimitOptions();
    if (*title == "Shooting Mode")
        return &settingsrows::shootingModeNames();
    return nullptr;
}

}

void SettingsView::tableViewDidSelectRowAtIndexPath(ui::TableView& table, ui::IndexPath indexPath)
{
    const int sections = int(m_sections.size()) + 1;
    if (indexPath.section == sections - 1)
        return goToApp(indexPath);
    const settingsrows::Row* r = row(indexPath);
    if (!r)
        return;
    if (indexPath.section == sections - 2) {
        if (r->titleKey == "Email Comments")
            sendSupportMail();
        else if (r->titleKey == "Review Zentrix")
            reviewApp();
        doneClicked();
        return;
    }
    if (r->titleKey == "Zentrix Quick User Guide")
        openHelp();
    else if (listFor(r->titleKey))
        openPicker(indexPath);
    else if (r->titleKey == "Launch Reminder")
        openReminder();
    else if (r->titleKey == "Choose Language")
        openLanguageSheet();
    (void)table;
}

// Picker --------------------------------------------------------------------------------------------------

int SettingsView::pickerViewNumberOfRows(ui::PickerView&)
{
    const auto* list = listFor(selectedRowTitle());
    return list ? int(list->size()) : 0;
}

std::string SettingsView::pickerViewTitleForRow(ui::PickerView&, int index)
{
    const auto title = selectedRowTitle();
    const auto* list = listFor(title);
    if (!list || index < 0 || index >= int(list->size()))
        return {};
    const std::string& entry = (*list)[size_t(index)];
    return *title == "Picture Limit" ? entry : localized(entry);
}

void SettingsView::openPicker(ui::IndexPath indexPath)
{
    m_picker->reloadAllComponents();
    m_picker->setHidden(false);
    m_pickerBar->setHidden(false);
    m_table->setUserInteractionEnabled(false);
    const settingsrows::Row& r = *row(indexPath);
    const auto& list = *listFor(r.titleKey);
    // A detail the list does not hold (written by another version) opens the wheel at its start.
    auto found = std::find(list.begin(), list.end(), r.detail.value_or(""));
    m_picker->selectRow(found == list.end() ? 0 : int(found - list.begin()), true);
    m_table->setContentInset({0, 0, 260, 0});
    m_table->scrollToRowAtIndexPath(indexPath, ui::TableViewScrollPosition::Bottom, true);
}

void SettingsView::pickerViewDidSelectRow(ui::PickerView&, int index)
{
    const auto selected = m_table->indexPathForSelectedRow();
    const auto title = selectedRowTitle();
    const auto* list = listFor(title);
    if (!selected || !list || index < 0 || index >= int(list->size()))
        return;
    settingsrows::Row& r = m_sections[size_t(selected->section)].rows[size_t(selected->row)];
    const std::string& entry = (*list)[size_t(index)];
    if (*title == "Delay Between Pics") {
        r.detail = entry;
        defaults().setString(entry, keys::delayString);
        synchronize();
        Analytics::shared().logEvent(kEventSelectDelay, {{kParamDelay, entry}});
    } else if (*title == "Picture Limit") {
        r.detail = entry;
        defaults().setInteger(std::stoll(entry), keys::photosLimit);
        synchronize();
        Analytics::shared().logEvent(kEventChangePictureLimit, {{kParamPictureLimit, entry}});
    } else {
        shootingModeChosen(index);
    }
    m_table->reloadData();
    m_table->selectRow(selected);
}

void SettingsView::shootingModeChosen(int index)
{
    if (index == 1)
        showAlert(localized("Burst Mode"),
                  localized("Tap & hold the Burst button to start shooting pics at current interval. Release the Burst "
                            "button to stop."),
                  burstAlertTag, localized("Cancel"), {localized("OK")});
    // The dim screen works only while shooting continuously.
    if (index != 0 && settings::readBool(defaults(), keys::stealthModeIsOn)) {
        if (auto* dim = dynamic_cast<ui::Switch*>(view().viewWithTag(dimScreenTag)))
            dim->setOn(false);
        defaults().setBool(false, keys::stealthModeIsOn);
    }
    if (auto path = indexPathOfRow("Shooting Mode"))
        m_sections[size_t(path->section)].rows[size_t(path->row)].detail = settingsrows::shootingModeName(index);
    defaults().setInteger(index, keys::shootingMode);
    synchronize();
    Analytics::shared().logEvent(kEventSelectShootingMode, {{kParamShootingMode, index}});
}

void SettingsView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    const int tag = alert.tag();
    if (tag == burstAlertTag) {
        if (buttonIndex == 0) {
            if (auto path = indexPathOfRow("Shooting Mode"))
                m_sections[size_t(path->section)].rows[size_t(path->row)].detail = "Continuous";
            defaults().setInteger(0, keys::shootingMode);
            synchronize();
            reloadTable();
        }
        return doneClicked();
    }
    if (tag == gpsAlertTag) {
        if (m_host.startLocationUpdates)
            m_host.startLocationUpdates();
        std::weak_ptr<SettingsView> weak = self();
        dispatch::mainQueue().after(locationPermissionDelay, [weak] {
            if (auto screen = weak.lock())
                screen->m_locPermission = false;
        });
        return;
    }
    if (tag == dimScreenAlertTag)
        return;
    answerQuestion(tag, buttonIndex != 0);
}

// Reminder ------------------------------------------------------------------------------------------------

void SettingsView::setupDatePickerForReminder()
{
    if (m_reminderPanel)
        return;
    const Rect table = m_table->frame();
    m_reminderPanel = std::make_shared<ui::View>(isPad() ? Rect{235, 330, 320, 350} : table);
    m_reminderPanel->setBackgroundColor(Color::white(0.95));
    m_reminderPanel->setHidden(true);
    m_reminderPanel->setAccessibilityIdentifier("settings-reminder");
    m_reminderDate = std::make_shared<ui::DatePicker>(Rect{table.x(), 100, table.width(), 216});
    m_reminderDate->setBackgroundColor(Color::white(0.9));
    m_reminderPanel->addSubview(m_reminderDate);
    auto label = std::make_shared<ui::Label>(Rect{0, 0, table.width(), 50});
    label->setNumberOfLines(2);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(localized("Please set the date and time for your launch Reminder"));
    m_reminderPanel->addSubview(label);
    std::weak_ptr<SettingsView> weak = self();
    auto button = [&](const char* title, const char* identifier, double x, void (SettingsView::*action)()) {
        auto b = ui::Button::create(ui::ButtonType::System, {x, 320, table.width() / 2, 48});
        b->setTitle(localized(title), ui::ControlState::Normal);
        b->setAccessibilityIdentifier(identifier);
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto screen = weak.lock())
                (screen.get()->*action)();
        });
        m_reminderPanel->addSubview(b);
    };
    button("Cancel", "settings-reminder-cancel", 0, &SettingsView::cancelReminder);
    button("Select", "settings-reminder-select", table.width() / 2, &SettingsView::selectReminder);
    view().addSubview(m_reminderPanel);
}

void SettingsView::openReminder()
{
    setupDatePickerForReminder();
    m_reminderDate->setDate(now() + reminderPreset, true);
    m_reminderPanel->setHidden(false);
    m_table->setUserInteractionEnabled(false);
    if (m_doneButton)
        m_doneButton->setHidden(true);
}

void SettingsView::cancelReminder()
{
    m_reminderPanel->setHidden(true);
    m_table->setUserInteractionEnabled(true);
    if (m_doneButton)
        m_doneButton->setHidden(false);
}

void SettingsView::selectReminder()
{
    const double fireDate = m_reminderDate->date();
    if (fireDate <= now()) {
        showAlert(localized("Reminder Not Set"), localized("Please select a future reminder time."), std::nullopt,
                  localized("OK"));
        return;
    }
    if (m_doneButton)
        m_doneButton->setHidden(false);
    if (m_host.registerForNotifications)
        m_host.registerForNotifications();
    ui::Application::shared().scheduleLocalNotification(
        {fireDate, "system", localized("Time to use Zentrix!"), localized("Start"), "default"});
    m_reminderPanel->setHidden(true);
    m_table->setUserInteractionEnabled(true);
    Analytics::shared().logEvent(kEventSelectLaunchReminder);
}

// Language ------------------------------------------------------------------------------------------------

void SettingsView::openLanguageSheet()
{
    // A popover needs an anchor on the pad; the alert style needs none.
    auto sheet = std::make_shared<ui::AlertController>(localized("Language"), localized("Choose Language"),
                                                       isPad() ? ui::AlertControllerStyle::Alert
                                                               : ui::AlertControllerStyle::ActionSheet);
    std::weak_ptr<SettingsView> weak = self();
    for (const auto& choice : settingslanguages::choices())
        sheet->addAction({localized(choice.title), ui::AlertActionStyle::Default, [weak, code = choice.code] {
                              if (auto screen = weak.lock())
                                  screen->changeLanguageTo(code);
                          }});
    sheet->addAction({localized("Cancel"), ui::AlertActionStyle::Cancel, {}});
    ui::ViewController* presenter =
        navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    presenter->presentViewController(sheet, true);
}

void SettingsView::changeLanguageTo(const std::string& code)
{
    Analytics::shared().logEvent(kEventChooseLanguage, {{kParamLanguage, code}});
    defaults().setObject(plist::Array{code, std::string("en")}, settingslanguages::appleLanguagesKey);
    synchronize();
    auto notice = std::make_shared<ui::AlertController>(
        localized("Language"),
        localized("App language has been changed, please restart app for changes to take effect."));
    notice->addAction({localized("Ok"), ui::AlertActionStyle::Default, {}});
    ui::ViewController* presenter =
        navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    // The sheet is still going away: the notice follows once it has.
    std::weak_ptr<ui::ViewController> weakPresenter = presenter->shared_from_this();
    dispatch::mainQueue().after(ui::ViewController::transitionDuration, [weakPresenter, notice] {
        if (auto p = weakPresenter.lock())
            p->presentViewController(notice, true);
    });
}

// Guide, support, other applications ---------------------------------------------------------------------

void SettingsView::openHelp()
{
    if (!navigationController())
        return;
    auto guide = std::make_shared<HelpTextViewController>(
        HelpTextViewController::nibName(), HelpTextViewController::Opener::Settings, m_host.setCaptureScreenVisible);
    m_dismissHelp = true;
    navigationController()->pushViewController(guide, true);
}

void SettingsView::sendSupportMail()
{
    Analytics::shared().logEvent(kEventSupportEmail);
    if (MailComposer::canSendMail())
        displayComposerSheet();
    else
        launchMailAppOnDevice();
}

void SettingsView::displayComposerSheet()
{
    if (!MailComposer::canSendMail())
        return;
    const DiskStatistics disk = DiskStatistics::measure();
    supportmail::Facts facts{AppInfo::main().shortVersion(),
                             ui::Device::current().systemVersion(),
                             m_deviceString.value_or("(null)"),
                             disk.freeGB.value_or(0),
                             disk.totalGB.value_or(0),
                             disk.appGB,
                             static_cast<long long>(PhotoManager::instance().allPhotos().size())};
    auto sheet = std::make_shared<MailComposeViewController>();
    MailComposer& mail = sheet->composer();
    mail.setMailComposeDelegate(self());
    mail.setSubject(localized(settingsmail::subject));
    mail.setMessageBody(supportmail::body(facts, Bundle::main()), true);
    mail.setToRecipients({AppInfo::main().supportEmail()});
    m_mailSheet = sheet;
    presentViewController(sheet, false);
}

void SettingsView::launchMailAppOnDevice()
{
    ui::Application::shared().openURL(
        settingsmail::mailLink(AppInfo::main().supportEmail(), localized(settingsmail::subject)));
}

void SettingsView::mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&)
{
    if (auto sheet = m_mailSheet.lock())
        sheet->dismissViewController(true);
}

void SettingsView::reviewApp()
{
    Analytics::shared().logEvent(kEventReviewApp);
    ui::Application::shared().openURL("itms-apps://itunes.apple.com/app/id" + AppInfo::main().appStoreIdentifier()
                                      + "?mt=8&action=write-review");
}

void SettingsView::goToApp(ui::IndexPath indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= int(m_otherApps.size()))
        return;
    m_productSheet = otherappstore::openProductSheet(m_otherApps[size_t(indexPath.row)], m_host.isReachable, self());
    // Unreachable, the row stays selected.
    if (m_productSheet)
        m_table->selectRow(std::nullopt);
}

void SettingsView::productViewControllerDidFinish(StoreProductSheet&) { m_productSheet.reset(); }

// What tapping a Settings row does: the value picker, the launch reminder, the language sheet, the guide, and
// the Support rows and other applications (SettingsSupport); and the screen's alerts, answered by tag.
#include "src/Classes/SettingsView/SettingsView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WallClock.h"
#include "platform/services/Analytics.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/SettingsView/SettingsEvents.h"
#include "src/Classes/SettingsView/SettingsLanguages.h"
#include "src/Classes/SettingsView/SettingsSupport.h"
#include "src/Classes/SettingsView/SettingsValuePicker.h"

// The table has one more section than m_sections: the other applications come last, and the
// Support rows sit just before them. With five built sections, `sections` is 6, so section 5 opens
// an application and section 4 is Support.
void SettingsView::rowSelected(ui::IndexPath indexPath)
{
    const int sections = int(m_sections.size()) + 1;
    if (indexPath.section == sections - 1) {
        // A row index outside the list of other applications does nothing, and the tap returns
        // without reaching the settings rows.
        if (indexPath.row >= 0 && indexPath.row < int(m_otherApps.size()))
            m_support->goToApp(m_otherApps[size_t(indexPath.row)]);
        return;
    }
    const settingsrows::Row* r = row(indexPath);
    // An index path with no built row is ignored.
    if (!r)
        return;
    if (indexPath.section == sections - 2) {
        if (r->titleKey == "Email Comments")
            m_support->sendSupportMail();
        else if (r->titleKey == "Review Zentrix")
            m_support->reviewApp();
        // Each Support tap, including one on an unrecognised title, ends by closing the value
        // picker through doneClicked.
        doneClicked();
        return;
    }
    // A tapped row opens at most one thing, chosen by its untranslated title. The guide is checked
    // first, then any row with a value list. A title that matches none of these does nothing.
    if (r->titleKey == "Zentrix Quick User Guide")
        openHelp();
    else if (SettingsValuePicker::hasList(r->titleKey))
        m_valuePicker->open(indexPath);
    else if (r->titleKey == "Launch Reminder")
        openReminder();
    else if (r->titleKey == "Choose Language")
        openLanguageSheet();
}

void SettingsView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    const int tag = alert.tag();
    // Only the burst alert goes to the value picker, which takes button 0 as the yes answer. Every
    // other tag, including the untagged future-time notice, is left to the controls.
    if (tag == burstAlertTag)
        return m_valuePicker->burstAnswered(buttonIndex == 0);
    m_controls->alertAnswered(tag, buttonIndex);
}

// Reminder ------------------------------------------------------------------------------------------------

void SettingsView::setupDatePickerForReminder()
{
    // The panel is built once, on the first open. Later opens reuse it and only reset its date.
    if (m_reminderPanel)
        return;
    const Rect table = m_table->frame();
    // On the pad the panel gets a fixed frame; elsewhere it covers the table's whole frame.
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
    // The buttons hold the screen weakly, so a tap after the screen is gone does nothing.
    std::weak_ptr<SettingsView> weak = self();
    // The helper captures by reference and is only called within this function, while `table` and
    // `weak` are still alive.
    auto button = [&](const char* title, const char* identifier, double x, void (SettingsView::*action)()) {
        // Each button is half the table's width and sits at y 320. With a table 320 wide, Cancel
        // spans 0–160 and Select spans 160–320.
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
    // The picker starts reminderPreset seconds after the current time, so a plain Select already
    // names a future moment.
    m_reminderDate->setDate(secondsSince1970() + reminderPreset, true);
    m_reminderPanel->setHidden(false);
    // While the panel is open, the table takes no touches and Done is hidden; cancelReminder and a
    // successful selectReminder undo both.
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
    // A time that is now or earlier only raises the notice. The panel stays open, the table stays
    // disabled and nothing is scheduled.
    if (fireDate <= secondsSince1970()) {
        showAlert(localized("Reminder Not Set"), localized("Please select a future reminder time."), std::nullopt,
                  localized("OK"));
        return;
    }
    if (m_doneButton)
        m_doneButton->setHidden(false);
    // Registration is asked for before scheduling, and only when the application supplied it.
    if (m_host.registerForNotifications)
        m_host.registerForNotifications();
    ui::Application::shared().scheduleLocalNotification(
        {fireDate, "system", localized("Time to use Zentrix!"), localized("Start"), "default"});
    m_reminderPanel->setHidden(true);
    m_table->setUserInteractionEnabled(true);
    // The event is logged only after a reminder has actually been scheduled.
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
    // Each choice captures its own code by value and holds the screen weakly.
    for (const auto& choice : settingslanguages::choices())
        sheet->addAction({localized(choice.title), ui::AlertActionStyle::Default, [weak, code = choice.code] {
                              if (auto screen = weak.lock())
                                  screen->changeLanguageTo(code);
                          }});
    sheet->addAction({localized("Cancel"), ui::AlertActionStyle::Cancel, {}});
    // The navigation controller presents when there is one, otherwise the screen itself.
    ui::ViewController* presenter =
        navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this;
    presenter->presentViewController(sheet, true);
}

void SettingsView::changeLanguageTo(const std::string& code)
{
    Analytics::shared().logEvent(kEventChooseLanguage, {{kParamLanguage, code}});
    // The chosen code is stored first, with English as the fallback after it. The running
    // interface keeps its language; the notice asks for a restart.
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
    // The notice waits one transition duration for the sheet to leave. If the presenter is gone by
    // then, it is never shown.
    dispatch::mainQueue().after(ui::ViewController::transitionDuration, [weakPresenter, notice] {
        if (auto p = weakPresenter.lock())
            p->presentViewController(notice, true);
    });
}

// Guide ---------------------------------------------------------------------------------------------------

void SettingsView::openHelp()
{
    // Without a navigation stack the guide cannot be pushed, so the tap does nothing.
    if (!navigationController())
        return;
    auto guide = std::make_shared<HelpTextViewController>(
        HelpTextViewController::nibName(), HelpTextViewController::Opener::Settings, m_host.setCaptureScreenVisible);
    // The flag is what helpShown reports once the guide is on top of the screen.
    m_dismissHelp = true;
    navigationController()->pushViewController(guide, true);
}

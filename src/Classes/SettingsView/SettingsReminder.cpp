#include "src/Classes/SettingsView/SettingsReminder.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/WallClock.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/SettingsView/SettingsEvents.h"

void SettingsReminder::setupDatePickerForReminder(ui::View& view, const Rect& table)
{
    if (m_panel)
        return;
    m_panel = std::make_shared<ui::View>(isPad() ? Rect{235, 330, 320, 350} : table);
    m_panel->setBackgroundColor(Color::white(0.95));
    m_panel->setHidden(true);
    m_panel->setAccessibilityIdentifier("settings-reminder");
    m_datePicker = std::make_shared<ui::DatePicker>(Rect{table.x(), 100, table.width(), 216});
    m_datePicker->setBackgroundColor(Color::white(0.9));
    m_panel->addSubview(m_datePicker);
    auto label = std::make_shared<ui::Label>(Rect{0, 0, table.width(), 50});
    label->setNumberOfLines(2);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(localized("Please set the date and time for your launch Reminder"));
    m_panel->addSubview(label);
    std::weak_ptr<SettingsReminder> weak = weak_from_this();
    auto button = [&](const char* title, const char* identifier, double x, void (SettingsReminder::*action)()) {
        auto b = ui::Button::create(ui::ButtonType::System, {x, 320, table.width() / 2, 48});
        b->setTitle(localized(title), ui::ControlState::Normal);
        b->setAccessibilityIdentifier(identifier);
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto reminder = weak.lock())
                (reminder.get()->*action)();
        });
        m_panel->addSubview(b);
    };
    button("Cancel", "settings-reminder-cancel", 0, &SettingsReminder::cancelReminder);
    button("Select", "settings-reminder-select", table.width() / 2, &SettingsReminder::selectReminder);
    view.addSubview(m_panel);
}

void SettingsReminder::openReminder()
{
    m_datePicker->setDate(secondsSince1970() + reminderPreset, true);
    m_panel->setHidden(false);
    m_host.panelShown(true);
}

void SettingsReminder::cancelReminder()
{
    m_panel->setHidden(true);
    m_host.panelShown(false);
}

void SettingsReminder::selectReminder()
{
    const double fireDate = m_datePicker->date();
    if (fireDate <= secondsSince1970()) {
        auto alert = std::make_shared<ui::AlertView>(
            localized("Reminder Not Set"), localized("Please select a future reminder time."),
            std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"), std::vector<std::string>{});
        alert->show();
        return;
    }
    if (m_host.registerForNotifications)
        m_host.registerForNotifications();
    ui::Application::shared().scheduleLocalNotification(
        {fireDate, "system", localized("Time to use Zentrix!"), localized("Start"), "default"});
    m_panel->setHidden(true);
    m_host.panelShown(false);
    Analytics::shared().logEvent(kEventSelectLaunchReminder);
}

void SettingsReminder::hide()
{
    if (m_panel)
        m_panel->setHidden(true);
}

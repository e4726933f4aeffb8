/*
 * Builds and drives the launch reminder panel. setupDatePickerForReminder makes the hidden panel
 * once, holding a label, a date picker and Cancel and Select buttons laid out across the panel's
 * own width. openReminder, cancelReminder and selectReminder then show, hide and confirm the
 * panel, and each reports the change through Host::panelShown. openReminder and the button actions
 * dereference the panel and picker without a check, so setup must run before any of them.
 */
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

namespace {

// The picker sits at y 100 and is 216 high, so it ends at 316. The buttons start just below it, at
// 320.
constexpr double buttonsTop = 320;
constexpr double buttonHeight = 48;

}

void SettingsReminder::setupDatePickerForReminder(ui::View& view, const Rect& table)
{
    // A second call builds nothing, and its `table` frame is ignored.
    if (m_panel)
        return;
    // The contents are laid out in the panel, not over the table's width: on the pad the panel is narrower than
    // the table, and a Select placed beyond its edge would be drawn where no finger reaches it. The pad's panel is
    // as tall as its buttons' bottom.
    const Rect panel = isPad() ? Rect{235, 330, 320, buttonsTop + buttonHeight} : table;
    // Each button takes half of this width. On the pad, 320 gives two buttons 160 wide, at x 0 and
    // x 160.
    const double width = panel.width();
    m_panel = std::make_shared<ui::View>(panel);
    m_panel->setBackgroundColor(Color::white(0.95));
    m_panel->setHidden(true);
    m_panel->setAccessibilityIdentifier("settings-reminder");
    m_datePicker = std::make_shared<ui::DatePicker>(Rect{0, 100, width, 216});
    m_datePicker->setBackgroundColor(Color::white(0.9));
    m_panel->addSubview(m_datePicker);
    auto label = std::make_shared<ui::Label>(Rect{0, 0, width, 50});
    label->setNumberOfLines(2);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(localized("Please set the date and time for your launch Reminder"));
    m_panel->addSubview(label);
    // The buttons capture only a weak reference, so a tap after this object is gone does nothing.
    std::weak_ptr<SettingsReminder> weak = weak_from_this();
    // Each button invokes its member function through a pointer to member, on the object the weak
    // reference still holds.
    auto button = [&](const char* title, const char* identifier, double x, void (SettingsReminder::*action)()) {
        auto b = ui::Button::create(ui::ButtonType::System, {x, buttonsTop, width / 2, buttonHeight});
        b->setTitle(localized(title), ui::ControlState::Normal);
        b->setAccessibilityIdentifier(identifier);
        b->addAction(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto reminder = weak.lock())
                (reminder.get()->*action)();
        });
        m_panel->addSubview(b);
    };
    button("Cancel", "settings-reminder-cancel", 0, &SettingsReminder::cancelReminder);
    button("Select", "settings-reminder-select", width / 2, &SettingsReminder::selectReminder);
    view.addSubview(m_panel);
}

void SettingsReminder::openReminder()
{
    // Preset one hour ahead of now, with animation, each time the panel opens.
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
    // A time equal to now counts as past. The panel stays open, so the user can pick again.
    if (fireDate <= secondsSince1970()) {
        auto alert = std::make_shared<ui::AlertView>(
            localized("Reminder Not Set"), localized("Please select a future reminder time."),
            std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"), std::vector<std::string>{});
        alert->show();
        return;
    }
    // This hook is optional and is skipped when the host leaves it empty.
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
    // Guarded because the screen may close before the panel was ever made.
    if (m_panel)
        m_panel->setHidden(true);
}

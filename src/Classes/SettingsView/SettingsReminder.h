#pragma once
#include <functional>
#include <memory>

#include "platform/foundation/Geometry.h"

namespace ui {
class DatePicker;
class View;
}

// The Settings screen's launch reminder: a panel over the table with a date picker preset a while ahead, whose
// Select schedules the local notification (a time already past is refused with an alert) and whose Cancel
// closes it. Main thread.
class SettingsReminder : public std::enable_shared_from_this<SettingsReminder> {
public:
    static constexpr double reminderPreset = 3600;

    // What the reminder needs of the Settings screen.
    struct Host {
        // The panel opened or closed: the table takes no touches and Done is hidden while it is open.
        std::function<void(bool open)> panelShown;
        // The application registers for notifications before the first is scheduled.
        std::function<void()> registerForNotifications;
    };

    explicit SettingsReminder(Host host) : m_host(std::move(host)) {}

    // Made once, on `view` over the table's frame `table` (a panel of its own size on the pad).
    void setupDatePickerForReminder(ui::View& view, const Rect& table);
    void openReminder();
    void cancelReminder();
    void selectReminder();
    // The screen closes: the panel goes with it.
    void hide();

    // Once set up.
    ui::View& reminderPanel() const { return *m_panel; }
    ui::DatePicker& reminderDatePicker() const { return *m_datePicker; }

private:
    Host m_host;
    std::shared_ptr<ui::View> m_panel;
    std::shared_ptr<ui::DatePicker> m_datePicker;
};

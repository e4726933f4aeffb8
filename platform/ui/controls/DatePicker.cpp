/*
 * Shows a moment as one centred label: setDate stores the seconds, converts them to local time and
 * formats the weekday, month, day and 24-hour time; the animated flag is ignored.
 */
#include "platform/ui/controls/DatePicker.h"

#include <ctime>

namespace ui {

DatePicker::DatePicker(const Rect& frame) : View(frame), m_label(std::make_shared<Label>())
{
    m_label->setTextAlignment(TextAlignment::Center);
    m_label->setFont(Font::systemFont(22));
    addSubview(m_label);
}

void DatePicker::setDate(double secondsSince1970, bool)
{
    m_date = secondsSince1970;
    // The conversion drops any fraction of a second.
    const std::time_t time = std::time_t(secondsSince1970);
    std::tm local{};
    localtime_r(&time, &local);
    char text[64];
    std::strftime(text, sizeof text, "%a %b %e   %H:%M", &local);
    m_label->setText(text);
}

void DatePicker::layoutSubviews() { m_label->setFrame(bounds()); }

}

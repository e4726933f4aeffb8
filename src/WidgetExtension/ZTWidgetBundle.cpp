/*
 * Supplies the widget extension's functions: an hourly timeline, a text view of each entry's local
 * time, and a control that creates the capture intent. body packs the widget and control
 * descriptions that main hands to widgetExtensionMain.
 */
#include "src/WidgetExtension/ZTWidgetBundle.h"

#include "platform/foundation/DateFormatter.h"
#include "src/ZTCameraCaptureIntent.h"

namespace ZTWidgetBundle {

namespace {
constexpr int entryCount = 5;
constexpr double hour = 3600;

// The time style: hours and minutes in the local zone.
std::string timeText(double date)
{
    // The formatter is built once, on the first call, and reused for every entry after that.
    static const DateFormatter formatter("HH:mm");
    return formatter.stringFromDate(date);
}
}

widgetkit::Timeline timeline(double now)
{
    widgetkit::Timeline result;
    // With now = T, the entries fall at T, T+3600, T+7200, T+10800 and T+14400. AtEnd has the
    // system ask for a new timeline after the last of them.
    for (int offset = 0; offset < entryCount; ++offset)
        result.entries.push_back({now + offset * hour});
    result.policy = widgetkit::ReloadPolicy::AtEnd;
    return result;
}

widgetkit::TimelineEntry placeholder(double now) { return {now}; }

void getSnapshot(double now, const std::function<void(widgetkit::TimelineEntry)>& completion) { completion({now}); }

widgetkit::TextTree entryView(const widgetkit::TimelineEntry& entry)
{
    return {{"Time:", timeText(entry.date), "Emoji:", "😀"}};
}

widgetkit::WidgetDescription widget()
{
    // The description carries the function pointers themselves, so the system calls timeline,
    // entryView, placeholder and getSnapshot directly.
    return {"ZTWidget", "My Widget", "This is an example widget.", timeline, entryView, placeholder, getSnapshot};
}

widgetkit::ControlDescription control()
{
    return {"com.Tessaro.zentrix.ZTWidget", "Open ZT", "camera.aperture",
            [] { return std::make_shared<ZTCameraCaptureIntent>(); }};
}

widgetkit::WidgetBundle body() { return {{widget()}, {control()}}; }
}

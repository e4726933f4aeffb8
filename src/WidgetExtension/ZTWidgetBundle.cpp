#include "src/WidgetExtension/ZTWidgetBundle.h"

#include "src/Classes/ZTCameraCaptureIntent.h"

#include <ctime>

namespace ZTWidgetBundle {

namespace {
constexpr int entryCount = 5;
constexpr double hour = 3600;

std::string timeText(double date)
{
    const std::time_t seconds = std::time_t(date);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}
}

widgetkit::Timeline timeline(double now)
{
    widgetkit::Timeline result;
    for (int offset = 0; offset < entryCount; ++offset) result.entries.push_back({now + offset * hour});
    result.policy = widgetkit::ReloadPolicy::AtEnd;
    return result;
}

widgetkit::TextTree entryView(const widgetkit::TimelineEntry& entry)
{
    return {{"Time:", timeText(entry.date), "Emoji:", "😀"}};
}

widgetkit::WidgetDescription widget()
{
    return {"ZTWidget", "My Widget", "This is an example widget.", timeline, entryView};
}

widgetkit::ControlDescription control()
{
    return {"com.Tessaro.zentrix.ZTWidget", "Open ZT", "camera.aperture",
            [] { return std::make_shared<ZTCameraCaptureIntent>(); }};
}
}

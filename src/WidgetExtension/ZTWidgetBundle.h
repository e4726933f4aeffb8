#pragma once
#include "platform/services/intents/WidgetKit.h"

#include <vector>

// The widget extension's offer: the clock widget and then the control that opens the lock-screen capture.
namespace ZTWidgetBundle {

// Five entries an hour apart from `now`, renewed after the last.
widgetkit::Timeline timeline(double now);
// "Time:", the entry's time, "Emoji:", "😀".
widgetkit::TextTree entryView(const widgetkit::TimelineEntry& entry);

widgetkit::WidgetDescription widget();          // kind "ZTWidget"
widgetkit::ControlDescription control();        // kind "com.Tessaro.zentrix.ZTWidget", runs the capture intent
}

#pragma once
#include "platform/services/intents/WidgetKit.h"

#include <vector>

// The widget extension's entry: the clock widget and then the control that opens the lock-screen capture.
namespace ZTWidgetBundle {

// Five entries an hour apart from `now`, renewed after the last.
widgetkit::Timeline timeline(double now);
// An entry at `now`: the placeholder's, and the snapshot's, which goes to the completion.
widgetkit::TimelineEntry placeholder(double now);
void getSnapshot(double now, const std::function<void(widgetkit::TimelineEntry)>& completion);
// "Time:", the entry's time, "Emoji:", "😀".
widgetkit::TextTree entryView(const widgetkit::TimelineEntry& entry);

widgetkit::WidgetDescription widget();     // kind "ZTWidget"
widgetkit::ControlDescription control();   // kind "com.Tessaro.zentrix.ZTWidget", runs the capture intent
// What the extension offers, in this order: the widget, the control.
widgetkit::WidgetBundle body();
}

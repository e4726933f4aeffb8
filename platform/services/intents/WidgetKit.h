#pragma once
#include "platform/services/intents/AppIntent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Widgets and controls as the system runs them, headless: a widget's provider answers a timeline of dated
// entries, each drawn as a tree of texts; a control is a button that runs an intent.
namespace widgetkit {

struct TimelineEntry {
    double date = 0;   // seconds since 1970
};

enum class ReloadPolicy { AtEnd, Never };

struct Timeline {
    std::vector<TimelineEntry> entries;
    ReloadPolicy policy = ReloadPolicy::AtEnd;
};

// What a widget's view shows, top to bottom.
struct TextTree {
    std::vector<std::string> lines;
};

struct WidgetDescription {
    std::string kind;
    std::string displayName;
    std::string description;
    std::function<Timeline(double now)> timeline;
    std::function<TextTree(const TimelineEntry&)> view;
};

struct ControlDescription {
    std::string kind;
    std::string title;
    std::string systemImageName;
    std::function<std::shared_ptr<AppIntent>()> action;
};
}

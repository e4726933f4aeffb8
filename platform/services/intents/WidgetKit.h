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

// The provider's answers: the placeholder while the widget has no data, the snapshot for the gallery, the
// timeline to show; `now` is the current date.
struct WidgetDescription {
    std::string kind;
    std::string displayName;
    std::string description;
    std::function<Timeline(double now)> timeline;
    std::function<TextTree(const TimelineEntry&)> view;
    std::function<TimelineEntry(double now)> placeholder;
    std::function<void(double now, std::function<void(TimelineEntry)> completion)> snapshot;
};

struct ControlDescription {
    std::string kind;
    std::string title;
    std::string systemImageName;
    std::function<std::shared_ptr<AppIntent>()> action;
};

// A widget extension's entry: its widgets and then its controls, in the order the system offers them.
struct WidgetBundle {
    std::vector<WidgetDescription> widgets;
    std::vector<ControlDescription> controls;
};
}

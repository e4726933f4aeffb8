/*
 * Answers one command-line request from the system to a widget extension. run checks the command
 * and kind, finds the matching widget or control in the bundle, and hands widgets to runWidget.
 * runWidget draws placeholders and snapshots to PNG files, or prints the timeline as text.
 * Controls go straight to the intent system, and every failure comes back as a Result whose
 * message runWidgetExtension prints before answering 1.
 */
#include "platform/services/widgets/WidgetExtensionMain.h"

#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/WallClock.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/services/intents/IntentSystem.h"
#include "platform/services/widgets/WidgetRendering.h"

#include <iostream>

namespace widgetkit {

namespace {

std::string dateText(double date)
{
    // Built once on first use and shared by every later call.
    static const DateFormatter formatter("yyyy-MM-dd HH:mm");
    return formatter.stringFromDate(date);
}

Result<void> savePicture(const WidgetDescription& widget, const TimelineEntry& entry, const std::string& file)
{
    Result<plist::Data> png = imagePNGRepresentation(renderWidget(widget.view(entry)));
    if (!png)
        return png.error();
    // Written atomically, so a reader of the picture file sees either the old picture or the whole
    // new one.
    return files::writeAtomically(file, *png);
}

Result<void> runWidget(const WidgetDescription& widget, const std::vector<std::string>& arguments, std::ostream& out)
{
    const std::string& command = arguments[0];
    if (command == "placeholder" || command == "snapshot") {
        // Exactly three words: the command, the kind already matched by run, and the picture file.
        if (arguments.size() != 3)
            return makeError(command + " needs a widget kind and a picture file");
        if (command == "placeholder")
            return savePicture(widget, widget.placeholder(secondsSince1970()), arguments[2]);
        std::optional<TimelineEntry> snapshot;
        // The snapshot counts only if the callback runs before snapshot returns; a later call is
        // not waited for.
        widget.snapshot(secondsSince1970(), [&snapshot](TimelineEntry entry) { snapshot = entry; });
        if (!snapshot)
            return makeError("the widget gave no snapshot");
        return savePicture(widget, *snapshot, arguments[2]);
    }
    const Timeline timeline = widget.timeline(secondsSince1970());
    for (const TimelineEntry& entry : timeline.entries) {
        // Each entry prints as its date, a colon, then the view's lines, each after a single
        // space.
        out << dateText(entry.date) << ":";
        for (const std::string& line : widget.view(entry).lines)
            out << " " << line;
        out << "\n";
    }
    out << "reload " << (timeline.policy == ReloadPolicy::AtEnd ? "at end" : "never") << "\n";
    return {};
}

Result<void> run(const WidgetBundle& bundle, const std::vector<std::string>& arguments, std::ostream& out)
{
    if (arguments.empty())
        return makeError("a request is needed: bundle, placeholder, snapshot, timeline or control");
    const std::string& command = arguments[0];
    if (command == "bundle") {
        for (const WidgetDescription& widget : bundle.widgets)
            out << "widget " << widget.kind << " \"" << widget.displayName << "\" \"" << widget.description << "\"\n";
        for (const ControlDescription& control : bundle.controls)
            out << "control " << control.kind << " \"" << control.title << "\" " << control.systemImageName << "\n";
        return {};
    }
    // Every command except bundle needs a kind as its second word.
    if (arguments.size() < 2)
        return makeError(command + " needs a kind");
    const std::string& kind = arguments[1];
    if (command == "control") {
        for (const ControlDescription& control : bundle.controls)
            if (control.kind == kind)
                return intentsystem::run(*control.action());
        return makeError("no control of kind " + kind);
    }
    // The command is checked before the widget search, so an unknown command with a real kind is
    // reported as an unknown request, not as a missing widget.
    if (command != "placeholder" && command != "snapshot" && command != "timeline")
        return makeError("unknown request " + command);
    for (const WidgetDescription& widget : bundle.widgets)
        if (widget.kind == kind)
            return runWidget(widget, arguments, out);
    return makeError("no widget of kind " + kind);
}

}

int runWidgetExtension(const WidgetBundle& bundle, const std::vector<std::string>& arguments, std::ostream& out,
                       std::ostream& errors)
{
    if (Result<void> done = run(bundle, arguments, out); !done) {
        errors << done.error().message << "\n";
        return 1;
    }
    return 0;
}

int widgetExtensionMain(const WidgetBundle& bundle, int argc, char** argv)
{
    // argv[0], the program's path, is dropped so that arguments[0] is the command.
    return runWidgetExtension(bundle, std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}

}

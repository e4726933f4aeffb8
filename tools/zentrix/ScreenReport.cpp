/*
 * Walks the view trees of the visible windows to tell a script what is on screen: the alerts
 * showing and the controls a finger can reach. forEachShownView visits views depth first, from the
 * back window to the front, and prunes any hidden or nearly transparent view together with
 * everything inside it. alertsOnScreen and controlLines each filter that walk by type. The text
 * helpers flatten titles and values so that each entry fits on one line. While the application is
 * in the background, controlLines skips the walk and answers with its single fixed line.
 */
#include "tools/zentrix/ScreenReport.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/IndexedCells.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/ScrollView.h"
#include "src/Classes/PZAlertView/PZQueuedAlert.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace screenreport {

namespace {

// Every view a person could see, window by window from the back to the front, each before the views inside it:
// nothing hidden or see-through, nor anything inside such a view.
void forEachShownView(const std::function<void(ui::View&)>& visit)
{
    // The walk is held in a std::function so the lambda can call itself by reference. A view with
    // alpha under 0.01 counts as unseen, and so does everything inside it.
    const std::function<void(ui::View&)> walk = [&](ui::View& view) {
        if (view.isHidden() || view.alpha() < 0.01)
            return;
        visit(view);
        for (const auto& subview : view.subviews())
            walk(*subview);
    };
    for (ui::Window* window : ui::Application::shared().visibleWindows())
        walk(*window);
}

std::string oneLine(std::string text)
{
    // Only newlines are replaced, so carriage returns and tabs stay in the text.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

std::string quoted(const std::string& text) { return "\"" + oneLine(text) + "\""; }

std::string number(double value)
{
    char text[32];
    // %g gives the short form, so 0.5 prints as 0.5 and 1.0 as 1. Even an exponent form such as
    // -1.23457e+308 fits the 32-character buffer.
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// What a control is, as a script acts on it.
std::string kindOf(ui::View& view)
{
    // The first matching type decides the description, so for a view that is more than one of
    // these kinds the order of the checks matters.
    if (auto* button = dynamic_cast<ui::Button*>(&view))
        return button->currentTitle().empty() ? "button" : "button " + quoted(button->currentTitle());
    if (auto* toggle = dynamic_cast<ui::Switch*>(&view))
        return std::string("switch, ") + (toggle->isOn() ? "on" : "off");
    if (auto* slider = dynamic_cast<ui::Slider*>(&view))
        return "slider at " + number(slider->value());
    if (auto* segments = dynamic_cast<ui::SegmentedControl*>(&view)) {
        std::string kind = "segments";
        // Segments are numbered from 0 and the chosen one is marked. For example, two segments
        // titled A and B with B chosen give: segments 0 "A", 1 "B" (chosen).
        for (size_t i = 0; i < segments->numberOfSegments(); ++i)
            kind += (i == 0 ? " " : ", ") + std::to_string(i) + " " + quoted(segments->titleForSegment(i))
                + (int(i) == segments->selectedSegmentIndex() ? " (chosen)" : "");
        return kind;
    }
    if (auto* picker = dynamic_cast<ui::PickerView*>(&view))
        return "picker of " + std::to_string(picker->numberOfRows()) + " rows";
    if (auto* field = dynamic_cast<ui::TextField*>(&view))
        return "text field " + quoted(field->text());
    if (auto* cells = dynamic_cast<ui::IndexedCells*>(&view))
        return "list of " + std::to_string(cells->numberOfIndexedCells()) + " cells";
    if (dynamic_cast<ui::ScrollView*>(&view))
        return "scrolling view";
    if (auto* label = dynamic_cast<ui::Label*>(&view))
        return "label " + quoted(label->text());
    return "view";
}

}

std::vector<Alert> alertsOnScreen()
{
    std::vector<Alert> alerts;
    forEachShownView([&](ui::View& view) {
        // The type is checked per view, so the walk's order gives the alerts from back to front,
        // and platform panels and queued alerts are interleaved as they are stacked.
        if (auto* alert = dynamic_cast<ui::AlertPanelView*>(&view))
            alerts.push_back({alert->title(), alert->message()});
        else if (auto* makers = dynamic_cast<PZQueuedAlert*>(&view))
            alerts.push_back({makers->title(), makers->message()});
    });
    return alerts;
}

std::string alertLines()
{
    std::string lines;
    for (const Alert& alert : alertsOnScreen())
        lines += "alert: " + oneLine(alert.title) + ": " + oneLine(alert.message) + "\n";
    return lines;
}

std::string controlLines()
{
    // In the background the walk is skipped entirely and the fixed line is the whole answer.
    if (ui::Application::shared().applicationState() == ui::ApplicationState::Background)
        return std::string(noControlsInTheBackground) + "\n";
    std::string lines;
    forEachShownView([&](ui::View& view) {
        const std::string identifier = view.accessibilityIdentifier();
        auto* button = dynamic_cast<ui::Button*>(&view);
        // A view without an accessibility identifier is listed only when it is a button with a
        // title, and it is then named by that title. Any other unnamed view is skipped, and so is
        // a named one that EventInjector::reaches rejects.
        const bool byTitle = identifier.empty() && button && !button->currentTitle().empty();
        if ((identifier.empty() && !byTitle) || !ui::EventInjector::reaches(view))
            return;
        // For example, an untitled-identifier button showing OK gives: control: "OK" (button). A
        // switch with identifier flash that is on gives: control: flash (switch, on).
        lines += "control: "
            + (byTitle ? quoted(button->currentTitle()) + " (button)" : identifier + " (" + kindOf(view) + ")") + "\n";
    });
    return lines;
}

}

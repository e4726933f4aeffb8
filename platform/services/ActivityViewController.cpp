/*
 * Builds and runs a share sheet. offeredActivities gathers and caches the entries, loadView makes
 * one button row for each, and viewDidLayoutSubviews places the rows in columns that fit the
 * screen. A tap or chooseActivity goes to choose, which hooks the activity's report to finish and
 * then presents the activity's screen or runs it; Close goes straight to finish. finish runs at
 * most once and calls the completion after dismissal. The sheet must be owned by a shared_ptr,
 * since choose, finish and loadView call shared_from_this.
 */
#include "platform/services/ActivityViewController.h"

#include "platform/foundation/Log.h"
#include "platform/services/ShareExtensions.h"
#include "platform/services/SystemActivities.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/SystemColors.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double margin = 8;
constexpr double headerHeight = 40;
constexpr double closeHeight = 50;
constexpr double sectionGap = 8;
constexpr double iconSize = 28;
// The icon sits at the row's left; the title keeps clear of it.
constexpr double iconLeft = 12;
constexpr double titleInset = iconLeft + iconSize + 8;
// A column narrower than this cuts the titles short; rows lower than this are too small for a finger.
constexpr double leastColumnWidth = 220;
constexpr double leastRowHeight = 32;

// Every item counts as a photo, whatever its kind: 0 gives "No Items", 1 gives "1 Photo", 3 gives
// "3 Photos".
std::string headerText(size_t count)
{
    if (count == 0)
        return "No Items";
    return std::to_string(count) + (count == 1 ? " Photo" : " Photos");
}

}

ActivityViewController::ActivityViewController(std::vector<ActivityItem> activityItems,
                                               std::vector<std::shared_ptr<Activity>> applicationActivities)
    : m_items(std::move(activityItems)), m_applicationActivities(std::move(applicationActivities))
{
    setModalPresentationStyle(ui::ModalPresentationStyle::OverFullScreen);
    // Only a pad gets popover settings; elsewhere m_popover stays empty, so
    // popoverPresentationController returns nullptr and layout takes the bottom-sheet path.
    if (ui::Device::current().isPad())
        m_popover.emplace();
}

PopoverPresentationController* ActivityViewController::popoverPresentationController()
{
    return m_popover ? &*m_popover : nullptr;
}

const std::vector<std::shared_ptr<Activity>>& ActivityViewController::offeredActivities()
{
    // Decided once. Exclusions set after the first call change nothing, and loadView's rows stay
    // aligned index for index with this list.
    if (m_offered)
        return *m_offered;
    std::vector<std::shared_ptr<Activity>> systems = systemactivities::all();
    std::vector<std::shared_ptr<Activity>> candidates;
    // The share row first: the system's sharing, then the installed applications', then the presenter's own.
    auto add = [&](const std::vector<std::shared_ptr<Activity>>& from, ActivityCategory category) {
        for (const auto& each : from)
            if (each && each->category() == category)
                candidates.push_back(each);
    };
    const std::vector<std::shared_ptr<Activity>> extensions = shareextensions::installedActivities();
    // The share group runs system, extensions, application, and the action group runs the reverse,
    // so the presenter's entries meet at the group boundary; null entries are skipped.
    add(systems, ActivityCategory::Share);
    add(extensions, ActivityCategory::Share);
    add(m_applicationActivities, ActivityCategory::Share);
    add(m_applicationActivities, ActivityCategory::Action);
    add(extensions, ActivityCategory::Action);
    add(systems, ActivityCategory::Action);
    m_offered.emplace();
    for (const auto& each : candidates) {
        // canPerformWithActivityItems is asked only here, once per candidate that is not excluded.
        if (std::find(m_excluded.begin(), m_excluded.end(), each->activityType()) != m_excluded.end())
            continue;
        if (!each->canPerformWithActivityItems(m_items))
            continue;
        m_offered->push_back(each);
    }
    return *m_offered;
}

std::vector<std::string> ActivityViewController::offeredTitles()
{
    std::vector<std::string> titles;
    for (const auto& each : offeredActivities())
        titles.push_back(each->activityTitle());
    return titles;
}

Result<void> ActivityViewController::chooseActivity(const std::string& title)
{
    // The first offered entry with this exact title wins, so a second entry with the same title
    // cannot be reached this way.
    for (const auto& each : offeredActivities())
        if (each->activityTitle() == title) {
            choose(each);
            return {};
        }
    std::string offered;
    for (const std::string& each : offeredTitles())
        offered += (offered.empty() ? "" : ", ") + each;
    return makeError("the share sheet offers no \"" + title + "\" (it offers: " + offered + ")");
}

void ActivityViewController::choose(const std::shared_ptr<Activity>& activity)
{
    // One choice per sheet: once an entry is chosen or the sheet has closed, further taps and
    // calls do nothing.
    if (m_chosen || m_finished)
        return;
    m_chosen = activity;
    const std::string type = activity->activityType();
    zlog::info("share sheet: ", type);
    // The hook holds the sheet weakly, so a retained activity does not keep a dismissed sheet
    // alive; a report that comes after the sheet is gone does nothing.
    std::weak_ptr<ActivityViewController> weak = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    activity->m_finished = [weak, type](bool completed) {
        if (auto sheet = weak.lock())
            sheet->finish(type, completed);
    };
    // Preparation comes before the screen is asked for or performActivity runs, so both see the
    // items.
    activity->prepareWithActivityItems(m_items);
    if (auto screen = activity->activityViewController())
        presentViewController(std::move(screen), true);
    else
        activity->performActivity();
}

void ActivityViewController::close()
{
    // Close only counts while nothing is chosen; after a choice, the sheet ends when the activity
    // reports.
    if (!m_chosen)
        finish(std::nullopt, false);
}

void ActivityViewController::finish(const std::optional<std::string>& type, bool completed)
{
    // Once only: a close and a late activity report cannot both reach the completion.
    if (m_finished)
        return;
    m_finished = true;
    // The handler and outcome are captured now, and the sheet keeps itself alive through its own
    // shared pointer until the dismissal calls back.
    auto done = [handler = m_completion, type, completed, keep = shared_from_this()] {
        if (handler)
            handler(type, completed);
    };
    // The sheet and whatever the activity presented over it go together.
    if (ui::ViewController* presenter = presentingViewController())
        presenter->dismissViewController(true, done);
    else
        done();
}

void ActivityViewController::loadView()
{
    const bool popover = m_popover.has_value();
    auto screen = std::make_shared<ui::View>(ui::Screen::main().bounds());
    screen->setBackgroundColor(popover ? Color::clear() : Color::black().withAlpha(0.4));
    m_panel = std::make_shared<ui::View>();
    m_panel->setBackgroundColor(Color::white(0.94));
    m_panel->layer().setCornerRadius(13);
    m_panel->setClipsToBounds(true);
    m_panel->setAccessibilityIdentifier("activity.sheet");

    auto header = std::make_shared<ui::Label>();
    header->setText(headerText(m_items.size()));
    header->setFont(Font::boldSystemFont(15));
    header->setTextAlignment(TextAlignment::Center);
    // Tags 1 and 2 are how viewDidLayoutSubviews finds the header and the Close button again.
    header->setTag(1);
    m_panel->addSubview(header);

    std::weak_ptr<ActivityViewController> weak = std::static_pointer_cast<ActivityViewController>(shared_from_this());
    const auto& offered = offeredActivities();
    for (size_t i = 0; i < offered.size(); ++i) {
        auto row = std::make_shared<ui::Button>();
        row->setTitle(offered[i]->activityTitle(), ui::ControlState::Normal);
        row->setTitleColor(Color::black(), ui::ControlState::Normal);
        row->setBackgroundColor(Color::white(1));
        row->setAccessibilityIdentifier("activity." + offered[i]->activityType());
        row->setContentEdgeInsets({0, titleInset, 0, 8});
        // Each row captures its activity and a weak sheet; the tap goes through choose, so a
        // second tap is ignored.
        row->addAction(ui::ControlEvent::TouchUpInside, [weak, activity = offered[i]](ui::Control&) {
            if (auto sheet = weak.lock())
                sheet->choose(activity);
        });
        auto icon = std::make_shared<ui::ImageView>();
        if (std::optional<Image> image = offered[i]->activityImage())
            icon->setImage(std::move(*image));
        else
            icon->setBackgroundColor(offered[i]->category() == ActivityCategory::Share ? ui::systemBlueColor()
                                                                                       : ui::grayColor());
        icon->layer().setCornerRadius(6);
        icon->setClipsToBounds(true);
        icon->setUserInteractionEnabled(false);
        // The icon must stay the row's last subview, because layout reaches it as
        // subviews().back().
        row->addSubview(icon);
        m_panel->addSubview(row);
        m_rows.push_back(std::move(row));
    }
    auto closeButton = std::make_shared<ui::Button>();
    closeButton->setTitle("Close", ui::ControlState::Normal);
    closeButton->setTitleColor(ui::systemBlueColor(), ui::ControlState::Normal);
    closeButton->setBackgroundColor(Color::white(1));
    closeButton->setAccessibilityIdentifier("activity.close");
    closeButton->setTag(2);
    closeButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto sheet = weak.lock())
            sheet->close();
    });
    m_panel->addSubview(closeButton);
    screen->addSubview(m_panel);
    setView(std::move(screen));
}

void ActivityViewController::viewDidLayoutSubviews()
{
    if (!m_panel)
        return;
    const Rect bounds = view().bounds();
    const bool popover = m_popover.has_value();
    const auto& offered = offeredActivities();
    // Slots are every entry plus one empty slot at each change of category; three share entries
    // followed by five actions make 9 slots.
    size_t slots = offered.size();
    for (size_t i = 1; i < offered.size(); ++i)
        if (offered[i]->category() != offered[i - 1]->category())
            ++slots;
    // The entries run down in columns, as many as are needed to fit the screen's height at full row height. A
    // screen too narrow for so many columns whose titles show whole (a small phone, upright or on its side)
    // gets fewer, taller columns of lower rows.
    const double fullWidth = bounds.width() - 2 * margin;
    // Because available never drops below one row height, a screen shorter than the header and
    // Close bands still lays out one full row.
    const double available =
        std::max(rowHeight, bounds.height() - 2 * margin - headerHeight - sectionGap - closeHeight);
    // For example, a 667×375 screen gives available 375−16−40−8−50 = 261, which is 5 rows a column
    // at 44. Eleven slots would need 3 columns, but a width of 651 allows only 2 of 220, so each
    // column holds 6 rows at min(44, 261/6) = 43.5.
    const size_t perColumnAtFullHeight = std::max<size_t>(1, size_t(available / rowHeight));
    size_t columns = std::max<size_t>(1, (slots + perColumnAtFullHeight - 1) / perColumnAtFullHeight);
    // A popover is not limited by the screen's width; it grows by popoverWidth for each column
    // instead.
    if (!popover)
        columns = std::min(columns, std::max<size_t>(1, size_t(fullWidth / leastColumnWidth)));
    size_t perColumn = std::max<size_t>(1, (slots + columns - 1) / columns);
    double height = std::min(rowHeight, available / double(perColumn));
    // In one column the groups may be parted by a narrow gap rather than an empty row, which leaves the rows room
    // to stay high enough for a finger (a small phone upright, with every service installed).
    const size_t groupBreaks = slots - offered.size();
    bool narrowBreaks = false;
    // For example, with 366 available, 11 entries and one break make 12 slots at 30.5 each, which
    // is too low. With an 8-high gap instead, (366−8)/11 ≈ 32.5 passes, and all 11 rows stay in
    // one column.
    if (height < leastRowHeight && columns == 1 && !offered.empty()) {
        const double narrowHeight =
            std::min(rowHeight, (available - double(groupBreaks) * sectionGap) / double(offered.size()));
        if (narrowHeight >= leastRowHeight) {
            narrowBreaks = true;
            perColumn = offered.size();
            height = narrowHeight;
        }
    }
    if (height < leastRowHeight) {
        // Even the lowest rows do not fit: back to as many columns as the height needs.
        perColumn = perColumnAtFullHeight;
        columns = std::max<size_t>(1, (slots + perColumn - 1) / perColumn);
        height = rowHeight;
    }
    // The panel's height counts only the rows of the fullest column: 11 slots at 6 a column give 6
    // rows.
    const size_t rows = std::min(slots, perColumn);
    const double width = popover ? popoverWidth * double(columns) : fullWidth;
    const double breaksHeight = narrowBreaks ? double(groupBreaks) * sectionGap : 0;
    const double panelHeight = headerHeight + double(rows) * height + breaksHeight + sectionGap + closeHeight;
    const Rect frame = popover ? popoverFrame({width, panelHeight})
                               : Rect{margin, bounds.maxY() - margin - panelHeight, width, panelHeight};
    m_panel->setFrame(frame);
    m_panel->viewWithTag(1)->setFrame({0, 0, width, headerHeight});
    const double columnWidth = width / double(columns);
    size_t slot = 0;
    size_t breaks = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        // A category change either adds one narrow gap or skips a slot, matching how slots was
        // counted; offered and m_rows index alike because both come from the same cached list.
        if (i > 0 && offered[i]->category() != offered[i - 1]->category()) {
            if (narrowBreaks)
                ++breaks;
            else
                ++slot;
        }
        // Slots fill each column from top to bottom: with 6 a column, slot 7 lands in column 1,
        // row 1.
        const double x = double(slot / perColumn) * columnWidth;
        const double y = headerHeight + double(slot % perColumn) * height + double(breaks) * sectionGap;
        // Trimming one unit from each side and the bottom leaves the panel's gray showing between
        // rows as separators.
        m_rows[i]->setFrame({x + 1, y, columnWidth - 2, height - 1});
        m_rows[i]->subviews().back()->setFrame({iconLeft, (height - 1 - iconSize) / 2, iconSize, iconSize});
        ++slot;
    }
    m_panel->viewWithTag(2)->setFrame({0, panelHeight - closeHeight, width, closeHeight});
}

Rect ActivityViewController::popoverFrame(Size panel)
{
    const Rect bounds = view().bounds();
    Rect anchor{bounds.midX(), bounds.midY(), 0, 0};
    // Without a source view, the anchor stays at the screen's centre and an error is logged.
    if (m_popover->sourceView)
        anchor = m_popover->sourceView->convertRectTo(m_popover->sourceRect, &view());
    else
        zlog::error("share sheet: a popover without a source view; shown at the centre of the screen");
    double x = anchor.midX() - panel.width / 2;
    double y = anchor.midY() - panel.height / 2;
    // Up is checked before down, so with the default any the panel hangs below the source; left or
    // right alone leave it centred on the source.
    if (m_popover->permittedArrowDirections & popoverarrow::up)
        y = anchor.maxY();
    else if (m_popover->permittedArrowDirections & popoverarrow::down)
        y = anchor.y() - panel.height;
    // The max keeps the clamp range valid when the panel is larger than the screen, pinning it at
    // the margin. With width 1024, a 320 panel and a source at x 1000, x = 840 is pulled back to
    // 696.
    x = std::clamp(x, margin, std::max(margin, bounds.width() - margin - panel.width));
    y = std::clamp(y, margin, std::max(margin, bounds.height() - margin - panel.height));
    return {x, y, panel.width, panel.height};
}

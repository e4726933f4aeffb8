#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Result.h"
#include "platform/services/Activity.h"
#include "platform/ui/app/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Button;
}

// Which way a popover's arrow may point at its source; none centres the popover on the source rectangle.
namespace popoverarrow {
inline constexpr uint32_t up = 1, down = 2, left = 4, right = 8, any = 15;
}

// Where a sheet shown as a popover (on a pad) comes from, set by the presenter before presenting.
struct PopoverPresentationController {
    std::shared_ptr<ui::View> sourceView;
    Rect sourceRect;
    uint32_t permittedArrowDirections = popoverarrow::any;
};

// The system's share sheet for some items: the share row (Mail and the installed applications' extensions)
// and the action list (the presenter's own activities, then the system's Copy, Save to Files and Save Image),
// each only when it can act on the items and its type is not excluded. On a phone it rises from the bottom
// over a dimmed screen; on a pad it is a popover at its source. The user picks one entry or closes the
// sheet; the completion then hears the chosen type (none when closed) and whether the activity completed.
class ActivityViewController : public ui::ViewController {
public:
    using CompletionWithItemsHandler =
        std::function<void(const std::optional<std::string>& activityType, bool completed)>;

    ActivityViewController(std::vector<ActivityItem> activityItems,
                           std::vector<std::shared_ptr<Activity>> applicationActivities);

    const std::vector<ActivityItem>& activityItems() const { return m_items; }
    void setExcludedActivityTypes(std::vector<std::string> types) { m_excluded = std::move(types); }
    const std::vector<std::string>& excludedActivityTypes() const { return m_excluded; }
    void setCompletionWithItemsHandler(CompletionWithItemsHandler handler) { m_completion = std::move(handler); }
    // Set on a pad only, where the sheet is a popover; nullptr on a phone.
    PopoverPresentationController* popoverPresentationController();

    // What the sheet offers, in its order, decided when it is first asked for (at the latest on presentation).
    const std::vector<std::shared_ptr<Activity>>& offeredActivities();
    std::vector<std::string> offeredTitles();

    // Why the chosen activity did not complete, when it failed (a file it could not write); none otherwise.
    std::optional<Error> activityError() const { return m_chosen ? m_chosen->activityError() : std::nullopt; }
    // How many of its items the chosen activity carried out before it failed, when it tells.
    std::optional<ActivityItemsDone> activityItemsDone() const
    {
        return m_chosen ? m_chosen->activityItemsDone() : std::nullopt;
    }

    // The user's side: pick the entry with this title (an error names the offered ones), or close the sheet.
    Result<void> chooseActivity(const std::string& title);
    void close();

    void loadView() override;
    void viewDidLayoutSubviews() override;
    // The sheet's panel (its entries and Close), inside the view.
    ui::View* panel() const { return m_panel.get(); }

    static constexpr double rowHeight = 44;
    static constexpr double popoverWidth = 320;

private:
    void choose(const std::shared_ptr<Activity>& activity);
    void finish(const std::optional<std::string>& type, bool completed);
    Rect popoverFrame(Size panel);

    std::vector<ActivityItem> m_items;
    std::vector<std::shared_ptr<Activity>> m_applicationActivities;
    std::vector<std::string> m_excluded;
    CompletionWithItemsHandler m_completion;
    std::optional<PopoverPresentationController> m_popover;
    std::optional<std::vector<std::shared_ptr<Activity>>> m_offered;
    std::shared_ptr<Activity> m_chosen;
    bool m_finished = false;
    std::shared_ptr<ui::View> m_panel;
    std::vector<std::shared_ptr<ui::Button>> m_rows;
};

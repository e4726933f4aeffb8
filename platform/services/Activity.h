#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/services/SharedBytes.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace ui {
class ViewController;
}

// What a share sheet hands its activities: a picture, or a file's bytes as they are (with their metadata).
using ActivityItem = std::variant<Image, SharedBytes>;

// Where the sheet lists an activity: the share row (mail, other applications) or the action list.
enum class ActivityCategory { Action, Share };

// The types of the system's own activities, as applications name them to exclude them.
namespace activitytype {
inline constexpr char postToFacebook[] = "com.apple.UIKit.activity.PostToFacebook";
inline constexpr char mail[] = "com.apple.UIKit.activity.Mail";
inline constexpr char print[] = "com.apple.UIKit.activity.Print";
inline constexpr char copyToPasteboard[] = "com.apple.UIKit.activity.CopyToPasteboard";
inline constexpr char assignToContact[] = "com.apple.UIKit.activity.AssignToContact";
inline constexpr char saveToCameraRoll[] = "com.apple.UIKit.activity.SaveToCameraRoll";
inline constexpr char saveToFiles[] = "com.apple.DocumentManagerUICore.SaveToFiles";
}

// How far an activity that acts on each of its items got when it stopped: how many it was handed, carried out, and
// found carried out already (a file that is there), which it left alone; and how many it could not read (bytes that
// are no picture, a RAW photo that does not develop), which trying again cannot bring.
struct ActivityItemsDone {
    size_t items = 0;
    size_t done = 0;
    size_t doneBefore = 0;
    size_t unreadable = 0;
    bool operator==(const ActivityItemsDone&) const = default;
};

// One entry of a share sheet. The sheet asks whether it can act on the items, hands them over when the user
// picks it, then either presents the activity's own screen or closes and lets it perform; either way the
// activity reports once, through activityDidFinish, whether it completed.
class Activity {
public:
    virtual ~Activity() = default;

    virtual std::string activityType() const = 0;
    virtual std::string activityTitle() const = 0;
    virtual std::optional<Image> activityImage() const { return std::nullopt; }
    virtual ActivityCategory category() const { return ActivityCategory::Action; }
    virtual bool canPerformWithActivityItems(const std::vector<ActivityItem>& /*items*/) { return true; }
    virtual void prepareWithActivityItems(const std::vector<ActivityItem>& /*items*/) {}
    // A screen the sheet presents for the activity; none means the sheet closes and performActivity runs.
    virtual std::shared_ptr<ui::ViewController> activityViewController() { return nullptr; }
    virtual void performActivity() { activityDidFinish(false); }

    // The activity is over; the sheet (or its presented screen) closes and its completion hears the outcome.
    // Later calls do nothing.
    void activityDidFinish(bool completed);
    // As activityDidFinish, telling how far it got with its items.
    void activityDidFinish(bool completed, ActivityItemsDone itemsDone);
    // The activity failed for this reason: as activityDidFinish(false), the reason kept for activityError().
    void activityDidFail(Error error);
    // As activityDidFail, after it carried out some of its items.
    void activityDidFail(Error error, ActivityItemsDone itemsDone);
    const std::optional<Error>& activityError() const { return m_error; }
    const std::optional<ActivityItemsDone>& activityItemsDone() const { return m_itemsDone; }

private:
    friend class ActivityViewController;
    std::function<void(bool)> m_finished;
    std::optional<Error> m_error;
    std::optional<ActivityItemsDone> m_itemsDone;
};

/*
 * Decides when to ask for a rating by comparing a date stored in the user defaults with the wall
 * clock, and records each new request.
 */
#include "src/Classes/AppDelegate/ReviewPrompt.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/WallClock.h"
#include "src/Classes/Keys.h"

namespace reviewprompt {

bool shouldRequestReview(const UserDefaults& defaults, double now)
{
    std::optional<plist::Value> last = defaults.objectForKey(keys::lastReviewRequestDate);
    // A missing entry or a value that is not a date counts as never requested, so no prompt is
    // shown.
    if (!last || !last->isDate())
        return false;
    return now - last->datePtr()->secondsSince1970 >= requestInterval;
}

void updateLastReviewRequestDate(UserDefaults& defaults, double now)
{
    defaults.setObject(plist::Date{now}, keys::lastReviewRequestDate);
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::error("Review request date not saved: ", saved.error().message);
}

double currentTime() { return secondsSince1970(); }
}

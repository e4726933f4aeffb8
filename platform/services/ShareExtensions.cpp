/*
 * Keeps a process-wide list of share extensions and turns it into activities on demand. install
 * overwrites an entry of the same activity type where it stands, so it keeps its place, or else
 * appends. installedActivities walks the list in order and skips entries whose scheme does not
 * open or whose factory is empty or returns null.
 */
#include "platform/services/ShareExtensions.h"

#include "platform/ui/app/Application.h"

#include <algorithm>

namespace {

std::vector<shareextensions::Extension>& extensions()
{
    // A function-local static, so the list is built on first use rather than during static
    // initialization.
    static std::vector<shareextensions::Extension> installed;
    return installed;
}

}

void shareextensions::install(Extension extension)
{
    auto& all = extensions();
    auto same = std::find_if(all.begin(), all.end(),
                             [&](const Extension& each) { return each.activityType == extension.activityType; });
    if (same != all.end())
        *same = std::move(extension);
    else
        all.push_back(std::move(extension));
}

void shareextensions::remove(const std::string& activityType)
{
    std::erase_if(extensions(), [&](const Extension& each) { return each.activityType == activityType; });
}

std::vector<std::shared_ptr<Activity>> shareextensions::installedActivities()
{
    std::vector<std::shared_ptr<Activity>> activities;
    for (const Extension& each : extensions()) {
        if (!each.scheme.empty() && !ui::Application::shared().canOpenURL(each.scheme + "://"))
            continue;
        if (auto activity = each.make ? each.make() : nullptr)
            activities.push_back(std::move(activity));
    }
    return activities;
}

void shareextensions::removeAllForTesting() { extensions().clear(); }

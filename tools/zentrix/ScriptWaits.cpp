#include "tools/zentrix/ScriptWaits.h"

#include "platform/dispatch/Dispatch.h"

#include <charconv>
#include <chrono>
#include <sstream>
#include <vector>

namespace {

Result<double> number(const std::string& text, const std::string& what)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return makeError("\"" + text + "\" is not a number of " + what);
    return value;
}

// Reading the stores lists their folders: a few times a second is enough.
std::function<bool()> throttled(std::function<bool()> condition)
{
    using Clock = std::chrono::steady_clock;
    return [condition = std::move(condition), last = Clock::time_point()]() mutable {
        const Clock::time_point now = Clock::now();
        if (now - last < std::chrono::milliseconds(50))
            return false;
        last = now;
        return condition();
    };
}

Result<void> waitUntil(std::function<bool()> condition, double limit, const std::function<std::string()>& seen)
{
    if (!condition)
        return makeError("the application cannot tell this state");
    if (dispatch::RunLoop::main().runUntil(throttled(std::move(condition)), limit))
        return {};
    std::ostringstream message;
    message << "gave up after " << limit << " s: " << seen();
    return makeError(message.str());
}

}

Result<void> scriptwaits::waitFor(const ScriptWaits& waits, const std::string& argument)
{
    std::istringstream words(argument);
    std::vector<std::string> parts;
    for (std::string word; words >> word;) parts.push_back(word);
    if (parts.empty()) return makeError("waitfor needs a state: camera, run-ended, photos <N>, library <N> or view <identifier>");
    const std::string& state = parts[0];
    if (state == "view") {
        if (parts.size() < 2) return makeError("waitfor view needs an identifier");
        // The rest of the line, which may hold spaces (an alert button's title).
        const std::string identifier = argument.substr(argument.find(parts[1], argument.find("view") + 4));
        if (!waits.viewShown) return makeError("the application cannot tell this state");
        return waitUntil([shown = waits.viewShown, identifier] { return shown(identifier); }, defaultLimitSeconds,
                         [identifier] { return "no view \"" + identifier + "\" within reach"; });
    }
    const bool counted = state == "photos" || state == "library";
    if (state != "camera" && state != "run-ended" && !counted) return makeError("unknown state \"" + state + "\" to wait for");

    const size_t limitAt = counted ? 2 : 1;
    if (parts.size() > limitAt + 1) return makeError("waitfor " + state + " has too many arguments");
    double limit = defaultLimitSeconds;
    if (parts.size() == limitAt + 1) {
        Result<double> seconds = number(parts[limitAt], "seconds");
        if (!seconds) return seconds.error();
        limit = *seconds;
    }

    if (!counted) {
        const std::function<bool()>& condition = state == "camera" ? waits.cameraRunning : waits.runEnded;
        return waitUntil(condition, limit, [state] { return state == "camera" ? "the camera is not running" : "the run goes on"; });
    }
    if (parts.size() < 2) return makeError("waitfor " + state + " needs a number of photos");
    Result<double> wanted = number(parts[1], "photos");
    if (!wanted) return wanted.error();
    const std::function<int64_t()>& count = state == "photos" ? waits.storedPhotos : waits.libraryPhotos;
    if (!count) return makeError("the application cannot count these photos");
    return waitUntil([count, wanted = int64_t(*wanted)] { return count() >= wanted; }, limit,
                     [count, state, wanted = int64_t(*wanted)] {
                         return std::to_string(count()) + " of " + std::to_string(wanted) + " photos in the " +
                                (state == "photos" ? "photo store" : "photo library");
                     });
}

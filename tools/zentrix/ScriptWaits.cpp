/*
 * Reads a script's numbers and `waitfor` arguments and runs the main run loop until the
 * application reports the state asked for. waitFor splits the argument and handles `view` itself.
 * It hands the rest to parse, which checks the state against the plain, counted and named sets and
 * reads its count, name and limit. Each state then picks a probe from ScriptWaits and hands it to
 * waitUntil with a function describing what is seen instead, used only in the failure message.
 * waitUntil throttles the probe, raises the limit to the environment's least limit and fails once
 * the limit passes.
 */
#include "tools/zentrix/ScriptWaits.h"

#include "platform/dispatch/Dispatch.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace {

// Reading the stores lists their folders: a few times a second is enough.
std::function<bool()> throttled(std::function<bool()> condition)
{
    using Clock = std::chrono::steady_clock;
    // last starts at the clock's epoch, so the first call probes; later calls within 50 ms of the
    // previous probe answer false without running the condition.
    return [condition = std::move(condition), last = Clock::time_point()]() mutable {
        const Clock::time_point now = Clock::now();
        if (now - last < std::chrono::milliseconds(50))
            return false;
        last = now;
        return condition();
    };
}

}

Result<double> scriptwaits::number(const std::string& text, const std::string& what, double least, double most)
{
    double value = 0;
    // from_chars must consume the whole text, so "5s" or " 5" are refused. A negative value where
    // least is not negative is reported as not a number rather than out of range. NaN is refused
    // because it would pass both range comparisons below.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || std::isnan(value) || (value < 0 && least >= 0))
        return makeError("\"" + text + "\" is not a number of " + what);
    // An infinity parses but is stopped here whenever most is finite.
    if (value < least || value > most) {
        std::ostringstream message;
        message << "\"" << text << "\" is out of range: from " << least << " to " << most << " " << what;
        return makeError(message.str());
    }
    return value;
}

Result<int64_t> scriptwaits::count(const std::string& text, const std::string& what)
{
    Result<double> value = number(text, what, 0, largestCount);
    if (!value)
        return value.error();
    // "2.5" is refused here; "3" and "3.0" both give 3.
    if (*value != std::floor(*value))
        return makeError("\"" + text + "\" is not a whole number of " + what);
    return int64_t(*value);
}

Result<void> scriptwaits::waitUntil(std::function<bool()> condition, double limit,
                                    const std::function<std::string()>& seen)
{
    // An empty probe means the application offers no way to observe the state; camera, run-ended
    // and the Turbo states reach here unchecked from waitFor.
    if (!condition)
        return makeError("the application cannot tell this state");
    // The environment can only lengthen a limit, never shorten it; a malformed value fails the
    // wait before it starts.
    if (const char* least = std::getenv(leastLimitVariable)) {
        Result<double> seconds = number(least, "seconds");
        if (!seconds)
            return makeError(std::string(leastLimitVariable) + ": " + seconds.error().message);
        limit = std::max(limit, *seconds);
    }
    // On the manual clock (an application run by a test) nothing timed on the run loop's clock would come while the
    // wait ran the loop alone, the camera's frames among them: the clock runs meanwhile, as `wait` lets it.
    if (dispatch::RunLoop::main().runClockUntil(throttled(std::move(condition)), limit, 0.05, 0.02))
        return {};
    // seen is called only now, so its text describes the state at the moment of giving up.
    std::ostringstream message;
    message << "gave up after " << limit << " s: " << seen();
    return makeError(message.str());
}

Result<scriptwaits::Request> scriptwaits::parse(const std::string& argument, const std::set<std::string>& plain,
                                                const std::map<std::string, std::string>& counted,
                                                const std::map<std::string, std::string>& named)
{
    std::istringstream words(argument);
    std::vector<std::string> parts;
    for (std::string word; words >> word;)
        parts.push_back(word);
    if (parts.empty())
        return makeError("waitfor needs a state");
    // limit starts at the default; count and name stay empty unless the state takes them.
    Request request{parts[0], 0, {}, defaultLimitSeconds};
    const bool isCounted = counted.count(request.state) > 0;
    const bool isNamed = named.count(request.state) > 0;
    if (!isCounted && !isNamed && !plain.count(request.state))
        return makeError("unknown state \"" + request.state + "\" to wait for");

    // Counted and named states take one word after the state, so their limit is the third word,
    // and other states' limit is the second. So "photos 3 10" waits 10 s for 3 photos, "camera 30"
    // waits 30 s, and "photos 3 10 x" has too many arguments.
    const size_t limitAt = isCounted || isNamed ? 2 : 1;
    if (parts.size() > limitAt + 1)
        return makeError("waitfor " + request.state + " has too many arguments");
    if (parts.size() == limitAt + 1) {
        Result<double> seconds = number(parts[limitAt], "seconds");
        if (!seconds)
            return seconds.error();
        request.limit = *seconds;
    }
    // A named state's word is kept as it is; only a counted state's word is checked as a whole
    // number.
    if (isNamed) {
        if (parts.size() < 2)
            return makeError("waitfor " + request.state + " needs " + named.at(request.state));
        request.name = parts[1];
        return request;
    }
    if (!isCounted)
        return request;
    const std::string& unit = counted.at(request.state);
    if (parts.size() < 2)
        return makeError("waitfor " + request.state + " needs a number of " + unit);
    Result<int64_t> wanted = count(parts[1], unit);
    if (!wanted)
        return wanted.error();
    request.count = *wanted;
    return request;
}

Result<void> scriptwaits::waitFor(const ScriptWaits& waits, const std::string& argument)
{
    std::istringstream words(argument);
    std::vector<std::string> parts;
    for (std::string word; words >> word;)
        parts.push_back(word);
    // view is handled before parse because its identifier may run over several words.
    if (!parts.empty() && parts[0] == "view") {
        if (parts.size() < 2)
            return makeError("waitfor view needs an accessibility identifier");
        if (!waits.viewShown)
            return makeError("the application cannot look for views");
        // The identifier is the rest of the line, which may hold spaces (an alert button's title), less a
        // limit in seconds at its end.
        double limit = defaultLimitSeconds;
        size_t last = parts.size();
        // A last word that reads as a number is the limit, held to the range of any other.
        if (parts.size() > 2 && number(parts.back(), "seconds", -HUGE_VAL, HUGE_VAL)) {
            Result<double> seconds = number(parts.back(), "seconds");
            if (!seconds)
                return seconds.error();
            limit = *seconds;
            --last;
        }
        std::string identifier = parts[1];
        for (size_t i = 2; i < last; ++i)
            identifier += " " + parts[i];
        // On failure the message names the identifier and, when screenNow is set, what the screen
        // shows at that moment.
        return waitUntil([shown = waits.viewShown, identifier] { return shown(identifier); }, limit,
                         [identifier, now = waits.screenNow] {
                             std::string said = "no view \"" + identifier + "\" on the screen";
                             if (now)
                                 said += "; it shows:\n" + now();
                             return said;
                         });
    }
    // Plain states take only an optional limit, counted ones a whole number, and thumbnails a
    // grid's identifier.
    Result<Request> request = parse(argument, {"camera", "run-ended", "turbo-preview", "turbo-recorded"},
                                    {{"photos", "photos"},
                                     {"live-photos", "photos with their movie"},
                                     {"library", "photos"},
                                     {"turbo-frames", "frames"}},
                                    {{"thumbnails", "a grid's accessibility identifier"}});
    if (!request)
        return request.error();
    const std::string state = request->state;
    if (state == "thumbnails") {
        if (!waits.thumbnailsShown)
            return makeError("the application cannot look at grids");
        return waitUntil(
            [shown = waits.thumbnailsShown, grid = request->name] { return shown(grid); }, request->limit,
            [grid = request->name] { return "the grid \"" + grid + "\" does not show all its thumbnails"; });
    }
    if (state == "turbo-recorded")
        return waitUntil(waits.turboRecorded, request->limit, [report = waits.turboRecording] {
            const std::string held = report ? report() : std::string();
            return "the Turbo recording is not finished whole" + (held.empty() ? std::string() : ": " + held);
        });
    if (state == "turbo-preview")
        return waitUntil(waits.turboPreview, request->limit,
                         [] { return "the Turbo preview is not showing a recording"; });
    if (state == "camera" || state == "run-ended") {
        // This refers to the chosen member; if it is empty, waitUntil returns its cannot-tell
        // error.
        const std::function<bool()>& condition = state == "camera" ? waits.cameraRunning : waits.runEnded;
        return waitUntil(condition, request->limit,
                         [state] { return state == "camera" ? "the camera is not running" : "the run goes on"; });
    }
    // parse leaves only the four counted states here, so anything not photos, live-photos or
    // library is turbo-frames.
    const std::function<int64_t()>& count = state == "photos" ? waits.storedPhotos
        : state == "live-photos"                              ? waits.livePhotos
        : state == "library"                                  ? waits.libraryPhotos
                                                              : waits.turboFrames;
    if (!count)
        return makeError("the application cannot count these photos");
    // count() is called again in the message, so "2 of 3 photos in the photo store" reports the
    // count at the time of giving up.
    return waitUntil([count, wanted = request->count] { return count() >= wanted; }, request->limit,
                     [count, state, wanted = request->count] {
                         return std::to_string(count()) + " of " + std::to_string(wanted)
                             + (state == "photos"            ? " photos in the photo store"
                                    : state == "live-photos" ? " photos in the photo store with their movie"
                                    : state == "library"     ? " photos in the photo library"
                                                             : " frames in the Turbo recording");
                     });
}

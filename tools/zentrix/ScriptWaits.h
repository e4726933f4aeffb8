#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

// The application's states a script can wait for, read on the main thread.
struct ScriptWaits {
    std::function<bool()> cameraRunning;      // the capture screen's camera runs, its frames on the screen, no
                                              // camera switch under way or asked for, and a finger reaches its
                                              // shutter
    std::function<bool()> runEnded;           // no run, count-down, photo in flight or auto-save, nor a run asked
                                              // for that the camera, shown, starts as it runs
    std::function<int64_t()> storedPhotos;    // photos in the photo store
    std::function<int64_t()> livePhotos;      // photos in the photo store with their live movie beside them
    std::function<int64_t()> libraryPhotos;   // photos in the photo library
    std::function<int64_t()> turboFrames;     // frames of the Turbo recording
    std::function<bool()> turboPreview;       // the Turbo preview is up with its recording
    // The Turbo recording is finished and whole: its movie holds every frame the recorder counted, as do its
    // sub-sessions and the count kept for the next start.
    std::function<bool()> turboRecorded;
    // What the Turbo recording holds and the pace it was shot at, a line for `report`; empty without a recording.
    std::function<std::string()> turboRecording;
    std::function<bool(const std::string& identifier)> viewShown;   // a view with that identifier can be touched
    // The grid with that identifier is on the screen and shows a thumbnail in every cell it shows.
    std::function<bool(const std::string& identifier)> thumbnailsShown;
    // What the screen shows now (its alerts and the controls a finger reaches), said by a wait for a view that gives
    // up, since what covers the view is most often why.
    std::function<std::string()> screenNow;
};

namespace scriptwaits {

// How long a wait lasts when the script names no limit.
inline constexpr double defaultLimitSeconds = 60;
// The environment variable that holds the least limit of every wait, in seconds, named or not. A limit only guards
// against a hang: the test runs set a generous one (cmake/run-script.sh), so that a machine however busy fails no
// script on time alone.
inline constexpr char leastLimitVariable[] = "ZENTRIX_WAIT_LIMIT";
// The longest time a script may let pass or wait for in one command: a day.
inline constexpr double longestSeconds = 24 * 60 * 60;
// The largest count a script may name (photos, frames, cells, rows).
inline constexpr double largestCount = 1e9;

// `waitfor camera [seconds]`, `waitfor run-ended [seconds]`, `waitfor photos <N> [seconds]`,
// `waitfor library <N> [seconds]`, `waitfor turbo-frames <N> [seconds]`, `waitfor turbo-preview [seconds]`,
// `waitfor turbo-recorded [seconds]`, `waitfor live-photos <N> [seconds]`,
// `waitfor view <identifier> [seconds]` (shown where a finger reaches it), `waitfor thumbnails <identifier>
// [seconds]` (a grid's cells on the screen all show their pictures): runs the application until the state holds;
// past the limit, an error that says what was seen.
Result<void> waitFor(const ScriptWaits& waits, const std::string& argument);
// Runs the application until `condition` holds; past `limit` seconds (or the least limit the environment sets, when
// longer), an error ending with what `seen` says.
Result<void> waitUntil(std::function<bool()> condition, double limit, const std::function<std::string()>& seen);
// A number of seconds, or of anything else named by `what`, from `least` to `most`; text that is no number, or
// a number outside the range (infinite ones too), is an error that says so.
Result<double> number(const std::string& text, const std::string& what, double least = 0, double most = longestSeconds);
// A whole number of what `what` names, from 0 to `largestCount`.
Result<int64_t> count(const std::string& text, const std::string& what);

// `<state> [seconds]` for a state in `plain`, `<state> <N> [seconds]` for one in `counted` (N of its unit),
// `<state> <word> [seconds]` for one in `named` (the word being what it says).
struct Request {
    std::string state;
    int64_t count;
    std::string name;
    double limit;
};
Result<Request> parse(const std::string& argument, const std::set<std::string>& plain,
                      const std::map<std::string, std::string>& counted,
                      const std::map<std::string, std::string>& named = {});

}

#pragma once
#include "platform/foundation/Result.h"

#include <cstdint>
#include <functional>
#include <string>

// The application's states a script can wait for, read on the main thread.
struct ScriptWaits {
    std::function<bool()> cameraRunning;     // the capture screen's camera runs
    std::function<bool()> runEnded;          // no run, count-down, photo in flight or auto-save
    std::function<int64_t()> storedPhotos;   // photos in the photo store
    std::function<int64_t()> libraryPhotos;  // photos in the photo library
    std::function<bool(const std::string& identifier)> viewShown;   // a view of that identifier is on screen
};

namespace scriptwaits {

// How long a wait lasts when the script names no limit.
inline constexpr double defaultLimitSeconds = 60;

// `waitfor camera [seconds]`, `waitfor run-ended [seconds]`, `waitfor photos <N> [seconds]`,
// `waitfor library <N> [seconds]`, `waitfor view <identifier>` (shown and within a finger's reach): runs the
// application until the state holds; past the limit, an error that
// says what was seen.
Result<void> waitFor(const ScriptWaits& waits, const std::string& argument);

}

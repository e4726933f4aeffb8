#pragma once
#include "platform/foundation/NotificationCenter.h"

#include <functional>

// Hears the import's notice that the lock screen's shots of a session are in the photo store
// ("doneReadingLockedCaptureSessionDirectory", posted from the import's queue) and runs `onMainQueue` on the main
// queue, where the screens that show the store refresh. The block holds nothing on the import's thread: a screen's
// last hold let go there would tear it down off the main thread. Remove the observer by its token.
NotificationCenter::Token observeLockScreenImports(std::function<void()> onMainQueue);

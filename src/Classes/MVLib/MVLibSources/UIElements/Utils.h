#pragma once
#include "platform/dispatch/Dispatch.h"

#include <string_view>

// Helpers shared by several screens.
class Utils {
public:
    // Runs the block before returning when called on the main thread; otherwise queues it on the main queue
    // and returns at once. Any thread may call it.
    static void executeBlockInMainThread(dispatch::Block block);

    // The file name of the temporary movie.
    static constexpr std::string_view tempFileName() { return "tmp.mov"; }
};

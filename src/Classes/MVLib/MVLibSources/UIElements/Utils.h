#pragma once
#include "platform/dispatch/Dispatch.h"
#include "platform/graphics/Font.h"

#include <string>
#include <string_view>

// Helpers shared by several screens.
class Utils {
public:
    // Runs the block before returning when called on the main thread; otherwise queues it on the main queue
    // and returns at once. Any thread may call it.
    static void executeBlockInMainThread(dispatch::Block block);

    // A system alert with the title, the message and one button "OK"; nothing answers it. The flag is unused.
    static void showOKAlert(const std::string& title, const std::string& message, bool unused = false);

    // The capture screen's label font: "TradeGothicLTCom-BdCn20" at 20 points on a tablet, 12 elsewhere.
    static Font defaultFontForMainScreenLabels();

    // The file name of the temporary movie.
    static constexpr std::string_view tempFileName() { return "tmp.mov"; }
};

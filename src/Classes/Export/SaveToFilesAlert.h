#pragma once
#include <optional>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/services/Activity.h"

// What the person is told when "Save to Files" of the share sheet did not complete: how many of the photos Files
// holds now (saving again writes only the others) and why the rest are not there.
namespace savetofiles {

struct Alert {
    std::string title;
    std::string message;
};

Alert failureAlert(const std::optional<Error>& error, const std::optional<ActivityItemsDone>& itemsDone);

}

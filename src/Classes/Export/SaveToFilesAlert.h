#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/services/Activity.h"

// What the person is told when "Save to Files" of the share sheet did not put every photo in Files: how many of the
// photos Files holds now (saving again writes only the others), why the rest are not there, and how many could not be
// read at all (which saving again cannot bring, so it is not asked for).
namespace savetofiles {

struct Alert {
    std::string title;
    std::string message;
};

// `unreadablePhotos`: photos of the selection the sheet had no item for, since they could not be read. None when
// every photo is in Files.
std::optional<Alert> endAlert(bool completed, const std::optional<Error>& error,
                              const std::optional<ActivityItemsDone>& itemsDone, size_t unreadablePhotos);

}

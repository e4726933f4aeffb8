#include "src/Classes/Export/SaveToFilesAlert.h"

#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"

namespace savetofiles {

Alert failureAlert(const std::optional<Error>& error, const std::optional<ActivityItemsDone>& itemsDone)
{
    const bool outOfSpace = error && files::isOutOfSpace(*error);
    if (!itemsDone)
        return {localized("Not Saved to Files"),
                outOfSpace ? localized("There is not enough space on this device to save the photos to Files. Please "
                                       "delete some photos or videos and try again.")
                           : localized("The photos could not be saved to Files. Please try again.")};
    // Told with its count, none saved as some: "0 of 5 photos are saved to Files."
    const size_t inFiles = itemsDone->done + itemsDone->doneBefore;
    char saved[200];
    if (itemsDone->doneBefore > 0)
        std::snprintf(saved, sizeof saved, localized("%d of %d photos are saved to Files (%d of them before).").c_str(),
                      int(inFiles), int(itemsDone->items), int(itemsDone->doneBefore));
    else
        std::snprintf(saved, sizeof saved, localized("%d of %d photos are saved to Files.").c_str(), int(inFiles),
                      int(itemsDone->items));
    const std::string why = outOfSpace
        ? localized("There is not enough space on this device for the other %d. Please delete some photos "
                    "or videos and try again: only the photos missing from Files will be saved.")
        : localized("The other %d could not be saved to Files. Please try again: only the photos missing "
                    "from Files will be saved.");
    char rest[300];
    std::snprintf(rest, sizeof rest, why.c_str(), int(itemsDone->items - inFiles));
    return {inFiles == 0 ? localized("Not Saved to Files") : localized("Not All Saved to Files"),
            std::string(saved) + "\n" + rest};
}

}

/*
 * Builds the title and message shown at the end of a "Save to Files" share. Nothing is shown when
 * every photo reached Files. When the sheet gave no item counts, the message is a single line
 * chosen by cause. Otherwise it gives the saved count, the photos saved earlier, a line for the
 * rest tied to the error's cause, and the unreadable photos appended last.
 */
#include "src/Classes/Export/SaveToFilesAlert.h"

#include <cerrno>
#include <cstdio>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "src/Classes/Sharing/UnreadablePhotos.h"

namespace savetofiles {

std::optional<Alert> endAlert(bool completed, const std::optional<Error>& error,
                              const std::optional<ActivityItemsDone>& itemsDone, size_t unreadablePhotos)
{
    // Returns no alert only when the save completed and no photo was left out as unreadable.
    if (completed && unreadablePhotos == 0)
        return std::nullopt;
    const bool outOfSpace = error && files::isOutOfSpace(*error);
    // Files, or a folder on its way, replaced by a symbolic link: nothing is written through it, so saving again
    // cannot help.
    const bool linkedAway = error && error->code == ELOOP;
    // Without counts, the three messages are chosen in order: out of space, then a symbolic-link
    // error (ELOOP), then a generic retry.
    if (!itemsDone)
        return Alert{localized("Not Saved to Files"),
                     outOfSpace ? localized("There is not enough space on this device to save the photos to Files. "
                                            "Please delete some photos or videos and try again.")
                         : linkedAway
                         ? localized("The photos could not be saved to Files: Files is a link, not this application's "
                                     "folder, and nothing is written through it.")
                         : localized("The photos could not be saved to Files. Please try again.")};
    // Told with its count, none saved as some: "0 of 5 photos are saved to Files."
    const size_t photos = itemsDone->items + unreadablePhotos;
    // Example: items 5, done 2, doneBefore 1, item unreadable 0, unreadablePhotos 1. That gives 6
    // photos, 3 in Files and 1 unreadable, so the message reads "3 of 6 photos are saved to Files
    // (1 of them before)." followed by a line about the other 2.
    const size_t inFiles = itemsDone->done + itemsDone->doneBefore;
    const size_t unreadable = itemsDone->unreadable + unreadablePhotos;
    char saved[200];
    if (itemsDone->doneBefore > 0)
        std::snprintf(saved, sizeof saved, localized("%d of %d photos are saved to Files (%d of them before).").c_str(),
                      int(inFiles), int(photos), int(itemsDone->doneBefore));
    else
        std::snprintf(saved, sizeof saved, localized("%d of %d photos are saved to Files.").c_str(), int(inFiles),
                      int(photos));
    std::string message = saved;
    // Unreadable photos are kept out of the rest, since saving again cannot bring them.
    if (const size_t rest = photos - inFiles - unreadable; rest > 0) {
        const std::string why = outOfSpace
            ? localized("There is not enough space on this device for the other %d. Please delete some photos "
                        "or videos and try again: only the photos missing from Files will be saved.")
            : linkedAway ? localized("The other %d could not be saved to Files: Files is a link, not this "
                                     "application's folder, and nothing is written through it.")
                         : localized("The other %d could not be saved to Files. Please try again: only the photos "
                                     "missing from Files will be saved.");
        char line[300];
        std::snprintf(line, sizeof line, why.c_str(), int(rest));
        message += std::string("\n") + line;
    }
    // The title says "Not Saved" only when Files holds none of the photos.
    return Alert{inFiles == 0 ? localized("Not Saved to Files") : localized("Not All Saved to Files"),
                 unreadablephotos::appended(message, unreadable, photos)};
}

}

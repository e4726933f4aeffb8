#pragma once
#include "platform/services/Activity.h"

#include <filesystem>
#include <memory>
#include <vector>

// The system's own activities for pictures, in the order a share sheet lists them: Mail (a mail composer with
// the items attached), Copy (to the general pasteboard), Save to Files (into the Files folder), Save Image (to
// the photo library). Each acts on the items as given: bytes stay as they are, pictures are encoded; a RAW photo's
// bytes (a DNG) stay a DNG ("Photo 3.dng" in Files), except in a mail, which attaches the picture it develops into as
// a JPEG carrying the DNG's metadata (capture date, camera, exposure, location). Bytes go on only once they decode as
// the photo they claim to be (read at a small size); an item that does not is left out and counted as unreadable.
namespace systemactivities {

std::vector<std::shared_ptr<Activity>> all();

// Where Save to Files puts its files: the Files application's own folder on the device (home/Files).
std::filesystem::path filesFolder();

// At start: a save cut short (the process killed mid-write) leaves its file half written under a hidden temporary
// name (".Photo 3.jpeg.tmp-Ab12Cd") that nothing else would ever remove; each such file whose writer is gone is
// removed and said (InterruptedWrites.h). Files of any other name are left alone: the folder is a person's too.
void clearInterruptedSaves();

}

#pragma once
#include "platform/graphics/Image.h"
#include "src/Classes/Export/PhotoFilter.h"

#include <functional>
#include <memory>

// The picture that leaves the application for one stored photo, or why there is none.
struct SharedPicture {
    Image picture;             // null when none could be made
    bool unreadable = false;   // the photo itself could not be read: trying again cannot bring it
};

// Reads the full photo (a RAW photo developed) on a background queue, stamps it with its capture date when the user
// asks for stamps, then draws it through `filter` on the main queue. `done` runs on the main queue.
void prepareSharedPicture(std::shared_ptr<PhotoItem> photo, PhotoFilter filter,
                          std::function<void(SharedPicture)> done);

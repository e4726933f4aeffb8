#pragma once
#include "platform/graphics/Image.h"
#include "src/Classes/Export/PhotoFilter.h"

#include <functional>
#include <memory>

// The picture that leaves the application for one stored photo: read on a background queue, stamped with its
// capture date when the user asks for stamps, then drawn through `filter` on the main queue. `done` runs on the
// main queue, with a null picture when the photo cannot be read.
void prepareSharedPicture(std::shared_ptr<PhotoItem> photo, PhotoFilter filter, std::function<void(Image)> done);

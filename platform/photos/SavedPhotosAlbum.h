#pragma once
#include <functional>

#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"

namespace photos {

// Saves the image to the photo library as a new JPEG photo; `completion` runs on the main queue with the
// image and the outcome, as the platform's saved-photos-album call reports.
void imageWriteToSavedPhotosAlbum(const Image& image, std::function<void(const Image&, Result<void>)> completion);

}

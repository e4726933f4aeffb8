#pragma once
#include "platform/graphics/Image.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

#include <functional>

// Draws a picture made from a stored photo through the filter chosen for that photo on the review screen and
// hands the result to `done`. Without one, pictures go out as they are.
using PhotoFilter = std::function<void(const PhotoItem&, Image picture, std::function<void(Image)> done)>;

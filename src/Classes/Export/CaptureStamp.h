#pragma once
#include "platform/graphics/Image.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

// The capture date stamped on shared and exported photos.
namespace capturestamp {

// The photo's capture time from its metadata ("time", seconds since 1970); 0 when it has none.
double captureDate(const PhotoItem& photo);
// The picture redrawn with that date stamped on it, letting the caller's picture go while drawing.
Image stamped(Image picture, const PhotoItem& photo);

}

#pragma once
#include "platform/foundation/Geometry.h"

struct AVStream;

// A track's preferred transform as the display matrix of the QuickTime track header: entries 0, 1, 3 and 4 are a,
// b, c and d and entries 6 and 7 are tx and ty, all 16.16 fixed point, exactly as the platform's affine transform.
namespace av::displayMatrix {

AffineTransform read(const AVStream* stream);
// Writes nothing for the identity, so such files look like any other.
void write(AVStream* stream, const AffineTransform& transform);

}

#pragma once
#include "platform/foundation/Geometry.h"

// How a stored bitmap is turned to be shown, as the platform numbers its eight values (0 to 7).
enum class ImageOrientation {
    Up = 0,              // as stored
    Down = 1,            // turned 180 degrees
    Left = 2,            // turned 90 degrees counter-clockwise
    Right = 3,           // turned 90 degrees clockwise
    UpMirrored = 4,      // mirrored left to right
    DownMirrored = 5,    // mirrored top to bottom
    LeftMirrored = 6,    // mirrored across the main diagonal (stored columns become rows)
    RightMirrored = 7,   // mirrored across the other diagonal
};

// True for the four orientations that show a w x h bitmap as h x w.
bool orientationSwapsAxes(ImageOrientation orientation);

// The EXIF orientation number (1 to 8) of an orientation, and back; an EXIF number outside 1-8 reads as Up.
int exifOrientationNumber(ImageOrientation orientation);
ImageOrientation imageOrientationFromExif(int exifNumber);

// Maps a point of the shown picture (in pixels of the shown w' x h') to the point of the stored w x h bitmap
// it comes from.
AffineTransform displayToStoredTransform(ImageOrientation orientation, double storedWidth, double storedHeight);

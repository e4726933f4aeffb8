#pragma once
#include "platform/foundation/Geometry.h"

// How a target rotates or flips its input texture.
enum LumioRotationMode : int {
    LumioNoRotation = 0,
    LumioRotateLeft = 1,
    LumioRotateRight = 2,
    LumioFlipVertical = 3,
    LumioFlipHorizontal = 4,
    LumioRotateRightFlipVertical = 5,
    LumioRotateRightFlipHorizontal = 6,
    LumioRotate180 = 7,
};

// Modes 1, 2, 5 and 6 exchange width and height.
inline bool lumioRotationSwapsWidthAndHeight(LumioRotationMode rotation)
{
    return rotation == LumioRotateLeft || rotation == LumioRotateRight || rotation == LumioRotateRightFlipVertical
        || rotation == LumioRotateRightFlipHorizontal;
}

inline Size lumioRotatedSize(Size size, LumioRotationMode rotation)
{
    return lumioRotationSwapsWidthAndHeight(rotation) ? Size{size.height, size.width} : size;
}

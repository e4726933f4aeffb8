#pragma once
#include <memory>
#include <vector>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/MetadataItem.h"
#include "platform/foundation/Geometry.h"

// The display geometry and metadata of a movie for the video converter and the filtered player, read from its
// first video track. Orientation codes: 1 as stored, 2 half turn, 3 quarter turn (0, 1, -1, 0), 4 the other
// quarter turn (0, -1, 1, 0); transforms are matched on a, b, c and d only.
class AVAssetUtils {
public:
    // The first video track's size, sides exchanged for codes 3 and 4 when `applyTransform`; 1 x 1 without one.
    static Size dimentionsOfAsset(av::Asset& asset, bool applyTransform);
    static AffineTransform transformOfAsset(av::Asset& asset);
    static int orientationOfAsset(av::Asset& asset);
    static AffineTransform transformForOrientation(int orientation, Size size);
    // For each metadata format in order, its items up to the first of the common key space (left out).
    static std::vector<av::MetadataItem> metadataOfAsset(av::Asset& asset);
    static int orientationOfTransform(const AffineTransform& transform);
};

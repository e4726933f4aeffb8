/*
 * Reads the first video track of an asset to get its size, its preferred transform and an
 * orientation code: 2 for a half turn, 3 and 4 for the two quarter turns, and 1 for anything else.
 * transformForOrientation maps a code and size back to a transform. metadataOfAsset gathers the
 * asset's metadata items format by format.
 */
#include "src/Classes/MVLib/MVLibSources/MVElements/AVAssetUtils.h"

#include "platform/av/media/asset/AssetTrack.h"

namespace {

std::shared_ptr<av::AssetTrack> firstVideoTrack(av::Asset& asset)
{
    auto tracks = asset.tracksWithMediaType(av::MediaType::Video);
    return tracks.empty() ? nullptr : tracks.front();
}

}

int AVAssetUtils::orientationOfTransform(const AffineTransform& t)
{
    // Entries must match exactly and the translation is ignored, so a scaled or slightly off
    // rotation counts as 1.
    if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1)
        return 2;
    if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0)
        return 3;
    if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0)
        return 4;
    return 1;
}

Size AVAssetUtils::dimentionsOfAsset(av::Asset& asset, bool applyTransform)
{
    auto track = firstVideoTrack(asset);
    // An asset with no video track reports 1x1 rather than zero.
    if (!track)
        return {1, 1};
    Size size = track->naturalSize();
    const int orientation = orientationOfTransform(track->preferredTransform());
    // Quarter turns swap the sides when asked, e.g. 1920x1080 with code 3 becomes 1080x1920.
    if (applyTransform && (orientation == 3 || orientation == 4))
        std::swap(size.width, size.height);
    return size;
}

AffineTransform AVAssetUtils::transformOfAsset(av::Asset& asset)
{
    auto track = firstVideoTrack(asset);
    return track ? track->preferredTransform() : AffineTransform::identity();
}

int AVAssetUtils::orientationOfAsset(av::Asset& asset)
{
    auto track = firstVideoTrack(asset);
    return track ? orientationOfTransform(track->preferredTransform()) : 1;
}

AffineTransform AVAssetUtils::transformForOrientation(int orientation, Size size)
{
    switch (orientation) {
    // Each rotation carries a translation by a side of the size, which shifts the rotated frame
    // back to the origin.
    case 3: return {0, 1, -1, 0, size.height, 0};
    case 4: return {0, -1, 1, 0, 0, size.width};
    case 2: return {-1, 0, 0, -1, size.width, size.height};
    default: return AffineTransform::identity();
    }
}

std::vector<av::MetadataItem> AVAssetUtils::metadataOfAsset(av::Asset& asset)
{
    std::vector<av::MetadataItem> items;
    for (const std::string& format : asset.availableMetadataFormats()) {
        for (av::MetadataItem& item : asset.metadataForFormat(format)) {
            // Stops reading this format at its first common-key-space item, so that item and any
            // after it in the same format are left out; the next format is still read.
            if (item.keySpace == av::metadata::keySpaceCommon)
                break;
            items.push_back(std::move(item));
        }
    }
    return items;
}

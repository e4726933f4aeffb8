#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace av {
class Asset;
class AssetExportSession;
}

// The burst movie leaving the Turbo preview: the whole movie into the photo library, and a rectangle of it over a
// time range as a movie of its own, turned upright by how the movie was recorded.
class TurboMovieExport {
public:
    // The movie into the photo library; `saved` follows on the main queue once it is there (a failure is logged).
    static void saveToPhotoLibrary(const std::filesystem::path& movie, std::function<void()> saved);
    // How the movie's first video track was recorded, and the image orientation code it gives (turboframes).
    static int getVideoOrientationFromAsset(av::Asset& asset);
    static int imageOrientationForVideoAsset(av::Asset& asset);
    // See ZTTurboPreviewController::applyCropToVideoWithAsset.
    using CropCompletion = std::function<void(bool, const std::optional<Error>&, const std::filesystem::path&)>;
    static std::shared_ptr<av::AssetExportSession>
    applyCropToVideoWithAsset(const std::shared_ptr<av::Asset>& asset, const Rect& rect, const MediaTimeRange& range,
                              const std::filesystem::path& outputURL, std::shared_ptr<av::AssetExportSession> existing,
                              CropCompletion completion);
};

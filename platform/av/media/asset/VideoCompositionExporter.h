#pragma once
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/MetadataItem.h"
#include "platform/av/media/asset/VideoComposition.h"
#include "platform/foundation/Result.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace av {

// Codes an asset's first video track again (H.264), each frame drawn through a video composition into a picture
// of its render size (black where no frame falls), and its first audio track as AAC, over a time range whose
// start becomes the movie's time zero. Without a composition the frames keep their size and the track its
// preferred transform.
class VideoCompositionExporter {
public:
    struct Job {
        std::shared_ptr<Asset> asset;
        std::optional<VideoComposition> videoComposition;
        MediaTimeRange timeRange = MediaTimeRange::all();
        std::filesystem::path outputPath;
        FileType fileType = FileType::QuickTimeMovie;
        std::vector<MetadataItem> metadata;
        std::function<void(float)> progress;
        const std::atomic<bool>* cancelled = nullptr;
    };

    // Writes the file; on failure or cancellation (PassthroughRemuxer::cancelledCode) nothing is left at the
    // output path.
    static Result<void> run(const Job& job);
};

}

#pragma once
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/Composition.h"
#include "platform/av/media/asset/MetadataItem.h"
#include "platform/foundation/Result.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

namespace av {

// Copies a composition's stored samples into a new movie without decoding them (FFmpeg stream copy).
//
// Each stretch is read from the key frame at or before its start. The first stretch of a track keeps those
// lead-in samples, written before time zero, so the file's edit list hides them and the first frame shows
// exactly at the range's start; a later stretch must begin on a key frame. Samples from the range's end on are
// left out, and every packet carries its duration, the last ones cut to the range's end, so that the final frame
// keeps its place and the movie its full length.
class PassthroughRemuxer {
public:
    struct Job {
        const MutableComposition* composition = nullptr;
        MediaTimeRange timeRange;
        std::filesystem::path outputPath;
        FileType fileType = FileType::QuickTimeMovie;
        std::vector<MetadataItem> metadata;
        std::function<void(float)> progress;
        const std::atomic<bool>* cancelled = nullptr;
    };
    // The error code of a run stopped through `cancelled`.
    static constexpr int cancelledCode = -1;

    // Writes the file; on failure or cancellation nothing is left at the output path.
    static Result<void> run(const Job& job);
};

}

#pragma once
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetReaderTrackOutput.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <memory>
#include <mutex>
#include <vector>

namespace av {

class MovieFile;

// Reads decoded samples of an asset's tracks over a time range, through one track output per track.
// Life: created (unknown) -> startReading (reading) -> every output at its end (completed), a damaged file
// (failed, error set) or cancelReading (cancelled). Outputs may be read from different threads.
class AssetReader : public std::enable_shared_from_this<AssetReader> {
public:
    // The platform's values: unknown 0, reading 1, completed 2, failed 3, cancelled 4.
    enum class Status { Unknown = 0, Reading = 1, Completed = 2, Failed = 3, Cancelled = 4 };

    // Fails when the asset's tracks cannot be loaded.
    static Result<std::shared_ptr<AssetReader>> create(std::shared_ptr<Asset> asset);
    ~AssetReader();

    const std::shared_ptr<Asset>& asset() const { return m_asset; }
    Status status() const;
    Error error() const;

    // Samples that start before the range are left out (audio to the sample); reading stops at its end.
    void setTimeRange(const MediaTimeRange& range);
    MediaTimeRange timeRange() const;

    bool canAddOutput(const AssetReaderTrackOutput& output) const;
    void addOutput(std::shared_ptr<AssetReaderTrackOutput> output);

    bool startReading();
    void cancelReading();

private:
    friend class AssetReaderTrackOutput;
    explicit AssetReader(std::shared_ptr<Asset> asset);
    std::shared_ptr<SampleBuffer> nextSample(AssetReaderTrackOutput& output);
    // With m_mutex held:
    Result<bool> feed(AssetReaderTrackOutput& output);
    void failLocked(const Error& error);
    void checkCompletedLocked();

    std::shared_ptr<Asset> m_asset;
    mutable std::mutex m_mutex;   // guards everything below and the outputs' decoding state
    Status m_status = Status::Unknown;
    Error m_error;
    MediaTimeRange m_timeRange = MediaTimeRange::all();
    std::vector<std::shared_ptr<AssetReaderTrackOutput>> m_outputs;
    std::unique_ptr<MovieFile> m_file;
    bool m_demuxerEnded = false;
};

}

#pragma once
#include "platform/av/media/asset/AssetTrack.h"
#include "platform/av/media/asset/MetadataItem.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace av {

// A movie file seen as tracks, a duration and metadata. Creating an asset never fails; loading its tracks does
// when the file is missing, is not a QuickTime / MPEG-4 movie, is damaged or has no picture or sound track, and
// then the asset has no tracks.
class Asset : public std::enable_shared_from_this<Asset> {
public:
    // As the platform's key-value status of a loaded key: unknown 0, loading 1, loaded 2, failed 3, cancelled 4.
    enum class LoadStatus { Unknown = 0, Loading = 1, Loaded = 2, Failed = 3, Cancelled = 4 };

    static std::shared_ptr<Asset> create(std::filesystem::path path);

    const std::filesystem::path& path() const { return m_path; }

    // Loads the tracks on a global queue; `completion` runs there once they are loaded or have failed.
    void loadTracksAsynchronously(std::function<void()> completion);
    LoadStatus statusOfTracks() const;
    // Why loading failed (empty message otherwise).
    Error loadError() const;

    // These load the tracks first when that has not happened yet (the calling thread waits).
    std::vector<std::shared_ptr<AssetTrack>> tracks();
    std::vector<std::shared_ptr<AssetTrack>> tracksWithMediaType(MediaType type);
    std::shared_ptr<AssetTrack> trackWithID(int trackID);
    MediaTime duration();
    // Some track can be decoded.
    bool isPlayable();

    std::vector<std::string> availableMetadataFormats();
    std::vector<MetadataItem> metadataForFormat(const std::string& format);
    // The items that have a common key, one per common key, in file order.
    std::vector<MetadataItem> commonMetadata();
    // Every item, in file order.
    std::vector<MetadataItem> metadata();

private:
    explicit Asset(std::filesystem::path path);
    void loadIfNeeded();

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;   // guards everything below
    LoadStatus m_status = LoadStatus::Unknown;
    Error m_error;
    MediaTime m_duration = MediaTime::zero();
    std::vector<std::shared_ptr<AssetTrack>> m_tracks;
    std::vector<MetadataItem> m_metadata;
};

}

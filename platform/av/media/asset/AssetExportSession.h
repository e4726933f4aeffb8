#pragma once
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/Composition.h"
#include "platform/av/media/asset/MetadataItem.h"
#include "platform/av/media/asset/VideoComposition.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/Result.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace av {

// Exports an asset or a composition to a new movie file, trimmed to the time range. The pass-through preset copies
// samples as they are stored (no re-encoding), with every packet given its duration so that the last frame keeps
// its length. The highest-quality preset (an asset's export only) codes the first video track again, drawn
// through the video composition when one is set (its render size, each frame's transform), and the first audio
// track as AAC; a pass-through export leaves a video composition aside.
class AssetExportSession : public std::enable_shared_from_this<AssetExportSession> {
public:
    // The platform's values: unknown 0, waiting 1, exporting 2, completed 3, failed 4, cancelled 5.
    enum class Status { Unknown = 0, Waiting = 1, Exporting = 2, Completed = 3, Failed = 4, Cancelled = 5 };

    static constexpr const char* presetPassthrough = "AVAssetExportPresetPassthrough";
    static constexpr const char* presetHighestQuality = "AVAssetExportPresetHighestQuality";
    static constexpr const char* preset1280x720 = "AVAssetExportPreset1280x720";
    static constexpr const char* preset1920x1080 = "AVAssetExportPreset1920x1080";
    static constexpr const char* preset3840x2160 = "AVAssetExportPreset3840x2160";

    // The presets the device lists (a device profile; tests may replace it).
    static std::vector<std::string> allExportPresets();
    static void setAllExportPresets(std::vector<std::string> presets);

    // Null for a preset other than pass-through and highest quality, which cannot be exported here, and for
    // highest quality from a composition.
    static std::shared_ptr<AssetExportSession> create(std::shared_ptr<Asset> asset, const std::string& presetName);
    static std::shared_ptr<AssetExportSession> create(std::shared_ptr<MutableComposition> composition,
                                                      const std::string& presetName);

    const std::string& presetName() const { return m_presetName; }
    std::vector<FileType> supportedFileTypes() const { return {FileType::QuickTimeMovie, FileType::MPEG4}; }

    void setOutputPath(std::filesystem::path path) { m_outputPath = std::move(path); }
    const std::filesystem::path& outputPath() const { return m_outputPath; }
    void setOutputFileType(FileType type) { m_outputFileType = type; }
    FileType outputFileType() const { return m_outputFileType; }
    // On the source's timeline; the default covers everything.
    void setTimeRange(const MediaTimeRange& range) { m_timeRange = range; }
    const MediaTimeRange& timeRange() const { return m_timeRange; }
    void setVideoComposition(std::optional<VideoComposition> composition)
    {
        m_videoComposition = std::move(composition);
    }
    const std::optional<VideoComposition>& videoComposition() const { return m_videoComposition; }
    void setMetadata(std::vector<MetadataItem> items) { m_metadata = std::move(items); }
    const std::vector<MetadataItem>& metadata() const { return m_metadata; }

    Status status() const;
    Error error() const;
    // From 0 to 1.
    float progress() const { return m_progress.load(); }

    // Exports on a global queue, then calls `completion` there, whatever the outcome. Refuses an output path
    // where a file exists.
    void exportAsynchronously(std::function<void()> completion);
    void cancelExport();

private:
    AssetExportSession(std::shared_ptr<MutableComposition> composition, std::shared_ptr<Asset> asset,
                       std::string presetName);
    Result<void> run();
    void finish(Status status, const Error& error);

    std::shared_ptr<MutableComposition> m_composition;
    std::shared_ptr<Asset> m_asset;   // the source of a highest-quality export
    std::string m_presetName;
    std::filesystem::path m_outputPath;
    FileType m_outputFileType = FileType::QuickTimeMovie;
    MediaTimeRange m_timeRange = MediaTimeRange::all();
    std::vector<MetadataItem> m_metadata;
    std::optional<VideoComposition> m_videoComposition;

    mutable std::mutex m_mutex;   // guards m_started, m_status and m_error
    bool m_started = false;
    Status m_status = Status::Unknown;
    Error m_error;
    std::atomic<float> m_progress = 0;
    std::atomic<bool> m_cancelled = false;
};

}

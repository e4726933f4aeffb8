#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/av/capture/CaptureTypes.h"

namespace av {

enum class PhotoCodec { JPEG, HEVC };
// The platform's codec name ("jpeg", "hvc1").
std::string photoCodecName(PhotoCodec codec);

enum class QualityPrioritization { Speed = 1, Balanced = 2, Quality = 3 };

// What one photo request asks for. Each settings object has its own unique ID and may be used for one
// request only; copy it with photoSettingsFromPhotoSettings for another.
class PhotoSettings {
public:
    // A JPEG photo.
    static PhotoSettings photoSettings();
    static PhotoSettings photoSettingsWithFormat(PhotoCodec codec);
    // A RAW photo, with a processed photo of `processedCodec` as well when one is given.
    static PhotoSettings photoSettingsWithRawPixelFormatType(uint32_t rawPixelFormatType,
                                                             std::optional<PhotoCodec> processedCodec = std::nullopt);
    static PhotoSettings photoSettingsFromPhotoSettings(const PhotoSettings& settings);

    int64_t uniqueID() const { return m_uniqueID; }
    std::optional<PhotoCodec> processedCodec() const { return m_codec; }
    uint32_t rawPhotoPixelFormatType() const { return m_rawFormat; }   // 0 when no RAW photo is asked for

    FlashMode flashMode() const { return m_flashMode; }
    void setFlashMode(FlashMode mode) { m_flashMode = mode; }
    QualityPrioritization photoQualityPrioritization() const { return m_quality; }
    void setPhotoQualityPrioritization(QualityPrioritization quality) { m_quality = quality; }
    bool isAutoStillImageStabilizationEnabled() const { return m_stabilisation; }
    void setAutoStillImageStabilizationEnabled(bool enabled) { m_stabilisation = enabled; }
    bool isAutoRedEyeReductionEnabled() const { return m_redEye; }
    void setAutoRedEyeReductionEnabled(bool enabled) { m_redEye = enabled; }
    bool isAutoVirtualDeviceFusionEnabled() const { return m_virtualFusion; }
    void setAutoVirtualDeviceFusionEnabled(bool enabled) { m_virtualFusion = enabled; }
    bool isAutoDualCameraFusionEnabled() const { return m_dualFusion; }
    void setAutoDualCameraFusionEnabled(bool enabled) { m_dualFusion = enabled; }
    // 0 x 0 lets the photo output choose.
    Dimensions maxPhotoDimensions() const { return m_maxDimensions; }
    void setMaxPhotoDimensions(Dimensions dimensions) { m_maxDimensions = dimensions; }
    const std::optional<std::filesystem::path>& livePhotoMovieFileURL() const { return m_livePhotoMovie; }
    void setLivePhotoMovieFileURL(std::optional<std::filesystem::path> path) { m_livePhotoMovie = std::move(path); }
    bool isDepthDataDeliveryEnabled() const { return m_depth; }
    void setDepthDataDeliveryEnabled(bool enabled) { m_depth = enabled; }
    bool isPortraitEffectsMatteDeliveryEnabled() const { return m_matte; }
    void setPortraitEffectsMatteDeliveryEnabled(bool enabled) { m_matte = enabled; }

private:
    PhotoSettings();

    int64_t m_uniqueID;
    std::optional<PhotoCodec> m_codec = PhotoCodec::JPEG;
    uint32_t m_rawFormat = 0;
    FlashMode m_flashMode = FlashMode::Off;
    QualityPrioritization m_quality = QualityPrioritization::Balanced;
    bool m_stabilisation = true;
    bool m_redEye = true;
    bool m_virtualFusion = true;
    bool m_dualFusion = true;
    Dimensions m_maxDimensions;
    std::optional<std::filesystem::path> m_livePhotoMovie;
    bool m_depth = false;
    bool m_matte = false;
};

// What the photo output will deliver for a request, as it resolved the settings.
struct ResolvedPhotoSettings {
    int64_t uniqueID = 0;
    Dimensions photoDimensions;            // 0 x 0 without a processed photo
    Dimensions rawPhotoDimensions;         // 0 x 0 without a RAW photo
    Dimensions livePhotoMovieDimensions;   // 0 x 0 without a live-photo movie
    Dimensions portraitEffectsMatteDimensions;
    bool isFlashEnabled = false;
    bool isStillImageStabilizationEnabled = false;
    int expectedPhotoCount = 1;
};

}

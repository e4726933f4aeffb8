#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/av/capture/CaptureTypes.h"
#include "platform/foundation/MediaTime.h"

namespace av {

// One way a camera can run: its video frames (size, pixel format, frame rates), the photos it can take, its
// depth formats and its exposure limits. Formats never change once made.
class CaptureDeviceFormat {
public:
    struct Fields {
        uint32_t mediaSubType = pixelformat::BiPlanar420VideoRange;
        Dimensions dimensions;
        std::vector<FrameRateRange> frameRateRanges;
        std::vector<Dimensions> supportedMaxPhotoDimensions;
        std::vector<std::shared_ptr<const CaptureDeviceFormat>> supportedDepthDataFormats;
        bool portraitEffectsMatteStillImageDeliverySupported = false;
        float minISO = 32;
        float maxISO = 3072;
        MediaTime minExposureDuration = MediaTime::make(14, 1000000);
        MediaTime maxExposureDuration = MediaTime::make(1, 1);
        double videoMaxZoomFactor = 16;
        float videoFieldOfView = 69.4f;   // degrees, across the longer side
    };

    explicit CaptureDeviceFormat(Fields fields) : m_fields(std::move(fields)) {}

    std::string mediaType() const { return "vide"; }
    uint32_t mediaSubType() const { return m_fields.mediaSubType; }
    // The format description's video dimensions, in the sensor's landscape orientation.
    Dimensions dimensions() const { return m_fields.dimensions; }
    const std::vector<FrameRateRange>& videoSupportedFrameRateRanges() const { return m_fields.frameRateRanges; }
    // Largest first frame rate of all the ranges.
    double highestFrameRate() const;
    bool supportsFrameDuration(const MediaTime& duration) const;
    const std::vector<Dimensions>& supportedMaxPhotoDimensions() const { return m_fields.supportedMaxPhotoDimensions; }
    const std::vector<std::shared_ptr<const CaptureDeviceFormat>>& supportedDepthDataFormats() const
    {
        return m_fields.supportedDepthDataFormats;
    }
    bool isPortraitEffectsMatteStillImageDeliverySupported() const
    {
        return m_fields.portraitEffectsMatteStillImageDeliverySupported;
    }
    float minISO() const { return m_fields.minISO; }
    float maxISO() const { return m_fields.maxISO; }
    MediaTime minExposureDuration() const { return m_fields.minExposureDuration; }
    MediaTime maxExposureDuration() const { return m_fields.maxExposureDuration; }
    double videoMaxZoomFactor() const { return m_fields.videoMaxZoomFactor; }
    float videoFieldOfView() const { return m_fields.videoFieldOfView; }

    // As the platform prints a format: "<AVCaptureDeviceFormat: 'vide'/'420v' 1920x1080, { 1-120 fps}, ...>",
    // which code searches for the subtype.
    std::string description() const;

private:
    Fields m_fields;
};

using CaptureDeviceFormatRef = std::shared_ptr<const CaptureDeviceFormat>;

}

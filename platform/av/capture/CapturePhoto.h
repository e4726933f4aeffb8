#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "platform/av/capture/PhotoSettings.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/PlistValue.h"

namespace av {

// Distances from the camera, one a pixel, in metres.
struct DepthData {
    uint32_t depthDataType = pixelformat::DepthFloat16;
    Dimensions dimensions;
    std::vector<float> depthMap;
};

// How much of each pixel belongs to the subject (0 background to 255 subject).
struct PortraitEffectsMatte {
    Dimensions dimensions;
    std::vector<uint8_t> matte;
};

// One photo a request delivered: its file data (JPEG or HEIC with EXIF, or DNG for a RAW photo), its
// metadata dictionaries, and its depth and matte when they were asked for. Its file data is shared, never copied,
// by whoever keeps it (a 48 MP RAW photo's is about 100 MB), as the platform's photo hands out its data object.
class CapturePhoto {
public:
    struct Fields {
        std::shared_ptr<const plist::Data> fileData;
        bool isRawPhoto = false;
        MediaTime timestamp = MediaTime::invalid();
        plist::Dict metadata;
        ResolvedPhotoSettings resolvedSettings;
        int photoCount = 1;
        std::optional<DepthData> depthData;
        std::optional<PortraitEffectsMatte> portraitEffectsMatte;
    };
    explicit CapturePhoto(Fields fields) : m_fields(std::move(fields)) {}

    // None when the photo failed.
    const std::shared_ptr<const plist::Data>& fileDataRepresentation() const { return m_fields.fileData; }
    bool isRawPhoto() const { return m_fields.isRawPhoto; }
    MediaTime timestamp() const { return m_fields.timestamp; }
    const plist::Dict& metadata() const { return m_fields.metadata; }
    const ResolvedPhotoSettings& resolvedSettings() const { return m_fields.resolvedSettings; }
    // 1 for the first photo of a request, 2 for the second (RAW plus processed).
    int photoCount() const { return m_fields.photoCount; }
    const std::optional<DepthData>& depthData() const { return m_fields.depthData; }
    const std::optional<PortraitEffectsMatte>& portraitEffectsMatte() const { return m_fields.portraitEffectsMatte; }

private:
    Fields m_fields;
};

}

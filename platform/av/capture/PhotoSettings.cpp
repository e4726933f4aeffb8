/*
 * Builds photo settings objects. Every construction path, including the copy factory, draws a
 * fresh ID from one process-wide atomic counter, so settings made on different threads still get
 * distinct IDs. The factories differ only in the codec and RAW format they set.
 */
#include "platform/av/capture/PhotoSettings.h"

#include <atomic>

namespace av {

namespace {
std::atomic<int64_t> nextUniqueID{1};
}

// Any codec other than HEVC is named "jpeg".
std::string photoCodecName(PhotoCodec codec) { return codec == PhotoCodec::HEVC ? "hvc1" : "jpeg"; }

PhotoSettings::PhotoSettings() : m_uniqueID(nextUniqueID++) {}

PhotoSettings PhotoSettings::photoSettings() { return PhotoSettings(); }

PhotoSettings PhotoSettings::photoSettingsWithFormat(PhotoCodec codec)
{
    PhotoSettings settings;
    settings.m_codec = codec;
    return settings;
}

PhotoSettings PhotoSettings::photoSettingsWithRawPixelFormatType(uint32_t rawPixelFormatType,
                                                                 std::optional<PhotoCodec> processedCodec)
{
    PhotoSettings settings;
    settings.m_rawFormat = rawPixelFormatType;
    // A null processedCodec replaces the JPEG default, so a RAW-only request asks for no processed
    // photo.
    settings.m_codec = processedCodec;
    return settings;
}

PhotoSettings PhotoSettings::photoSettingsFromPhotoSettings(const PhotoSettings& settings)
{
    PhotoSettings copy = settings;
    // The copy keeps every setting but takes a new ID, as the one-request-per-settings rule needs.
    copy.m_uniqueID = nextUniqueID++;
    return copy;
}

}

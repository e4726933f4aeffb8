/*
 * Tells what a resource's bytes hold by trying three readers in turn: the image codec's header
 * reader, then the camera-RAW TIFF classifier, then a check of the first movie box. The first one
 * that recognizes the bytes decides the media type and the extension.
 */
#include "platform/photos/ResourceFormat.h"

#include <cstring>

#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/ImageCodec.h"

namespace photos {

namespace {

bool startsWith(std::span<const uint8_t> data, size_t offset, const char* text)
{
    // The size check comes before memcmp, so a buffer too short for the text answers false instead
    // of reading past its end.
    size_t length = std::strlen(text);
    return data.size() >= offset + length && std::memcmp(data.data() + offset, text, length) == 0;
}

std::optional<ResourceFormat> movieFormat(std::span<const uint8_t> data)
{
    // If the ftyp box's brand at offset 8 is "qt  ", the file is QuickTime; any other brand is
    // taken as MPEG-4.
    if (startsWith(data, 4, "ftyp"))
        return ResourceFormat{MediaType::Video, startsWith(data, 8, "qt  ") ? "MOV" : "MP4"};
    for (const char* box : {"moov", "mdat", "wide", "free"})
        if (startsWith(data, 4, box))
            return ResourceFormat{MediaType::Video, "MOV"};
    return std::nullopt;
}

}

std::optional<ResourceFormat> resourceFormatOfData(std::span<const uint8_t> data)
{
    if (auto info = imagecodec::readInfo(data)) {
        switch (info->format) {
        case ImageFormat::Jpeg: return ResourceFormat{MediaType::Image, "JPG"};
        case ImageFormat::Png: return ResourceFormat{MediaType::Image, "PNG"};
        case ImageFormat::Heic: return ResourceFormat{MediaType::Image, "HEIC"};
        }
    }
    switch (cameraraw::tiffKindOfData(data)) {
    case cameraraw::TiffKind::Dng: return ResourceFormat{MediaType::Image, "DNG"};
    case cameraraw::TiffKind::Tiff: return ResourceFormat{MediaType::Image, "TIF"};
    case cameraraw::TiffKind::NotTiff: break;
    }
    return movieFormat(data);
}

bool isDngFile(int fd) { return cameraraw::tiffKindOfFile(fd) == cameraraw::TiffKind::Dng; }

}

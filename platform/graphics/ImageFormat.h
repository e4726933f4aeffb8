#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/graphics/ImageOrientation.h"

// The encoded image formats the platform reads and writes.
enum class ImageFormat { Jpeg, Png, Heic };

// The format of encoded data by its signature; nullopt when it is none of ours.
std::optional<ImageFormat> imageFormatOfData(std::span<const uint8_t> data);

// The platform's type identifier of a format ("public.jpeg", "public.png", "public.heic").
std::string typeIdentifierOfFormat(ImageFormat format);

// What the header of encoded data says, without decoding its pixels.
struct ImageInfo {
    ImageFormat format = ImageFormat::Jpeg;
    int pixelWidth = 0;   // of the stored bitmap, before its orientation
    int pixelHeight = 0;
    ImageOrientation orientation = ImageOrientation::Up;
    bool hasAlpha = false;
};

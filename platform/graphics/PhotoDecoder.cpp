/*
 * Sends each photo to the decoder that reads it: a TIFF signature in its first bytes means
 * cameraraw development, and anything else goes to the image codecs through Image. For open files,
 * the RAW test uses pread, which leaves the file offset alone. A full-size RAW file is developed
 * later through a duplicated descriptor held by an Image decoder closure. Other files are read
 * whole, up to largestPhotoBytes. Errors from open files carry the file's name in front.
 */
#include "platform/graphics/PhotoDecoder.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/LargestPhoto.h"

namespace photodecoder {

namespace {

// Wraps a development result as an Image with the orientation it reported; an error passes through
// unchanged.
Result<Image> developed(Result<DecodedImage> raw)
{
    if (!raw)
        return raw.error();
    return Image(std::move(raw->bitmap), raw->orientation);
}

// Swaps the sides for quarter-turn orientations: a stored 4032 x 3024 picture under such an
// orientation shows as 3024 x 4032.
Size shownSize(int width, int height, ImageOrientation orientation)
{
    const double w = width, h = height;
    return orientationSwapsAxes(orientation) ? Size{h, w} : Size{w, h};
}

bool isRawFile(int fd)
{
    std::array<uint8_t, 4> head{};
    // A short or failed read of the first four bytes counts as not RAW, so such a file falls
    // through to the ordinary codecs.
    return ::pread(fd, head.data(), head.size(), 0) == ssize_t(head.size()) && isCameraRaw(head);
}

}

bool isCameraRaw(std::span<const uint8_t> head) { return cameraraw::hasTiffSignature(head); }

Result<Image> develop(std::span<const uint8_t> dng, int minimumLongSide)
{
    return developed(cameraraw::develop(dng, minimumLongSide));
}

Result<Image> decode(plist::Data data, int minimumLongSide, Image::PixelsKept kept)
{
    if (isCameraRaw(data))
        return develop(data, minimumLongSide);
    // With a minimum size the picture is decoded now at scale 1, and the codec may pick a smaller
    // decode scale. Without one, Image keeps the data and decodes it when asked.
    if (minimumLongSide > 0)
        return Image::decode(data, 1, minimumLongSide);
    return Image::withData(std::move(data), 1, kept);
}

Result<Image> decodeOpenFile(int fd, const std::filesystem::path& name, int minimumLongSide, Image::PixelsKept kept)
{
    // The name is the caller's, often a temporary: a development later names the file by a copy of its own.
    auto named = [name = name.string()](const Error& error) {
        return makeError(name + ": " + error.message, error.code);
    };
    // Developed now, at reduced size, straight from the descriptor; the file is never read whole
    // first.
    if (isRawFile(fd) && minimumLongSide > 0) {
        Result<Image> picture = developed(cameraraw::develop(fd, minimumLongSide));
        return picture ? picture : named(picture.error());
    }
    if (isRawFile(fd)) {
        // Only the directories now; the seconds and the memory of developing it when its pixels are asked for, from
        // the file as it was opened.
        Result<cameraraw::RawInfo> info = cameraraw::readInfo(fd);
        if (!info)
            return named(info.error());
        // Close-on-exec duplicate, so the deferred development still has the file after the caller
        // closes fd. The shared_ptr keeps it open while any copy of the decoder closure lives.
        auto file = std::make_shared<files::FileDescriptor>(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
        if (file->get() < 0)
            return named(makeError(std::string("cannot keep the file open: ") + std::strerror(errno), errno));
        return Image::withDecoder(
            info->pixelWidth, info->pixelHeight, info->orientation,
            [file, named]() -> Result<Bitmap> {
                // No minimum size is known when the pixels are first asked for, so the development
                // is full size.
                Result<DecodedImage> raw = cameraraw::develop(file->get());
                if (!raw)
                    return named(raw.error());
                return std::move(raw->bitmap);
            },
            kept);
    }
    // Every non-RAW file is read whole, bounded by the largest file a camera writes; a larger one
    // fails here.
    Result<std::vector<uint8_t>> bytes = files::readOpenFile(fd, largestPhotoBytes, name);
    if (!bytes)
        return bytes.error();
    Result<Image> picture = decode(std::move(*bytes), minimumLongSide, kept);
    if (!picture)
        return makeError(name.string() + ": " + picture.error().message, picture.error().code);
    return picture;
}

Result<void> checkDecodes(std::span<const uint8_t> data)
{
    // RAW samples are checked without being developed.
    if (isCameraRaw(data))
        return cameraraw::checkSamples(data);
    // Every byte of the picture is decoded at the smallest size the format offers (a JPEG at an eighth).
    Result<DecodedImage> decoded = imagecodec::decode(data, 1);
    if (!decoded)
        return decoded.error();
    return {};
}

Result<Size> shownSizeOfOpenFile(int fd, const std::filesystem::path& name)
{
    // Header data only: a RAW file's directories, or the codec's readInfo over the bytes read into
    // memory.
    if (isRawFile(fd)) {
        Result<cameraraw::RawInfo> info = cameraraw::readInfo(fd);
        if (!info)
            return makeError(name.string() + ": " + info.error().message, info.error().code);
        return shownSize(info->pixelWidth, info->pixelHeight, info->orientation);
    }
    Result<std::vector<uint8_t>> bytes = files::readOpenFile(fd, largestPhotoBytes, name);
    if (!bytes)
        return bytes.error();
    Result<ImageInfo> info = imagecodec::readInfo(*bytes);
    if (!info)
        return makeError(name.string() + ": " + info.error().message, info.error().code);
    return shownSize(info->pixelWidth, info->pixelHeight, info->orientation);
}

}

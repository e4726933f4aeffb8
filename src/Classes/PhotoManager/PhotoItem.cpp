#include "src/Classes/PhotoManager/PhotoItem.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <unistd.h>

#include "platform/av/capture/DngWriter.h"
#include "platform/av/media/asset/LivePhotoMovieCheck.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageFormat.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/graphics/LargestPhoto.h"
#include "platform/graphics/PhotoDecoder.h"
#include "src/Classes/PhotoManager/JpegStreamLength.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"
#include "src/Classes/PhotoManager/PhotoGroup.h"

namespace {

constexpr float kScreenLimit = 1024;
constexpr float kThumbLimit = 512;
constexpr double kCopyQuality = 0.85;

// The largest longer side of the kept copy of that name; none for any other file.
std::optional<int> copyLimit(const std::string& name)
{
    if (name == photofiles::kScreen)
        return int(kScreenLimit);
    if (name == photofiles::kThumb)
        return int(kThumbLimit);
    return std::nullopt;
}

}

// One of the photo's pictures: its bytes, the image they show, and that image's longer side in pixels.
struct PhotoItem::Copy {
    plist::Data bytes;
    Image image;
    int longSide = 0;
};

// The picture fitted into a square of `maxLongSide`, upright, as a JPEG. Pixels not decoded yet are decoded
// at the smallest scale that still reaches that size.
std::optional<PhotoItem::Copy> PhotoItem::scaledCopy(const PhotoItem::Copy& source, int maxLongSide)
{
    Image image = source.image;
    if (auto data = image.data()) {
        auto decoded = Image::decode(*data, 1, maxLongSide);
        if (!decoded)
            return std::nullopt;
        image = *decoded;
    }
    auto scaled = imageScaledToFitUpright(image, maxLongSide);
    if (!scaled)
        return std::nullopt;
    auto encoded = imageJPEGRepresentation(*scaled, kCopyQuality);
    if (!encoded)
        return std::nullopt;
    return Copy{std::move(*encoded), *scaled, std::max(scaled->pixelWidth(), scaled->pixelHeight())};
}

void PhotoItem::setGroup(const std::shared_ptr<PhotoGroup>& group)
{
    m_group = group;
    m_groupIden = group ? group->iden() : -1;
    m_store = group ? group->store() : nullptr;
}

std::filesystem::path PhotoItem::photoPathWithType(const std::string& fileName) const
{
    if (!m_store)
        return {};
    return m_store->photosPath / photofiles::folderName(m_groupIden) / photofiles::folderName(m_iden) / fileName;
}

std::filesystem::path PhotoItem::photoFullPath() const { return photoPathWithType(photofiles::kPhoto); }
std::filesystem::path PhotoItem::rawPhotoPath() const { return photoPathWithType(photofiles::kRaw); }
std::filesystem::path PhotoItem::livePhotoPath() const { return photoPathWithType(photofiles::kLive); }
std::filesystem::path PhotoItem::portraitPhotoPath() const { return photoPathWithType(photofiles::kPortrait); }

std::optional<std::filesystem::path> PhotoItem::livePhotoMovieToHandOn() const
{
    const std::filesystem::path movie = livePhotoPath();
    if (movie.empty() || !beneath::exists(movie))
        return std::nullopt;
    if (auto checked = av::checkLivePhotoMovie(movie); !checked) {
        zlog::error("live photo's movie not handed on, its photo goes alone: ", checked.error().message);
        return std::nullopt;
    }
    return movie;
}

std::optional<plist::Dict> PhotoItem::photoMetadata() const
{
    auto path = photoPathWithType(photofiles::kMetadata);
    if (path.empty())
        return std::nullopt;
    auto value = plist::readFile(path, plist::kRecordFileBytes);
    if (!value) {
        if (value.error().code != ENOENT)
            zlog::warning("photo metadata unreadable: ", value.error().message);
        return std::nullopt;
    }
    if (!value->isDict()) {
        zlog::warning("photo metadata is not a dictionary: ", path.string());
        return std::nullopt;
    }
    return *value->dictPtr();
}

Image PhotoItem::getImageWithType(const std::string& type, bool createMissing) const
{
    auto copy = readOrCreate(type, false, createMissing);
    return copy ? copy->image : Image();
}

std::optional<plist::Data> PhotoItem::getDataWithType(const std::string& type, bool createMissing) const
{
    auto copy = readOrCreate(type, true, createMissing);
    if (!copy)
        return std::nullopt;
    return std::move(copy->bytes);
}

Image PhotoItem::photoFull() const { return getImageWithType(photofiles::kPhoto); }
std::optional<plist::Data> PhotoItem::photoFullData() const { return getDataWithType(photofiles::kPhoto); }

Result<files::FileDescriptor> PhotoItem::openPhotoFull() const
{
    const std::filesystem::path path = photoFullPath();
    if (path.empty())
        return makeError("the photo belongs to no group", ENOENT);
    return files::openRegularFile(path);
}

Result<Image> PhotoItem::readPhotoFull(int minimumLongSide, Image::PixelsKept kept) const
{
    Result<files::FileDescriptor> opened = openPhotoFull();
    if (!opened)
        return opened.error();
    return photodecoder::decodeOpenFile(opened->get(), photoFullPath(), minimumLongSide, kept);
}

Result<Size> PhotoItem::photoFullShownSize() const
{
    Result<files::FileDescriptor> opened = openPhotoFull();
    if (!opened)
        return opened.error();
    return photodecoder::shownSizeOfOpenFile(opened->get(), photoFullPath());
}

// Thumbnails read the kept copy and make it only when it is missing or damaged; a copy made for an older,
// smaller limit is still within the current one's purpose (a small picture), so it is not remade.
Image PhotoItem::photoThumbCreateMissing(bool createMissing) const
{
    return getImageWithType(photofiles::kThumb, createMissing);
}

Image PhotoItem::photoScreenCreateMissing(bool createMissing) const
{
    return getImageWithType(photofiles::kScreen, createMissing);
}

// A kept copy as read: decoded whole now, since a copy cut short or damaged past its header would otherwise show as a
// picture that never comes. One that fails, or is larger than any copy the store makes (which no copy should cost
// to decode), is named in a line and removed, to be made afresh where creation is allowed.
std::optional<PhotoItem::Copy> PhotoItem::checkedCopy(plist::Data bytes, const std::filesystem::path& path, int limit,
                                                      bool wantData)
{
    std::string damage;
    Result<Image> image = Image::withData(wantData ? bytes : std::move(bytes));
    if (!image) {
        damage = image.error().message;
    } else if (std::max(image->pixelWidth(), image->pixelHeight()) > limit) {
        damage = "larger than its " + std::to_string(limit) + " pixels";
    } else if (Result<BitmapRef> pixels = image->bitmap(); !pixels) {
        damage = pixels.error().message;
    }
    if (damage.empty())
        return Copy{wantData ? std::move(bytes) : plist::Data{}, *image,
                    std::max(image->pixelWidth(), image->pixelHeight())};
    zlog::warning("photo copy damaged, removed to be made again: ", path.string(), ": ", damage);
    (void)beneath::remove(path);
    return std::nullopt;
}

std::optional<PhotoItem::Copy> PhotoItem::readOrCreate(const std::string& type, bool wantData, bool createMissing) const
{
    auto read = [&](const std::string& name) -> std::optional<Copy> {
        auto path = photoPathWithType(name);
        if (path.empty())
            return std::nullopt;
        const std::optional<int> limit = copyLimit(name);
        // A link in a copy's place is set aside at once, told once, and the copy made afresh where allowed; in the
        // photo's place it is refused, told once by the file helpers.
        if (const Result<struct stat> status = beneath::status(path); limit && status && S_ISLNK(status->st_mode)) {
            (void)beneath::remove(path);
            return std::nullopt;
        }
        if (name == photofiles::kPhoto && !wantData) {
            Result<Image> full = readPhotoFull();
            if (!full) {
                if (full.error().code != ENOENT && full.error().code != ELOOP)
                    zlog::warning("photo file cannot be shown: ", full.error().message);
                return std::nullopt;
            }
            return Copy{{}, std::move(*full), 0};
        }
        auto bytes = files::readFile(path, largestPhotoBytes);
        if (!bytes) {
            // A copy not made yet is no fault; anything else in a file's place is damage, made afresh when allowed.
            if (bytes.error().code != ENOENT && bytes.error().code != ELOOP)
                zlog::warning("photo file cannot be read: ", bytes.error().message);
            return std::nullopt;
        }
        if (limit)
            return checkedCopy(std::move(*bytes), path, *limit, wantData);
        if (wantData)
            return Copy{std::move(*bytes), {}, 0};
        auto image = Image::withData(std::move(*bytes));
        if (!image) {
            zlog::warning("photo file cannot be shown: ", path.string(), ": ", image.error().message);
            return std::nullopt;
        }
        return Copy{{}, *image, 0};
    };

    if (auto copy = read(type))
        return copy;
    if (!createMissing)
        return read(photofiles::kPhoto);
    return makeCopies(type != photofiles::kScreen);
}

// The picture the copies are made from: the photo itself, or for a RAW shot (a DNG, which the image decoders
// do not read) the processed preview the camera put in the file, as a JPEG so that a copy not smaller than it
// is still a picture.
std::optional<PhotoItem::Copy> PhotoItem::sourceCopy(plist::Data bytes, const std::filesystem::path& photoPath)
{
    // Only what the decoders read is handed to them, which keep a copy: a DNG's bytes are not copied to learn that.
    auto image = imageFormatOfData(bytes) ? Image::withData(bytes)
                                          : Result<Image>(makeError("no picture the image decoders read"));
    if (image)
        return Copy{std::move(bytes), *image, std::max(image->pixelWidth(), image->pixelHeight())};
    auto preview = av::dng::readPreview(bytes);
    if (!preview) {
        zlog::warning("photo cannot be read for its copies: ", photoPath.string(), ": ", image.error().message, "; ",
                      preview.error().message);
        return std::nullopt;
    }
    return previewCopy(*preview, photoPath);
}

std::optional<PhotoItem::Copy> PhotoItem::previewCopy(const Image& preview, const std::filesystem::path& photoPath)
{
    auto encoded = imageJPEGRepresentation(preview, kCopyQuality);
    if (!encoded) {
        zlog::warning("photo preview cannot be coded: ", photoPath.string());
        return std::nullopt;
    }
    return Copy{std::move(*encoded), preview, std::max(preview.pixelWidth(), preview.pixelHeight())};
}

// A RAW shot's photo read only as far as its preview: the directories and the preview's rows of its DNG, not the
// 100 MB of a 48 MP mosaic. None for a photo of another kind, or a DNG without a preview this reads.
std::optional<PhotoItem::Copy> PhotoItem::rawPreviewCopy(const std::filesystem::path& photoPath)
{
    Result<files::FileDescriptor> opened = files::openRegularFile(photoPath);
    std::array<uint8_t, 4> head{};
    if (!opened || ::pread(opened->get(), head.data(), head.size(), 0) != ssize_t(head.size())
        || !photodecoder::isCameraRaw(head))
        return std::nullopt;
    Result<Image> preview = av::dng::readPreview(opened->get());
    return preview ? previewCopy(*preview, photoPath) : std::nullopt;
}

std::optional<PhotoItem::Copy> PhotoItem::makeCopies(bool withThumb) const
{
    auto group = m_group.lock();
    if (!group || !group->store())
        return std::nullopt;
    const PhotoStoreSettings& settings = *group->store();
    auto photoPath = photoFullPath();
    const auto undecodable = photoPathWithType(photofiles::kUndecodable);
    if (beneath::exists(undecodable))
        return std::nullopt;
    std::optional<Copy> full = rawPreviewCopy(photoPath);
    if (!full) {
        auto bytes = files::readFile(photoPath, largestPhotoBytes);
        if (!bytes) {
            zlog::warning("photo cannot be read for its copies: ", bytes.error().message);
            // A photo larger than any the camera writes never becomes one: it is not asked for again.
            if (bytes.error().code == EFBIG) {
                if (auto marked = files::writeAtomically(undecodable, plist::Data{}); !marked)
                    zlog::warning("photo not marked as undecodable: ", marked.error().message);
            }
            return std::nullopt;
        }
        full = sourceCopy(std::move(*bytes), photoPath);
    }
    if (!full) {
        if (auto marked = files::writeAtomically(undecodable, plist::Data{}); !marked)
            zlog::warning("photo not marked as undecodable: ", marked.error().message);
        return std::nullopt;
    }

    // A copy that would not be smaller than its source is the source's bytes when they are a JPEG and nothing
    // else; any other is a new JPEG, so that a copy holds the picture alone, never what was appended to it.
    auto copyOf = [&](Copy source, float limit, const char* name) -> std::optional<Copy> {
        std::optional<Copy> copy;
        if (source.longSide > limit)
            copy = scaledCopy(source, int(std::floor(limit)));
        else if (jpegStreamLength(source.bytes) != source.bytes.size())
            copy = scaledCopy(source, source.longSide);
        else
            copy = std::move(source);
        if (!copy) {
            zlog::warning("photo copy cannot be made: ", photoPath.string());
            return std::nullopt;
        }
        if (auto written = files::writeAtomicallyUnflushed(photoPathWithType(name), copy->bytes); !written)
            zlog::warning("photo copy not kept: ", written.error().message);
        return copy;
    };

    auto screen = copyOf(std::move(*full), std::min(settings.screenDim.load(), kScreenLimit), photofiles::kScreen);
    if (!screen || !withThumb)
        return screen;
    return copyOf(std::move(*screen), std::min(settings.thumbDim.load(), kThumbLimit), photofiles::kThumb);
}

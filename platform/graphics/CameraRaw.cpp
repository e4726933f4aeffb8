#include "platform/graphics/CameraRaw.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/foundation/FileDescriptor.h"
#include "platform/foundation/PositionedRead.h"
#include "platform/graphics/LargestPhoto.h"
#include "platform/graphics/RawDirectories.h"
#include "platform/graphics/RawReaderProcess.h"
#include "platform/graphics/TiffLayout.h"

namespace cameraraw {

namespace {

// Copies up to `count` bytes from `offset` of a photo into `into`; answers how many there were.
using ReadAt = std::function<size_t(uint64_t offset, uint8_t* into, size_t count)>;

// A photo's bytes as the checks of its directories read them: where they lie in memory, or from its file.
struct Photo {
    ReadAt readAt;
    uint64_t size = 0;

    tifflayout::ReadBytes readBytes() const
    {
        return [this](uint64_t offset, uint8_t* into, size_t count) { return readAt(offset, into, count) == count; };
    }
};

ReadAt readingData(std::span<const uint8_t> data)
{
    return [data](uint64_t offset, uint8_t* into, size_t count) -> size_t {
        if (offset >= data.size())
            return 0;
        const size_t available = std::min<size_t>(count, data.size() - size_t(offset));
        if (available > 0)
            std::memcpy(into, data.data() + offset, available);
        return available;
    };
}

ReadAt readingFile(int fd)
{
    return [fd](uint64_t offset, uint8_t* into, size_t count) { return files::readAt(fd, offset, into, count); };
}

std::atomic<size_t> developments = 0;

// What the photo's directories say, checked by `check`, as an error of a DNG.
Result<void> checkedDirectories(const Photo& photo,
                                Result<void> (*check)(const tifflayout::ReadBytes&, uint64_t fileBytes))
{
    if (Result<void> checked = check(photo.readBytes(), photo.size); !checked)
        return makeError("DNG: " + checked.error().message);
    return {};
}

// The quick first refusal, in this process, before the raw reader is started: directories LibRaw would read otherwise
// at each open, or wrongly; the raw picture's size and orientation, which need no LibRaw at all.
Result<rawdirectories::RawPicture> pictureOfPhoto(const Photo& photo)
{
    if (Result<void> alike = checkedDirectories(photo, rawdirectories::checkLibRawReadsThemAlike); !alike)
        return alike.error();
    if (Result<void> right = checkedDirectories(photo, rawdirectories::checkLibRawReadsThemRight); !right)
        return right.error();
    Result<rawdirectories::RawPicture> picture = rawdirectories::rawPicture(photo.readBytes(), photo.size);
    if (!picture)
        return makeError("DNG: " + picture.error().message);
    return picture;
}

Result<RawInfo> infoOfPhoto(const Photo& photo)
{
    const Result<rawdirectories::RawPicture> picture = pictureOfPhoto(photo);
    if (!picture)
        return picture.error();
    return RawInfo{picture->width, picture->height, imageOrientationFromExif(picture->exifOrientation)};
}

// The photo's file to hand the raw reader: the one open as `fd`, or its bytes in shared memory, sealed, when the photo
// is bytes in memory.
class HandedFile {
public:
    static Result<HandedFile> ofFile(int fd) { return HandedFile(fd); }
    static Result<HandedFile> ofData(std::span<const uint8_t> data)
    {
        files::FileDescriptor memory(::memfd_create("zentrix-raw-photo", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (memory.get() < 0)
            return makeError(std::string("DNG: no shared memory for the photo: ") + std::strerror(errno), errno);
        for (size_t at = 0; at < data.size();) {
            const ssize_t n = ::write(memory.get(), data.data() + at, data.size() - at);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return makeError(
                    std::string("DNG: the photo cannot be handed to the raw reader: ") + std::strerror(errno), errno);
            at += size_t(n);
        }
        ::fcntl(memory.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
        HandedFile handed(memory.get());
        handed.m_owned = std::move(memory);
        return handed;
    }
    int fd() const { return m_fd; }

private:
    explicit HandedFile(int fd) : m_fd(fd) {}
    int m_fd = -1;
    files::FileDescriptor m_owned;
};

// A picture developed takes hundreds of megabytes on its way (LibRaw's mosaic and its four 16-bit channels a pixel
// beside the picture made), a check of its samples the mosaic: one reader at a time, however many threads ask (a movie
// reads its next photos ahead, a save checks a photo while a share develops another), keeps a 48 MP photo's share or
// frame within the memory of one.
std::mutex& oneMosaicAtATime()
{
    static std::mutex mutex;
    return mutex;
}

Result<DecodedImage> developPhoto(const Photo& photo, const std::function<Result<HandedFile>()>& hand,
                                  int minimumLongSide)
{
    if (Result<void> laidOut = checkedDirectories(photo, rawdirectories::checkRawSamplesLaidOut); !laidOut)
        return laidOut.error();
    const Result<rawdirectories::RawPicture> info = pictureOfPhoto(photo);
    if (!info)
        return info.error();
    const int longSide = std::max(info->width, info->height);
    const bool halfSize = info->mosaic && minimumLongSide > 0 && longSide / 2 >= minimumLongSide;
    Result<HandedFile> handed = hand();
    if (!handed)
        return handed.error();
    std::lock_guard lock(oneMosaicAtATime());
    ++developments;
    Result<Bitmap> bitmap = rawreaderprocess::develop(handed->fd(), halfSize);
    if (!bitmap)
        return bitmap.error();
    // The picture has the size the directories give (halved, rounded up, at half size): what was read of it before it
    // was developed holds.
    const int width = halfSize ? (info->width + 1) / 2 : info->width;
    const int height = halfSize ? (info->height + 1) / 2 : info->height;
    if (bitmap->width != width || bitmap->height != height)
        return makeError("DNG: developed at " + std::to_string(bitmap->width) + " x " + std::to_string(bitmap->height)
                         + " pixels, not the " + std::to_string(width) + " x " + std::to_string(height)
                         + " its directories give");
    return DecodedImage{std::move(*bitmap), imageOrientationFromExif(info->exifOrientation)};
}

// Its raw samples are laid out as a development takes them, every other picture of the file lies within it as its
// directories place it (which other readers meet), it develops into a picture, and LibRaw reads every sample.
Result<void> checkPhotoSamples(const Photo& photo, const std::function<Result<HandedFile>()>& hand)
{
    if (Result<void> laidOut = checkedDirectories(photo, rawdirectories::checkRawSamplesLaidOut); !laidOut)
        return laidOut;
    if (Result<void> layout = checkedDirectories(photo, tifflayout::checkPicturesInFile); !layout)
        return layout;
    if (const Result<rawdirectories::RawPicture> picture = pictureOfPhoto(photo); !picture)
        return picture.error();
    Result<HandedFile> handed = hand();
    if (!handed)
        return handed.error();
    std::lock_guard lock(oneMosaicAtATime());
    return rawreaderprocess::check(handed->fd());
}

Result<Photo> photoOfData(std::span<const uint8_t> data)
{
    if (data.size() > largestPhotoBytes)
        return makeError("DNG: larger than any photo a camera writes", EFBIG);
    return Photo{readingData(data), data.size()};
}

Result<Photo> photoOfFile(int fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return makeError(std::string("DNG: the file cannot be read: ") + std::strerror(errno), errno);
    if (!S_ISREG(status.st_mode))
        return makeError("DNG: not a regular file");
    if (uint64_t(status.st_size) > largestPhotoBytes)
        return makeError("DNG: the file of " + std::to_string(status.st_size) + " bytes is larger than any photo a "
                             + "camera writes",
                         EFBIG);
    return Photo{readingFile(fd), uint64_t(status.st_size)};
}

}

bool hasTiffSignature(std::span<const uint8_t> head)
{
    static constexpr uint8_t little[4] = {'I', 'I', 42, 0};
    static constexpr uint8_t big[4] = {'M', 'M', 0, 42};
    return head.size() >= 4 && (std::memcmp(head.data(), little, 4) == 0 || std::memcmp(head.data(), big, 4) == 0);
}

namespace {

TiffKind kindOf(tifflayout::Kind kind)
{
    switch (kind) {
    case tifflayout::Kind::Dng: return TiffKind::Dng;
    case tifflayout::Kind::Tiff: return TiffKind::Tiff;
    case tifflayout::Kind::NotTiff: break;
    }
    return TiffKind::NotTiff;
}

// The answer of `ask` about the photo, or why there is no photo to ask about.
template<typename T>
Result<T> withPhoto(Result<Photo> photo, const std::function<Result<T>(const Photo&)>& ask)
{
    if (!photo)
        return photo.error();
    return ask(*photo);
}

}

TiffKind tiffKindOfData(std::span<const uint8_t> data)
{
    const Photo photo{readingData(data), data.size()};
    return kindOf(tifflayout::kindOf(photo.readBytes()));
}

TiffKind tiffKindOfFile(int fd)
{
    const Photo photo{readingFile(fd), 0};
    return kindOf(tifflayout::kindOf(photo.readBytes()));
}

Result<RawInfo> readInfo(std::span<const uint8_t> data) { return withPhoto<RawInfo>(photoOfData(data), infoOfPhoto); }

Result<RawInfo> readInfo(int fd) { return withPhoto<RawInfo>(photoOfFile(fd), infoOfPhoto); }

Result<void> checkSamples(std::span<const uint8_t> data)
{
    return withPhoto<void>(photoOfData(data), [&](const Photo& photo) {
        return checkPhotoSamples(photo, [&] { return HandedFile::ofData(data); });
    });
}

Result<void> checkSamples(int fd)
{
    return withPhoto<void>(photoOfFile(fd), [&](const Photo& photo) {
        return checkPhotoSamples(photo, [&] { return HandedFile::ofFile(fd); });
    });
}

Result<DecodedImage> develop(std::span<const uint8_t> data, int minimumLongSide)
{
    return withPhoto<DecodedImage>(photoOfData(data), [&](const Photo& photo) {
        return developPhoto(
            photo, [&] { return HandedFile::ofData(data); }, minimumLongSide);
    });
}

Result<DecodedImage> develop(int fd, int minimumLongSide)
{
    return withPhoto<DecodedImage>(photoOfFile(fd), [&](const Photo& photo) {
        return developPhoto(
            photo, [&] { return HandedFile::ofFile(fd); }, minimumLongSide);
    });
}

size_t developmentsStarted() { return developments; }

}

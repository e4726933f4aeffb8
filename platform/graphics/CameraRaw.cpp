#include "platform/graphics/CameraRaw.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <libraw/libraw.h>

#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/LargestPhoto.h"
#include "platform/graphics/RawDirectories.h"
#include "platform/graphics/TiffLayout.h"

namespace cameraraw {

namespace {

// LibRaw's own ceiling on what it takes for a mosaic: the largest picture decoded, in 16-bit samples with room.
constexpr unsigned kMaxRawMemoryMB = unsigned(decodelimits::kMaxPixels * 2 * 2 / (1 << 20));

// Copies up to `count` bytes from `offset` of a photo into `into`; answers how many there were.
using ReadAt = std::function<size_t(uint64_t offset, uint8_t* into, size_t count)>;

// A photo's bytes as LibRaw and the check of its layout read them: where they lie in memory, or from its file.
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
    return [fd](uint64_t offset, uint8_t* into, size_t count) {
        size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(fd, into + got, count - got, off_t(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        return got;
    };
}

// A photo read where LibRaw asks, so nothing but what it decodes is held in memory and a descriptor's own position is
// left alone; the same stream for a photo's bytes as for its file, so that both read alike. What a read asks for past
// the end is zeros, never what LibRaw's buffer held before: it uses what it asked for however little came of it.
class PhotoStream : public LibRaw_abstract_datastream {
public:
    explicit PhotoStream(const Photo& photo) : m_photo(photo) {}

    int valid() override { return 1; }
    int read(void* into, size_t size, size_t count) override
    {
        if (size == 0 || count == 0)
            return 0;
        const size_t asked = size * count;
        const uint64_t left = m_position < m_photo.size ? m_photo.size - m_position : 0;
        const size_t got = left == 0
            ? 0
            : m_photo.readAt(m_position, static_cast<uint8_t*>(into), size_t(std::min<uint64_t>(asked, left)));
        std::memset(static_cast<uint8_t*>(into) + got, 0, asked - got);
        m_position += got;
        return int(got / size);
    }
    int seek(INT64 offset, int whence) override
    {
        int64_t to = offset;
        if (whence == SEEK_CUR)
            to += int64_t(m_position);
        else if (whence == SEEK_END)
            to += int64_t(m_photo.size);
        if (to < 0)
            return -1;
        m_position = std::min<uint64_t>(uint64_t(to), m_photo.size);
        return 0;
    }
    INT64 tell() override { return INT64(m_position); }
    INT64 size() override { return INT64(m_photo.size); }
    int get_char() override
    {
        unsigned char c = 0;
        return read(&c, 1, 1) == 1 ? c : -1;
    }
    char* gets(char* into, int room) override
    {
        if (room <= 0)
            return nullptr;
        int used = 0;
        for (int c; used < room - 1 && (c = get_char()) >= 0;) {
            into[used++] = char(c);
            if (c == '\n')
                break;
        }
        into[used] = 0;
        return used > 0 ? into : nullptr;
    }
    int scanf_one(const char* format, void* value) override
    {
        // One word, as fscanf reads one for a number.
        char word[64];
        int used = 0, c = get_char();
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            c = get_char();
        while (c >= 0 && c != ' ' && c != '\t' && c != '\n' && c != '\r' && used < int(sizeof word) - 1) {
            word[used++] = char(c);
            c = get_char();
        }
        word[used] = 0;
        return used > 0 ? std::sscanf(word, format, value) : EOF;
    }
    int eof() override { return m_position >= m_photo.size; }
    void* make_jas_stream() override { return nullptr; }

private:
    const Photo& m_photo;
    uint64_t m_position = 0;
};

// LibRaw's flip code (bit 4 exchanges rows and columns, bit 2 turns the rows over, bit 1 the columns) as the EXIF
// orientation it was read from.
ImageOrientation orientationOfFlip(int flip)
{
    static constexpr int exif[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    return imageOrientationFromExif(exif[flip & 7]);
}

std::atomic<size_t> developments = 0;

Error librawError(const char* step, int code)
{
    return makeError(std::string("DNG: ") + step + ": " + libraw_strerror(code));
}

// What the photo's directories say, checked by `check`, as an error of a DNG.
Result<void> checkedDirectories(const Photo& photo,
                                Result<void> (*check)(const tifflayout::ReadBytes&, uint64_t fileBytes))
{
    if (Result<void> checked = check(photo.readBytes(), photo.size); !checked)
        return makeError("DNG: " + checked.error().message);
    return {};
}

// Opens the photo in `raw`, read through `stream`, and takes it only as a DNG of a size within the bounds whose samples
// the file can hold.
Result<void> open(LibRaw& raw, PhotoStream& stream, const Photo& photo)
{
    const uint64_t fileBytes = photo.size;
    if (Result<void> alike = checkedDirectories(photo, rawdirectories::checkLibRawReadsThemAlike); !alike)
        return alike;
    raw.imgdata.params.max_raw_memory_mb = kMaxRawMemoryMB;
    // LibRaw's own lines about damaged data would go to the standard error: the caller hears of it through the
    // error returned.
    raw.set_dataerror_handler([](void*, const char*, int) {}, nullptr);
    raw.set_memerror_handler([](void*, const char*, const char*) {}, nullptr);
    if (int code = raw.open_datastream(&stream); code != LIBRAW_SUCCESS)
        return librawError("the file cannot be read", code);
    const libraw_data_t& data = raw.imgdata;
    if (data.idata.dng_version == 0)
        return makeError("DNG: the file is no DNG");
    // Uncompressed samples, as the cameras here write them: LibRaw reports each of their faults, where its
    // compressed DNG readers stop at damage without a word and leave the rest of the picture black.
    if (std::strcmp(raw.unpack_function_name(), "packed_dng_load_raw()") != 0)
        return makeError(std::string("DNG: samples stored other than uncompressed (") + raw.unpack_function_name()
                         + ") are not read");
    if (Result<void> size = decodelimits::checkPictureSize("DNG", data.sizes.raw_width, data.sizes.raw_height); !size)
        return size;
    if (Result<void> size = decodelimits::checkPictureSize("DNG", data.sizes.width, data.sizes.height); !size)
        return size;
    // A byte a sample at the least: directories that point at the same few bytes again and again do not make a
    // picture of millions of pixels out of a small file.
    if (uint64_t(data.sizes.raw_width) * data.sizes.raw_height > fileBytes)
        return makeError("DNG: the file of " + std::to_string(fileBytes) + " bytes cannot hold the "
                         + std::to_string(data.sizes.raw_width) + " x " + std::to_string(data.sizes.raw_height)
                         + " samples it claims");
    return {};
}

// The picture a development makes: red, green and blue, 8 bits each.
constexpr int kPictureChannels = 3;
constexpr int kPictureBits = 8;

// How LibRaw develops a photo: PPG, the camera's white balance, sRGB with its curve, not brightened, the bitmap as
// stored (neither turned, its orientation travelling beside it, nor stretched, so that it has the size its directories
// give), at half size when asked.
void setDevelopment(libraw_output_params_t& params, bool halfSize)
{
    params.half_size = halfSize;
    params.use_camera_wb = 1;
    params.no_auto_bright = 1;
    params.output_color = 1;   // sRGB
    params.gamm[0] = 1 / 2.4;
    params.gamm[1] = 12.92;
    params.output_bps = kPictureBits;
    params.user_flip = 0;
    params.use_fuji_rotate = 0;
    // PPG: sharper than bilinear at a fraction of AHD's cost, which adds a second and a half to a 48 MP picture.
    params.user_qual = 2;
}

// Whether the photo open in `raw` develops into a picture (setDevelopment's), told from what LibRaw read of its
// directories before any sample: what a check of its samples passes is what develops, however it is developed.
// LibRaw's processing keeps the colours of the mosaic (or of the samples of a linear DNG) but that the conversion to
// sRGB makes three of four (a second green, or cyan, magenta, yellow and green): one colour or two stay one or two
// channels. A mosaic LibRaw lays out as X-Trans's 6 x 6 pixels (from such a pattern, or another it takes for one) is
// not developed: its interpolation at full size fails on a picture of a few hundred pixels where it works on a larger
// one and at half size, and none develops at one size but not another. The picture's size is the one the directories
// give, which opening bounds.
Result<void> developsIntoAPicture(const LibRaw& raw)
{
    const libraw_iparams_t& image = raw.imgdata.idata;
    if (image.filters == 9)
        return makeError("DNG: a mosaic LibRaw lays out as X-Trans is not developed");
    const int channels = image.colors == 4 ? 3 : image.colors;
    if (channels != kPictureChannels)
        return makeError("DNG: samples of " + std::to_string(image.colors)
                         + (image.colors == 1 ? " colour" : " colours") + " develop into no picture");
    return {};
}

Result<DecodedImage> developOpened(LibRaw& raw, int minimumLongSide)
{
    const int longSide = std::max<int>(raw.imgdata.sizes.width, raw.imgdata.sizes.height);
    setDevelopment(raw.imgdata.params, minimumLongSide > 0 && longSide / 2 >= minimumLongSide);
    if (Result<void> picture = developsIntoAPicture(raw); !picture)
        return picture.error();
    const ImageOrientation orientation = orientationOfFlip(raw.imgdata.sizes.flip);
    ++developments;
    if (int code = raw.unpack(); code != LIBRAW_SUCCESS)
        return librawError("the samples cannot be read", code);
    if (int code = raw.dcraw_process(); code != LIBRAW_SUCCESS)
        return librawError("the picture cannot be developed", code);
    int width = 0, height = 0, colors = 0, bits = 0;
    raw.get_mem_image_format(&width, &height, &colors, &bits);
    // LibRaw's own word on what it made, should it ever differ from what developsIntoAPicture tells of it.
    if (colors != kPictureChannels || bits != kPictureBits || width <= 0 || height <= 0)
        return makeError("DNG: developed into " + std::to_string(colors) + " channels of " + std::to_string(bits)
                         + " bits, not a picture");
    // LibRaw's RGB rows go where the RGBA rows will be, each then spread out from its end, so no second picture
    // of the whole size is made on the way.
    Bitmap bitmap = Bitmap::uninitialised(width, height);
    if (int code = raw.copy_mem_image(bitmap.pixels.data(), int(bitmap.stride()), 0); code != LIBRAW_SUCCESS)
        return librawError("the picture cannot be copied", code);
    raw.recycle();
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.row(y);
        for (int x = width - 1; x >= 0; --x) {
            row[x * 4 + 3] = 255;
            row[x * 4 + 2] = row[x * 3 + 2];
            row[x * 4 + 1] = row[x * 3 + 1];
            row[x * 4] = row[x * 3];
        }
    }
    return DecodedImage{std::move(bitmap), orientation};
}

// A picture developed takes hundreds of megabytes on its way (LibRaw's mosaic and its four 16-bit channels a pixel
// beside the picture made), a check of its samples the mosaic: one at a time, however many threads ask (a movie reads
// its next photos ahead, a save checks a photo while a share develops another), keeps a 48 MP photo's share or frame
// within the memory of one.
std::mutex& oneMosaicAtATime()
{
    static std::mutex mutex;
    return mutex;
}

Result<DecodedImage> developPhoto(const Photo& photo, int minimumLongSide)
{
    if (Result<void> laidOut = checkedDirectories(photo, rawdirectories::checkRawSamplesLaidOut); !laidOut)
        return laidOut.error();
    std::lock_guard lock(oneMosaicAtATime());
    return decodelimits::catchingAllocationFailure<DecodedImage>([&]() -> Result<DecodedImage> {
        auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
        PhotoStream stream(photo);
        if (Result<void> opened = open(*raw, stream, photo); !opened)
            return opened.error();
        return developOpened(*raw, minimumLongSide);
    });
}

// Its raw samples are laid out as a development takes them, every other picture of the file lies within it as its
// directories place it (which other readers meet), it develops into a picture, and LibRaw reads every sample.
Result<void> checkPhotoSamples(const Photo& photo)
{
    if (Result<void> laidOut = checkedDirectories(photo, rawdirectories::checkRawSamplesLaidOut); !laidOut)
        return laidOut;
    if (Result<void> layout = checkedDirectories(photo, tifflayout::checkPicturesInFile); !layout)
        return layout;
    std::lock_guard lock(oneMosaicAtATime());
    return decodelimits::catchingAllocationFailure<void>([&]() -> Result<void> {
        auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
        PhotoStream stream(photo);
        if (Result<void> opened = open(*raw, stream, photo); !opened)
            return opened.error();
        if (Result<void> picture = developsIntoAPicture(*raw); !picture)
            return picture.error();
        if (int code = raw->unpack(); code != LIBRAW_SUCCESS)
            return librawError("the samples cannot be read", code);
        return {};
    });
}

Result<RawInfo> infoOfPhoto(const Photo& photo)
{
    // LibRaw's state is hundreds of kilobytes: more than a worker thread's stack should carry.
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    PhotoStream stream(photo);
    if (Result<void> opened = open(*raw, stream, photo); !opened)
        return opened.error();
    const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
    return RawInfo{sizes.width, sizes.height, orientationOfFlip(sizes.flip)};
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
    return withPhoto<void>(photoOfData(data), checkPhotoSamples);
}

Result<void> checkSamples(int fd) { return withPhoto<void>(photoOfFile(fd), checkPhotoSamples); }

Result<DecodedImage> develop(std::span<const uint8_t> data, int minimumLongSide)
{
    return withPhoto<DecodedImage>(photoOfData(data),
                                   [&](const Photo& photo) { return developPhoto(photo, minimumLongSide); });
}

Result<DecodedImage> develop(int fd, int minimumLongSide)
{
    return withPhoto<DecodedImage>(photoOfFile(fd),
                                   [&](const Photo& photo) { return developPhoto(photo, minimumLongSide); });
}

size_t developmentsStarted() { return developments; }

}

#include "platform/graphics/rawreading/LibRawReading.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

#include <libraw/libraw.h>

#include "platform/foundation/PositionedRead.h"
#include "platform/graphics/DecodeLimits.h"

namespace librawreading {

namespace {

// LibRaw's own ceiling on what it takes for a mosaic: the largest picture decoded, in 16-bit samples with room.
constexpr unsigned kMaxRawMemoryMB = unsigned(decodelimits::kMaxPixels * 2 * 2 / (1 << 20));

// A photo read where LibRaw asks, so nothing but what it decodes is held in memory and the descriptor's own position
// is left alone. What a read asks for past the end is zeros, never what LibRaw's buffer held before: it uses what it
// asked for however little came of it.
class PhotoStream : public LibRaw_abstract_datastream {
public:
    PhotoStream(int fd, uint64_t size) : m_fd(fd), m_size(size) {}

    int valid() override { return 1; }
    int read(void* into, size_t size, size_t count) override
    {
        if (size == 0 || count == 0)
            return 0;
        const size_t asked = size * count;
        const uint64_t left = m_position < m_size ? m_size - m_position : 0;
        const size_t got = readAt(static_cast<uint8_t*>(into), size_t(std::min<uint64_t>(asked, left)));
        if (got < asked)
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
            to += int64_t(m_size);
        if (to < 0)
            return -1;
        m_position = std::min<uint64_t>(uint64_t(to), m_size);
        return 0;
    }
    INT64 tell() override { return INT64(m_position); }
    INT64 size() override { return INT64(m_size); }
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
    int eof() override { return m_position >= m_size; }
    void* make_jas_stream() override { return nullptr; }

private:
    // Up to `count` bytes from the stream's position; how many there were.
    size_t readAt(uint8_t* into, size_t count) { return files::readAt(m_fd, m_position, into, count); }

    int m_fd = -1;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
};

Error librawError(const char* step, int code)
{
    return makeError(std::string("DNG: ") + step + ": " + libraw_strerror(code));
}

// Opens the photo in `raw`, read through `stream`, and takes it only as a DNG of a size within the bounds whose samples
// the file can hold.
Result<void> open(LibRaw& raw, PhotoStream& stream, uint64_t fileBytes)
{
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
// one and at half size, and none develops at one size but not another.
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

Result<Developed> developOpened(LibRaw& raw, bool halfSize, const RoomForPicture& room)
{
    setDevelopment(raw.imgdata.params, halfSize);
    if (Result<void> picture = developsIntoAPicture(raw); !picture)
        return picture.error();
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
    if (Result<void> size = decodelimits::checkPictureSize("DNG", width, height); !size)
        return size.error();
    const PictureRoom given = room(width, height);
    if (!given.rows || given.stride < size_t(width) * 3)
        return makeError("DNG: no room for the developed picture of " + std::to_string(width) + " x "
                         + std::to_string(height) + " pixels");
    if (int code = raw.copy_mem_image(given.rows, int(given.stride), 0); code != LIBRAW_SUCCESS)
        return librawError("the picture cannot be copied", code);
    raw.recycle();
    return Developed{width, height};
}

// Runs a reading so that running out of memory is an error like any other bad input.
template<typename T, typename Read>
Result<T> catchingAllocationFailure(Read read)
{
    try {
        return read();
    } catch (const std::bad_alloc&) {
        return makeError("DNG: not enough memory to read the picture");
    }
}

}

Result<void> checkSamples(int fd, uint64_t fileBytes)
{
    return catchingAllocationFailure<void>([&]() -> Result<void> {
        // LibRaw's state is hundreds of kilobytes: more than a thread's stack should carry.
        auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
        PhotoStream stream(fd, fileBytes);
        if (Result<void> opened = open(*raw, stream, fileBytes); !opened)
            return opened.error();
        if (Result<void> picture = developsIntoAPicture(*raw); !picture)
            return picture.error();
        if (int code = raw->unpack(); code != LIBRAW_SUCCESS)
            return librawError("the samples cannot be read", code);
        return {};
    });
}

Result<Developed> develop(int fd, uint64_t fileBytes, bool halfSize, const RoomForPicture& room)
{
    return catchingAllocationFailure<Developed>([&]() -> Result<Developed> {
        auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
        PhotoStream stream(fd, fileBytes);
        if (Result<void> opened = open(*raw, stream, fileBytes); !opened)
            return opened.error();
        return developOpened(*raw, halfSize, room);
    });
}

}

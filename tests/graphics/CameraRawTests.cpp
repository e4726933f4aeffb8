#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/PhotoDecoder.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRawPhotos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace camerarawtests {

namespace fs = std::filesystem;

namespace {

// libraw's own tool set as the developer is: PPG, the camera's white balance, sRGB with its curve, not brightened,
// neither turned nor stretched; at half size when asked.
Bitmap developedByDcrawEmu(const fs::path& dng, bool halfSize)
{
    return testrawphotos::developedByDcrawEmu(
        dng, std::string("-q 2 -w -W -o 1 -g 2.4 12.92 -t 0 -j") + (halfSize ? " -h" : ""));
}

void writeFile(const fs::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The bytes as the file `path`, open.
Result<files::FileDescriptor> openedAsFile(const fs::path& path, std::span<const uint8_t> bytes)
{
    writeFile(path, bytes);
    return files::openRegularFile(path);
}

// The entry of `tag` in a little-endian TIFF file's directory at `directory` (0: the first): where its count and value
// (or value's offset) lie.
size_t entryOf(const plist::Data& tiff, uint16_t tag, uint32_t directory = 0)
{
    if (directory == 0)
        std::memcpy(&directory, tiff.data() + 4, 4);
    uint16_t entries = 0;
    std::memcpy(&entries, tiff.data() + directory, 2);
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t(i) * 12;
        uint16_t found = 0;
        std::memcpy(&found, tiff.data() + entry, 2);
        if (found == tag)
            return entry;
    }
    ADD_FAILURE() << "no tag " << tag;
    return 0;
}

uint32_t numberAt(const plist::Data& tiff, size_t offset)
{
    uint32_t number = 0;
    std::memcpy(&number, tiff.data() + offset, 4);
    return number;
}

void setNumberAt(plist::Data& tiff, size_t offset, uint32_t number) { std::memcpy(tiff.data() + offset, &number, 4); }

// An entry's values: their TIFF type, how many, and their bytes, little-endian.
struct Values {
    uint16_t type = 0;
    uint32_t count = 0;
    std::vector<uint8_t> bytes;
};

Values bytesOf(std::vector<uint8_t> values) { return {1, uint32_t(values.size()), std::move(values)}; }

template<typename Number>
Values numbersOf(uint16_t type, std::initializer_list<Number> values)
{
    Values made{type, uint32_t(values.size()), {}};
    for (const Number value : values)
        for (size_t byte = 0; byte < sizeof(Number); ++byte)
            made.bytes.push_back(uint8_t(uint64_t(value) >> (8 * byte)));
    return made;
}

Values shortsOf(std::initializer_list<uint16_t> values) { return numbersOf(3, values); }
Values longsOf(std::initializer_list<uint32_t> values) { return numbersOf(4, values); }

// The entry of `tag` with these values, those that do not fit in it written at the end of `tiff` first.
std::array<uint8_t, 12> entryWritten(plist::Data& tiff, uint16_t tag, const Values& values)
{
    std::array<uint8_t, 12> entry = {uint8_t(tag), uint8_t(tag >> 8), uint8_t(values.type), uint8_t(values.type >> 8)};
    std::memcpy(entry.data() + 4, &values.count, 4);
    if (values.bytes.size() <= 4) {
        // An entry of no values (a count of 0) has nothing to copy, and an empty vector may have no storage at all.
        if (!values.bytes.empty())
            std::memcpy(entry.data() + 8, values.bytes.data(), values.bytes.size());
        return entry;
    }
    tiff.resize((tiff.size() + 1) & ~size_t(1));
    const uint32_t at = uint32_t(tiff.size());
    tiff.insert(tiff.end(), values.bytes.begin(), values.bytes.end());
    std::memcpy(entry.data() + 8, &at, 4);
    return entry;
}

// A directory of `entries`, in the order of their tags, written at the end of `tiff`, followed by `next`; its offset.
uint32_t directoryWritten(plist::Data& tiff, const std::map<uint16_t, std::array<uint8_t, 12>>& entries, uint32_t next)
{
    tiff.resize((tiff.size() + 1) & ~size_t(1));
    const uint32_t at = uint32_t(tiff.size());
    const uint16_t count = uint16_t(entries.size());
    tiff.insert(tiff.end(), {uint8_t(count), uint8_t(count >> 8)});
    for (const auto& [tag, entry] : entries)
        tiff.insert(tiff.end(), entry.begin(), entry.end());
    tiff.resize(tiff.size() + 4);
    setNumberAt(tiff, tiff.size() - 4, next);
    return at;
}

// Where the offset of the directory after the one at `directory` lies.
size_t nextOf(const plist::Data& tiff, uint32_t directory)
{
    uint16_t count = 0;
    std::memcpy(&count, tiff.data() + directory, 2);
    return directory + 2 + size_t(count) * 12;
}

// A DNG of the camera's with these entries of its first directory given these values (added where it has none): the
// directory written anew at the file's end, after the values that do not fit in their entry.
plist::Data withEntries(plist::Data dng, const std::map<uint16_t, Values>& changed)
{
    const uint32_t directory = numberAt(dng, 4);
    uint16_t count = 0;
    std::memcpy(&count, dng.data() + directory, 2);
    std::map<uint16_t, std::array<uint8_t, 12>> entries;
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* entry = dng.data() + directory + 2 + size_t(i) * 12;
        std::memcpy(entries[uint16_t(entry[0] | entry[1] << 8)].data(), entry, 12);
    }
    for (const auto& [tag, values] : changed)
        entries[tag] = entryWritten(dng, tag, values);
    const uint32_t next = numberAt(dng, nextOf(dng, directory));
    setNumberAt(dng, 4, directoryWritten(dng, entries, next));
    return dng;
}

// A DNG of the camera's with a chain of directories after its first, each of these entries, written at its end.
plist::Data withDirectoriesAfterTheFirst(plist::Data dng, const std::vector<std::map<uint16_t, Values>>& directories)
{
    size_t link = nextOf(dng, numberAt(dng, 4));
    for (const std::map<uint16_t, Values>& values : directories) {
        std::map<uint16_t, std::array<uint8_t, 12>> entries;
        for (const auto& [tag, value] : values)
            entries[tag] = entryWritten(dng, tag, value);
        const uint32_t at = directoryWritten(dng, entries, numberAt(dng, link));
        setNumberAt(dng, link, at);
        link = nextOf(dng, at);
    }
    return dng;
}

// The DNG with the entries of `first` and `second` in its first directory changed places, so that the file lists them
// out of the order of their tags.
plist::Data withEntriesSwapped(plist::Data dng, uint16_t first, uint16_t second)
{
    std::array<uint8_t, 12> entry;
    const size_t a = entryOf(dng, first), b = entryOf(dng, second);
    std::memcpy(entry.data(), dng.data() + a, 12);
    std::memcpy(dng.data() + a, dng.data() + b, 12);
    std::memcpy(dng.data() + b, entry.data(), 12);
    return dng;
}

// The camera's DNG with its preview's directory holding a Kodak CFA pattern of 36 values (which LibRaw 0.20 crashes on)
// in place of its first entry, the directory named by a SubIFDs entry of `count` values of `type`, a type of a byte a
// value: LibRaw reads four bytes an offset from where those values lie, in the entry when they fit, the preview's
// first.
plist::Data withAPatternOf36InThePreviewNamedAs(uint16_t type, uint32_t count)
{
    plist::Data dng = testrawphotos::dng(64, 48, 1, true);
    const size_t subDirectories = entryOf(dng, 330);
    const uint32_t preview = numberAt(dng, subDirectories + 8);
    const size_t entry = entryOf(dng, 254, preview);   // NewSubfileType
    const uint32_t pattern = uint32_t(dng.size());
    dng.resize(dng.size() + 36, 1);
    const uint16_t tag = 64777, bytes = 1;
    std::memcpy(dng.data() + entry, &tag, 2);
    std::memcpy(dng.data() + entry + 2, &bytes, 2);
    setNumberAt(dng, entry + 4, 36);
    setNumberAt(dng, entry + 8, pattern);
    std::memcpy(dng.data() + subDirectories + 2, &type, 2);
    setNumberAt(dng, subDirectories + 4, count);
    if (count > 4) {
        const uint32_t offsets = uint32_t(dng.size());
        dng.resize(dng.size() + size_t(count) * 4);
        setNumberAt(dng, offsets, preview);
        setNumberAt(dng, subDirectories + 8, offsets);
    }
    return dng;
}

// The camera's DNG (of 16-bit samples, its sides multiples of 16) with its mosaic stored in 16 x 16 tiles,
// uncompressed, in place of strips: libtiff reads it as the striped file.
plist::Data inTiles(const plist::Data& dng)
{
    const uint32_t width = numberAt(dng, entryOf(dng, 256) + 8) & 0xffff,
                   height = numberAt(dng, entryOf(dng, 257) + 8) & 0xffff;
    const uint32_t samples = numberAt(dng, entryOf(dng, 273) + 8);   // the one strip of a small mosaic
    constexpr uint32_t side = 16;
    plist::Data tiled = dng;
    for (const uint16_t strips : {uint16_t(273), uint16_t(278), uint16_t(279)})
        std::memset(tiled.data() + entryOf(tiled, strips), 0xfe, 2);   // a private tag in each one's place
    std::vector<uint32_t> offsets, counts;
    for (uint32_t top = 0; top < height; top += side)
        for (uint32_t left = 0; left < width; left += side) {
            offsets.push_back(uint32_t(tiled.size()));
            counts.push_back(side * side * 2);
            for (uint32_t y = top; y < top + side; ++y) {
                const size_t row = samples + (size_t(y) * width + left) * 2;
                tiled.insert(tiled.end(), dng.begin() + row, dng.begin() + row + side * 2);
            }
        }
    Values offsetValues{4, uint32_t(offsets.size()), {}}, countValues{4, uint32_t(counts.size()), {}};
    for (size_t i = 0; i < offsets.size(); ++i)
        for (size_t byte = 0; byte < 4; ++byte) {
            offsetValues.bytes.push_back(uint8_t(offsets[i] >> (8 * byte)));
            countValues.bytes.push_back(uint8_t(counts[i] >> (8 * byte)));
        }
    return withEntries(tiled,
                       {{322, longsOf({side})}, {323, longsOf({side})}, {324, offsetValues}, {325, countValues}});
}

// The camera's DNG whose mosaic is in two strips, the first of them copied to the file's end: each strip is whole where
// its directory places it, but LibRaw reads the mosaic on from where its first strip starts, past the file's end.
plist::Data withFirstStripAtTheEnd(const plist::Data& dng)
{
    const uint32_t offset = numberAt(dng, entryOf(dng, 273) + 8), bytes = numberAt(dng, entryOf(dng, 279) + 8);
    const uint32_t rows = numberAt(dng, entryOf(dng, 257) + 8) & 0xffff;
    plist::Data moved = dng;
    moved.insert(moved.end(), dng.begin() + offset, dng.begin() + offset + bytes / 2);
    return withEntries(moved,
                       {{278, longsOf({rows / 2})},   // RowsPerStrip
                        {273, longsOf({uint32_t(dng.size()), offset + bytes / 2})},
                        {279, longsOf({bytes / 2, bytes / 2})}});
}
}

class CameraRawTest : public TempHome {};

// The developed picture is libraw's own tool's, pixel for pixel, at full and at half size, the bitmap as stored and
// the file's orientation beside it: read from the file's descriptor or from its bytes alike.
TEST_F(CameraRawTest, DevelopsAsLibrawsOwnToolDoes)
{
    for (const int exif : {1, 3, 6, 8}) {
        const plist::Data dng = testrawphotos::dng(64, 48, exif);
        const fs::path file = home() / ("raw-" + std::to_string(exif) + ".dng");
        writeFile(file, dng);
        for (const bool halfSize : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(exif) + (halfSize ? " at half size" : ""));
            const Bitmap expected = developedByDcrawEmu(file, halfSize);
            ASSERT_EQ(expected.width, halfSize ? 32 : 64) << "is libraw-bin installed?";
            const int minimumLongSide = halfSize ? 32 : 0;
            Result<files::FileDescriptor> fd = files::openRegularFile(file);
            ASSERT_TRUE(fd);
            for (Result<DecodedImage> developed :
                 {cameraraw::develop(fd->get(), minimumLongSide), cameraraw::develop(dng, minimumLongSide)}) {
                ASSERT_TRUE(developed) << developed.error().message;
                EXPECT_EQ(developed->orientation, imageOrientationFromExif(exif));
                EXPECT_EQ(developed->bitmap.width, expected.width);
                EXPECT_EQ(developed->bitmap.height, expected.height);
                EXPECT_TRUE(developed->bitmap.pixels == expected.pixels);
            }
            // Half size only where the longer side still reaches what is asked.
            EXPECT_EQ(cameraraw::develop(dng, 33)->bitmap.width, 64);
        }
        Result<cameraraw::RawInfo> info = cameraraw::readInfo(dng);
        ASSERT_TRUE(info);
        EXPECT_EQ(info->pixelWidth, 64);
        EXPECT_EQ(info->orientation, imageOrientationFromExif(exif));
    }
}

// A DNG cut short, whose samples lie past its end (or are read on past it from where its strips are whole) or do not
// decode, that claims more samples than it holds or a picture larger than any decoded, that is a TIFF but no DNG, or is
// no file at all, is a clear error, never a crash, a picture of zeros or a wait.
TEST_F(CameraRawTest, ADamagedDngIsAClearErrorNeverACrash)
{
    const plist::Data whole = testrawphotos::dng(64, 48);
    struct Case {
        std::string what;
        std::function<void(plist::Data&)> damage;
        const char* says = "DNG: ";   // what the refusal names
    };
    std::vector<Case> cases = {
        {"cut short", [](plist::Data& dng) { dng.resize(dng.size() / 2); }},
        {"no directories left", [](plist::Data& dng) { dng.resize(64); }},
        {"samples past its end",
         [](plist::Data& dng) {
             const size_t entry = entryOf(dng, 273);   // StripOffsets
             uint32_t count = 0, at = 0;
             std::memcpy(&count, dng.data() + entry + 4, 4);
             std::memcpy(&at, dng.data() + entry + 8, 4);
             const uint32_t pastTheEnd = uint32_t(dng.size() - 16);
             if (count == 1)
                 std::memcpy(dng.data() + entry + 8, &pastTheEnd, 4);
             for (uint32_t i = 0; count > 1 && i < count; ++i)
                 std::memcpy(dng.data() + at + i * 4, &pastTheEnd, 4);
         }},
        {"more samples claimed than the file holds",
         [](plist::Data& dng) {
             for (uint16_t tag : {uint16_t(256), uint16_t(257)}) {
                 const uint32_t side = 1024;
                 std::memcpy(dng.data() + entryOf(dng, tag) + 8, &side, 4);
             }
         }},
        {"60000 x 60000 claimed",
         [](plist::Data& dng) {
             for (uint16_t tag : {uint16_t(256), uint16_t(257)}) {
                 const uint32_t side = 60000;
                 std::memcpy(dng.data() + entryOf(dng, tag) + 8, &side, 4);
             }
         }},
        {"a TIFF but no DNG",
         [](plist::Data& dng) {
             const uint16_t private_ = 65000;
             std::memcpy(dng.data() + entryOf(dng, 50706), &private_, 2);   // DNGVersion
         }},
        {"lossless JPEG samples that do not decode",
         [](plist::Data& dng) {
             const uint16_t losslessJpeg = 7;
             std::memcpy(dng.data() + entryOf(dng, 259) + 8, &losslessJpeg, 2);   // Compression
         }},
        {"a directory without entries",
         [](plist::Data& dng) {
             uint32_t directory = 0;
             std::memcpy(&directory, dng.data() + 4, 4);
             std::memset(dng.data() + directory, 0, 2);
         }},
        {"empty", [](plist::Data& dng) { dng.clear(); }},
        {"a TIFF header and nothing else", [](plist::Data& dng) { dng = {'I', 'I', 42, 0, 8, 0, 0, 0}; }},
        {"its first strip at its end", [](plist::Data& dng) { dng = withFirstStripAtTheEnd(dng); }},
        // What LibRaw 0.20 would crash on reading.
        {"a CFA pattern of 36 values",
         [](plist::Data& dng) {
             dng = withEntries(dng, {{33422, bytesOf(std::vector<uint8_t>(36, 1))}});
         },
         "X-Trans"},
        {"a CFA pattern of 36 values in a directory listing entries past its end",
         [](plist::Data& dng) {
             dng = withEntries(dng, {{33422, bytesOf(std::vector<uint8_t>(36, 1))}});
             dng[numberAt(dng, 4)] += 100;   // the directory, written last
         },
         "X-Trans"},
        {"a CFA pattern of 36 values in the directory after the first",
         [](plist::Data& dng) {
             dng = withDirectoriesAfterTheFirst(dng, {{{33422, bytesOf(std::vector<uint8_t>(36, 1))}}});
         },
         "X-Trans"},
    };
    // The preview's directory named as LibRaw reads it whatever the type of its offsets, a byte a value here.
    for (const auto& [type, count] : {std::pair<uint16_t, uint32_t>{1, 1}, {1, 4}, {1, 5}, {7, 2}, {0, 3}, {0, 5}})
        cases.push_back({"a Kodak CFA pattern of 36 values in the preview's directory, named by "
                             + std::to_string(count) + " values of type " + std::to_string(type),
                         [type, count](plist::Data& dng) { dng = withAPatternOf36InThePreviewNamedAs(type, count); },
                         "X-Trans"});
    for (const testrawphotos::SampleDamage damage : testrawphotos::kSampleDamages)
        cases.push_back({testrawphotos::nameOf(damage),
                         [damage](plist::Data& dng) { dng = testrawphotos::damaged(std::move(dng), damage); }});
    // Only the samples tell some faults; the directories tell the others.
    const std::set<std::string> directoriesRead = {"samples past its end", "its first strip at its end",
                                                   nameOf(testrawphotos::SampleDamage::StripCutShort),
                                                   nameOf(testrawphotos::SampleDamage::LargerThanItsFile)};
    ASSERT_TRUE(cameraraw::checkSamples(whole));
    ASSERT_TRUE(photodecoder::checkDecodes(whole));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plist::Data dng = whole;
        c.damage(dng);
        const fs::path file = home() / "damaged.dng";
        Result<files::FileDescriptor> fd = openedAsFile(file, dng);
        ASSERT_TRUE(fd);
        for (Result<DecodedImage> developed : {cameraraw::develop(fd->get()), cameraraw::develop(dng)}) {
            ASSERT_FALSE(developed);
            EXPECT_TRUE(developed.error().message.starts_with("DNG")) << developed.error().message;
            EXPECT_NE(developed.error().message.find(c.says), std::string::npos) << developed.error().message;
        }
        EXPECT_EQ(cameraraw::readInfo(dng).ok(), directoriesRead.count(c.what) == 1);
        // The check of a photo handed on as its bytes refuses what does not develop, from the file or its bytes.
        EXPECT_FALSE(cameraraw::checkSamples(fd->get()));
        EXPECT_FALSE(cameraraw::checkSamples(dng));
        EXPECT_FALSE(photodecoder::checkDecodes(dng));
        // The photo decoder reads only the directories of a DNG it is not asked to develop now: the samples' fault
        // shows when its pixels are asked for.
        const Result<Image> read = photodecoder::decodeOpenFile(fd->get(), file);
        EXPECT_FALSE(read && read->bitmap());
    }
}

// The check of a DNG's samples passes exactly the DNGs that develop into a picture, from their bytes or their files, at
// full size and at half, at the size their directories give, the same picture at every open: a mosaic of three colours
// or four, linear samples of three or four; never samples of one colour (a monochrome DNG, a pattern of 255 x 255
// pixels of one colour) or of two, nor a mosaic LibRaw takes for X-Trans, whose interpolation fails on pictures of this
// size. Nor a DNG whose colours LibRaw would take from memory it never set, which develops into another picture (or
// none) at each open: a pattern naming a colour the file does not have, its planes' colours before any pattern, a
// colour matrix short of its colours; nor one whose samples' depth it would make up. Each is refused for what it is.
TEST_F(CameraRawTest, TheSampleCheckPassesExactlyTheDngsThatDevelopIntoAPicture)
{
    const plist::Data mosaic = testrawphotos::dng(96, 48);
    // Linear samples, `samples` a pixel, from a mosaic as many times as wide.
    auto linear = [](uint16_t samples) {
        return withEntries(testrawphotos::dng(96 * samples, 48),
                           {{262, shortsOf({34892})}, {277, shortsOf({samples})}, {256, longsOf({96})}});
    };
    // A colour matrix (ColorMatrix1) of `colours` rows, each of three values.
    auto matrixOf = [](int colours) {
        Values matrix{10, uint32_t(colours * 3), {}};
        for (int value = 0; value < colours * 3; ++value)
            for (const int32_t part : {value % 4 == 0 ? 1 : 0, 1})
                for (size_t byte = 0; byte < 4; ++byte)
                    matrix.bytes.push_back(uint8_t(uint32_t(part) >> (8 * byte)));
        return matrix;
    };
    plist::Data withoutPattern = withEntries(mosaic, {{50710, bytesOf({0, 1, 2})}});
    std::memset(withoutPattern.data() + entryOf(withoutPattern, 33422), 0xfe, 2);   // a private tag in its place
    plist::Data withoutDepth = mosaic;
    std::memset(withoutDepth.data() + entryOf(withoutDepth, 258), 0xfe, 2);
    // A chain of small directories after the first, one more than any camera writes in all.
    const std::vector<std::map<uint16_t, Values>> chain(32, {{254, longsOf({1})}});
    struct Case {
        const char* what;
        plist::Data dng;
        bool develops;
        const char* says = "";   // what the refusal names
    };
    // Tags: 258 BitsPerSample, 262 Photometric, 33421 CFARepeatPatternDim, 33422 CFAPattern, 50710 CFAPlaneColor,
    // 50718 DefaultScale, 50721 ColorMatrix1, 50722 ColorMatrix2, 64777 Kodak's CFA pattern.
    const Case cases[] = {
        {"red-green over green-blue, as the camera writes it", mosaic, true},
        {"green-red over blue-green", withEntries(mosaic, {{33422, bytesOf({1, 0, 2, 1})}}), true},
        {"cyan-magenta over yellow-green",
         withEntries(mosaic, {{33422, bytesOf({3, 4, 5, 1})}, {50710, bytesOf({3, 4, 5, 1})}, {50721, matrixOf(4)}}),
         true},
        {"red, green, blue and cyan", withEntries(mosaic, {{33422, bytesOf({0, 1, 2, 3})}, {50721, matrixOf(4)}}),
         true},
        {"linear samples of three colours", linear(3), true},
        {"linear samples of four colours", linear(4), true},
        {"pixels twice as wide as high", withEntries(mosaic, {{50718, numbersOf<uint32_t>(5, {2, 1, 1, 1})}}), true},
        {"a pattern of 255 x 255 pixels of one colour",
         withEntries(mosaic, {{33421, shortsOf({255, 255})}, {33422, bytesOf({1, 1, 1, 1})}}), false},
        {"linear samples of one colour", withEntries(mosaic, {{262, shortsOf({34892})}}), false, "1 colour"},
        {"a mosaic of two colours", withEntries(mosaic, {{33422, bytesOf({0, 1, 1, 0})}}), false, "2 colours"},
        {"a pattern repeating over 4 x 4, which LibRaw would take for X-Trans",
         withEntries(mosaic,
                     {{33421, shortsOf({4, 4})}, {33422, bytesOf({1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})}}),
         false, "4 x 4"},
        // LibRaw keeps a pattern as columns of two: a wider one develops in other colours than the file's.
        {"a pattern repeating over 2 x 4",
         withEntries(mosaic, {{33421, shortsOf({2, 4})}, {33422, bytesOf({0, 1, 0, 1, 1, 2, 1, 2})}}), false, "2 x 4"},
        {"a pattern of 8 values without its repeat", withEntries(mosaic, {{33422, bytesOf({0, 1, 0, 1, 1, 2, 1, 2})}}),
         false, "8 values"},
        // Patterns of three colours over which LibRaw's threads race: another picture at each open.
        {"red-blue over blue-green", withEntries(mosaic, {{33422, bytesOf({0, 2, 2, 1})}}), false, "no Bayer"},
        {"red-red over green-blue", withEntries(mosaic, {{33422, bytesOf({0, 0, 1, 2})}}), false, "no Bayer"},
        {"red-blue over green-blue", withEntries(mosaic, {{33422, bytesOf({0, 2, 1, 2})}}), false, "no Bayer"},
        {"blue-red over red-green", withEntries(mosaic, {{33422, bytesOf({2, 0, 0, 1})}}), false, "no Bayer"},
        {"green-green over red-blue under its planes' colours",
         withEntries(mosaic, {{33422, bytesOf({1, 1, 0, 2})}, {50710, bytesOf({0, 1, 2})}}), false, "no Bayer"},
        {"blue-green over green-red under its planes' colours",
         withEntries(mosaic, {{33422, bytesOf({2, 1, 1, 0})}, {50710, bytesOf({0, 1, 2})}}), true},
        // LibRaw reads uncompressed samples in tiles as rows from the first tile on.
        {"its mosaic in tiles", inTiles(mosaic), false, "tiles"},
        {"a pattern of colours 5 to 8", withEntries(mosaic, {{33422, bytesOf({5, 6, 7, 8})}}), false, "colour 5"},
        {"Kodak's pattern of colours 5 to 8", withEntries(mosaic, {{64777, bytesOf({5, 6, 7, 8})}}), false, "colour 5"},
        {"a pattern of colours 5 to 8 in the directory after the first",
         withDirectoriesAfterTheFirst(mosaic, {{{33422, bytesOf({5, 6, 7, 8})}}}), false, "directory 2"},
        {"a pattern of colour 255", withEntries(mosaic, {{33422, bytesOf({0, 1, 255, 2})}}), false, "colour 255"},
        {"green, blue and cyan with no planes' colours", withEntries(mosaic, {{33422, bytesOf({1, 2, 3, 2})}}), false,
         "colour 3"},
        {"red, green, blue and cyan under cyan, magenta, yellow and green's planes",
         withEntries(mosaic, {{33422, bytesOf({0, 1, 2, 3})}, {50710, bytesOf({3, 4, 5, 1})}, {50721, matrixOf(4)}}),
         false, "colour 0"},
        {"its planes' colours before its pattern",
         withEntriesSwapped(withEntries(mosaic, {{50710, bytesOf({0, 1, 2})}}), 33422, 50710), false, "CFAPlaneColor"},
        {"its planes' colours without a pattern", withoutPattern, false, "CFAPlaneColor"},
        {"four colours with a colour matrix of three",
         withEntries(mosaic, {{33422, bytesOf({0, 1, 2, 3})}, {50721, matrixOf(3)}}), false, "ColorMatrix1"},
        {"a colour matrix of no values", withEntries(mosaic, {{50721, Values{10, 0, {}}}}), false, "ColorMatrix1"},
        {"a colour matrix of ten values", withEntries(mosaic, {{50721, Values{10, 10, matrixOf(4).bytes}}}), false,
         "ColorMatrix1"},
        {"a second colour matrix of six values", withEntries(mosaic, {{50722, Values{10, 6, matrixOf(2).bytes}}}),
         false, "ColorMatrix2"},
        {"its planes' colours after a pattern of no values",
         withEntries(mosaic, {{33422, Values{1, 0, {}}}, {50710, bytesOf({0, 1, 2})}}), false, "CFAPlaneColor"},
        {"samples of 0 bits", withEntries(mosaic, {{258, shortsOf({0})}}), false, "BitsPerSample"},
        {"linear samples of 0 bits", withEntries(linear(3), {{258, shortsOf({0})}}), false, "BitsPerSample"},
        {"samples of a depth not given", withoutDepth, false, "BitsPerSample"},
        {"samples of 0 bits, their kind given as bytes",
         withEntries(mosaic, {{258, shortsOf({0})}, {262, bytesOf({0x23, 0x80})}}), false, "BitsPerSample"},
        {"more directories than any camera writes", withDirectoriesAfterTheFirst(mosaic, chain), false,
         "more than 32 directories"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = home() / "photo.dng";
        Result<files::FileDescriptor> fd = openedAsFile(file, c.dng);
        ASSERT_TRUE(fd);
        auto refusalSays = [&](const Error& error) {
            EXPECT_NE(error.message.find(c.says), std::string::npos) << error.message;
            EXPECT_EQ(error.message.find("X-Trans") != std::string::npos, c.says == std::string("X-Trans"))
                << error.message;
        };
        // The same verdict from the check and the development, from the bytes or the file, open after open.
        std::optional<Bitmap> picture;
        for (int open = 0; open < 4; ++open) {
            for (const Result<void>& checked : {cameraraw::checkSamples(c.dng), cameraraw::checkSamples(fd->get())}) {
                ASSERT_EQ(checked.ok(), c.develops);
                if (!checked)
                    refusalSays(checked.error());
            }
            for (const int minimumLongSide : {0, 1}) {
                const Result<DecodedImage> developed = open % 2 == 0 ? cameraraw::develop(c.dng, minimumLongSide)
                                                                     : cameraraw::develop(fd->get(), minimumLongSide);
                ASSERT_EQ(developed.ok(), c.develops) << (developed ? "" : developed.error().message);
                if (!developed) {
                    refusalSays(developed.error());
                } else if (minimumLongSide == 0 && !picture) {
                    picture = developed->bitmap;
                } else if (minimumLongSide == 0) {
                    EXPECT_TRUE(developed->bitmap.pixels == picture->pixels) << "another picture at open " << open;
                }
            }
        }
        if (picture) {
            const Result<cameraraw::RawInfo> info = cameraraw::readInfo(c.dng);
            ASSERT_TRUE(info) << info.error().message;
            EXPECT_EQ(picture->width, info->pixelWidth);
            EXPECT_EQ(picture->height, info->pixelHeight);
        }
        // Its directories read now, developed when its pixels are asked for.
        const Result<Image> read = photodecoder::decodeOpenFile(fd->get(), file);
        EXPECT_EQ(read && read->bitmap(), c.develops);
    }
}

// A DNG whose mosaic develops does not pass the check of a photo handed on as its bytes when anything else its
// directories place runs past the file's end, where readers other than LibRaw (a viewer's, a thumbnailer's) meet it:
// its preview's strip, a second sub-directory, a tag's values.
TEST_F(CameraRawTest, TheCheckRefusesADngWhosePreviewDirectoryOrValuesRunPastItsEnd)
{
    const plist::Data whole = testrawphotos::dng(64, 48, 1, true);
    const uint32_t preview = numberAt(whole, entryOf(whole, 330) + 8);   // SubIFDs: the preview's directory
    struct Case {
        const char* what;
        std::function<void(plist::Data&)> damage;
    };
    const Case cases[] = {
        {"the preview's strip",
         [&](plist::Data& dng) {
             const uint32_t bytes = numberAt(dng, entryOf(dng, 279, preview) + 8);   // StripByteCounts
             setNumberAt(dng, entryOf(dng, 273, preview) + 8, uint32_t(dng.size() - bytes / 2));
         }},
        {"a second sub-directory",
         [&](plist::Data& dng) {
             dng = withEntries(dng, {{330, longsOf({preview, 0x7fff0000})}});
         }},
        {"the values of the software's name",
         [](plist::Data& dng) { setNumberAt(dng, entryOf(dng, 305) + 8, uint32_t(dng.size() - 4)); }},
    };
    ASSERT_TRUE(cameraraw::checkSamples(whole));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plist::Data dng = whole;
        c.damage(dng);
        Result<files::FileDescriptor> fd = openedAsFile(home() / "photo.dng", dng);
        ASSERT_TRUE(fd);
        EXPECT_TRUE(cameraraw::develop(dng));
        EXPECT_FALSE(cameraraw::checkSamples(dng));
        EXPECT_FALSE(cameraraw::checkSamples(fd->get()));
        EXPECT_FALSE(photodecoder::checkDecodes(dng));
    }
}

// A DNG read now and developed later names its file when the development fails, though the name it was read by (a
// caller's temporary) is long gone or changed by then.
TEST_F(CameraRawTest, ADevelopmentThatFailsLaterNamesTheFileItWasReadAs)
{
    const fs::path file = home() / "IMG_0009.DNG";
    writeFile(file, testrawphotos::damaged(testrawphotos::dng(64, 48), testrawphotos::SampleDamage::StripCutShort));
    Result<files::FileDescriptor> fd = files::openRegularFile(file);
    ASSERT_TRUE(fd);
    auto name = std::make_unique<fs::path>(file);
    const Result<Image> read = photodecoder::decodeOpenFile(fd->get(), *name, 0, Image::PixelsKept::WhileInUse);
    ASSERT_TRUE(read) << read.error().message;
    *name = "another name, longer than the small string a path keeps in place";
    name.reset();
    const Result<BitmapRef> pixels = read->bitmap();
    ASSERT_FALSE(pixels);
    EXPECT_TRUE(pixels.error().message.starts_with(file.string() + ": DNG: ")) << pixels.error().message;
}

// A whole photo of every kind passes the check of a photo handed on as its bytes; one cut inside its picture does
// not, though its header is whole (a DNG's samples damaged are the table above).
TEST_F(CameraRawTest, ThePhotoCheckPassesWholePhotosAndRefusesOnesCutInsideTheirPicture)
{
    const Bitmap picture = testimages::photoLikeBitmap(64, 48);
    const plist::Data photos[] = {imageJPEGRepresentation(Image(picture), 0.9).value(),
                                  encodeImage(Image(picture), ImageFormat::Png, 1).value(),
                                  encodeImage(Image(picture), ImageFormat::Heic, 0.9).value()};
    EXPECT_TRUE(photodecoder::checkDecodes(testrawphotos::dng(64, 48, 1, true)));
    // A DNG whose list of sub-directories is empty: its mosaic alone.
    plist::Data noSubDirectories = testrawphotos::dng(64, 48, 1, true);
    std::memset(noSubDirectories.data() + entryOf(noSubDirectories, 330) + 4, 0, 4);   // SubIFDs' count
    EXPECT_TRUE(photodecoder::checkDecodes(noSubDirectories));
    for (const plist::Data& photo : photos) {
        SCOPED_TRACE(photo.size());
        EXPECT_TRUE(photodecoder::checkDecodes(photo));
        plist::Data cut = photo;
        cut.resize(photo.size() * 3 / 4);
        EXPECT_FALSE(photodecoder::checkDecodes(cut));
    }
    EXPECT_FALSE(photodecoder::checkDecodes(plist::Data{'n', 'o', 'p', 'e'}));
}

// A DNG reads alike from its bytes and from its file, however far past its end its directories send LibRaw: what a read
// past the end asks for is zeros either way, never what LibRaw's buffer held before (a fuzzing input whose
// development asked for one channel from its bytes and two from its file).
TEST_F(CameraRawTest, ADngReadingPastItsEndDevelopsAlikeFromItsBytesAndItsFile)
{
    const char* source = std::getenv("ZENTRIX_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest, which tells the tests where the sources are";
    const fs::path input = fs::path(source) / "fuzz/regressions/camera_raw/directories-read-past-the-end";
    const plist::Data bytes = files::readFile(input, 1 << 20).value();
    Result<files::FileDescriptor> fd = files::openRegularFile(input);
    ASSERT_TRUE(fd);
    const Result<DecodedImage> fromBytes = cameraraw::develop(bytes), fromFile = cameraraw::develop(fd->get());
    ASSERT_EQ(fromBytes.ok(), fromFile.ok());
    if (!fromBytes) {
        EXPECT_EQ(fromBytes.error().message, fromFile.error().message);
    }
}

// The photo decoder reads every kind of photo file: a JPEG by its header, its pixels when first asked for; a DNG
// developed at once, shown turned as its file says; its shown size from the directories alone.
TEST_F(CameraRawTest, ThePhotoDecoderReadsEveryKindOfPhoto)
{
    const plist::Data jpeg = imageJPEGRepresentation(Image(testimages::photoLikeBitmap(40, 30)), 0.9).value();
    const plist::Data dng = testrawphotos::dng(40, 30, 6);
    struct Case {
        const char* what;
        plist::Data bytes;
        bool developed;
    };
    for (const Case& c : {Case{"JPEG", jpeg, false}, Case{"DNG", dng, true}}) {
        SCOPED_TRACE(c.what);
        const Size shown = c.developed ? Size{30, 40} : Size{40, 30};
        Result<Image> picture = photodecoder::decode(c.bytes);
        ASSERT_TRUE(picture) << picture.error().message;
        EXPECT_EQ(picture->size(), shown);
        EXPECT_EQ(picture->data() == nullptr, c.developed);
        EXPECT_TRUE(picture->bitmap());
        const fs::path file = home() / c.what;
        writeFile(file, c.bytes);
        Result<files::FileDescriptor> fd = files::openRegularFile(file);
        ASSERT_TRUE(fd);
        EXPECT_EQ(photodecoder::shownSizeOfOpenFile(fd->get(), file).valueOr({}), shown);
        EXPECT_EQ(photodecoder::decodeOpenFile(fd->get(), file).valueOr(Image()).size(), shown);
    }
    EXPECT_FALSE(photodecoder::decode(plist::Data{'n', 'o', 'p', 'e'}));
}

}

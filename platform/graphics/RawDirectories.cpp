#include "platform/graphics/RawDirectories.h"

#include "platform/graphics/DecodeLimits.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace rawdirectories {

namespace {

using tifflayout::Directory;

enum Tag : uint16_t {
    NewSubfileType = 254,
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    PhotometricInterpretation = 262,
    Orientation = 274,
    TileWidth = 322,
    TileOffsets = 324,
    CFARepeatPatternDim = 33421,
    CFAPattern = 33422,
    CFAPlaneColor = 50710,
    ColorMatrix1 = 50721,
    ColorMatrix2 = 50722,
    ActiveArea = 50829,
    KodakCFAPattern = 64777,
};

// The one pattern layout LibRaw keeps right: 2 x 2 pixels, 4 values.
constexpr uint64_t kPatternSide = 2;
constexpr uint32_t kPatternValues = 4;
// The smallest side LibRaw develops.
constexpr uint64_t kSmallestSide = 22;
// The colour LibRaw takes a pattern of three colours to have twice, on a diagonal: green, the second of its planes.
constexpr size_t kGreen = 1;

// The photometric interpretations of raw samples: a colour filter array's mosaic, linear samples.
constexpr uint64_t kMosaic = 32803;
constexpr uint64_t kLinearRaw = 34892;

// LibRaw takes a mosaic's colours from a pattern's first 16 values alone, and at most 4 colours of its planes; before a
// directory names any, it has 3.
constexpr size_t kPatternValuesRead = 16;
constexpr size_t kMostColours = 4;
constexpr size_t kColoursUnnamed = 3;

std::string where(const Directory& directory) { return "directory " + std::to_string(directory.index() + 1); }

// How many colours LibRaw counts in a pattern: its different values, up to kMostColours.
size_t coloursOf(const std::vector<uint8_t>& pattern)
{
    return std::min(std::set<uint8_t>(pattern.begin(), pattern.end()).size(), kMostColours);
}

std::string listed(const std::vector<uint8_t>& colours)
{
    std::string text;
    for (const uint8_t colour : colours)
        text += (text.empty() ? "" : " ") + std::to_string(colour);
    return text;
}

// A pattern of three colours over 2 x 2 pixels is a Bayer pattern: green (the second of the planes, in the planes'
// order where they are given, else by its value) twice, on a diagonal, red and blue once. LibRaw's threads race over
// any other (red twice, or green beside green): the same bytes develop into another picture at each open.
Result<void> checkBayer(const Directory& directory, const std::vector<uint8_t>& pattern,
                        const std::vector<uint8_t>& planes)
{
    if (pattern.size() != kPatternValues || coloursOf(pattern) != kColoursUnnamed)
        return {};
    std::vector<size_t> plane;
    for (const uint8_t colour : pattern) {
        const auto found = std::find(planes.begin(), planes.end(), colour);
        plane.push_back(planes.empty() ? colour : size_t(found - planes.begin()));
    }
    const bool greenOnADiagonal =
        (plane[0] == kGreen && plane[3] == kGreen) || (plane[1] == kGreen && plane[2] == kGreen);
    if (!greenOnADiagonal)
        return makeError(where(directory) + ": its CFA pattern " + listed(pattern)
                         + " of three colours is no Bayer pattern (green twice, on a diagonal), which LibRaw does not "
                         + "develop into the same picture twice");
    return {};
}

// Each CFA pattern of the directory names only colours the directory has: those of its planes (CFAPlaneColor) where
// they follow it, else, as LibRaw numbers the planes of a pattern of n colours, 0 to n - 1. LibRaw looks each value
// of a pattern up in a table of the planes it fills only for those colours, so any other is read from memory it never
// set (a pattern of 5 6 7 8 develops into four colours at one open and one at the next); the planes' colours before
// any pattern (or after one of no values) are matched to a pattern it never set. `mostColours` is raised to the colours
// each names.
Result<void> checkPatternColours(const Directory& directory, size_t& mostColours)
{
    std::vector<std::vector<uint8_t>> patterns;
    std::vector<uint8_t> planes;
    const std::vector<uint8_t> noPlanes;
    size_t followedByPlanes = 0;
    for (const Directory::Entry& entry : directory.entries()) {
        if (entry.tag == CFAPattern || entry.tag == KodakCFAPattern) {
            // LibRaw 0.20 crashes opening a pattern of 36 values, which it takes for X-Trans's 6 x 6, unless a repeat
            // of 6 x 6 came before it there; X-Trans is not developed in any case.
            if (entry.count == 36)
                return makeError(where(directory) + ": a pattern of 36 colours (X-Trans) is not read");
            // A pattern of no values leaves LibRaw's as it was, never set.
            if (entry.count == 0)
                continue;
            patterns.push_back(directory.bytes(entry, kPatternValuesRead));
            mostColours = std::max(mostColours, coloursOf(patterns.back()));
        } else if (entry.tag == CFAPlaneColor) {
            if (patterns.empty())
                return makeError(where(directory)
                                 + ": the colours of its planes (CFAPlaneColor) follow no CFA pattern");
            planes = directory.bytes(entry, kMostColours);
            mostColours = std::max(mostColours, planes.size());
            for (const std::vector<uint8_t>& pattern : patterns)
                for (const uint8_t colour : pattern)
                    if (std::find(planes.begin(), planes.end(), colour) == planes.end())
                        return makeError(where(directory) + ": its CFA pattern names colour " + std::to_string(colour)
                                         + ", not one of its planes' (" + listed(planes) + ")");
            followedByPlanes = patterns.size();
        }
    }
    for (size_t i = followedByPlanes; i < patterns.size(); ++i) {
        const size_t colours = coloursOf(patterns[i]);
        for (const uint8_t colour : patterns[i])
            if (colour >= colours)
                return makeError(where(directory) + ": its CFA pattern names colour " + std::to_string(colour)
                                 + ", which a pattern of " + std::to_string(colours)
                                 + " colours without its planes' colours does not have (0 to "
                                 + std::to_string(colours - 1) + ")");
    }
    for (size_t i = 0; i < patterns.size(); ++i)
        if (Result<void> bayer = checkBayer(directory, patterns[i], i < followedByPlanes ? planes : noPlanes); !bayer)
            return bayer;
    return {};
}

// Whether LibRaw may take the directory's samples for raw ones: it reads a photometric interpretation as two bytes
// whatever the entry's type (and of several, any may be the one it keeps).
bool holdsRawSamples(const Directory& directory)
{
    for (const Directory::Entry& entry : directory.entries())
        if (entry.tag == PhotometricInterpretation) {
            const std::optional<uint64_t> photometric = directory.leadingNumber(entry, 2);
            if (photometric == kMosaic || photometric == kLinearRaw)
                return true;
        }
    return false;
}

// A colour matrix of the file: where it is, which, and how many values it has.
struct Matrix {
    size_t directory = 0;
    uint16_t tag = 0;
    uint32_t values = 0;
};

// LibRaw takes a colour matrix (three values a colour) only of 9 values or 12, and uses one of any other length all the
// same, from memory it never set; of 9 or 12, it takes three for each of its colours, at most the most any directory
// names, and the rest again from that memory.
Result<void> checkMatrix(const Matrix& matrix, size_t mostColours)
{
    const std::string which = "directory " + std::to_string(matrix.directory + 1) + ": its colour matrix (ColorMatrix"
        + (matrix.tag == ColorMatrix1 ? "1" : "2") + ") of " + std::to_string(matrix.values) + " values";
    if (matrix.values != 9 && matrix.values != 12)
        return makeError(which + " is read by LibRaw only as 9 or 12");
    if (matrix.values < 3 * mostColours)
        return makeError(which + " is short of the " + std::to_string(3 * mostColours) + " that "
                         + std::to_string(mostColours) + " colours take");
    return {};
}

}

Result<void> checkLibRawReadsThemAlike(const tifflayout::ReadBytes& read, uint64_t fileBytes)
{
    size_t mostColours = kColoursUnnamed;
    std::vector<Matrix> matrices;
    const Result<void> walked = tifflayout::everyDirectory(read, fileBytes, [&](const Directory& directory) {
        for (const Directory::Entry& entry : directory.entries())
            if (entry.tag == ColorMatrix1 || entry.tag == ColorMatrix2)
                matrices.push_back({directory.index(), entry.tag, entry.count});
        return checkPatternColours(directory, mostColours);
    });
    if (!walked)
        return walked;
    for (const Matrix& matrix : matrices)
        if (Result<void> whole = checkMatrix(matrix, mostColours); !whole)
            return whole;
    return {};
}

Result<void> checkRawSamplesLaidOut(const tifflayout::ReadBytes& read, uint64_t fileBytes)
{
    return tifflayout::everyDirectory(read, fileBytes, [&](const Directory& directory) -> Result<void> {
        if (!holdsRawSamples(directory))
            return {};
        const std::optional<uint64_t> bits = directory.firstNumber(BitsPerSample);
        if (!bits || *bits == 0)
            return makeError(where(directory) + ": the depth of its raw samples (BitsPerSample) is not given");
        return tifflayout::checkPicture(directory, fileBytes);
    });
}

Result<void> checkLibRawReadsThemRight(const tifflayout::ReadBytes& read, uint64_t fileBytes)
{
    return tifflayout::everyDirectory(read, fileBytes, [&](const Directory& directory) -> Result<void> {
        if (holdsRawSamples(directory) && (directory.find(TileOffsets) || directory.find(TileWidth)))
            return makeError(where(directory) + ": its raw samples are stored in tiles, which LibRaw reads as rows");
        for (const Directory::Entry& entry : directory.entries()) {
            if (entry.tag == CFARepeatPatternDim) {
                const std::optional<std::vector<uint64_t>> sides = directory.numbers(entry);
                if (!sides || sides->size() != 2 || (*sides)[0] != kPatternSide || (*sides)[1] != kPatternSide)
                    return makeError(where(directory) + ": its CFA pattern repeats over "
                                     + (sides && sides->size() == 2
                                            ? std::to_string((*sides)[0]) + " x " + std::to_string((*sides)[1])
                                            : std::string("no size read"))
                                     + " pixels; LibRaw reads only 2 x 2 right");
            } else if ((entry.tag == CFAPattern || entry.tag == KodakCFAPattern) && entry.count != 0
                       && entry.count != kPatternValues) {
                return makeError(where(directory) + ": its CFA pattern of " + std::to_string(entry.count)
                                 + " values repeats over more than 2 x 2 pixels; LibRaw reads only 2 x 2 right");
            }
        }
        return {};
    });
}

Result<RawPicture> rawPicture(const tifflayout::ReadBytes& read, uint64_t fileBytes)
{
    if (tifflayout::kindOf(read) != tifflayout::Kind::Dng)
        return makeError("the file is no DNG");
    std::optional<RawPicture> found;
    std::optional<uint64_t> firstOrientation;
    const Result<void> walked =
        tifflayout::everyDirectory(read, fileBytes, [&](const Directory& directory) -> Result<void> {
            if (directory.index() == 0)
                firstOrientation = directory.firstNumber(Orientation);
            if (!holdsRawSamples(directory) || directory.firstNumber(NewSubfileType).value_or(0) != 0)
                return {};
            if (found)
                return makeError(where(directory) + ": a second main picture of raw samples");
            const uint64_t compression = directory.firstNumber(Compression).value_or(1);
            if (compression != 1)
                return makeError(where(directory) + ": samples stored other than uncompressed (compression "
                                 + std::to_string(compression) + ") are not read");
            const std::optional<uint64_t> width = directory.firstNumber(ImageWidth),
                                          height = directory.firstNumber(ImageLength);
            if (!width || !height)
                return makeError(where(directory) + ": its raw samples have no size");
            if (Result<void> size = decodelimits::checkPictureSize("DNG", int64_t(*width), int64_t(*height)); !size)
                return size;
            // A byte a sample at the least: directories that point at the same few bytes again and again do not make a
            // picture of millions of pixels out of a small file.
            if (*width * *height > fileBytes)
                return makeError("the file of " + std::to_string(fileBytes) + " bytes cannot hold the "
                                 + std::to_string(*width) + " x " + std::to_string(*height) + " samples it claims");
            RawPicture picture{int(*width), int(*height), 1,
                               directory.firstNumber(PhotometricInterpretation) == kMosaic};
            // The area of the sensor that saw the scene, as LibRaw takes it: top, left, bottom, right.
            if (const Directory::Entry* area = directory.find(ActiveArea)) {
                const std::optional<std::vector<uint64_t>> sides = directory.numbers(*area);
                if (!sides || sides->size() != 4 || (*sides)[2] <= (*sides)[0] || (*sides)[3] <= (*sides)[1]
                    || (*sides)[2] > *height || (*sides)[3] > *width)
                    return makeError(where(directory) + ": its active area (ActiveArea) is not within its samples");
                picture.width = int((*sides)[3] - (*sides)[1]);
                picture.height = int((*sides)[2] - (*sides)[0]);
            }
            if (uint64_t(picture.width) < kSmallestSide || uint64_t(picture.height) < kSmallestSide)
                return makeError("a picture of " + std::to_string(picture.width) + " x "
                                 + std::to_string(picture.height) + " pixels is smaller than LibRaw develops");
            picture.exifOrientation = int(directory.firstNumber(Orientation).value_or(1));
            found = picture;
            return {};
        });
    if (!walked)
        return walked.error();
    if (!found)
        return makeError("the file has no main picture of raw samples");
    // The orientation of the file is its first directory's, where it gives one.
    if (firstOrientation)
        found->exifOrientation = int(*firstOrientation);
    return *found;
}

}

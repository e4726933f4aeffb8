#include "platform/graphics/RawDirectories.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace rawdirectories {

namespace {

using tifflayout::Directory;

enum Tag : uint16_t {
    BitsPerSample = 258,
    PhotometricInterpretation = 262,
    CFAPattern = 33422,
    CFAPlaneColor = 50710,
    ColorMatrix1 = 50721,
    ColorMatrix2 = 50722,
    KodakCFAPattern = 64777,
};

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

// Each CFA pattern of the directory names only colours the directory has: those of its planes (CFAPlaneColor) where
// they follow it, else, as LibRaw numbers the planes of a pattern of n colours, 0 to n - 1. LibRaw looks each value
// of a pattern up in a table of the planes it fills only for those colours, so any other is read from memory it never
// set (a pattern of 5 6 7 8 develops into four colours at one open and one at the next); the planes' colours before
// any pattern (or after one of no values) are matched to a pattern it never set. `mostColours` is raised to the colours
// each names.
Result<void> checkPatternColours(const Directory& directory, size_t& mostColours)
{
    std::vector<std::vector<uint8_t>> patterns;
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
            const std::vector<uint8_t> planes = directory.bytes(entry, kMostColours);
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

}

/*
 * Walks the box tree of an open movie file to find the movie header and each track's header and
 * edit list, then rewrites their lengths in place through MovieBoxes. The requested duration is
 * first converted to ticks of the movie header's timescale. Each track's edit list is trimmed to
 * that many ticks, and the trimmed total becomes the track header's duration. The longest track
 * total becomes the movie header's duration. Write failures are checked only once, through
 * failed(), after every write has been made.
 */
#include "platform/av/media/asset/QuickTimeDurationPatch.h"

#include "platform/av/media/asset/MovieBoxes.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace av {

namespace {

// A header's duration field: version 1 holds 64-bit times after 64-bit dates, version 0 32-bit ones.
struct DurationField {
    // File offset of the duration field.
    uint64_t at;
    // Width of the field: 8 bytes in version 1, 4 bytes in version 0.
    int bytes;
};

// Example: a version 0 mvhd has its duration at payload + 4 + 8 + 4 = payload + 16, 4 bytes wide;
// a version 1 tkhd has it at payload + 4 + 16 + 8 = payload + 28, 8 bytes wide.
DurationField headerDuration(MovieBoxes& boxes, const MovieBox& header, bool isTrackHeader)
{
    // The version is the first byte of the full-box header; the next three bytes are flags.
    bool wide = boxes.readUnsigned(header.payload, 1) == 1;
    uint64_t afterDates = header.payload + 4 + (wide ? 16 : 8);
    // mvhd: timescale then duration; tkhd: track ID, reserved, then duration.
    uint64_t at = afterDates + (isTrackHeader ? 8 : 4);
    return {at, wide ? 8 : 4};
}

// Shortens the track's edit list to `limit` movie ticks; returns the track's new presentation length.
uint64_t limitEditList(MovieBoxes& boxes, const MovieBox& editList, uint64_t limit)
{
    // An entry holds a segment duration and a media time, each 4 or 8 bytes, followed by a 4-byte
    // rate, so entries are 12 or 20 bytes long.
    bool wide = boxes.readUnsigned(editList.payload, 1) == 1;
    uint64_t count = boxes.readUnsigned(editList.payload + 4, 4);
    int fieldBytes = wide ? 8 : 4;
    uint64_t entrySize = wide ? 20 : 12;
    uint64_t first = editList.payload + 8;
    // An entry table that runs past the box is left unchanged, and the track is reported with a
    // length of 0.
    if (first + count * entrySize > editList.end)
        return 0;
    uint64_t total = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t at = first + i * entrySize;
        uint64_t length = boxes.readUnsigned(at, fieldBytes);
        // Each entry keeps what remains of the budget. With limit 600 and entries of 400 and 400,
        // the first keeps 400 and the second 200, for a total of 600; any later entries drop to 0.
        // The inner min keeps the subtraction from wrapping.
        uint64_t kept = std::min(length, limit - std::min(limit, total));
        if (kept != length)
            boxes.writeUnsigned(at, fieldBytes, kept);
        total += kept;
    }
    return total;
}

}

Result<void> limitPresentationDuration(int descriptor, const std::filesystem::path& path, const MediaTime& duration)
{
    struct stat status;
    // The file's size bounds the top-level box scan.
    if (::fstat(descriptor, &status) != 0)
        return makeError("cannot read " + path.string() + " to set its length");
    const uint64_t size = uint64_t(status.st_size);
    MovieBoxes boxes(descriptor);
    const auto top = boxes.children(0, size);
    auto movie = findBox(top, "moov");
    if (!movie)
        return makeError(path.string() + " has no movie header");
    auto movieChildren = boxes.children(movie->payload, movie->end);
    auto movieHeader = findBox(movieChildren, "mvhd");
    if (!movieHeader)
        return makeError(path.string() + " has no movie header");
    bool wide = boxes.readUnsigned(movieHeader->payload, 1) == 1;
    // In mvhd the timescale follows the two dates directly.
    uint64_t movieTimescale = boxes.readUnsigned(movieHeader->payload + 4 + (wide ? 16 : 8), 4);
    if (movieTimescale == 0)
        return makeError(path.string() + " has no movie timescale");
    // Negative durations become 0. Example: 10 s at timescale 600 gives a limit of 6000 ticks.
    uint64_t limit = uint64_t(std::max<int64_t>(0, duration.convertScale(int32_t(movieTimescale)).value));

    uint64_t longest = 0;
    for (const MovieBox& track : movieChildren) {
        if (track.type != "trak")
            continue;
        auto trackChildren = boxes.children(track.payload, track.end);
        auto trackHeader = findBox(trackChildren, "tkhd");
        auto edits = findBox(trackChildren, "edts");
        auto editList = edits ? findBox(boxes.children(edits->payload, edits->end), "elst") : std::nullopt;
        // This aborts the whole call, but tracks handled earlier have already been rewritten.
        if (!trackHeader || !editList)
            return makeError(path.string() + " has a track without an edit list");
        uint64_t length = limitEditList(boxes, *editList, limit);
        DurationField field = headerDuration(boxes, *trackHeader, true);
        // The track header's duration is given in movie ticks, the same unit as the edit list
        // total.
        boxes.writeUnsigned(field.at, field.bytes, length);
        longest = std::max(longest, length);
    }
    DurationField field = headerDuration(boxes, *movieHeader, false);
    boxes.writeUnsigned(field.at, field.bytes, longest);
    if (boxes.failed())
        return makeError("cannot set the length of " + path.string());
    return {};
}

}

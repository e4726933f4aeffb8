#include "platform/av/media/asset/MovieSampleCheck.h"

#include "platform/av/media/asset/MovieBoxes.h"

#include <map>
#include <set>
#include <string>
#include <sys/stat.h>

namespace av {

namespace {

// Boxes made of boxes that can hold sample tables. FFmpeg's reader opens them wherever they lie, whatever box
// holds them, so the check does too, as deep as the reader goes.
const std::set<std::string> containers = {"moov", "trak", "mdia", "minf", "stbl", "edts", "dinf",
                                          "moof", "traf", "mvex", "mfra", "tref", "udta"};
constexpr int deepestNesting = 10;

// Tables of entries after a version, flags and entry count: each entry's size (a metadata key's least: its own size
// and namespace), for which the reader sets room aside before it reads one.
const std::map<std::string, uint64_t> entrySizes = {
    {"stts", 8}, {"ctts", 8}, {"stsc", 12}, {"stco", 4}, {"co64", 8}, {"stss", 4}, {"stps", 4}, {"keys", 8},
};

class DeclaredSamples {
public:
    DeclaredSamples(MovieBoxes& boxes, uint64_t fileSize) : m_boxes(boxes), m_fileSize(fileSize) {}

    Result<void> walk(const std::string& parent, uint64_t from, uint64_t to, bool soundTrack, int depth = 0)
    {
        // Boxes reaching past their parent are read as FFmpeg reads them: cut at the parent's end.
        const std::vector<MovieBox> children = m_boxes.children(from, to, MovieBoxes::Overrun::CutAtParent);
        if (parent == "trak")
            soundTrack = isSoundTrack(children);
        for (const MovieBox& box : children) {
            const bool metadata = box.type == "meta";
            if (containers.contains(box.type) || metadata) {
                if (depth == deepestNesting)
                    return makeError("the movie's boxes are nested deeper than any movie's");
                const uint64_t first = metadata ? firstMetadataBox(box) : box.payload;
                if (auto inner = walk(box.type, first, box.end, soundTrack, depth + 1); !inner)
                    return inner;
            } else if (auto checked = checkTable(box, soundTrack); !checked) {
                return checked;
            }
        }
        return {};
    }

private:
    bool isSoundTrack(const std::vector<MovieBox>& trackChildren)
    {
        auto media = findBox(trackChildren, "mdia");
        if (!media)
            return false;
        auto handler = findBox(m_boxes.children(media->payload, media->end, MovieBoxes::Overrun::CutAtParent), "hdlr");
        // Version and flags, the component type, then the handler's own type.
        return handler && handler->payload + 12 <= handler->end
            && m_boxes.readUnsigned(handler->payload + 8, 4) == fourCharacters("soun");
    }

    // The reader takes a metadata box's boxes from its handler on, wherever the handler lies four bytes at a time:
    // after a version and flags, or (QuickTime's) right at the start. Without a handler it reads none.
    uint64_t firstMetadataBox(const MovieBox& meta)
    {
        for (uint64_t at = meta.payload; at + 8 < meta.end; at += 4)
            if (m_boxes.readUnsigned(at, 4) == fourCharacters("hdlr"))
                return at - 4;
        return meta.end;
    }

    static uint64_t fourCharacters(const char* code)
    {
        return uint64_t(uint8_t(code[0])) << 24 | uint64_t(uint8_t(code[1])) << 16 | uint64_t(uint8_t(code[2])) << 8
            | uint64_t(uint8_t(code[3]));
    }

    Result<void> checkTable(const MovieBox& box, bool soundTrack)
    {
        const uint64_t contents = box.end - box.payload;
        if (auto entrySize = entrySizes.find(box.type); entrySize != entrySizes.end()) {
            if (contents < 8)
                return {};   // too short to declare anything; the reader refuses it
            uint64_t entries = m_boxes.readUnsigned(box.payload + 4, 4);
            if (entries > (contents - 8) / entrySize->second)
                return refuse(
                    box, std::to_string(entries) + " entries in a table of " + std::to_string(contents) + " bytes");
            return {};
        }
        if (box.type == "stsz" || box.type == "stz2")
            return checkSampleSizes(box, contents, soundTrack);
        if (box.type == "trun")
            return checkFragmentRun(box, contents);
        return {};
    }

    // Sample sizes: one size for every sample (a sound track's constant-size samples are read a chunk at a time),
    // or a table of them.
    Result<void> checkSampleSizes(const MovieBox& box, uint64_t contents, bool soundTrack)
    {
        if (contents < 12)
            return {};
        const uint64_t field = m_boxes.readUnsigned(box.payload + 4, 4);
        const uint64_t samples = m_boxes.readUnsigned(box.payload + 8, 4);
        const bool constantSize = box.type == "stsz" && field != 0;
        if (constantSize) {
            if (samples > m_fileSize / field)
                return refuse(box, std::to_string(samples) + " samples of " + std::to_string(field) + " bytes");
            if (soundTrack)
                return {};
        } else {
            const uint64_t bitsPerEntry = box.type == "stsz" ? 32 : (field & 0xff);
            if (bitsPerEntry != 0 && samples > (contents - 12) * 8 / bitsPerEntry)
                return refuse(box,
                              std::to_string(samples) + " sample sizes in a table of " + std::to_string(contents)
                                  + " bytes");
        }
        return count(box, samples);
    }

    // A fragment's run: a sample count, then per sample only the fields its flags name (none when every sample
    // takes the fragment's defaults).
    Result<void> checkFragmentRun(const MovieBox& box, uint64_t contents)
    {
        if (contents < 8)
            return {};
        const uint64_t flags = m_boxes.readUnsigned(box.payload, 4) & 0xffffff;
        const uint64_t samples = m_boxes.readUnsigned(box.payload + 4, 4);
        uint64_t fieldsBefore = 8 + (flags & 0x1 ? 4 : 0) + (flags & 0x4 ? 4 : 0);
        uint64_t bytesPerSample = 0;
        for (uint64_t field : {0x100, 0x200, 0x400, 0x800})
            bytesPerSample += flags & field ? 4 : 0;
        if (bytesPerSample != 0 && (contents < fieldsBefore || samples > (contents - fieldsBefore) / bytesPerSample))
            return refuse(box, std::to_string(samples) + " samples in a run of " + std::to_string(contents) + " bytes");
        return count(box, samples);
    }

    // Every sample indexed one by one takes at least a byte of the file, and no track holds more frames than any
    // movie the application makes: the whole file declares no more than four such tracks.
    Result<void> count(const MovieBox& box, uint64_t samples)
    {
        if (samples > uint64_t(mostFramesInAMovie))
            return refuse(box, std::to_string(samples) + " samples in one track");
        m_total += samples;
        if (m_total > m_fileSize || m_total > 4 * uint64_t(mostFramesInAMovie))
            return refuse(box,
                          std::to_string(samples) + " samples, " + std::to_string(m_total) + " in all in a file of "
                              + std::to_string(m_fileSize) + " bytes");
        return {};
    }

    static Error refuse(const MovieBox& box, const std::string& what)
    {
        return makeError("the movie's \"" + box.type + "\" box declares " + what + ", more than any movie holds");
    }

    MovieBoxes& m_boxes;
    uint64_t m_fileSize;
    uint64_t m_total = 0;
};

}

Result<void> checkDeclaredSamples(int descriptor, const std::filesystem::path& path)
{
    struct stat status;
    if (::fstat(descriptor, &status) != 0)
        return makeError("cannot read the movie " + path.string());
    const uint64_t size = uint64_t(status.st_size);
    MovieBoxes boxes(descriptor);
    DeclaredSamples samples(boxes, size);
    if (auto checked = samples.walk("", 0, size, false); !checked)
        return makeError(path.string() + ": " + checked.error().message);
    return {};
}

}

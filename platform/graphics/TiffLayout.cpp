#include "platform/graphics/TiffLayout.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tifflayout {

namespace {

constexpr size_t kEntryBytes = 12;
// More than any camera's file holds (a DNG: its picture, a preview or two, their chain): a file naming more is
// damaged or made to keep a reader walking.
constexpr size_t kMostDirectories = 32;
// A picture's strips or tiles: a 48 MP picture in one row a strip has 6048, in 16-pixel tiles 190,000.
constexpr uint64_t kMostPieces = uint64_t(1) << 20;
// Larger than any side a picture of ours has, small enough that no size computed from it overflows.
constexpr uint64_t kLargestSide = uint64_t(1) << 20;

enum Tag : uint16_t {
    ImageWidth = 256,
    ImageLength = 257,
    BitsPerSample = 258,
    Compression = 259,
    StripOffsets = 273,
    SamplesPerPixel = 277,
    RowsPerStrip = 278,
    StripByteCounts = 279,
    PlanarConfiguration = 284,
    TileWidth = 322,
    TileLength = 323,
    TileOffsets = 324,
    TileByteCounts = 325,
    SubIFDs = 330,
    DNGVersion = 50706,
};

// The bytes a value of the type takes; 0 for a type the standards do not name, which readers pass over.
uint64_t typeBytes(uint16_t type)
{
    switch (type) {
    case 1:
    case 2:
    case 6:
    case 7: return 1;   // BYTE, ASCII, SBYTE, UNDEFINED
    case 3:
    case 8: return 2;   // SHORT, SSHORT
    case 4:
    case 9:
    case 11:
    case 13: return 4;   // LONG, SLONG, FLOAT, IFD
    case 5:
    case 10:
    case 12: return 8;   // RATIONAL, SRATIONAL, DOUBLE
    default: return 0;
    }
}

// The bytes a number of the type takes: SHORT, LONG or IFD; 0 for a type that holds no such number.
int numberBytes(uint16_t type) { return type == 3 ? 2 : (type == 4 || type == 13) ? 4 : 0; }

uint64_t numberOf(const uint8_t* bytes, int size, bool little)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= uint64_t(bytes[little ? i : size - 1 - i]) << (8 * i);
    return value;
}

// An entry as its directory's table holds it.
struct TableEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    std::array<uint8_t, 4> value{};   // the value itself when it fits, else its offset
    uint64_t valueAt = 0;             // where that value lies in the file
};

class Reader {
public:
    explicit Reader(const ReadBytes& read) : m_read(read) {}

    // The header's signature and the first directory's offset.
    std::optional<uint32_t> header()
    {
        uint8_t head[8];
        if (!m_read(0, head, sizeof head))
            return std::nullopt;
        static constexpr uint8_t little[4] = {'I', 'I', 42, 0};
        static constexpr uint8_t big[4] = {'M', 'M', 0, 42};
        if (std::memcmp(head, little, 4) != 0 && std::memcmp(head, big, 4) != 0)
            return std::nullopt;
        m_little = head[0] == 'I';
        return number(head + 4, 4);
    }

    uint32_t number(const uint8_t* bytes, int size) const { return uint32_t(numberOf(bytes, size, m_little)); }

    // The entries of the directory at `offset`, the first `most` of them; none when they are not in the file.
    std::optional<std::vector<TableEntry>> entries(uint64_t offset, uint64_t most = UINT16_MAX)
    {
        uint8_t count[2];
        if (!m_read(offset, count, sizeof count))
            return std::nullopt;
        std::vector<uint8_t> table(std::min<uint64_t>(number(count, 2), most) * kEntryBytes);
        if (!table.empty() && !m_read(offset + 2, table.data(), table.size()))
            return std::nullopt;
        std::vector<TableEntry> read(table.size() / kEntryBytes);
        for (size_t i = 0; i < read.size(); ++i) {
            const uint8_t* raw = table.data() + i * kEntryBytes;
            read[i] = {uint16_t(number(raw, 2)),
                       uint16_t(number(raw + 2, 2)),
                       number(raw + 4, 4),
                       {},
                       offset + 2 + i * kEntryBytes + 8};
            std::memcpy(read[i].value.data(), raw + 8, 4);
        }
        return read;
    }

    // The offset of the directory after the one at `offset` of `entries` (0: none); none when it is not in the file.
    std::optional<uint32_t> next(uint64_t offset, size_t entries)
    {
        uint8_t bytes[4];
        if (!m_read(offset + 2 + entries * kEntryBytes, bytes, sizeof bytes))
            return std::nullopt;
        return number(bytes, 4);
    }

    uint32_t offsetOf(const TableEntry& entry) const { return number(entry.value.data(), 4); }

    // The directory of these entries, each with where its values lie as LibRaw takes it.
    Directory directory(size_t index, const std::vector<TableEntry>& table) const
    {
        std::vector<Directory::Entry> listed;
        listed.reserve(table.size());
        for (const TableEntry& entry : table) {
            const bool inPlace = uint64_t(entry.count) * std::max<uint64_t>(typeBytes(entry.type), 1) <= 4;
            listed.push_back({entry.tag, entry.type, entry.count, inPlace ? entry.valueAt : offsetOf(entry)});
        }
        return Directory(m_read, m_little, index, std::move(listed));
    }

    // The sub-directories the entry names, as any reader may take them: its numbers, and as LibRaw reads them whatever
    // their type, 4 bytes each from where its values lie; at most kMostDirectories of each.
    std::vector<uint64_t> subDirectories(const Directory& directory, const Directory::Entry& entry)
    {
        std::vector<uint64_t> offsets = directory.numbers(entry).value_or(std::vector<uint64_t>{});
        offsets.resize(std::min(offsets.size(), kMostDirectories));
        for (uint64_t i = 0; i < std::min<uint64_t>(entry.count, kMostDirectories); ++i) {
            uint8_t bytes[4];
            if (m_read(entry.valuesAt + i * 4, bytes, sizeof bytes))
                offsets.push_back(number(bytes, 4));
        }
        return offsets;
    }

private:
    const ReadBytes& m_read;
    bool m_little = true;
};

Error damaged(const std::string& what) { return makeError(what); }

Error tooManyDirectories()
{
    return damaged("more than " + std::to_string(kMostDirectories) + " directories, more than any camera's file holds");
}

// The first number of the directory's entry of `tag`, or `otherwise` when it has none.
std::optional<uint64_t> first(const Directory& directory, uint16_t tag, uint64_t otherwise)
{
    return directory.find(tag) ? directory.firstNumber(tag) : otherwise;
}

}

const Directory::Entry* Directory::find(uint16_t tag) const
{
    for (const Entry& entry : m_entries)
        if (entry.tag == tag)
            return &entry;
    return nullptr;
}

std::optional<std::vector<uint64_t>> Directory::numbers(const Entry& entry) const
{
    const int size = numberBytes(entry.type);
    if (size == 0 || entry.count > kMostPieces)
        return std::nullopt;
    std::vector<uint8_t> bytes(size_t(entry.count) * size_t(size));
    if (!bytes.empty() && !m_read(entry.valuesAt, bytes.data(), bytes.size()))
        return std::nullopt;
    std::vector<uint64_t> values(entry.count);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = numberOf(bytes.data() + i * size_t(size), size, m_little);
    return values;
}

std::optional<uint64_t> Directory::firstNumber(uint16_t tag) const
{
    const Entry* entry = find(tag);
    const int size = entry ? numberBytes(entry->type) : 0;
    if (size == 0 || entry->count == 0)
        return std::nullopt;
    return leadingNumber(*entry, size);
}

std::optional<uint64_t> Directory::leadingNumber(const Entry& entry, int size) const
{
    uint8_t bytes[4];
    if (size < 1 || size > 4 || !m_read(entry.valuesAt, bytes, size_t(size)))
        return std::nullopt;
    return numberOf(bytes, size, m_little);
}

std::vector<uint8_t> Directory::bytes(const Entry& entry, size_t most) const
{
    std::vector<uint8_t> values(std::min<size_t>(entry.count, most));
    if (values.empty() || m_read(entry.valuesAt, values.data(), values.size()))
        return values;
    // Cut by the file's end: a byte at a time, what lies past it given as LibRaw is given it, zeros.
    for (size_t i = 0; i < values.size(); ++i)
        if (!m_read(entry.valuesAt + i, &values[i], 1))
            values[i] = 0;
    return values;
}

Result<void> checkPicture(const Directory& directory, uint64_t fileBytes)
{
    const bool tiled = directory.find(TileOffsets) != nullptr;
    const Directory::Entry* offsetsEntry = directory.find(tiled ? TileOffsets : StripOffsets);
    const Directory::Entry* countsEntry = directory.find(tiled ? TileByteCounts : StripByteCounts);
    const std::string where = "directory " + std::to_string(directory.index() + 1);
    if (!offsetsEntry && !countsEntry)
        return {};
    if (!offsetsEntry || !countsEntry)
        return damaged(where + " places a picture without both its offsets and its byte counts");
    const std::optional<std::vector<uint64_t>> offsets = directory.numbers(*offsetsEntry);
    const std::optional<std::vector<uint64_t>> counts = directory.numbers(*countsEntry);
    if (!offsets || !counts || offsets->size() != counts->size() || offsets->empty())
        return damaged(where + ": its picture's offsets and byte counts do not read as a list of each");
    const char* piece = tiled ? "tile " : "strip ";
    for (size_t i = 0; i < offsets->size(); ++i)
        if ((*offsets)[i] > fileBytes || (*counts)[i] > fileBytes - (*offsets)[i])
            return damaged(where + ": " + piece + std::to_string(i + 1) + " of " + std::to_string(offsets->size())
                           + " runs past the end of the file of " + std::to_string(fileBytes) + " bytes");

    if (first(directory, Compression, 1) != std::optional<uint64_t>(1))
        return {};   // compressed samples: their decoder tells whether they are whole
    const std::optional<uint64_t> width = first(directory, ImageWidth, 0);
    const std::optional<uint64_t> height = first(directory, ImageLength, 0);
    const std::optional<uint64_t> bits = first(directory, BitsPerSample, 1);
    const std::optional<uint64_t> samples = first(directory, SamplesPerPixel, 1);
    const std::optional<uint64_t> planar = first(directory, PlanarConfiguration, 1);
    if (!width || !height || !bits || !samples || !planar || *width == 0 || *height == 0 || *width > kLargestSide
        || *height > kLargestSide || *bits == 0 || *bits > 64 || *samples == 0 || *samples > 16)
        return damaged(where + ": its picture's size and samples do not read as a picture's");
    // Separate planes are pictures of one sample each, one after the other.
    const uint64_t planes = *planar == 2 ? *samples : 1;
    const uint64_t pixelBits = *bits * (*planar == 2 ? 1 : *samples);
    uint64_t across = 1, down = 1, pieceWidth = *width, pieceRows = *height;
    if (tiled) {
        const std::optional<uint64_t> tileWidth = first(directory, TileWidth, 0);
        const std::optional<uint64_t> tileLength = first(directory, TileLength, 0);
        if (!tileWidth || !tileLength || *tileWidth == 0 || *tileLength == 0 || *tileWidth > kLargestSide
            || *tileLength > kLargestSide)
            return damaged(where + ": its tiles' size does not read");
        pieceWidth = *tileWidth;
        pieceRows = *tileLength;
        across = (*width + pieceWidth - 1) / pieceWidth;
        down = (*height + pieceRows - 1) / pieceRows;
    } else {
        const std::optional<uint64_t> rows = first(directory, RowsPerStrip, *height);
        if (!rows || *rows == 0)
            return damaged(where + ": its rows a strip do not read");
        pieceRows = std::min(*rows, *height);
        down = (*height + pieceRows - 1) / pieceRows;
    }
    const uint64_t perPlane = across * down;
    if (offsets->size() < perPlane * planes)
        return damaged(where + ": " + std::to_string(offsets->size()) + " " + piece + "offsets for a picture of "
                       + std::to_string(perPlane * planes));
    const uint64_t rowBytes = (pieceWidth * pixelBits + 7) / 8;
    for (uint64_t i = 0; i < perPlane * planes; ++i) {
        // A strip holds the rows left at the foot of the picture; a tile is whole however far it reaches past it.
        const uint64_t rows = tiled ? pieceRows : std::min(pieceRows, *height - (i % perPlane) * pieceRows);
        if ((*counts)[i] < rowBytes * rows)
            return damaged(where + ": " + piece + std::to_string(i + 1) + " holds " + std::to_string((*counts)[i])
                           + " bytes of the " + std::to_string(rowBytes * rows) + " its rows take");
    }
    return {};
}

Kind kindOf(const ReadBytes& read)
{
    Reader reader(read);
    const std::optional<uint32_t> directory = reader.header();
    if (!directory)
        return Kind::NotTiff;
    const std::optional<std::vector<TableEntry>> entries = reader.entries(*directory);
    if (!entries)
        return Kind::NotTiff;
    return reader.directory(0, *entries).find(DNGVersion) ? Kind::Dng : Kind::Tiff;
}

Result<void> everyDirectory(const ReadBytes& read, uint64_t fileBytes,
                            const std::function<Result<void>(const Directory&)>& acceptable)
{
    Reader reader(read);
    const std::optional<uint32_t> start = reader.header();
    std::vector<uint64_t> waiting;
    if (start)
        waiting.push_back(*start);
    std::set<uint64_t> seen;
    while (!waiting.empty()) {
        const uint64_t offset = waiting.back();
        waiting.pop_back();
        if (!seen.insert(offset).second)
            continue;
        if (seen.size() > kMostDirectories)
            return tooManyDirectories();
        // A directory that runs past the end is read as far as it goes, as LibRaw reads it (zeros after).
        const uint64_t within = offset + 2 <= fileBytes ? (fileBytes - offset - 2) / kEntryBytes : 0;
        const std::optional<std::vector<TableEntry>> entries = reader.entries(offset, within);
        if (!entries)
            continue;
        const Directory directory = reader.directory(seen.size() - 1, *entries);
        if (Result<void> taken = acceptable(directory); !taken)
            return taken;
        if (const std::optional<uint32_t> next = reader.next(offset, entries->size()); next && *next != 0)
            waiting.push_back(*next);
        if (const Directory::Entry* sub = directory.find(SubIFDs))
            for (const uint64_t subOffset : reader.subDirectories(directory, *sub))
                waiting.push_back(subOffset);
    }
    return {};
}

Result<void> checkPicturesInFile(const ReadBytes& read, uint64_t fileBytes)
{
    Reader reader(read);
    const std::optional<uint32_t> start = reader.header();
    if (!start)
        return damaged("the file does not start as a TIFF file");
    std::vector<uint64_t> waiting{*start};
    std::set<uint64_t> seen;
    while (!waiting.empty()) {
        const uint64_t offset = waiting.back();
        waiting.pop_back();
        if (!seen.insert(offset).second)
            return damaged("the directory at " + std::to_string(offset) + " is named twice");
        if (seen.size() > kMostDirectories)
            return tooManyDirectories();
        const std::optional<std::vector<TableEntry>> read = reader.entries(offset);
        const std::optional<uint32_t> next = read ? reader.next(offset, read->size()) : std::nullopt;
        if (!next)
            return damaged("the directory at " + std::to_string(offset) + " runs past the end of the file");
        for (const TableEntry& entry : *read) {
            const uint64_t bytes = uint64_t(entry.count) * typeBytes(entry.type);
            if (bytes > 4 && (reader.offsetOf(entry) > fileBytes || bytes > fileBytes - reader.offsetOf(entry)))
                return damaged("the values of tag " + std::to_string(entry.tag) + " run past the end of the file");
        }
        const Directory directory = reader.directory(seen.size() - 1, *read);
        if (Result<void> picture = checkPicture(directory, fileBytes); !picture)
            return picture;
        if (*next != 0)
            waiting.push_back(*next);
        if (const Directory::Entry* sub = directory.find(SubIFDs)) {
            const std::optional<std::vector<uint64_t>> subs = directory.numbers(*sub);
            if (!subs)
                return damaged("the sub-directories do not read");
            for (const uint64_t subOffset : *subs)
                waiting.push_back(subOffset);
        }
    }
    return {};
}

}

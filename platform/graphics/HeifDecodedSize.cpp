#include "platform/graphics/HeifDecodedSize.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/HeifBoxes.h"

namespace heif {

namespace {

using boxes::fourCC;
using boxes::refuse;

struct Size {
    int64_t width = 0;
    int64_t height = 0;

    int64_t pixels() const { return width * height; }
    bool operator==(const Size&) const = default;
};

uint64_t readBigEndian(std::span<const uint8_t> bytes, size_t offset, unsigned byteCount)
{
    if (offset > bytes.size() || byteCount > bytes.size() - offset)
        refuse("a picture description ends before its fields do");
    uint64_t value = 0;
    for (unsigned i = 0; i < byteCount; ++i)
        value = value << 8 | bytes[offset + i];
    return value;
}

// Bits of an HEVC parameter set, its emulation-prevention bytes taken out.
class BitReader {
public:
    explicit BitReader(std::span<const uint8_t> nal)
    {
        int zeros = 0;
        for (uint8_t byte : nal) {
            if (zeros >= 2 && byte == 3) {
                zeros = 0;
                continue;
            }
            zeros = byte == 0 ? zeros + 1 : 0;
            m_bytes.push_back(byte);
        }
    }

    uint32_t bits(unsigned count)
    {
        uint32_t value = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (m_position / 8 >= m_bytes.size())
                refuse("an HEVC parameter set ends before its fields do");
            value = value << 1 | ((m_bytes[m_position / 8] >> (7 - m_position % 8)) & 1u);
            ++m_position;
        }
        return value;
    }
    void skip(unsigned count) { bits(count); }
    uint32_t unsignedExpGolomb()
    {
        unsigned zeros = 0;
        while (bits(1) == 0)
            if (++zeros > 31)
                refuse("an HEVC parameter set with an endless number");
        return uint32_t((uint64_t(1) << zeros) - 1 + bits(zeros));
    }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

constexpr unsigned kSequenceParameterSet = 33;

// The picture size a sequence parameter set gives the decoder, the NAL unit header included.
Size sequenceParameterSetSize(std::span<const uint8_t> nal)
{
    BitReader reader(nal);
    reader.skip(16 + 4);
    unsigned subLayers = reader.bits(3);
    reader.skip(1 + 96);
    std::vector<std::pair<bool, bool>> present(subLayers);
    for (auto& [profile, level] : present) {
        profile = reader.bits(1);
        level = reader.bits(1);
    }
    if (subLayers > 0)
        reader.skip(2 * (8 - subLayers));
    for (auto [profile, level] : present)
        reader.skip((profile ? 88 : 0) + (level ? 8 : 0));
    reader.unsignedExpGolomb();
    if (reader.unsignedExpGolomb() == 3)
        reader.skip(1);
    int64_t width = reader.unsignedExpGolomb();
    return {width, reader.unsignedExpGolomb()};
}

bool isSequenceParameterSet(std::span<const uint8_t> nal)
{
    return !nal.empty() && (nal[0] >> 1 & 0x3F) == kSequenceParameterSet;
}

class Sizes {
public:
    Sizes(std::span<const uint8_t> file, const boxes::Meta& meta) : m_file(file), m_meta(meta) {}

    // Adds what decoding the item builds, itself and the pictures it is made of.
    void visit(uint32_t itemId, int depth)
    {
        if (depth > 3)
            refuse("pictures derived from pictures too deeply");
        const boxes::ItemInfo& item = itemInfo(itemId);
        if (item.type == fourCC("grid") || item.type == fourCC("iovl")) {
            // libheif writes a turned grid's declared size turned as well, so either way round is the same size.
            Size canvas = derivedCanvas(item);
            if (auto declared = declaredSize(itemId);
                !declared || (*declared != canvas && *declared != Size{canvas.height, canvas.width}))
                refuse("a derived picture of " + describe(canvas) + " declares "
                       + (declared ? describe(*declared) : std::string("no size")));
            add(canvas);
        } else if (item.type != fourCC("iden")) {
            add(codedSize(item));
            return;
        }
        for (uint32_t input : inputs(itemId))
            visit(input, depth + 1);
    }

    int64_t totalPixels() const { return m_total; }

private:
    static std::string describe(Size size)
    {
        return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
    }

    void add(Size size)
    {
        if (auto checked = decodelimits::checkPictureSize("HEIC", size.width, size.height); !checked)
            refuse(checked.error().message);
        m_total += size.pixels();
    }

    const boxes::ItemInfo& itemInfo(uint32_t itemId) const
    {
        auto found = std::find_if(m_meta.items.begin(), m_meta.items.end(),
                                  [&](const boxes::ItemInfo& item) { return item.id == itemId; });
        if (found == m_meta.items.end())
            refuse("a picture is made of an item that is not described");
        return *found;
    }

    std::vector<uint32_t> inputs(uint32_t itemId) const
    {
        std::vector<uint32_t> all;
        for (const boxes::Reference& reference : m_meta.references)
            if (reference.type == fourCC("dimg") && reference.from == itemId)
                all.insert(all.end(), reference.to.begin(), reference.to.end());
        return all;
    }

    plist::Data bytesOf(uint32_t itemId) const
    {
        for (const boxes::Location& location : m_meta.locations)
            if (location.itemId == itemId)
                return boxes::itemBytes(m_file, m_meta, location);
        refuse("a picture whose bytes are not located");
    }

    std::vector<std::span<const uint8_t>> properties(uint32_t itemId, boxes::FourCC type) const
    {
        std::vector<std::span<const uint8_t>> found;
        for (const boxes::ItemAssociations& entry : m_meta.associations) {
            if (entry.itemId != itemId)
                continue;
            for (const boxes::Association& association : entry.associations) {
                if (association.index == 0)
                    continue;
                const boxes::Property& property = m_meta.properties[association.index - 1];
                if (property.type != type)
                    continue;
                std::span<const uint8_t> box(property.box);
                size_t header = readBigEndian(box, 0, 4) == 1 ? 16 : 8;
                found.push_back(box.subspan(std::min(header, box.size())));
            }
        }
        return found;
    }

    std::optional<Size> declaredSize(uint32_t itemId) const
    {
        auto spatialExtents = properties(itemId, fourCC("ispe"));
        if (spatialExtents.empty())
            return std::nullopt;
        return Size{int64_t(readBigEndian(spatialExtents.front(), 4, 4)),
                    int64_t(readBigEndian(spatialExtents.front(), 8, 4))};
    }

    // A grid: version, flags, rows - 1, columns - 1, then the size; an overlay: version, flags, four 16-bit fill
    // values, then the size. Flag 1 makes the size's fields 32 bits.
    Size derivedCanvas(const boxes::ItemInfo& item) const
    {
        plist::Data data = bytesOf(item.id);
        size_t sizeAt = item.type == fourCC("grid") ? 4 : 10;
        unsigned fieldBytes = readBigEndian(data, 1, 1) & 1 ? 4 : 2;
        return {int64_t(readBigEndian(data, sizeAt, fieldBytes)),
                int64_t(readBigEndian(data, sizeAt + fieldBytes, fieldBytes))};
    }

    // The larger of the declared size and every size an HEVC parameter set of the picture states, in its
    // configuration or among its coded bytes, since the decoder builds what the last of those says.
    Size codedSize(const boxes::ItemInfo& item) const
    {
        Size size = declaredSize(item.id).value_or(Size{});
        auto grow = [&](Size other) {
            size.width = std::max(size.width, other.width);
            size.height = std::max(size.height, other.height);
        };
        if (item.type != fourCC("hvc1"))
            return size;
        auto configurations = properties(item.id, fourCC("hvcC"));
        if (configurations.empty())
            refuse("an HEVC picture without its configuration");
        std::span<const uint8_t> configuration = configurations.front();
        unsigned lengthBytes = unsigned(readBigEndian(configuration, 21, 1) & 3) + 1;
        size_t arrays = readBigEndian(configuration, 22, 1), position = 23;
        for (size_t a = 0; a < arrays; ++a) {
            size_t count = readBigEndian(configuration, position + 1, 2);
            position += 3;
            for (size_t n = 0; n < count; ++n) {
                size_t length = readBigEndian(configuration, position, 2);
                auto nal = configuration.subspan(std::min(position + 2, configuration.size()));
                if (length > nal.size())
                    refuse("an HEVC configuration ends before its parameter sets do");
                if (isSequenceParameterSet(nal.first(length)))
                    grow(sequenceParameterSetSize(nal.first(length)));
                position += 2 + length;
            }
        }
        plist::Data coded = bytesOf(item.id);
        std::span<const uint8_t> rest(coded);
        while (rest.size() >= lengthBytes) {
            size_t length = readBigEndian(rest, 0, lengthBytes);
            rest = rest.subspan(lengthBytes);
            if (length > rest.size())
                break;
            if (isSequenceParameterSet(rest.first(length)))
                grow(sequenceParameterSetSize(rest.first(length)));
            rest = rest.subspan(length);
        }
        return size;
    }

    std::span<const uint8_t> m_file;
    const boxes::Meta& m_meta;
    int64_t m_total = 0;
};

// The file up to the end of its last whole top-level box: libheif reads no further, and bytes after it (padding
// some writers leave) are no reason to refuse the picture.
std::span<const uint8_t> wholeBoxes(std::span<const uint8_t> file)
{
    size_t end = 0;
    while (file.size() - end >= 8) {
        uint64_t size = readBigEndian(file, end, 4);
        if (size == 0)
            return file;
        if (size == 1) {
            if (file.size() - end < 16)
                break;
            size = readBigEndian(file, end + 8, 8);
        }
        if (size < 8 || size > file.size() - end)
            break;
        end += size_t(size);
    }
    return file.first(end);
}

}

Result<void> checkDecodedSize(std::span<const uint8_t> file)
{
    try {
        file = wholeBoxes(file);
        auto layout = boxes::readLayout(file);
        Sizes sizes(file, layout.meta);
        sizes.visit(layout.meta.primary, 0);
        // A grid's tiles overhang its canvas by their padding; together they may not decode to more than the
        // limit again.
        if (sizes.totalPixels() > 2 * decodelimits::kMaxPixels)
            refuse("HEIC pictures decoding to " + std::to_string(sizes.totalPixels() / 1'000'000)
                   + " megapixels together");
        return {};
    } catch (const boxes::Refusal& refusal) {
        return makeError("HEIC picture not decoded: " + refusal.reason);
    }
}

}

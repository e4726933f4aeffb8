#include "platform/graphics/HeifDecodedSize.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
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

// What decoding builds, found once per item: a grid listing the same tile a thousand times, or a thousand
// references to a grid that lists another thousand, costs one look at each item and one addition per reference,
// and the sum is refused as soon as it passes the limit instead of after every path through the references.
class Sizes {
public:
    Sizes(std::span<const uint8_t> file, const boxes::Meta& meta) : m_file(file), m_meta(meta)
    {
        for (const boxes::ItemInfo& item : meta.items)
            m_items.emplace(item.id, &item);
        for (const boxes::Location& location : meta.locations)
            m_locations.emplace(location.itemId, &location);
        for (const boxes::ItemAssociations& entry : meta.associations)
            m_associations[entry.itemId].push_back(&entry);
        for (const boxes::Reference& reference : meta.references)
            if (reference.type == fourCC("dimg"))
                m_inputs[reference.from].insert(m_inputs[reference.from].end(), reference.to.begin(),
                                                reference.to.end());
    }

    // Every item's pictures held to the depth limit, the primary's or not, before anything else looks at them:
    // libheif follows the references of every item as it opens the file (a chain thousands deep keeps it busy
    // for minutes), and the sizes below need not look deeper than the limit.
    void checkDepthOfEveryItem()
    {
        for (const auto& [itemId, inputs] : m_inputs)
            levelsBelow(itemId, 0);
    }

    // The pixels decoding the item builds, itself and the pictures it is made of as often as it uses them. Only
    // after checkDepthOfEveryItem, which bounds how deep this goes.
    int64_t decodedPixels(uint32_t itemId)
    {
        if (auto known = m_decoded.find(itemId); known != m_decoded.end())
            return known->second;
        const boxes::ItemInfo& item = itemInfo(itemId);
        // Every picture decoded, the primary too, is of a kind libheif takes for a picture: a derived picture made
        // of any other item trips an assertion in libheif that ends the process.
        if (!isPictureType(item.type))
            refuse("a picture is made of an item of a kind that is no picture");
        int64_t pixels = 0;
        if (item.type == fourCC("grid") || item.type == fourCC("iovl")) {
            // libheif writes a turned grid's declared size turned as well, so either way round is the same size.
            Size canvas = derivedCanvas(item);
            if (auto declared = declaredSize(itemId);
                !declared || (*declared != canvas && *declared != Size{canvas.height, canvas.width}))
                refuse("a derived picture of " + describe(canvas) + " declares "
                       + (declared ? describe(*declared) : std::string("no size")));
            pixels = checkedPixels(canvas);
        } else if (item.type != fourCC("iden")) {
            pixels = checkedPixels(codedSize(item));
            m_decoded.emplace(itemId, pixels);
            return pixels;
        }
        if (auto inputs = m_inputs.find(itemId); inputs != m_inputs.end())
            for (uint32_t input : inputs->second)
                pixels = withinTotal(pixels + decodedPixels(input));
        m_decoded.emplace(itemId, pixels);
        return pixels;
    }

private:
    static constexpr int kMaxDepth = 3;
    // A grid's tiles overhang its canvas by their padding; together they may not decode to more than the limit
    // again.
    static constexpr int64_t kMaxTotalPixels = 2 * decodelimits::kMaxPixels;

    // How many levels of pictures the item is made of, found once per item; refused where an item is reached
    // more than the limit deep, also when it was met before at a shallower place.
    int levelsBelow(uint32_t itemId, int depth)
    {
        if (auto known = m_levels.find(itemId); known != m_levels.end()) {
            if (depth + known->second > kMaxDepth)
                refuseDepth();
            return known->second;
        }
        if (depth > kMaxDepth)
            refuseDepth();
        int levels = 0;
        if (auto inputs = m_inputs.find(itemId); inputs != m_inputs.end())
            for (uint32_t input : inputs->second)
                levels = std::max(levels, 1 + levelsBelow(input, depth + 1));
        m_levels.emplace(itemId, levels);
        return levels;
    }

    static bool isPictureType(boxes::FourCC type)
    {
        constexpr boxes::FourCC pictures[] = {fourCC("hvc1"), fourCC("av01"), fourCC("grid"), fourCC("iden"),
                                              fourCC("iovl")};
        return std::find(std::begin(pictures), std::end(pictures), type) != std::end(pictures);
    }

    [[noreturn]] static void refuseDepth() { refuse("pictures derived from pictures too deeply"); }

    static std::string describe(Size size)
    {
        return std::to_string(size.width) + " x " + std::to_string(size.height) + " pixels";
    }

    static int64_t checkedPixels(Size size)
    {
        if (auto checked = decodelimits::checkPictureSize("HEIC", size.width, size.height); !checked)
            refuse(checked.error().message);
        return size.pixels();
    }

    // Every term is at most the limit, so a sum checked at each step never overflows.
    static int64_t withinTotal(int64_t pixels)
    {
        if (pixels > kMaxTotalPixels)
            refuse("HEIC pictures decoding to more than " + std::to_string(kMaxTotalPixels / 1'000'000)
                   + " megapixels together");
        return pixels;
    }

    const boxes::ItemInfo& itemInfo(uint32_t itemId) const
    {
        auto found = m_items.find(itemId);
        if (found == m_items.end())
            refuse("a picture is made of an item that is not described");
        return *found->second;
    }

    plist::Data bytesOf(uint32_t itemId) const
    {
        auto found = m_locations.find(itemId);
        if (found == m_locations.end())
            refuse("a picture whose bytes are not located");
        return boxes::itemBytes(m_file, m_meta, *found->second);
    }

    std::vector<std::span<const uint8_t>> properties(uint32_t itemId, boxes::FourCC type) const
    {
        std::vector<std::span<const uint8_t>> found;
        auto entries = m_associations.find(itemId);
        if (entries == m_associations.end())
            return found;
        for (const boxes::ItemAssociations* entry : entries->second) {
            for (const boxes::Association& association : entry->associations) {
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
    std::unordered_map<uint32_t, const boxes::ItemInfo*> m_items;
    std::unordered_map<uint32_t, const boxes::Location*> m_locations;
    std::unordered_map<uint32_t, std::vector<const boxes::ItemAssociations*>> m_associations;
    std::unordered_map<uint32_t, std::vector<uint32_t>> m_inputs;
    std::unordered_map<uint32_t, int64_t> m_decoded;   // the pixels of each item sized so far
    std::unordered_map<uint32_t, int> m_levels;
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
        sizes.checkDepthOfEveryItem();
        sizes.decodedPixels(layout.meta.primary);
        return {};
    } catch (const boxes::Refusal& refusal) {
        return makeError("HEIC picture not decoded: " + refusal.reason);
    }
}

}

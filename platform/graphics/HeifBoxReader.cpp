// Reading a HEIF file's box tree into the editor's model (HeifBoxes.h): the top-level boxes and the one meta
// box with its items, their locations, references and properties. Everything the editor does not fully
// understand is refused here, before any edit starts.

#include <algorithm>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics/HeifBoxes.h"

namespace heif::boxes {

namespace {

// Renders a box type's four bytes, high byte first, for refusal messages. Bytes outside printable
// ASCII show as '?', so 'meta' stays "meta".
std::string nameOf(FourCC type)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char(type >> shift);
        name += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return name;
}

// A big-endian cursor over one span. Every read that would pass the span's end refuses instead, so
// a short or lying box cannot be read beyond.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    size_t remaining() const { return m_bytes.size() - m_position; }

    // Bytes are joined high byte first, so 00 00 01 02 read as four bytes gives 258. A count of 0
    // reads nothing and gives 0, which item locations rely on for fields of size 0.
    uint64_t read(unsigned byteCount)
    {
        if (byteCount > remaining())
            refuse("a box ends before its fields do");
        uint64_t value = 0;
        for (unsigned i = 0; i < byteCount; ++i)
            value = value << 8 | m_bytes[m_position++];
        return value;
    }
    uint8_t u8() { return uint8_t(read(1)); }
    uint16_t u16() { return uint16_t(read(2)); }
    uint32_t u24() { return uint32_t(read(3)); }
    uint32_t u32() { return uint32_t(read(4)); }
    uint64_t u64() { return read(8); }

    // Reads up to the terminating zero byte and steps past it; text without one is refused.
    std::string cString()
    {
        auto rest = m_bytes.subspan(m_position);
        auto end = std::find(rest.begin(), rest.end(), uint8_t(0));
        if (end == rest.end())
            refuse("a text field has no end");
        std::string text(rest.begin(), end);
        m_position += text.size() + 1;
        return text;
    }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_position = 0;
};

// The boxes laid end to end over bytes [begin, end) of the file. Only a top-level box may run to the end of
// the file by a size of 0.
std::vector<Box> readBoxes(std::span<const uint8_t> file, size_t begin, size_t end, bool topLevel)
{
    std::vector<Box> boxes;
    size_t position = begin;
    while (position < end) {
        // The reader covers only what is left of the range, so a header cut short by the range's
        // end is refused.
        Reader reader(file.subspan(position, end - position));
        Box box;
        box.start = position;
        uint64_t size = reader.u32();
        box.type = reader.u32();
        box.headerSize = 8;
        // Size 1 means a 64-bit size follows the type, which makes the header 16 bytes.
        if (size == 1) {
            size = reader.u64();
            box.headerSize = 16;
        } else if (size == 0) {
            if (!topLevel)
                refuse("the box '" + nameOf(box.type) + "' inside another claims the rest of the file");
            // Size 0 stretches the box to the end of the range; at the top level that is the
            // file's end.
            size = end - position;
        }
        // A size smaller than its own header, or larger than what is left, is refused. This also
        // makes every box advance the position by at least its header.
        if (size < box.headerSize || size > end - position)
            refuse("the size of the box '" + nameOf(box.type) + "' does not fit where it stands");
        box.size = size_t(size);
        boxes.push_back(box);
        position += box.size;
    }
    return boxes;
}

std::span<const uint8_t> payloadOf(std::span<const uint8_t> file, const Box& box)
{
    // The bytes after the header; readBoxes checked that the box fits.
    return file.subspan(box.payloadStart(), box.size - box.headerSize);
}

// A full box starts with one version byte and 24 bits of flags.
uint8_t readFullBoxHeader(Reader& reader, uint32_t* flags = nullptr)
{
    uint8_t version = reader.u8();
    uint32_t value = reader.u24();
    if (flags)
        *flags = value;
    return version;
}

void readHandler(std::span<const uint8_t> payload)
{
    Reader reader(payload);
    readFullBoxHeader(reader);
    // Skips the four pre-defined bytes that come before the handler type.
    reader.u32();
    if (reader.u32() != fourCC("pict"))
        refuse("the meta box does not describe pictures");
}

uint32_t readPrimary(std::span<const uint8_t> payload)
{
    Reader reader(payload);
    uint8_t version = readFullBoxHeader(reader);
    // Version 0 stores the item number in 16 bits; later versions use 32.
    return version == 0 ? reader.u16() : reader.u32();
}

void readLocations(std::span<const uint8_t> payload, Meta& meta)
{
    Reader reader(payload);
    meta.ilocVersion = readFullBoxHeader(reader);
    if (meta.ilocVersion > 2)
        refuse("item locations of an unknown version");
    // The high nibble gives the offset size and the low nibble the length size, both in bytes.
    uint8_t sizes = reader.u8();
    unsigned offsetSize = sizes >> 4, lengthSize = sizes & 15;
    uint8_t moreSizes = reader.u8();
    // The index size exists only in versions 1 and 2; in version 0 those four bits are reserved.
    unsigned baseOffsetSize = moreSizes >> 4, indexSize = meta.ilocVersion > 0 ? moreSizes & 15u : 0u;
    for (unsigned size : {offsetSize, lengthSize, baseOffsetSize})
        if (size != 0 && size != 4 && size != 8)
            refuse("item locations with a field size of " + std::to_string(size));
    if (indexSize != 0)
        refuse("item locations with extent indexes");
    // Version 2 widens the count and the item numbers to 32 bits.
    uint32_t count = meta.ilocVersion < 2 ? reader.u16() : reader.u32();
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        Location location;
        location.itemId = meta.ilocVersion < 2 ? reader.u16() : reader.u32();
        if (!seen.insert(location.itemId).second)
            refuse("an item located twice");
        // The construction method is the low four bits of a 16-bit field present from version 1;
        // version 0 leaves the Location's default.
        if (meta.ilocVersion > 0)
            location.method = reader.u16() & 15;
        // Method 0 points into the file and method 1 into the meta box's item data; any other
        // method is refused.
        if (location.method > 1)
            refuse("an item whose bytes lie in another item");
        // A nonzero data reference index points to data outside this file.
        if (reader.u16() != 0)
            refuse("an item whose bytes lie in another file");
        // A base offset size of 0 reads as base 0.
        uint64_t base = reader.read(baseOffsetSize);
        uint16_t extentCount = reader.u16();
        for (uint16_t e = 0; e < extentCount; ++e) {
            Extent extent;
            extent.offset = reader.read(offsetSize);
            extent.length = reader.read(lengthSize);
            if (extent.length == 0)
                refuse("an item extent of unstated length");
            // Keeps offset plus base within 64 bits; with a base of 1000, an offset of 24 becomes
            // 1024.
            if (extent.offset > std::numeric_limits<uint64_t>::max() - base)
                refuse("an item extent past any file");
            extent.offset += base;
            location.extents.push_back(extent);
        }
        meta.locations.push_back(std::move(location));
    }
}

void readItemInfos(std::span<const uint8_t> file, const Box& iinf, Meta& meta)
{
    Reader reader(payloadOf(file, iinf));
    meta.iinfVersion = readFullBoxHeader(reader);
    uint32_t count = meta.iinfVersion == 0 ? reader.u16() : reader.u32();
    // Entries follow the 4-byte full box header and the count, which takes 2 bytes in version 0
    // and 4 after that.
    size_t entriesStart = iinf.payloadStart() + 4 + (meta.iinfVersion == 0 ? 2 : 4);
    auto entries = readBoxes(file, entriesStart, iinf.end(), false);
    if (entries.size() != count)
        refuse("the item list holds another number of items than it says");
    std::set<uint32_t> seen;
    for (const Box& entry : entries) {
        if (entry.type != fourCC("infe"))
            refuse("the item list holds a '" + nameOf(entry.type) + "' box");
        Reader fields(payloadOf(file, entry));
        uint8_t version = readFullBoxHeader(fields);
        if (version < 2 || version > 3)
            refuse("an item description of version " + std::to_string(version));
        ItemInfo item;
        item.id = version == 2 ? fields.u16() : fields.u32();
        // Skips the protection index.
        fields.u16();
        item.type = fields.u32();
        // The item name is read and dropped. Only mime items carry a content type after it.
        fields.cString();
        if (item.type == fourCC("mime"))
            item.contentType = fields.cString();
        if (!seen.insert(item.id).second)
            refuse("two items with one number");
        auto bytes = file.subspan(entry.start, entry.size);
        // The whole infe box, header included, is kept as bytes.
        item.box.assign(bytes.begin(), bytes.end());
        meta.items.push_back(std::move(item));
    }
}

void readReferences(std::span<const uint8_t> file, const Box& iref, Meta& meta)
{
    Reader header(payloadOf(file, iref));
    meta.irefVersion = readFullBoxHeader(header);
    if (meta.irefVersion > 1)
        refuse("item references of an unknown version");
    unsigned idSize = meta.irefVersion == 0 ? 2 : 4;
    // Each child box is one reference. Its type is the reference kind, followed by the from item,
    // a 16-bit count and that many to items. Item numbers are 16 bits wide in version 0 and 32 in
    // version 1.
    for (const Box& box : readBoxes(file, iref.payloadStart() + 4, iref.end(), false)) {
        Reader reader(payloadOf(file, box));
        Reference reference;
        reference.type = box.type;
        reference.from = uint32_t(reader.read(idSize));
        uint16_t count = reader.u16();
        for (uint16_t i = 0; i < count; ++i)
            reference.to.push_back(uint32_t(reader.read(idSize)));
        meta.references.push_back(std::move(reference));
    }
}

void readAssociations(std::span<const uint8_t> payload, Meta& meta)
{
    Reader reader(payload);
    meta.ipmaVersion = readFullBoxHeader(reader, &meta.ipmaFlags);
    if (meta.ipmaVersion > 1)
        refuse("property associations of an unknown version");
    uint32_t count = reader.u32();
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        ItemAssociations entry;
        entry.itemId = meta.ipmaVersion == 0 ? reader.u16() : reader.u32();
        if (!seen.insert(entry.itemId).second)
            refuse("an item's properties associated twice");
        uint8_t associationCount = reader.u8();
        for (uint8_t a = 0; a < associationCount; ++a) {
            Association association;
            // Flag bit 0 selects 16-bit associations, an essential bit plus a 15-bit index, over
            // 8-bit ones, one bit plus seven. For example, the byte 0x83 is essential with index
            // 3.
            if (meta.ipmaFlags & 1) {
                uint16_t value = reader.u16();
                association = {bool(value >> 15), uint32_t(value & 0x7FFF)};
            } else {
                uint8_t value = reader.u8();
                association = {bool(value >> 7), uint32_t(value & 0x7F)};
            }
            // Indexes count from 1, with 0 meaning no property, so an index equal to the number of
            // properties names the last one. The properties must therefore be read before the
            // associations.
            if (association.index > meta.properties.size())
                refuse("an item associated with a property that is not there");
            entry.associations.push_back(association);
        }
        meta.associations.push_back(std::move(entry));
    }
}

void readProperties(std::span<const uint8_t> file, const Box& iprp, Meta& meta)
{
    std::optional<Box> container, associations;
    // Both boxes are collected before either is read. This lets the associations be checked
    // against the properties whichever box comes first in the file.
    for (const Box& box : readBoxes(file, iprp.payloadStart(), iprp.end(), false)) {
        std::optional<Box>* slot = box.type == fourCC("ipco") ? &container
            : box.type == fourCC("ipma")                      ? &associations
                                                              : nullptr;
        if (!slot)
            refuse("the item properties hold a '" + nameOf(box.type) + "' box");
        if (*slot)
            refuse("the item properties hold two '" + nameOf(box.type) + "' boxes");
        *slot = box;
    }
    if (!container || !associations)
        refuse("item properties without their container or associations");
    for (const Box& box : readBoxes(file, container->payloadStart(), container->end(), false)) {
        auto bytes = file.subspan(box.start, box.size);
        // Each property is kept as its type and its whole box bytes.
        meta.properties.push_back({box.type, plist::Data(bytes.begin(), bytes.end())});
    }
    readAssociations(payloadOf(file, *associations), meta);
}

Meta readMeta(std::span<const uint8_t> file, const Box& box)
{
    Meta meta;
    meta.box = box;
    Reader header(payloadOf(file, box));
    meta.version = readFullBoxHeader(header, &meta.flags);
    if (meta.version != 0)
        refuse("a meta box of an unknown version");
    // Children start after the 4-byte full box header.
    meta.children = readBoxes(file, box.payloadStart() + 4, box.end(), false);
    std::set<FourCC> seen;
    for (const Box& child : meta.children) {
        // A second box of any one type is refused, so each field filled below is set at most once.
        if (!seen.insert(child.type).second)
            refuse("the meta box holds two '" + nameOf(child.type) + "' boxes");
        auto payload = payloadOf(file, child);
        switch (child.type) {
        case fourCC("hdlr"): readHandler(payload); break;
        case fourCC("pitm"): meta.primary = readPrimary(payload); break;
        case fourCC("iloc"): readLocations(payload, meta); break;
        case fourCC("iinf"): readItemInfos(file, child, meta); break;
        case fourCC("iref"): readReferences(file, child, meta); break;
        case fourCC("iprp"): readProperties(file, child, meta); break;
        // A view into the file, valid only as long as the file's bytes are.
        case fourCC("idat"): meta.itemData = payload; break;
        // Other children stay in meta.children and are not read.
        default: break;
        }
    }
    // iref and idat may be absent; the other boxes are required.
    for (FourCC required : {fourCC("hdlr"), fourCC("pitm"), fourCC("iloc"), fourCC("iinf"), fourCC("iprp")})
        if (!seen.count(required))
            refuse("the meta box has no '" + nameOf(required) + "' box");
    if (std::none_of(meta.items.begin(), meta.items.end(),
                     [&](const ItemInfo& item) { return item.id == meta.primary; }))
        refuse("the primary item is not described");
    return meta;
}

}

Layout readLayout(std::span<const uint8_t> file)
{
    Layout layout;
    // Only top-level boxes may use size 0.
    layout.boxes = readBoxes(file, 0, file.size(), true);
    if (layout.boxes.empty() || layout.boxes.front().type != fourCC("ftyp"))
        refuse("the file does not start with a file type box");
    const Box* meta = nullptr;
    for (const Box& box : layout.boxes) {
        if (box.type != fourCC("meta"))
            continue;
        if (meta)
            refuse("the file has two meta boxes");
        // A pointer into layout.boxes, which is not changed after this point.
        meta = &box;
    }
    if (!meta)
        refuse("the file has no meta box");
    layout.meta = readMeta(file, *meta);
    // Every extent must lie whole inside the payload of one box that is not the meta box.
    for (const Location& location : layout.meta.locations) {
        for (const Extent& extent : location.extents) {
            // Method 1 extents must fit the item data. With 100 bytes of data, offset 90 with
            // length 20 is refused, since 20 exceeds the 10 bytes left.
            if (location.method == 1) {
                if (extent.offset > layout.meta.itemData.size()
                    || extent.length > layout.meta.itemData.size() - extent.offset)
                    refuse("an item extent past the meta box's data");
                continue;
            }
            // The extent must start inside the payload of a box other than meta and end by that
            // box's end.
            bool inside = std::any_of(layout.boxes.begin(), layout.boxes.end(), [&](const Box& box) {
                return box.type != fourCC("meta") && extent.offset >= box.payloadStart() && extent.offset <= box.end()
                    && extent.length <= box.end() - extent.offset;
            });
            if (!inside)
                refuse("an item extent outside the file's media data");
        }
    }
    return layout;
}

plist::Data itemBytes(std::span<const uint8_t> file, const Meta& meta, const Location& location)
{
    plist::Data bytes;
    for (const Extent& extent : location.extents) {
        // Each extent comes from the item data for method 1 and from the file otherwise, appended
        // in order. The checks in readLayout keep every subspan inside its source.
        auto source = location.method == 1 ? meta.itemData : file;
        auto piece = source.subspan(size_t(extent.offset), size_t(extent.length));
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

}

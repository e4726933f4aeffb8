#include "platform/graphics/HeifBoxEditor.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"

namespace heif {

namespace {

// Thrown wherever the file holds something the editor does not understand; the entry point turns it into an
// error, so a half-written result never leaves this file.
struct Refusal {
    std::string reason;
};

[[noreturn]] void refuse(std::string reason) { throw Refusal{std::move(reason)}; }

using FourCC = uint32_t;

constexpr FourCC fourCC(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8
        | uint32_t(uint8_t(name[3]));
}

std::string nameOf(FourCC type)
{
    std::string name;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char(type >> shift);
        name += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return name;
}

constexpr std::string_view xmpContentType = "application/rdf+xml";

class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    size_t remaining() const { return m_bytes.size() - m_position; }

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

class Writer {
public:
    void put(uint64_t value, unsigned byteCount)
    {
        for (unsigned i = byteCount; i > 0; --i)
            bytes.push_back(uint8_t(value >> (8 * (i - 1))));
    }
    void u8(uint8_t value) { put(value, 1); }
    void u16(uint16_t value) { put(value, 2); }
    void u32(uint32_t value) { put(value, 4); }
    void append(std::span<const uint8_t> data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void cString(std::string_view text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }

    size_t beginBox(FourCC type)
    {
        size_t start = bytes.size();
        u32(0);
        u32(type);
        return start;
    }
    size_t beginFullBox(FourCC type, uint8_t version, uint32_t flags)
    {
        size_t start = beginBox(type);
        u8(version);
        put(flags, 3);
        return start;
    }
    void endBox(size_t start)
    {
        size_t size = bytes.size() - start;
        if (size > std::numeric_limits<uint32_t>::max())
            refuse("a written box would need a 64-bit size");
        for (int i = 0; i < 4; ++i)
            bytes[start + size_t(i)] = uint8_t(size >> (8 * (3 - i)));
    }

    plist::Data bytes;
};

// A box as it lies in the file: offsets are the file's.
struct Box {
    FourCC type = 0;
    size_t start = 0;
    size_t headerSize = 0;
    size_t size = 0;

    size_t payloadStart() const { return start + headerSize; }
    size_t end() const { return start + size; }
};

// The boxes laid end to end over bytes [begin, end) of the file. Only a top-level box may run to the end of
// the file by a size of 0.
std::vector<Box> readBoxes(std::span<const uint8_t> file, size_t begin, size_t end, bool topLevel)
{
    std::vector<Box> boxes;
    size_t position = begin;
    while (position < end) {
        Reader reader(file.subspan(position, end - position));
        Box box;
        box.start = position;
        uint64_t size = reader.u32();
        box.type = reader.u32();
        box.headerSize = 8;
        if (size == 1) {
            size = reader.u64();
            box.headerSize = 16;
        } else if (size == 0) {
            if (!topLevel)
                refuse("the box '" + nameOf(box.type) + "' inside another claims the rest of the file");
            size = end - position;
        }
        if (size < box.headerSize || size > end - position)
            refuse("the size of the box '" + nameOf(box.type) + "' does not fit where it stands");
        box.size = size_t(size);
        boxes.push_back(box);
        position += box.size;
    }
    return boxes;
}

// Where an item's bytes are: absolute file offsets (method 0) or offsets into the meta box's data (method 1).
struct Extent {
    uint64_t offset = 0;
    uint64_t length = 0;
};

struct Location {
    uint32_t itemId = 0;
    uint16_t method = 0;
    std::vector<Extent> extents;
};

struct ItemInfo {
    uint32_t id = 0;
    FourCC type = 0;
    std::string contentType;
    plist::Data box;   // written back as it came, or made here for a new item
};

struct Reference {
    FourCC type = 0;
    uint32_t from = 0;
    std::vector<uint32_t> to;
};

struct Association {
    bool essential = false;
    uint32_t index = 0;   // 1-based into the property container; 0 is "no property"
};

struct ItemAssociations {
    uint32_t itemId = 0;
    std::vector<Association> associations;
};

struct Property {
    FourCC type = 0;
    plist::Data box;
};

struct Meta {
    Box box;
    uint8_t version = 0;
    uint32_t flags = 0;
    std::vector<Box> children;
    uint32_t primary = 0;
    uint8_t ilocVersion = 0;
    std::vector<Location> locations;
    uint8_t iinfVersion = 0;
    std::vector<ItemInfo> items;
    uint8_t irefVersion = 0;
    std::vector<Reference> references;
    std::vector<Property> properties;
    uint8_t ipmaVersion = 0;
    uint32_t ipmaFlags = 0;
    std::vector<ItemAssociations> associations;
    std::span<const uint8_t> itemData;   // the idat payload
};

std::span<const uint8_t> payloadOf(std::span<const uint8_t> file, const Box& box)
{
    return file.subspan(box.payloadStart(), box.size - box.headerSize);
}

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
    reader.u32();
    if (reader.u32() != fourCC("pict"))
        refuse("the meta box does not describe pictures");
}

uint32_t readPrimary(std::span<const uint8_t> payload)
{
    Reader reader(payload);
    uint8_t version = readFullBoxHeader(reader);
    return version == 0 ? reader.u16() : reader.u32();
}

void readLocations(std::span<const uint8_t> payload, Meta& meta)
{
    Reader reader(payload);
    meta.ilocVersion = readFullBoxHeader(reader);
    if (meta.ilocVersion > 2)
        refuse("item locations of an unknown version");
    uint8_t sizes = reader.u8();
    unsigned offsetSize = sizes >> 4, lengthSize = sizes & 15;
    uint8_t moreSizes = reader.u8();
    unsigned baseOffsetSize = moreSizes >> 4, indexSize = meta.ilocVersion > 0 ? moreSizes & 15u : 0u;
    for (unsigned size : {offsetSize, lengthSize, baseOffsetSize})
        if (size != 0 && size != 4 && size != 8)
            refuse("item locations with a field size of " + std::to_string(size));
    if (indexSize != 0)
        refuse("item locations with extent indexes");
    uint32_t count = meta.ilocVersion < 2 ? reader.u16() : reader.u32();
    std::set<uint32_t> seen;
    for (uint32_t i = 0; i < count; ++i) {
        Location location;
        location.itemId = meta.ilocVersion < 2 ? reader.u16() : reader.u32();
        if (!seen.insert(location.itemId).second)
            refuse("an item located twice");
        if (meta.ilocVersion > 0)
            location.method = reader.u16() & 15;
        if (location.method > 1)
            refuse("an item whose bytes lie in another item");
        if (reader.u16() != 0)
            refuse("an item whose bytes lie in another file");
        uint64_t base = reader.read(baseOffsetSize);
        uint16_t extentCount = reader.u16();
        for (uint16_t e = 0; e < extentCount; ++e) {
            Extent extent;
            extent.offset = reader.read(offsetSize);
            extent.length = reader.read(lengthSize);
            if (extent.length == 0)
                refuse("an item extent of unstated length");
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
        fields.u16();
        item.type = fields.u32();
        fields.cString();
        if (item.type == fourCC("mime"))
            item.contentType = fields.cString();
        if (!seen.insert(item.id).second)
            refuse("two items with one number");
        auto bytes = file.subspan(entry.start, entry.size);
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
            if (meta.ipmaFlags & 1) {
                uint16_t value = reader.u16();
                association = {bool(value >> 15), uint32_t(value & 0x7FFF)};
            } else {
                uint8_t value = reader.u8();
                association = {bool(value >> 7), uint32_t(value & 0x7F)};
            }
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
    meta.children = readBoxes(file, box.payloadStart() + 4, box.end(), false);
    std::set<FourCC> seen;
    for (const Box& child : meta.children) {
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
        case fourCC("idat"): meta.itemData = payload; break;
        default: break;
        }
    }
    for (FourCC required : {fourCC("hdlr"), fourCC("pitm"), fourCC("iloc"), fourCC("iinf"), fourCC("iprp")})
        if (!seen.count(required))
            refuse("the meta box has no '" + nameOf(required) + "' box");
    if (std::none_of(meta.items.begin(), meta.items.end(),
                     [&](const ItemInfo& item) { return item.id == meta.primary; }))
        refuse("the primary item is not described");
    return meta;
}

// The file's top-level boxes and its one meta box.
struct Layout {
    std::vector<Box> boxes;
    Meta meta;
};

Layout readLayout(std::span<const uint8_t> file)
{
    Layout layout;
    layout.boxes = readBoxes(file, 0, file.size(), true);
    if (layout.boxes.empty() || layout.boxes.front().type != fourCC("ftyp"))
        refuse("the file does not start with a file type box");
    const Box* meta = nullptr;
    for (const Box& box : layout.boxes) {
        if (box.type != fourCC("meta"))
            continue;
        if (meta)
            refuse("the file has two meta boxes");
        meta = &box;
    }
    if (!meta)
        refuse("the file has no meta box");
    layout.meta = readMeta(file, *meta);
    // Every extent must lie whole inside the payload of one box that is not the meta box.
    for (const Location& location : layout.meta.locations) {
        for (const Extent& extent : location.extents) {
            if (location.method == 1) {
                if (extent.offset > layout.meta.itemData.size()
                    || extent.length > layout.meta.itemData.size() - extent.offset)
                    refuse("an item extent past the meta box's data");
                continue;
            }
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

// The bytes of an item, in the order of its extents.
plist::Data itemBytes(std::span<const uint8_t> file, const Meta& meta, const Location& location)
{
    plist::Data bytes;
    for (const Extent& extent : location.extents) {
        auto source = location.method == 1 ? meta.itemData : file;
        auto piece = source.subspan(size_t(extent.offset), size_t(extent.length));
        bytes.insert(bytes.end(), piece.begin(), piece.end());
    }
    return bytes;
}

// Turns and mirrors of a picture as integer matrices over (x, y) with y growing downwards.
struct Turn {
    std::array<int, 4> m{1, 0, 0, 1};

    Turn then(const Turn& next) const
    {
        const auto& a = next.m;
        return {{a[0] * m[0] + a[1] * m[2], a[0] * m[1] + a[1] * m[3], a[2] * m[0] + a[3] * m[2],
                 a[2] * m[1] + a[3] * m[3]}};
    }
    bool operator==(const Turn&) const = default;
};

const Turn quarterCounterClockwise{{0, 1, -1, 0}};
const Turn mirrorLeftRight{{-1, 0, 0, 1}};
const Turn mirrorTopBottom{{1, 0, 0, -1}};

Turn turnOf(ImageOrientation orientation)
{
    switch (orientation) {
    case ImageOrientation::Up: return {};
    case ImageOrientation::Down: return {{-1, 0, 0, -1}};
    case ImageOrientation::Left: return quarterCounterClockwise;
    case ImageOrientation::Right: return {{0, -1, 1, 0}};
    case ImageOrientation::UpMirrored: return mirrorLeftRight;
    case ImageOrientation::DownMirrored: return mirrorTopBottom;
    case ImageOrientation::LeftMirrored: return {{0, 1, 1, 0}};
    case ImageOrientation::RightMirrored: return {{0, -1, -1, 0}};
    }
    return {};
}

Turn quarterTurns(int count)
{
    Turn turn;
    for (int i = 0; i < count; ++i)
        turn = turn.then(quarterCounterClockwise);
    return turn;
}

// The turn a rotation or mirror property makes, if it is one. A mirror of axis 0 turns the picture upside down
// and one of axis 1 mirrors it left to right, as the reader we ship (and its writer) take them.
std::optional<Turn> turnOfProperty(const Property& property)
{
    bool rotation = property.type == fourCC("irot"), mirror = property.type == fourCC("imir");
    if (!rotation && !mirror)
        return std::nullopt;
    if (property.box.size() != 9)
        refuse("a rotation or mirror property of an unknown size");
    uint8_t value = property.box[8];
    if (rotation)
        return quarterTurns(value & 3);
    return value & 1 ? mirrorLeftRight : mirrorTopBottom;
}

plist::Data propertyBox(const char (&type)[5], uint8_t value)
{
    Writer writer;
    size_t start = writer.beginBox(fourCC(type));
    writer.u8(value);
    writer.endBox(start);
    return writer.bytes;
}

// The 1-based index of a property with these bytes, added when there is none.
uint32_t propertyIndex(Meta& meta, const char (&type)[5], uint8_t value)
{
    plist::Data box = propertyBox(type, value);
    auto found = std::find_if(meta.properties.begin(), meta.properties.end(),
                              [&](const Property& property) { return property.box == box; });
    if (found != meta.properties.end())
        return uint32_t(found - meta.properties.begin()) + 1;
    meta.properties.push_back({fourCC(type), std::move(box)});
    return uint32_t(meta.properties.size());
}

// The item's rotation and mirroring replaced by one rotation then, if needed, one mirror making the same turn
// followed by `orientation`.
void turnItem(Meta& meta, uint32_t itemId, ImageOrientation orientation)
{
    auto entry = std::find_if(meta.associations.begin(), meta.associations.end(),
                              [&](const ItemAssociations& e) { return e.itemId == itemId; });
    if (entry == meta.associations.end()) {
        meta.associations.push_back({itemId, {}});
        entry = meta.associations.end() - 1;
    }
    Turn turn;
    std::vector<Association> kept;
    for (const Association& association : entry->associations) {
        auto made = association.index ? turnOfProperty(meta.properties[association.index - 1]) : std::nullopt;
        if (made)
            turn = turn.then(*made);
        else
            kept.push_back(association);
    }
    turn = turn.then(turnOf(orientation));
    for (int rotation = 0; rotation < 4; ++rotation) {
        for (bool mirrored : {false, true}) {
            Turn candidate = quarterTurns(rotation);
            if (mirrored)
                candidate = candidate.then(mirrorTopBottom);
            if (candidate != turn)
                continue;
            // Rotation before mirror: the order readers apply them in; the mirror is the one of axis 0.
            if (rotation)
                kept.push_back({true, propertyIndex(meta, "irot", uint8_t(rotation))});
            if (mirrored)
                kept.push_back({true, propertyIndex(meta, "imir", 0)});
            entry->associations = std::move(kept);
            return;
        }
    }
    refuse("a turn that is no rotation or mirror");
}

// Rotation and mirror properties no item uses any more are dropped, and the associations renumbered.
void dropUnusedTurns(Meta& meta)
{
    std::vector<bool> used(meta.properties.size() + 1, false);
    for (const auto& entry : meta.associations)
        for (const Association& association : entry.associations)
            used[association.index] = true;
    std::vector<uint32_t> newIndex(meta.properties.size() + 1, 0);
    std::vector<Property> kept;
    for (size_t i = 0; i < meta.properties.size(); ++i) {
        bool turnProperty = meta.properties[i].type == fourCC("irot") || meta.properties[i].type == fourCC("imir");
        if (turnProperty && !used[i + 1])
            continue;
        kept.push_back(std::move(meta.properties[i]));
        newIndex[i + 1] = uint32_t(kept.size());
    }
    meta.properties = std::move(kept);
    for (auto& entry : meta.associations)
        for (Association& association : entry.associations)
            association.index = newIndex[association.index];
}

void removeItem(Meta& meta, uint32_t id)
{
    std::erase_if(meta.items, [&](const ItemInfo& item) { return item.id == id; });
    std::erase_if(meta.locations, [&](const Location& location) { return location.itemId == id; });
    std::erase_if(meta.associations, [&](const ItemAssociations& entry) { return entry.itemId == id; });
    std::erase_if(meta.references, [&](const Reference& reference) { return reference.from == id; });
    for (Reference& reference : meta.references)
        std::erase(reference.to, id);
    std::erase_if(meta.references, [](const Reference& reference) { return reference.to.empty(); });
}

bool refersTo(const Meta& meta, FourCC type, uint32_t from, uint32_t to)
{
    return std::any_of(meta.references.begin(), meta.references.end(), [&](const Reference& reference) {
        return reference.type == type && reference.from == from
            && std::find(reference.to.begin(), reference.to.end(), to) != reference.to.end();
    });
}

plist::Data newItemBox(uint32_t id, const char (&type)[5], std::string_view contentType)
{
    Writer writer;
    size_t start = writer.beginFullBox(fourCC("infe"), id > 0xFFFF ? 3 : 2, 0);
    writer.put(id, id > 0xFFFF ? 4 : 2);
    writer.u16(0);
    writer.u32(fourCC(type));
    writer.cString("");
    if (!contentType.empty())
        writer.cString(contentType);
    writer.endBox(start);
    return writer.bytes;
}

// The items the primary's metadata is replaced in, and the new meta data (idat) they and the kept items use.
plist::Data replaceMetadata(Meta& meta, const MetadataBlocks& metadata)
{
    // New items take numbers never used in this file, so no reader confuses them with the ones they replace.
    uint32_t nextId = meta.primary;
    for (const ItemInfo& item : meta.items)
        nextId = std::max(nextId, item.id);
    for (const Location& location : meta.locations)
        nextId = std::max(nextId, location.itemId);

    std::vector<uint32_t> stale;
    for (const ItemInfo& item : meta.items) {
        bool exif = item.type == fourCC("Exif");
        bool xmp = item.type == fourCC("mime") && item.contentType == xmpContentType;
        if ((exif || xmp) && refersTo(meta, fourCC("cdsc"), item.id, meta.primary)) {
            if (item.id == meta.primary)
                refuse("the primary item describes itself as metadata");
            stale.push_back(item.id);
        }
    }
    for (uint32_t id : stale)
        removeItem(meta, id);

    // The meta data is rebuilt from what its remaining items use.
    plist::Data itemData;
    for (Location& location : meta.locations) {
        if (location.method != 1)
            continue;
        for (Extent& extent : location.extents) {
            auto piece = meta.itemData.subspan(size_t(extent.offset), size_t(extent.length));
            extent.offset = itemData.size();
            itemData.insert(itemData.end(), piece.begin(), piece.end());
        }
    }

    auto add = [&](const char(&type)[5], std::string_view contentType, std::span<const uint8_t> header,
                   std::span<const uint8_t> content) {
        if (nextId == std::numeric_limits<uint32_t>::max())
            refuse("no item number left");
        uint32_t id = ++nextId;
        meta.items.push_back({id, fourCC(type), std::string(contentType), newItemBox(id, type, contentType)});
        meta.locations.push_back({id, 1, {{itemData.size(), header.size() + content.size()}}});
        itemData.insert(itemData.end(), header.begin(), header.end());
        itemData.insert(itemData.end(), content.begin(), content.end());
        meta.references.push_back({fourCC("cdsc"), id, {meta.primary}});
    };
    if (!metadata.exifBlock.empty()) {
        // The item starts with the offset from its fifth byte to the TIFF header.
        static constexpr std::string_view exifMarker{"Exif\0\0", 6};
        bool marked = metadata.exifBlock.size() >= exifMarker.size()
            && std::equal(exifMarker.begin(), exifMarker.end(), metadata.exifBlock.begin());
        const uint8_t header[4] = {0, 0, 0, uint8_t(marked ? exifMarker.size() : 0)};
        add("Exif", "", header, metadata.exifBlock);
    }
    if (!metadata.xmpPacket.empty()) {
        auto packet = std::span(reinterpret_cast<const uint8_t*>(metadata.xmpPacket.data()), metadata.xmpPacket.size());
        add("mime", xmpContentType, {}, packet);
    }
    return itemData;
}

// The items shown with the primary picture: its alpha and depth pictures and its thumbnails turn with it.
std::vector<uint32_t> itemsTurningWithPrimary(const Meta& meta)
{
    std::vector<uint32_t> items{meta.primary};
    for (const Reference& reference : meta.references) {
        bool follows = reference.type == fourCC("auxl") || reference.type == fourCC("thmb");
        if (follows && std::find(reference.to.begin(), reference.to.end(), meta.primary) != reference.to.end()
            && std::find(items.begin(), items.end(), reference.from) == items.end())
            items.push_back(reference.from);
    }
    return items;
}

unsigned fieldSizeFor(uint64_t largest) { return largest > std::numeric_limits<uint32_t>::max() ? 8 : 4; }

void writeLocations(Writer& writer, const Meta& meta, const Box& oldMeta, int64_t shift)
{
    uint32_t largestId = 0;
    uint64_t largestOffset = 0, largestLength = 0;
    std::vector<Location> moved = meta.locations;
    for (Location& location : moved) {
        largestId = std::max(largestId, location.itemId);
        for (Extent& extent : location.extents) {
            if (location.method == 0 && extent.offset >= oldMeta.end())
                extent.offset = uint64_t(int64_t(extent.offset) + shift);
            largestOffset = std::max(largestOffset, extent.offset);
            largestLength = std::max(largestLength, extent.length);
        }
    }
    uint8_t version = std::max<uint8_t>(meta.ilocVersion, largestId > 0xFFFF ? 2 : 1);
    unsigned offsetSize = fieldSizeFor(largestOffset), lengthSize = fieldSizeFor(largestLength);
    size_t start = writer.beginFullBox(fourCC("iloc"), version, 0);
    writer.u8(uint8_t(offsetSize << 4 | lengthSize));
    writer.u8(0);
    if (version < 2 && moved.size() > 0xFFFF)
        refuse("too many items for their locations");
    writer.put(moved.size(), version < 2 ? 2 : 4);
    for (const Location& location : moved) {
        writer.put(location.itemId, version < 2 ? 2 : 4);
        writer.u16(location.method);
        writer.u16(0);
        writer.u16(uint16_t(location.extents.size()));
        for (const Extent& extent : location.extents) {
            writer.put(extent.offset, offsetSize);
            writer.put(extent.length, lengthSize);
        }
    }
    writer.endBox(start);
}

void writeItemInfos(Writer& writer, const Meta& meta)
{
    uint8_t version = meta.items.size() > 0xFFFF ? 1 : meta.iinfVersion;
    size_t start = writer.beginFullBox(fourCC("iinf"), version, 0);
    writer.put(meta.items.size(), version == 0 ? 2 : 4);
    for (const ItemInfo& item : meta.items)
        writer.append(item.box);
    writer.endBox(start);
}

void writeReferences(Writer& writer, const Meta& meta)
{
    bool wide = meta.irefVersion == 1;
    for (const Reference& reference : meta.references) {
        wide = wide || reference.from > 0xFFFF
            || std::any_of(reference.to.begin(), reference.to.end(), [](uint32_t id) { return id > 0xFFFF; });
    }
    size_t start = writer.beginFullBox(fourCC("iref"), wide ? 1 : 0, 0);
    for (const Reference& reference : meta.references) {
        size_t box = writer.beginBox(reference.type);
        writer.put(reference.from, wide ? 4 : 2);
        writer.u16(uint16_t(reference.to.size()));
        for (uint32_t id : reference.to)
            writer.put(id, wide ? 4 : 2);
        writer.endBox(box);
    }
    writer.endBox(start);
}

void writeProperties(Writer& writer, const Meta& meta)
{
    std::vector<ItemAssociations> entries = meta.associations;
    std::sort(entries.begin(), entries.end(),
              [](const ItemAssociations& a, const ItemAssociations& b) { return a.itemId < b.itemId; });
    uint8_t version = meta.ipmaVersion;
    uint32_t flags = meta.ipmaFlags;
    for (const auto& entry : entries) {
        if (entry.itemId > 0xFFFF)
            version = 1;
        if (entry.associations.size() > 0xFF)
            refuse("an item with too many properties");
        for (const Association& association : entry.associations) {
            if (association.index > 0x7FFF)
                refuse("too many item properties");
            if (association.index > 0x7F)
                flags |= 1;
        }
    }
    size_t start = writer.beginBox(fourCC("iprp"));
    size_t container = writer.beginBox(fourCC("ipco"));
    for (const Property& property : meta.properties)
        writer.append(property.box);
    writer.endBox(container);
    size_t associations = writer.beginFullBox(fourCC("ipma"), version, flags);
    writer.u32(uint32_t(entries.size()));
    for (const auto& entry : entries) {
        writer.put(entry.itemId, version == 0 ? 2 : 4);
        writer.u8(uint8_t(entry.associations.size()));
        for (const Association& association : entry.associations) {
            if (flags & 1)
                writer.u16(uint16_t((association.essential ? 0x8000 : 0) | association.index));
            else
                writer.u8(uint8_t((association.essential ? 0x80 : 0) | association.index));
        }
    }
    writer.endBox(associations);
    writer.endBox(start);
}

// The edited meta box, its media offsets moved by `shift` for the bytes after it.
plist::Data writeMeta(std::span<const uint8_t> file, const Meta& meta, const plist::Data& itemData, int64_t shift)
{
    Writer writer;
    size_t start = writer.beginFullBox(fourCC("meta"), meta.version, meta.flags);
    bool wroteReferences = false, wroteItemData = false;
    for (const Box& child : meta.children) {
        switch (child.type) {
        case fourCC("iloc"): writeLocations(writer, meta, meta.box, shift); break;
        case fourCC("iinf"): writeItemInfos(writer, meta); break;
        case fourCC("iprp"): writeProperties(writer, meta); break;
        case fourCC("iref"):
            if (!meta.references.empty())
                writeReferences(writer, meta);
            wroteReferences = true;
            break;
        case fourCC("idat"):
            if (!itemData.empty()) {
                size_t box = writer.beginBox(fourCC("idat"));
                writer.append(itemData);
                writer.endBox(box);
            }
            wroteItemData = true;
            break;
        default: writer.append(file.subspan(child.start, child.size)); break;
        }
    }
    if (!wroteReferences && !meta.references.empty())
        writeReferences(writer, meta);
    if (!wroteItemData && !itemData.empty()) {
        size_t box = writer.beginBox(fourCC("idat"));
        writer.append(itemData);
        writer.endBox(box);
    }
    writer.endBox(start);
    return writer.bytes;
}

// Every item the edit kept reads the same bytes from the result as from the source.
void checkKeptItems(std::span<const uint8_t> source, const Meta& before, std::span<const uint8_t> result)
{
    Layout after = readLayout(result);
    for (const Location& location : before.locations) {
        auto kept = std::find_if(after.meta.locations.begin(), after.meta.locations.end(),
                                 [&](const Location& l) { return l.itemId == location.itemId; });
        if (kept == after.meta.locations.end())
            continue;
        if (itemBytes(source, before, location) != itemBytes(result, after.meta, *kept))
            refuse("an item's bytes moved wrongly");
    }
}

}

Result<plist::Data> editMetadataBoxes(std::span<const uint8_t> data, ImageOrientation orientation,
                                      const MetadataBlocks& metadata)
{
    try {
        Layout layout = readLayout(data);
        const Meta source = layout.meta;
        Meta& meta = layout.meta;
        plist::Data itemData = replaceMetadata(meta, metadata);
        for (uint32_t item : itemsTurningWithPrimary(meta))
            turnItem(meta, item, orientation);
        dropUnusedTurns(meta);

        // The meta box's new size moves the bytes after it, which can widen its own offset fields: settle.
        int64_t shift = 0;
        plist::Data metaBytes;
        for (int round = 0;; ++round) {
            if (round == 4)
                refuse("the meta box's size does not settle");
            metaBytes = writeMeta(data, meta, itemData, shift);
            int64_t settled = int64_t(metaBytes.size()) - int64_t(meta.box.size);
            if (settled == shift)
                break;
            shift = settled;
        }

        plist::Data out;
        out.reserve(data.size() + metaBytes.size());
        out.insert(out.end(), data.begin(), data.begin() + long(meta.box.start));
        out.insert(out.end(), metaBytes.begin(), metaBytes.end());
        out.insert(out.end(), data.begin() + long(meta.box.end()), data.end());
        checkKeptItems(data, source, out);
        return out;
    } catch (const Refusal& refusal) {
        return makeError("HEIC boxes not edited: " + refusal.reason);
    }
}

}

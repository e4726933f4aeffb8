// Writing the edited meta box: its item locations, item list, references and properties are written anew from
// the editor's model, every other child box is copied as it was. Apart from the reading (HeifBoxReader.cpp)
// because the writer chooses its own field sizes and versions, wide enough for what the edit made.

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/graphics/HeifBoxes.h"

namespace heif::boxes {

namespace {

// Four bytes unless the value would not fit in 32 bits: 4,294,967,295 gives 4 and 4,294,967,296
// gives 8.
unsigned fieldSizeFor(uint64_t largest) { return largest > std::numeric_limits<uint32_t>::max() ? 8 : 4; }

// Rebuilds iloc from the model's locations, placing each extent where its bytes will lie in the
// new file, and chooses field widths and a version just wide enough for the largest id, offset and
// length found.
void writeLocations(Writer& writer, const Meta& meta, const Box& oldMeta, int64_t shift, uint64_t appendedStart)
{
    uint32_t largestId = 0;
    uint64_t largestOffset = 0, largestLength = 0;
    // The offsets are moved in this copy, so the model's locations stay as they were read.
    std::vector<Location> moved = meta.locations;
    for (Location& location : moved) {
        largestId = std::max(largestId, location.itemId);
        for (Extent& extent : location.extents) {
            // New items count from the appended payload, so an extent at 0 with appendedStart 9000
            // is written at 9000. Method-0 extents at or past the old meta box's end follow the
            // bytes after it: with the old box ending at 1000 and shift 40, an extent at 1200
            // becomes 1240. Extents before that point stay, and so do method-1 offsets, which
            // point into idat.
            if (location.inAppendedData)
                extent.offset += appendedStart;
            else if (location.method == 0 && extent.offset >= oldMeta.end())
                extent.offset = uint64_t(int64_t(extent.offset) + shift);
            largestOffset = std::max(largestOffset, extent.offset);
            largestLength = std::max(largestLength, extent.length);
        }
    }
    // The version is at least 1 because every entry is written with the construction method field,
    // and it becomes 2 once an id needs more than 16 bits.
    uint8_t version = std::max<uint8_t>(meta.ilocVersion, largestId > 0xFFFF ? 2 : 1);
    unsigned offsetSize = fieldSizeFor(largestOffset), lengthSize = fieldSizeFor(largestLength);
    size_t start = writer.beginFullBox(fourCC("iloc"), version, 0);
    // Offset and length sizes share one byte. The next byte holds the base offset and index sizes
    // and is 0, so no base offsets or extent indexes follow.
    writer.u8(uint8_t(offsetSize << 4 | lengthSize));
    writer.u8(0);
    // Versions below 2 count items in 16 bits.
    if (version < 2 && moved.size() > 0xFFFF)
        refuse("too many items for their locations");
    writer.put(moved.size(), version < 2 ? 2 : 4);
    for (const Location& location : moved) {
        writer.put(location.itemId, version < 2 ? 2 : 4);
        // The method fills the low bits of this 16-bit field, and a zero data reference index
        // follows.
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
    // The read version is kept unless the item count needs the 32-bit count of version 1.
    uint8_t version = meta.items.size() > 0xFFFF ? 1 : meta.iinfVersion;
    size_t start = writer.beginFullBox(fourCC("iinf"), version, 0);
    writer.put(meta.items.size(), version == 0 ? 2 : 4);
    // Each item entry goes out as the bytes stored with it.
    for (const ItemInfo& item : meta.items)
        writer.append(item.box);
    writer.endBox(start);
}

void writeReferences(Writer& writer, const Meta& meta)
{
    // Ids are written in 32 bits (version 1) if the read box already used them or if any source or
    // target id passes 16 bits; one wide id widens the whole box.
    bool wide = meta.irefVersion == 1;
    for (const Reference& reference : meta.references) {
        wide = wide || reference.from > 0xFFFF
            || std::any_of(reference.to.begin(), reference.to.end(), [](uint32_t id) { return id > 0xFFFF; });
    }
    size_t start = writer.beginFullBox(fourCC("iref"), wide ? 1 : 0, 0);
    for (const Reference& reference : meta.references) {
        // Each reference is a child box named by its reference type.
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
    // The copy is sorted by item id, so the order in which entries were added does not reach the
    // file.
    std::vector<ItemAssociations> entries = meta.associations;
    std::sort(entries.begin(), entries.end(),
              [](const ItemAssociations& a, const ItemAssociations& b) { return a.itemId < b.itemId; });
    // The read version and flags are only ever widened: version 1 for 32-bit item ids, and flag
    // bit 1 for 15-bit property indexes. An index of 200 sets the flag, and every association is
    // then written in 16 bits. An index past 0x7FFF, or more than 255 associations (the count
    // byte's limit), refuses the edit.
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
    // Properties keep their model order, since association indexes count into this list from 1.
    for (const Property& property : meta.properties)
        writer.append(property.box);
    writer.endBox(container);
    size_t associations = writer.beginFullBox(fourCC("ipma"), version, flags);
    writer.u32(uint32_t(entries.size()));
    for (const auto& entry : entries) {
        writer.put(entry.itemId, version == 0 ? 2 : 4);
        writer.u8(uint8_t(entry.associations.size()));
        for (const Association& association : entry.associations) {
            // The essential bit is the top bit of whichever width the flag chose.
            if (flags & 1)
                writer.u16(uint16_t((association.essential ? 0x8000 : 0) | association.index));
            else
                writer.u8(uint8_t((association.essential ? 0x80 : 0) | association.index));
        }
    }
    writer.endBox(associations);
    writer.endBox(start);
}

}

// Children are written in their original order. iloc, iinf and iprp are rebuilt, iref and idat are
// rebuilt or dropped when empty, and any other child is copied from the file by its recorded start
// and size.
plist::Data writeMeta(std::span<const uint8_t> file, const Meta& meta, const plist::Data& itemData, int64_t shift,
                      uint64_t appendedStart)
{
    Writer writer;
    size_t start = writer.beginFullBox(fourCC("meta"), meta.version, meta.flags);
    bool wroteReferences = false, wroteItemData = false;
    for (const Box& child : meta.children) {
        switch (child.type) {
        case fourCC("iloc"): writeLocations(writer, meta, meta.box, shift, appendedStart); break;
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
    // A meta box that had no iref or idat gets one at its end only when the edit gave it
    // references or item data.
    if (!wroteReferences && !meta.references.empty())
        writeReferences(writer, meta);
    if (!wroteItemData && !itemData.empty()) {
        size_t box = writer.beginBox(fourCC("idat"));
        writer.append(itemData);
        writer.endBox(box);
    }
    // Fills in the meta box's size now that every child is written, refusing if it passes 32 bits.
    writer.endBox(start);
    return writer.bytes;
}

}

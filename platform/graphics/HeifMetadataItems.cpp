// Replacing the primary picture's EXIF and XMP items: the old ones go with their locations, references and
// properties, and the new blocks become items in a media data box appended to the file, where the writers
// readers expect put metadata (exiftool and others read no metadata from the meta box's own data). The meta
// box's data is rebuilt from what the kept items use. Apart from the turns (HeifItemTurns.cpp) because only
// this edit adds, removes or moves item bytes.

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/HeifBoxes.h"

namespace heif::boxes {

namespace {

constexpr std::string_view xmpContentType = "application/rdf+xml";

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

// Whether the file's last box is media data holding nothing but the bytes of the replaced items, as the box an
// earlier edit appended does: it can go without moving anything else.
bool lastBoxHoldsOnly(const Layout& layout, const std::vector<Location>& replaced)
{
    const Box& last = layout.boxes.back();
    if (last.type != fourCC("mdat") || last.start == layout.meta.box.start)
        return false;
    auto inside = [&](const Extent& extent) {
        return extent.offset >= last.payloadStart() && extent.offset + extent.length <= last.end();
    };
    for (const Location& location : layout.meta.locations)
        if (location.method == 0 && std::any_of(location.extents.begin(), location.extents.end(), inside))
            return false;
    // The replaced items' extents, in order, must cover the payload end to end.
    std::vector<Extent> extents;
    for (const Location& location : replaced) {
        if (location.method != 0)
            continue;
        for (const Extent& extent : location.extents)
            if (inside(extent))
                extents.push_back(extent);
    }
    std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) { return a.offset < b.offset; });
    uint64_t covered = last.payloadStart();
    for (const Extent& extent : extents) {
        if (extent.offset > covered)
            return false;
        covered = std::max(covered, extent.offset + extent.length);
    }
    return covered == last.end();
}

}

ItemBytes replaceMetadata(Layout& layout, const MetadataBlocks& metadata)
{
    Meta& meta = layout.meta;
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
    std::vector<Location> replaced;
    for (const Location& location : meta.locations)
        if (std::find(stale.begin(), stale.end(), location.itemId) != stale.end())
            replaced.push_back(location);
    for (uint32_t id : stale)
        removeItem(meta, id);

    ItemBytes bytes;
    bytes.keptEnd = lastBoxHoldsOnly(layout, replaced) ? layout.boxes.back().start : layout.boxes.back().end();
    // The meta data is rebuilt from what its remaining items use.
    for (Location& location : meta.locations) {
        if (location.method != 1)
            continue;
        for (Extent& extent : location.extents) {
            auto piece = meta.itemData.subspan(size_t(extent.offset), size_t(extent.length));
            extent.offset = bytes.itemData.size();
            bytes.itemData.insert(bytes.itemData.end(), piece.begin(), piece.end());
        }
    }

    auto add = [&](const char(&type)[5], std::string_view contentType, std::span<const uint8_t> header,
                   std::span<const uint8_t> content) {
        if (nextId == std::numeric_limits<uint32_t>::max())
            refuse("no item number left");
        uint32_t id = ++nextId;
        plist::Data& media = bytes.appendedData;
        meta.items.push_back({id, fourCC(type), std::string(contentType), newItemBox(id, type, contentType)});
        meta.locations.push_back({id, 0, {{media.size(), header.size() + content.size()}}, true});
        media.insert(media.end(), header.begin(), header.end());
        media.insert(media.end(), content.begin(), content.end());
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
    return bytes;
}

}

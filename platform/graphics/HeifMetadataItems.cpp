// Replacing the primary picture's EXIF and XMP items: the old ones go with their locations, references and
// properties, and the new blocks become items in the meta box's own data, which is rebuilt from what the kept
// items use. Apart from the turns (HeifItemTurns.cpp) because only this edit adds, removes or moves item bytes.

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

}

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

}

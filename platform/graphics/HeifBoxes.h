#pragma once
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PlistValue.h"
#include "platform/graphics/HeifCodec.h"
#include "platform/graphics/ImageOrientation.h"

// The HEIF box editor's own model of a file (HeifBoxEditor.h), shared by its parts: reading the box tree
// (HeifBoxReader.cpp), writing the meta box again (HeifBoxWriter.cpp), and the two edits between them, the
// primary picture's metadata items (HeifMetadataItems.cpp) and its turn (HeifItemTurns.cpp). Each part is
// about one of these, so a change to how boxes are read never has to reach into how they are written.
namespace heif::boxes {

// Thrown wherever the file holds something the editor does not understand; the entry point turns it into an
// error, so a half-written result never leaves the editor.
struct Refusal {
    std::string reason;
};

[[noreturn]] inline void refuse(std::string reason) { throw Refusal{std::move(reason)}; }

using FourCC = uint32_t;

constexpr FourCC fourCC(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8
        | uint32_t(uint8_t(name[3]));
}

// Big-endian fields and boxes whose sizes are filled in when they end.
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

// Where an item's bytes are: absolute file offsets (method 0) or offsets into the meta box's data (method 1).
struct Extent {
    uint64_t offset = 0;
    uint64_t length = 0;
};

struct Location {
    uint32_t itemId = 0;
    uint16_t method = 0;
    std::vector<Extent> extents;
    // A new item of the edit: its extents (method 0) are offsets into the media data appended to the file,
    // whose place in the file is known only once the meta box is written.
    bool inAppendedData = false;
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

// The file's top-level boxes and its one meta box.
struct Layout {
    std::vector<Box> boxes;
    Meta meta;
};

// Reading (HeifBoxReader.cpp). The file's layout, refused unless every item lies where it can be copied from.
Layout readLayout(std::span<const uint8_t> file);
// The bytes of an item, in the order of its extents.
plist::Data itemBytes(std::span<const uint8_t> file, const Meta& meta, const Location& location);

// The bytes the edited items need written: the meta box's data (idat), rebuilt from what the kept items use, and
// a media data box appended for the new metadata items, which the file's bytes up to `keptEnd` precede.
struct ItemBytes {
    plist::Data itemData;
    plist::Data appendedData;
    size_t keptEnd = 0;
};

// The primary's metadata (HeifMetadataItems.cpp): its EXIF and XMP items replaced by new ones in media data of
// their own, as the writers readers expect put them (readers refuse metadata in the meta box's data). The media
// data an earlier edit appended at the end of the file goes when nothing but the replaced items used it.
ItemBytes replaceMetadata(Layout& layout, const MetadataBlocks& metadata);

// Turning (HeifItemTurns.cpp).
// The items shown with the primary picture: its alpha and depth pictures and its thumbnails turn with it.
std::vector<uint32_t> itemsTurningWithPrimary(const Meta& meta);
// The item's rotation and mirroring replaced by one rotation then, if needed, one mirror making the same turn
// followed by `orientation`, behind the item's size property, which then states the coded picture's size.
void turnItem(Meta& meta, uint32_t itemId, ImageOrientation orientation);
// Rotation, mirror and size properties no item uses any more (a turn replaces them) are dropped, and the
// associations renumbered.
void dropUnusedTurns(Meta& meta);

// Writing (HeifBoxWriter.cpp): the edited meta box, its media offsets moved by `shift` for the bytes after it and
// the new items' placed in the media data appended at `appendedStart` (the file offset of its payload).
plist::Data writeMeta(std::span<const uint8_t> file, const Meta& meta, const plist::Data& itemData, int64_t shift,
                      uint64_t appendedStart);

}

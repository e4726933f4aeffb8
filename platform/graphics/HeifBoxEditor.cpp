// The edit as a whole: read the file, replace the metadata, turn the pictures, write the meta box until its
// size settles, append the new metadata's media data, and check that every kept item reads the same bytes. The steps
// live in their own files (HeifBoxes.h names them); this one only orders them and turns a refusal into an error.

#include "platform/graphics/HeifBoxEditor.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/graphics/HeifBoxes.h"

namespace heif {

namespace boxes {

namespace {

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

// A last box that runs to the end of the file by a size of 0 would take in the media data appended after it:
// its size is written out. `out` holds the file up to `keptEnd`, the meta box moved by `shift`.
void closeLastBox(plist::Data& out, const Layout& layout, size_t keptEnd, int64_t shift)
{
    auto last =
        std::find_if(layout.boxes.begin(), layout.boxes.end(), [&](const Box& box) { return box.end() == keptEnd; });
    if (last == layout.boxes.end() || last->type == fourCC("meta"))
        return;
    const size_t start = size_t(int64_t(last->start) + (last->start > layout.meta.box.start ? shift : 0));
    if (out[start] | out[start + 1] | out[start + 2] | out[start + 3])
        return;
    if (last->size > std::numeric_limits<uint32_t>::max())
        refuse("a box running to the end of the file is too large to close");
    for (int i = 0; i < 4; ++i)
        out[start + size_t(i)] = uint8_t(last->size >> (8 * (3 - i)));
}

}

}

Result<plist::Data> editMetadataBoxes(std::span<const uint8_t> data, ImageOrientation orientation,
                                      const MetadataBlocks& metadata)
{
    try {
        boxes::Layout layout = boxes::readLayout(data);
        const boxes::Meta source = layout.meta;
        boxes::Meta& meta = layout.meta;
        const boxes::ItemBytes bytes = boxes::replaceMetadata(layout, metadata);
        for (uint32_t item : boxes::itemsTurningWithPrimary(meta))
            boxes::turnItem(meta, item, orientation);
        boxes::dropUnusedTurns(meta);

        boxes::Writer appended;
        if (!bytes.appendedData.empty()) {
            size_t box = appended.beginBox(boxes::fourCC("mdat"));
            appended.append(bytes.appendedData);
            appended.endBox(box);
        }
        // The meta box's new size moves the bytes after it, the appended media data among them, which can widen
        // its own offset fields: settle.
        int64_t shift = 0;
        plist::Data metaBytes;
        for (int round = 0;; ++round) {
            if (round == 4)
                boxes::refuse("the meta box's size does not settle");
            const uint64_t appendedStart = uint64_t(int64_t(bytes.keptEnd) + shift) + 8;
            metaBytes = boxes::writeMeta(data, meta, bytes.itemData, shift, appendedStart);
            int64_t settled = int64_t(metaBytes.size()) - int64_t(meta.box.size);
            if (settled == shift)
                break;
            shift = settled;
        }

        plist::Data out;
        out.reserve(bytes.keptEnd + metaBytes.size() + appended.bytes.size());
        out.insert(out.end(), data.begin(), data.begin() + long(meta.box.start));
        out.insert(out.end(), metaBytes.begin(), metaBytes.end());
        out.insert(out.end(), data.begin() + long(meta.box.end()), data.begin() + long(bytes.keptEnd));
        if (!appended.bytes.empty())
            boxes::closeLastBox(out, layout, bytes.keptEnd, shift);
        out.insert(out.end(), appended.bytes.begin(), appended.bytes.end());
        boxes::checkKeptItems(data, source, out);
        return out;
    } catch (const boxes::Refusal& refusal) {
        return makeError("HEIC boxes not edited: " + refusal.reason);
    }
}

}

// The edit as a whole: read the file, replace the metadata, turn the pictures, write the meta box until its
// size settles, and check that every kept item reads the same bytes. The steps live in their own files
// (HeifBoxes.h names them); this one only orders them and turns a refusal into an error.

#include "platform/graphics/HeifBoxEditor.h"

#include <algorithm>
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

}

}

Result<plist::Data> editMetadataBoxes(std::span<const uint8_t> data, ImageOrientation orientation,
                                      const MetadataBlocks& metadata)
{
    try {
        boxes::Layout layout = boxes::readLayout(data);
        const boxes::Meta source = layout.meta;
        boxes::Meta& meta = layout.meta;
        plist::Data itemData = boxes::replaceMetadata(meta, metadata);
        for (uint32_t item : boxes::itemsTurningWithPrimary(meta))
            boxes::turnItem(meta, item, orientation);
        boxes::dropUnusedTurns(meta);

        // The meta box's new size moves the bytes after it, which can widen its own offset fields: settle.
        int64_t shift = 0;
        plist::Data metaBytes;
        for (int round = 0;; ++round) {
            if (round == 4)
                boxes::refuse("the meta box's size does not settle");
            metaBytes = boxes::writeMeta(data, meta, itemData, shift);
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
        boxes::checkKeptItems(data, source, out);
        return out;
    } catch (const boxes::Refusal& refusal) {
        return makeError("HEIC boxes not edited: " + refusal.reason);
    }
}

}

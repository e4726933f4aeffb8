// The HEIC box editor: whatever file it accepts, it accepts again once edited, and the reader finds the blocks
// it wrote. The first byte picks the orientation.
#include "FuzzSupport.h"
#include "platform/graphics/HeifBoxEditor.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    auto orientation = ImageOrientation(data[0] % 8);
    const heif::MetadataBlocks blocks{{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0}, "<x:xmpmeta/>"};
    auto edited = heif::editMetadataBoxes({data + 1, size - 1}, orientation, blocks);
    if (!edited)
        return 0;
    auto again = heif::editMetadataBoxes(*edited, ImageOrientation::Up, {});
    FUZZ_CHECK(again, "an edited file is refused by the editor: " + again.error().message);
    if (auto metadata = heif::readMetadata(*edited)) {
        FUZZ_CHECK(metadata->exifBlock == blocks.exifBlock, "the reader finds another EXIF block than the one written");
        FUZZ_CHECK(metadata->xmpPacket == blocks.xmpPacket, "the reader finds another XMP packet than the one written");
    }
    return 0;
}

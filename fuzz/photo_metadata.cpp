// A photo's stored metadata ("m.dt") as the save to the photo library reads it: whatever the file holds, the
// photo is written with it and its properties read back, and the metadata itself writes and reads back.
#include "FuzzSupport.h"
#include "platform/graphics/ImageProperties.h"
#include "src/Classes/PhotoManager/CameraRollMetadata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    int orientation = 1 + data[0] % 8;
    auto stored = plist::parse({data + 1, size - 1});
    if (!stored)
        return 0;
    auto written = plist::serialize(*stored, plist::Format::Xml);
    FUZZ_CHECK(written, "the metadata read is not written again: " + written.error().message);
    FUZZ_CHECK(plist::parse(*written), "the metadata written does not read back");
    if (!stored->isDict())
        return 0;
    auto saved = camerarollmetadata::dataForSaving(fuzzsupport::smallPhoto(), *stored->dictPtr(), orientation);
    if (!saved)
        return 0;
    auto properties = copyImageProperties(*saved);
    FUZZ_CHECK(properties, "the photo saved has no properties: " + properties.error().message);
    return 0;
}

// A camera's RAW photo (DNG) developed by LibRaw, from its bytes and from a file: a crafted or damaged file is an
// error or a picture of the size its directories claim, never a crash, a stall or a picture beyond the bounds.
#include "FuzzSupport.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/DecodeLimits.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    const Result<cameraraw::RawInfo> info = cameraraw::readInfo(bytes);
    for (const int minimumLongSide : {0, 1}) {
        const Result<DecodedImage> developed = cameraraw::develop(bytes, minimumLongSide);
        if (!developed)
            continue;
        FUZZ_CHECK(info, "a DNG develops but its directories do not read");
        const Bitmap& bitmap = developed->bitmap;
        FUZZ_CHECK(!bitmap.isEmpty() && int64_t(bitmap.width) * bitmap.height <= decodelimits::kMaxPixels
                       && bitmap.pixels.size() == bitmap.stride() * size_t(bitmap.height),
                   "a developed picture without its pixels or beyond the bounds");
        FUZZ_CHECK(minimumLongSide > 0 || (bitmap.width == info->pixelWidth && bitmap.height == info->pixelHeight),
                   "a DNG develops to another size than its directories give");
    }
    // Read from a file as the photo store reads it: the same answer.
    const std::filesystem::path file = fuzzsupport::scratchFolder() / "photo.dng";
    if (!files::writeAtomically(file, bytes))
        return 0;
    Result<files::FileDescriptor> opened = files::openRegularFile(file);
    FUZZ_CHECK(opened, "the scratch file does not open");
    FUZZ_CHECK(cameraraw::develop(opened->get()).ok() == cameraraw::develop(bytes).ok(),
               "a DNG develops from its bytes and not from its file, or the other way");
    return 0;
}

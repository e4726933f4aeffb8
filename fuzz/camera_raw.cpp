// A camera's RAW photo (DNG) developed by LibRaw as the application develops it, through the raw reader program, from
// its bytes and from a file: a crafted or damaged file is an error or a picture of the size its directories claim,
// never a crash, a stall or a picture beyond the bounds, and the same picture (or the same error) at every open, never
// one LibRaw made from memory it never set. LibRaw crashing in the reader is that photo's error, not the harness's.
#include "FuzzSupport.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/RawReaderProcess.h"

#include <optional>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    // A reader held by a crafted file is stopped well within the harness's own time-out.
    rawreaderprocess::setTimeLimitForTests(5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    const Result<cameraraw::RawInfo> info = cameraraw::readInfo(bytes);
    std::optional<Result<DecodedImage>> wholeSize;
    for (const int minimumLongSide : {0, 1}) {
        const Result<DecodedImage> developed = cameraraw::develop(bytes, minimumLongSide);
        if (minimumLongSide == 0)
            wholeSize = developed;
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
    const std::filesystem::path file = fuzzsupport::scratchFolder() / "photo.dng";
    if (!files::writeAtomically(file, bytes))
        return 0;
    Result<files::FileDescriptor> opened = files::openRegularFile(file);
    FUZZ_CHECK(opened, "the scratch file does not open");
    // Read from a file as the photo store reads it, opened afresh: the same answer, the same picture.
    const Result<DecodedImage> fromFile = cameraraw::develop(opened->get());
    FUZZ_CHECK(fromFile.ok() == wholeSize->ok(),
               "a DNG develops from its bytes and not from its file, or the other way");
    FUZZ_CHECK(!fromFile || fromFile->bitmap.pixels == (*wholeSize)->bitmap.pixels,
               "a DNG develops into another picture at another open");
    return 0;
}

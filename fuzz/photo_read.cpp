// A photo's file read as the application reads one, through the photo store's item: its file opened and a DNG's
// directories read now, developed only when its pixels are first asked for (by then the name it was read by, a
// temporary, is long gone), a JPEG's, PNG's or HEIC's header read now and its pixels later; the same read at a small
// size, as the browser and the movies read it; its shown size from its header alone; the thumbnail and screen copies
// made from it (a DNG's preview through libtiff); and the check a photo handed on as its bytes passes before the
// photo library is given it. A crafted file is an error or a picture of the size its header gave, within the bounds,
// never a crash; the check passes no photo whose pixels do not come, and refuses no picture that decodes but a DNG
// with a picture beside its mosaic (a preview) not within its file.
#include "FuzzSupport.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/PhotoDecoder.h"
#include "platform/graphics/RawReaderProcess.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    // A reader held by a crafted file is stopped well within the harness's own time-out.
    rawreaderprocess::setTimeLimitForTests(2);
    return 0;
}

namespace {

bool withinBounds(const Bitmap& bitmap)
{
    return !bitmap.isEmpty() && int64_t(bitmap.width) * bitmap.height <= decodelimits::kMaxPixels
        && bitmap.pixels.size() == bitmap.stride() * size_t(bitmap.height);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    // One store for the run, emptied for each input.
    static PhotoManager store(fuzzsupport::fastScratchFolder() / "photos");
    FUZZ_CHECK(store.removeAll(), "the store is not emptied");
    Result<PhotoManager::ItemPtr> added = store.addPhoto(bytes, plist::Dict{{"time", 1704067200.0}});
    FUZZ_CHECK(added, "the photo is not stored: " + (added ? std::string() : added.error().message));
    const PhotoManager::ItemPtr photo = *added;

    const bool passes = photodecoder::checkDecodes(bytes).ok();
    // The pixels' size, and the shown size, when the whole picture came.
    std::optional<std::pair<int, int>> pixelsCame;
    std::optional<Size> shownCame;
    {
        // Read now, its pixels asked for once the read (and the path it was given) is over.
        const Result<Image> read = photo->readPhotoFull(0, Image::PixelsKept::WhileInUse);
        if (read) {
            const Result<BitmapRef> pixels = read->bitmap();
            if (pixels) {
                FUZZ_CHECK(withinBounds(**pixels), "a picture without its pixels or beyond the bounds");
                FUZZ_CHECK((*pixels)->width == read->pixelWidth() && (*pixels)->height == read->pixelHeight(),
                           "the pixels come at another size than the header gave");
                pixelsCame = {(*pixels)->width, (*pixels)->height};
                shownCame = read->size();
            }
        }
    }
    FUZZ_CHECK(!passes || pixelsCame, "the check passes a photo whose pixels do not come");
    // A DNG is refused for more than its mosaic: any picture of it (a preview) not within the file.
    FUZZ_CHECK(passes || !pixelsCame || photodecoder::isCameraRaw(bytes), "the check refuses a picture that decodes");

    // At a small size, decoded now.
    const Result<Image> small = photo->readPhotoFull(1);
    if (small) {
        const Result<BitmapRef> pixels = small->bitmap();
        FUZZ_CHECK(pixels && withinBounds(**pixels), "a small read without its pixels or beyond the bounds");
        FUZZ_CHECK(!pixelsCame || ((*pixels)->width <= pixelsCame->first && (*pixels)->height <= pixelsCame->second),
                   "a small read larger than the whole picture");
    }

    const Result<Size> shown = photo->photoFullShownSize();
    FUZZ_CHECK(!shownCame || (shown && *shown == *shownCame), "the shown size is not the picture's");

    // The copies a grid and the browser show, made from the photo (or a DNG's preview).
    if (const Image thumb = photo->photoThumbCreateMissing(true)) {
        const Result<BitmapRef> pixels = thumb.bitmap();
        FUZZ_CHECK(pixels && withinBounds(**pixels), "a thumbnail without its pixels or beyond the bounds");
    }
    return 0;
}

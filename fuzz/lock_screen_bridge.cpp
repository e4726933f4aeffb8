// The lock-screen bridge's stored input: the first byte picks the reader.
//  even: the capture intent's app context as stored; a record read is written and read back the same.
//  odd:  one lock-screen shot folder (two bytes of length, then "m.dt", the rest "p.im") imported into a photo
//        store: a shot whose photo is a picture is stored once with its data whatever its metadata holds, any
//        other adds nothing, and the folder is finished either way.
#include "FuzzSupport.h"
#include "platform/av/capture/DngWriter.h"
#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/LargestPhoto.h"
#include "src/Classes/LockScreen/LockScreenImport.h"
#include "src/Classes/LockScreen/ZTCaptureContext.h"
#include "src/Classes/PhotoManager/PhotoFileNames.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

namespace {

// Whether the shot's photo is a picture the import keeps: a header the codecs read, with a size, or a DNG (a
// TIFF) whose preview reads.
bool isPicture(std::span<const uint8_t> photo)
{
    if (photo.size() >= 4 && (photo[0] == 'I' || photo[0] == 'M'))
        return av::dng::readPreview(photo).ok();
    Result<ImageInfo> info = imagecodec::readInfo(photo);
    return info && info->pixelWidth > 0 && info->pixelHeight > 0;
}

void appContext(std::span<const uint8_t> bytes)
{
    auto stored = plist::parse(bytes);
    if (!stored)
        return;
    auto context = ZTCaptureContext::decode(*stored);
    if (!context)
        return;
    auto written = plist::serialize(plist::Value(context->encode()), plist::Format::Binary);
    FUZZ_CHECK(written, "a record read is not written again: " + written.error().message);
    auto reread = plist::parse(*written);
    FUZZ_CHECK(reread, "the record written does not parse");
    auto again = ZTCaptureContext::decode(*reread);
    FUZZ_CHECK(again, "the record written does not read back: " + again.error().message);
    FUZZ_CHECK(fuzzsupport::sameValue(plist::Value(again->encode()), plist::Value(context->encode())),
               "the record changed on its way through the writer");
}

void shotFolder(std::span<const uint8_t> bytes)
{
    if (bytes.size() < 2)
        return;
    const size_t metadataSize = std::min<size_t>(bytes.size() - 2, size_t(bytes[0]) << 8 | bytes[1]);
    const auto metadata = bytes.subspan(2, metadataSize);
    const auto photo = bytes.subspan(2 + metadataSize);

    const fs::path root = fuzzsupport::scratchFolder() / "bridge";
    fs::remove_all(root);
    const fs::path shot = root / "session" / "0001";
    fs::create_directories(shot);
    FUZZ_CHECK(files::writeAtomically(shot / photofiles::kMetadata, metadata), "no metadata file");
    FUZZ_CHECK(files::writeAtomically(shot / photofiles::kPhoto, photo), "no photo file");
    // A whole photo is kept whatever its metadata holds: unreadable metadata gives it its file's time instead.
    const bool storable = !photo.empty() && isPicture(photo);

    PhotoManager store(root / "photos");
    store.reloadData();
    LockScreenImportLedger ledger(root / "ledger.plist");
    int handedBack = 0;
    LockScreenImport::Hooks hooks;
    hooks.invalidate = [&](const fs::path&) {
        ++handedBack;
        return Result<void>();
    };
    const bool finished = LockScreenImport(store, ledger, hooks).importFolder(root / "session");
    FUZZ_CHECK(finished && handedBack == 1, "a shot folder was not finished");
    const auto photos = store.allPhotos();
    FUZZ_CHECK(photos.size() == (storable ? 1u : 0u), "a shot was not stored exactly when it holds a photo");
    if (storable) {
        auto stored = files::readFile(photos[0]->photoFullPath(), largestPhotoBytes);
        FUZZ_CHECK(stored && std::equal(stored->begin(), stored->end(), photo.begin(), photo.end()),
                   "the stored photo differs from the shot");
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0)
        appContext(rest);
    else
        shotFolder(rest);
    return 0;
}

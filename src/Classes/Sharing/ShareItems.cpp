#include "src/Classes/Sharing/ShareItems.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/PhotoDecoder.h"
#include "src/Classes/Export/CaptureStamp.h"
#include "src/Classes/Keys.h"

namespace {

// The photo's file as it is.
Result<plist::Data> fileOf(const PhotoItem& photo)
{
    std::optional<plist::Data> bytes = photo.photoFullData();
    if (!bytes)
        return makeError("the file cannot be read");
    return std::move(*bytes);
}

// Whether a photo's bytes read as one: a picture of the image codecs decoded, at the smallest size its format offers
// (a JPEG at an eighth of its sides), since damage past its header shows only so and nothing of it is kept; a RAW
// photo's directories read, its samples being read by the way out that develops it or hands it on, since developing
// costs seconds and hundreds of megabytes.
Result<void> readsAsPhoto(std::span<const uint8_t> bytes)
{
    if (photodecoder::isCameraRaw(bytes)) {
        if (Result<cameraraw::RawInfo> info = cameraraw::readInfo(bytes); !info)
            return info.error();
        return {};
    }
    return photodecoder::checkDecodes(bytes);
}

// The photo's picture with its capture date stamped on it, drawn only when its pixels are asked for and let go once
// they have been read, as the picture it is drawn from: a selection's stamped pictures are never all held at once.
Image stampedWhenDrawn(Image picture, std::shared_ptr<PhotoItem> photo)
{
    const Size shown = picture.size();
    return Image::withDecoder(
        int(shown.width), int(shown.height), ImageOrientation::Up,
        [picture, photo]() -> Result<Bitmap> {
            Result<BitmapRef> pixels = capturestamp::stamped(picture, *photo).bitmap();
            if (!pixels)
                return pixels.error();
            return Bitmap(**pixels);
        },
        Image::PixelsKept::WhileInUse);
}

}

shareitems::Prepared shareitems::preparePhotosForSharePane(const std::vector<std::shared_ptr<PhotoItem>>& photos,
                                                           size_t first)
{
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const bool stamp = defaults.boolForKey(keys::timestamps);
    const bool bytes = defaults.integerForKey(keys::isPortraitModeOn) != 0 || defaults.boolForKey(keys::isGPSOn);
    Prepared prepared;
    for (size_t i = first; i < photos.size(); ++i) {
        const std::shared_ptr<PhotoItem>& photo = photos[i];
        if (!stamp && bytes) {
            Result<plist::Data> file = photo ? fileOf(*photo) : Result<plist::Data>(makeError("no photo"));
            Result<void> read = file ? readsAsPhoto(*file) : Result<void>(file.error());
            if (!read) {
                zlog::warning("share: photo ", i + 1, " cannot be read; left out: ", read.error().message);
                ++prepared.unreadable;
            } else {
                // Read again when a way out asks for them: a selection's files are not all held while the sheet is up.
                const std::filesystem::path path = photo->photoFullPath();
                prepared.items.emplace_back(SharedBytes::ofFile([path] { return files::openRegularFile(path); }, path));
            }
            continue;
        }
        // Each item is the photo's picture as a promise: decoded (a RAW photo developed) only by the way out that sends
        // it, and let go once that has read it, so that a selection's pictures are never all held at once.
        Result<Image> picture =
            photo ? photo->readPhotoFull(0, Image::PixelsKept::WhileInUse) : Result<Image>(makeError("no photo"));
        if (picture && picture->data()) {
            if (Result<void> read = readsAsPhoto(*picture->data()); !read)
                picture = read.error();
        }
        if (!picture) {
            zlog::warning("share: photo ", i + 1, " cannot be read; left out: ", picture.error().message);
            ++prepared.unreadable;
            continue;
        }
        prepared.items.emplace_back(stamp ? stampedWhenDrawn(std::move(*picture), photo) : std::move(*picture));
    }
    return prepared;
}

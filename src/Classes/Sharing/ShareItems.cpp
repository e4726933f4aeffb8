#include "src/Classes/Sharing/ShareItems.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Export/CaptureStamp.h"
#include "src/Classes/Keys.h"

shareitems::Prepared shareitems::preparePhotosForSharePane(const std::vector<std::shared_ptr<PhotoItem>>& photos,
                                                           size_t first)
{
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const bool stamp = defaults.boolForKey(keys::timestamps);
    const bool bytes = defaults.integerForKey(keys::isPortraitModeOn) != 0 || defaults.boolForKey(keys::isGPSOn);
    Prepared prepared;
    for (size_t i = first; i < photos.size(); ++i) {
        if (!stamp && bytes) {
            std::optional<plist::Data> data = photos[i] ? photos[i]->photoFullData() : std::nullopt;
            if (!data) {
                zlog::warning("share: photo ", i + 1, " cannot be read; left out");
                ++prepared.unreadable;
            } else {
                prepared.items.emplace_back(std::move(*data));
            }
            continue;
        }
        // A picture of the image codecs is decoded now, so that one damaged past its header is left out here rather
        // than failing its receiver; a RAW photo is developed only by the entry that needs its picture (its
        // directories are read now), since developing costs seconds and hundreds of megabytes, which go again once
        // the entry has read it.
        Result<Image> picture = photos[i] ? photos[i]->readPhotoFull(0, Image::PixelsKept::WhileInUse)
                                          : Result<Image>(makeError("no photo"));
        if (picture && (picture->data() || stamp)) {
            if (Result<BitmapRef> pixels = picture->bitmap(); !pixels)
                picture = pixels.error();
        }
        if (!picture) {
            zlog::warning("share: photo ", i + 1, " cannot be read; left out: ", picture.error().message);
            ++prepared.unreadable;
            continue;
        }
        prepared.items.emplace_back(stamp ? capturestamp::stamped(std::move(*picture), *photos[i])
                                          : std::move(*picture));
    }
    return prepared;
}

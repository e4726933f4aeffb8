#include "src/Classes/Sharing/ShareItems.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Export/CaptureStamp.h"
#include "src/Classes/Keys.h"

std::vector<shareitems::ShareItem>
shareitems::preparePhotosForSharePane(const std::vector<std::shared_ptr<PhotoItem>>& photos, size_t first)
{
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const bool stamp = defaults.boolForKey(keys::timestamps);
    const bool bytes = defaults.integerForKey(keys::isPortraitModeOn) != 0 || defaults.boolForKey(keys::isGPSOn);
    std::vector<ShareItem> items;
    for (size_t i = first; i < photos.size(); ++i) {
        std::optional<plist::Data> data = photos[i] ? photos[i]->photoFullData() : std::nullopt;
        if (!data) {
            zlog::warning("share: photo ", i + 1, " cannot be read; left out");
            continue;
        }
        if (!stamp && bytes) {
            items.emplace_back(std::move(*data));
            continue;
        }
        Result<Image> picture = Image::decode(*data);
        if (!picture) {
            zlog::warning("share: photo ", i + 1, " cannot be decoded: ", picture.error().message);
            continue;
        }
        items.emplace_back(stamp ? capturestamp::stamped(std::move(*picture), *photos[i]) : std::move(*picture));
    }
    return items;
}

#include "src/Classes/MoreView/OtherAppStore.h"

#include "platform/foundation/Log.h"

namespace otherappstore {

std::shared_ptr<StoreProductSheet> openProductSheet(const plist::Value& entry,
                                                    const std::function<bool(const std::string&)>& isReachable,
                                                    std::weak_ptr<StoreProductSheetDelegate> delegate)
{
    if (!isReachable || !isReachable(storeHost))
        return nullptr;
    auto sheet = std::make_shared<StoreProductSheet>();
    sheet->setDelegate(std::move(delegate));
    sheet->loadProductWithIdentifier(entry["appleid"].stringOr(""), [](Result<void> loaded) {
        if (!loaded)
            zlog::error("Error ", loaded.error().message, " with User Info {}.");
    });
    return sheet;
}

}

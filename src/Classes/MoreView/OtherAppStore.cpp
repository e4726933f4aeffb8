/*
 * Makes a store sheet, sets its delegate weakly and starts loading the product by the entry's
 * appleid, returning before the load ends; a failed load is only logged.
 */
#include "src/Classes/MoreView/OtherAppStore.h"

#include "platform/foundation/Log.h"

namespace otherappstore {

std::shared_ptr<StoreProductViewController> makeProductSheet(const plist::Value& entry,
                                                             std::weak_ptr<StoreProductSheetDelegate> delegate)
{
    auto store = std::make_shared<StoreProductViewController>();
    store->sheet().setDelegate(std::move(delegate));
    store->sheet().loadProductWithIdentifier(entry["appleid"].stringOr(""), [](Result<void> loaded) {
        if (!loaded)
            zlog::error("Error ", loaded.error().message, " with User Info ", loaded.error().code, ".");
    });
    return store;
}

}

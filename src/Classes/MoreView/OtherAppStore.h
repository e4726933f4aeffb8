#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/services/StoreProductSheet.h"

#include <functional>
#include <memory>
#include <string>

// The store's sheet of one of the maker's other applications, opened from the Settings and More screens.
namespace otherappstore {

inline constexpr char storeHost[] = "itunes.apple.com";

// Loads the sheet of the entry's "appleid" when the store can be reached (a load error is logged); none when
// it cannot be reached.
std::shared_ptr<StoreProductSheet> openProductSheet(const plist::Value& entry,
                                                    const std::function<bool(const std::string&)>& isReachable,
                                                    std::weak_ptr<StoreProductSheetDelegate> delegate);

}

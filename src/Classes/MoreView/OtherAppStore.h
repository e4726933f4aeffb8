#pragma once
#include "platform/foundation/PlistValue.h"
#include "platform/services/StoreProductViewController.h"

#include <memory>

// The store's sheet of one of the maker's other applications, opened from the Settings and More screens.
namespace otherappstore {

inline constexpr char storeHost[] = "itunes.apple.com";
inline constexpr char unreachableMessage[] = "The store cannot be reached. Check the network connection and try again.";

// A sheet loading the product of the entry's "appleid" (a load error is logged and the sheet stays, for the user
// to close), ready to be presented at once.
std::shared_ptr<StoreProductViewController> makeProductSheet(const plist::Value& entry,
                                                             std::weak_ptr<StoreProductSheetDelegate> delegate);

}

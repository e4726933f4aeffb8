#pragma once
#include "platform/services/Activity.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

#include <memory>
#include <vector>

// What the share sheet offers for each selected photo: its file's bytes, so the receiver gets its metadata
// (portrait depth data, location), or a decoded picture, stamped with its capture time when the user asks for
// stamps. The filter chosen on the review screen is not applied: photos are shared as stored.
namespace shareitems {

using ShareItem = ActivityItem;

// One item per photo from `first` on, in selection order, by the first rule that applies: stamps on → the
// stamped picture; portrait capture on → the bytes; location on → the bytes; else the decoded picture. A
// photo whose file cannot be read gives no item (logged).
std::vector<ShareItem> preparePhotosForSharePane(const std::vector<std::shared_ptr<PhotoItem>>& photos,
                                                 size_t first = 0);

}

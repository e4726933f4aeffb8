#pragma once
#include "platform/services/Activity.h"
#include "src/Classes/PhotoManager/PhotoItem.h"

#include <memory>
#include <vector>

// What the share sheet offers for each selected photo: its file's bytes, so the receiver gets its metadata
// (portrait depth data, location; a RAW photo its DNG), or the picture it shows (a RAW photo developed), stamped
// with its capture time when the user asks for stamps. The filter chosen on the review screen is not applied:
// photos are shared as stored.
namespace shareitems {

using ShareItem = ActivityItem;

struct Prepared {
    std::vector<ShareItem> items;
    // Photos that cannot be read (logged with why): no item stands for them.
    size_t unreadable = 0;
};

// One item per photo from `first` on, in selection order, by the first rule that applies: stamps on → the
// stamped picture; portrait capture on → the bytes; location on → the bytes; else the picture.
Prepared preparePhotosForSharePane(const std::vector<std::shared_ptr<PhotoItem>>& photos, size_t first = 0);

}

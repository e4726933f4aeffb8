#pragma once
#include <memory>

class FilterItem;
class PhotoItem;

// One photo of the full-screen browser: the stored photo, the filter it is shown through (none: as stored) and
// whether it counts as selected. The review screen makes the entries; the browser replaces an entry by a changed
// copy, never changing one in place.
struct PreviewEntry {
    std::shared_ptr<PhotoItem> item;
    std::shared_ptr<FilterItem> filter;
    bool isSelected = true;
};

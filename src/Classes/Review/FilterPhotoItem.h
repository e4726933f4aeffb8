#pragma once
#include <memory>

#include "src/Classes/PhotoManager/PhotoItem.h"

class FilterItem;

// A stored photo together with the catalogue filter chosen for it: the record every save, delete and share batch
// is made of. It names the photo by its number and group, as a copy of the store's record; no filter, or the
// catalogue's "None", means the stored image is used as it is.
class FilterPhotoItem : public PhotoItem {
public:
    FilterPhotoItem() = default;
    FilterPhotoItem(const PhotoItem& photo, std::shared_ptr<FilterItem> filterItem)
        : PhotoItem(photo), m_filterItem(std::move(filterItem))
    {
    }

    const std::shared_ptr<FilterItem>& filterItem() const { return m_filterItem; }
    void setFilterItem(std::shared_ptr<FilterItem> filterItem) { m_filterItem = std::move(filterItem); }

private:
    std::shared_ptr<FilterItem> m_filterItem;
};

#pragma once
#include <functional>
#include <memory>
#include <mutex>

#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"

class LumioOutput;
class LumioPicture;
class MVFilter;

// The filters' thumbnails: the clear (unfiltered) picture and the rendering of a filter over it. Asked for from
// any thread; requests render one after another on the processing queue and every completion runs exactly once.
class FilterThumbnails {
public:
    using ItemRef = std::shared_ptr<FilterItem>;
    using FilterSetupBlock = std::function<void(MVFilter&)>;
    using ImageCompletionBlock = std::function<void(Image)>;

    FilterThumbnails();
    ~FilterThumbnails();

    // A null or empty image means the bundle's "dm.jpg".
    void setClearThumb(const Image& image);
    Image clearThumb() const;
    // The item's filter, wrapped, set up by `setup` on the calling thread and rendered asynchronously.
    void renderFilterItem(const ItemRef& item, bool isForReview, FilterSetupBlock setup,
                          ImageCompletionBlock completion);
    // The item's class itself (its preview form when it has one), rendered asynchronously.
    void renderPlain(const ItemRef& item, ImageCompletionBlock completion);
    // Synchronous: the item's cached image, else its class (not wrapped) run over the clear picture.
    Image imageForItem(const FilterItem& item) const;

private:
    void renderThumbnail(std::shared_ptr<LumioOutput> filter, bool isForReview, ImageCompletionBlock completion);

    mutable std::mutex m_thumbMutex;   // guards the two below
    std::shared_ptr<LumioPicture> m_clearPicture;
    Image m_clearThumb;
};

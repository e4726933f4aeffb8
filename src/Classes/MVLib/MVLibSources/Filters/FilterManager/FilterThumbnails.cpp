#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

void FilterManager::setClearThumb(const Image& image)
{
    clearPreviewThumbs();
    Image thumb = image;
    if (!thumb || thumb.size().width <= 0 || thumb.size().height <= 0)
        thumb = UIImageExt::imageNamedNC("dm.jpg");
    std::shared_ptr<LumioPicture> picture = thumb ? makeLumio<LumioPicture>(thumb, true) : nullptr;
    if (!thumb)
        zlog::error("Filters: no thumbnail source, and the resources have no \"dm.jpg\"; thumbnails come back empty");
    std::lock_guard lock(m_thumbMutex);
    m_clearThumb = thumb;
    m_clearPicture = std::move(picture);
}

Image FilterManager::clearThumb() const
{
    std::lock_guard lock(m_thumbMutex);
    return m_clearThumb;
}

void FilterManager::clearPreviewThumbs()
{
    for (const ItemRef& item : m_allFilters)
        item->setImage({});
}

void FilterManager::getImageForFilterItem(const ItemRef& item, bool isForReview, FilterSetupBlock setup,
                                          ImageCompletionBlock completion)
{
    if (!item || !clearThumb()) {
        completion({});
        return;
    }
    const std::string& name = item->className();
    const auto& classes = MVFilterClassRegistry::standard();
    std::shared_ptr<MVFilter> filter;
    if (classes.isPresetClass(name))
        filter = std::dynamic_pointer_cast<MVFilter>(classes.makeFilter(name, classes.respondsToInitForPreview(name)));
    if (!filter)
        filter = MVFilter::withBaseFilterClassName(name);
    if (setup)
        setup(*filter);
    renderThumbnail(filter, isForReview, std::move(completion));
}

// Every request renders in one block of the serial processing queue, wiring, processing and reading back the
// shared clear picture there: requests made together run one after another instead of finding the picture busy,
// and each completion is posted exactly once.
void FilterManager::renderThumbnail(std::shared_ptr<LumioOutput> filter, bool isForReview,
                                    ImageCompletionBlock completion)
{
    std::shared_ptr<LumioPicture> picture;
    Image thumb;
    {
        std::lock_guard lock(m_thumbMutex);
        picture = m_clearPicture;
        thumb = m_clearThumb;
    }
    auto input = std::dynamic_pointer_cast<LumioInput>(filter);
    if (!picture || !input) {
        completion({});
        return;
    }
    runAsynchronouslyOnVideoProcessingQueue(
        [picture, filter, input, isForReview, thumb, completion = std::move(completion)]() mutable {
            Image image;
            picture->removeAllTargets();
            picture->addTarget(input);
            if (picture->processImageWithCompletionHandler(nullptr)) {
                image = isForReview ? filter->ThumbImageFromCurrentlyProcessedOutputWithOrientation(thumb.orientation())
                                    : filter->imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
            } else {
                zlog::error("Filters: the thumbnail picture was busy; the thumbnail comes back empty");
            }
            picture->removeAllTargets();
            filter.reset();
            input.reset();
            dispatch::mainQueue().async([completion = std::move(completion), image] { completion(image); });
        });
}

std::shared_ptr<LumioOutput> FilterManager::plainFilterFor(const FilterItem& item) const
{
    const auto& classes = MVFilterClassRegistry::standard();
    return classes.makeFilter(item.className(), classes.respondsToInitForPreview(item.className()));
}

void FilterManager::renderPlainThumbnail(const ItemRef& item, ImageCompletionBlock completion)
{
    if (!item || !clearThumb()) {
        completion({});
        return;
    }
    renderThumbnail(plainFilterFor(*item), false, std::move(completion));
}

Image FilterManager::getImageForItem(const FilterItem& item) const
{
    if (item.image())
        return item.image();
    const Image thumb = clearThumb();
    if (!thumb)
        return {};
    std::shared_ptr<LumioOutput> filter = MVFilterClassRegistry::standard().makeFilter(item.className());
    if (!filter)
        return {};
    Image filtered = filter->imageByFilteringImage(thumb);
    return filtered ? filtered.withOrientation(ImageOrientation::Up, thumb.scale()) : Image();
}

FilterManager::ItemRef FilterManager::currentLeafAtIndex(uint64_t index) const
{
    ItemRef item = currentItemAtIndex(index);
    while (item && item->className().empty() && !item->subItems().empty())
        item = item->subItems().front();
    return item;
}

Image FilterManager::getImageForCurrentItemAtIndex(uint64_t index) const
{
    auto item = currentLeafAtIndex(index);
    return item ? getImageForItem(*item) : Image();
}

Image FilterManager::getImageForItemAtIndex(uint64_t index) const
{
    auto item = itemAtIndex(index);
    return item ? getImageForItem(*item) : Image();
}

Image FilterManager::getImageForGroupAtIndex(uint64_t index) const
{
    auto item = itemAtIndexOfGroupIndex(0, index);
    return item ? getImageForItem(*item) : Image();
}

void FilterManager::getImageForCurrentItemAtIndex(uint64_t index, ImageCompletionBlock completion)
{
    renderPlainThumbnail(currentLeafAtIndex(index), std::move(completion));
}

void FilterManager::getImageForItemAtIndex(uint64_t index, ImageCompletionBlock completion)
{
    renderPlainThumbnail(itemAtIndex(index), std::move(completion));
}

void FilterManager::getImageForItemAndFavAtIndex(uint64_t index, ImageCompletionBlock completion)
{
    renderPlainThumbnail(itemAndFavAtIndex(index), std::move(completion));
}

void FilterManager::getImageForFavoriteItemAtIndex(uint64_t index, ImageCompletionBlock completion)
{
    renderPlainThumbnail(favoriteItemAtIndex(index), std::move(completion));
}

void FilterManager::getImageForGroupAtIndex(uint64_t groupIndex, uint64_t index, ImageCompletionBlock completion)
{
    renderPlainThumbnail(itemAtIndexOfGroupIndex(index, groupIndex), std::move(completion));
}

void FilterManager::getImageForGroupAndFavAtIndex(uint64_t groupIndex, uint64_t index, ImageCompletionBlock completion)
{
    renderPlainThumbnail(itemAtIndexOfGroupAndFavIndex(index, groupIndex), std::move(completion));
}

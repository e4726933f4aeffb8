/*
 * Renders filter thumbnails over one shared clear picture. setClearThumb stores the source image
 * and a LumioPicture of it together under m_thumbMutex. renderFilterItem and renderPlain each
 * choose a filter and hand it to renderThumbnail, which copies the pair and queues the rendering
 * on the video processing queue; the image comes back on the main queue. The early-exit paths
 * instead complete with an empty image straight away on the calling thread. imageForItem is a
 * synchronous path that filters the clear image itself and never touches the shared picture.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterThumbnails.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "src/Classes/MVLib/Lumio/Core/LumioInput.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Sources/LumioPicture.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilterClassRegistry.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

namespace {

// The class itself (its preview form when it has one), never wrapped.
std::shared_ptr<LumioOutput> plainThumbnailFilterFor(const FilterItem& item)
{
    const auto& classes = MVFilterClassRegistry::standard();
    // Only overlay presets report a preview form, so for them this builds the lighter one-picture
    // version.
    return classes.makeFilter(item.className(), classes.respondsToInitForPreview(item.className()));
}

}

FilterThumbnails::FilterThumbnails() = default;

FilterThumbnails::~FilterThumbnails() = default;

void FilterThumbnails::setClearThumb(const Image& image)
{
    Image thumb = image;
    // A null image or one with a zero or negative side falls back to the bundled image.
    if (!thumb || thumb.size().width <= 0 || thumb.size().height <= 0)
        thumb = UIImageExt::imageNamedNC("dm.jpg");
    std::shared_ptr<LumioPicture> picture = thumb ? makeLumio<LumioPicture>(thumb, true) : nullptr;
    if (!thumb)
        zlog::error("Filters: no thumbnail source, and the resources have no \"dm.jpg\"; thumbnails come back empty");
    // Both fields change under one lock, so a reader never pairs a thumb with a picture made from
    // another image.
    std::lock_guard lock(m_thumbMutex);
    m_clearThumb = thumb;
    m_clearPicture = std::move(picture);
}

Image FilterThumbnails::clearThumb() const
{
    std::lock_guard lock(m_thumbMutex);
    return m_clearThumb;
}

void FilterThumbnails::renderFilterItem(const ItemRef& item, bool isForReview, FilterSetupBlock setup,
                                        ImageCompletionBlock completion)
{
    // No item or no clear image completes at once, on the caller's thread, with an empty image.
    if (!item || !clearThumb()) {
        completion({});
        return;
    }
    const std::string& name = item->className();
    const auto& classes = MVFilterClassRegistry::standard();
    std::shared_ptr<MVFilter> filter;
    // Preset classes and "MVFilter" are built as MVFilters directly; any other name, or a build
    // that fails or is not an MVFilter, is wrapped by withBaseFilterClassName instead.
    if (classes.isPresetClass(name))
        filter = std::dynamic_pointer_cast<MVFilter>(classes.makeFilter(name, classes.respondsToInitForPreview(name)));
    if (!filter)
        filter = MVFilter::withBaseFilterClassName(name);
    // Setup runs here, before the render is queued, so its changes are in place when the queue
    // processes the filter.
    if (setup)
        setup(*filter);
    renderThumbnail(filter, isForReview, std::move(completion));
}

// Every request renders in one block of the serial processing queue, wiring, processing and reading back the
// shared clear picture there: requests made together run one after another instead of finding the picture busy,
// and each completion is posted exactly once.
void FilterThumbnails::renderThumbnail(std::shared_ptr<LumioOutput> filter, bool isForReview,
                                       ImageCompletionBlock completion)
{
    std::shared_ptr<LumioPicture> picture;
    Image thumb;
    {
        // The picture and thumb are copied under the lock, so a setClearThumb during the render
        // leaves this request with a matching pair.
        std::lock_guard lock(m_thumbMutex);
        picture = m_clearPicture;
        thumb = m_clearThumb;
    }
    auto input = std::dynamic_pointer_cast<LumioInput>(filter);
    // A filter that is not a LumioInput cannot be a target of the picture, so it completes empty
    // right away.
    if (!picture || !input) {
        completion({});
        return;
    }
    runAsynchronouslyOnVideoProcessingQueue(
        [picture, filter, input, isForReview, thumb, completion = std::move(completion)]() mutable {
            Image image;
            // The picture is shared, so targets left by an earlier request are removed before this
            // filter is attached.
            picture->removeAllTargets();
            picture->addTarget(input);
            // A false result is taken as the picture being busy, and the completion gets an empty
            // image.
            if (picture->processImageWithCompletionHandler(nullptr)) {
                // Review thumbnails keep the clear thumb's orientation; the others are read back
                // upright.
                image = isForReview ? filter->ThumbImageFromCurrentlyProcessedOutputWithOrientation(thumb.orientation())
                                    : filter->imageFromCurrentlyProcessedOutputWithOrientation(ImageOrientation::Up);
            } else {
                zlog::error("Filters: the thumbnail picture was busy; the thumbnail comes back empty");
            }
            // The picture is detached again and the filter references dropped here, so they are
            // released on the processing queue before the completion is posted.
            picture->removeAllTargets();
            filter.reset();
            input.reset();
            // The completion always runs on the main queue, with its own copy of the image.
            dispatch::mainQueue().async([completion = std::move(completion), image] { completion(image); });
        });
}

void FilterThumbnails::renderPlain(const ItemRef& item, ImageCompletionBlock completion)
{
    if (!item || !clearThumb()) {
        completion({});
        return;
    }
    // The plain class is rendered without the MVFilter wrapper, so there is no colour adjust stage
    // and never the review read-back.
    renderThumbnail(plainThumbnailFilterFor(*item), false, std::move(completion));
}

Image FilterThumbnails::imageForItem(const FilterItem& item) const
{
    // A cached image wins, even when no clear thumb is set.
    if (item.image())
        return item.image();
    const Image thumb = clearThumb();
    if (!thumb)
        return {};
    // Built without its preview form, so overlay presets render with their full picture series.
    std::shared_ptr<LumioOutput> filter = MVFilterClassRegistry::standard().makeFilter(item.className());
    if (!filter)
        return {};
    Image filtered = filter->imageByFilteringImage(thumb);
    // The filtered image is retagged upright at the clear thumb's scale.
    return filtered ? filtered.withOrientation(ImageOrientation::Up, thumb.scale()) : Image();
}

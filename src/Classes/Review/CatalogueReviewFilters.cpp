/*
 * Implements the review side's filter operations by forwarding to the FilterManager singleton and
 * by building MVPhotoConverter objects for a filter item. Full conversions make a new converter
 * every time. Thumbnail conversions reuse one cached converter until a different item is asked
 * for. Variant thumbnails use the catalogue's filter for the item with the item's own colour
 * adjustments set on it.
 */
#include "src/Classes/Review/CatalogueReviewFilters.h"

#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVPhotoConverter.h"

namespace {

// Every method goes through this one manager, so the random set and the preview thumbs belong to
// it, not to this object.
FilterManager& catalogue() { return FilterManager::instance(); }

}

bool CatalogueReviewFilters::isNoFilter(const std::shared_ptr<FilterItem>& item) const
{
    return FilterManager::isNoFilter(item.get());
}

std::shared_ptr<FilterItem> CatalogueReviewFilters::noFilterItem()
{
    return catalogue().filterItemWithFID(FilterManager::kNoneFid);
}

std::string CatalogueReviewFilters::nameOf(const std::shared_ptr<FilterItem>& item) const
{
    // A null item is named "None"; any other item uses its own name.
    return item ? item->name() : "None";
}

void CatalogueReviewFilters::generateRandoms() { catalogue().generateRandoms(); }

// Clamped at zero before the cast so a negative count cannot wrap to a huge size_t; e.g. -1 gives
// 0.
size_t CatalogueReviewFilters::randomsCount() const { return size_t(std::max(0, catalogue().randomsCount())); }

std::shared_ptr<FilterItem> CatalogueReviewFilters::randomItemAtIndex(size_t index)
{
    return catalogue().randomItemAtIndex(index);
}

void CatalogueReviewFilters::clearPreviewThumbs() { catalogue().clearPreviewThumbs(); }

void CatalogueReviewFilters::setClearThumb(Image image) { catalogue().setClearThumb(image); }

void CatalogueReviewFilters::variantThumbnail(const std::shared_ptr<FilterItem>& item, std::function<void(Image)> done)
{
    // The lambda receives the catalogue's filter for this item and sets the item's contrast,
    // saturation, gamma and brightness on its adjust filter. It skips a null item and a filter
    // without an adjust filter.
    catalogue().getImageForFilterItem(
        item, true,
        [item](MVFilter& filter) {
            // The variant's own adjustments, over those of the class it stands for.
            if (!item || !filter.adjustFilter())
                return;
            filter.adjustFilter()->setContrast(item->adjustContrast());
            filter.adjustFilter()->setSaturation(item->adjustSaturation());
            filter.adjustFilter()->setGamma(item->adjustGamma());
            filter.adjustFilter()->setBrightness(item->adjustBrightness());
        },
        std::move(done));
}

std::shared_ptr<MVPhotoConverter> CatalogueReviewFilters::converterFor(const std::shared_ptr<FilterItem>& item) const
{
    auto converter = MVPhotoConverter::create();
    // A null item leaves the converter with no filter set.
    if (item)
        converter->setFilter(catalogue().filterForFilterItem(*item));
    return converter;
}

void CatalogueReviewFilters::convert(const std::shared_ptr<FilterItem>& item, Image image,
                                     std::function<void(Image)> done)
{
    // A new converter for each call, so full conversions share no converter state.
    converterFor(item)->convertImageReleasing(std::move(image), std::move(done));
}

void CatalogueReviewFilters::convertThumbnail(const std::shared_ptr<FilterItem>& item, Image thumbnail,
                                              std::function<void(Image)> done)
{
    // Compared by pointer: a different item, including a switch to or from null, rebuilds the
    // converter, while repeated calls for the same item reuse it.
    if (!m_thumbnailConverter || item != m_thumbnailItem) {
        m_thumbnailItem = item;
        m_thumbnailConverter = converterFor(item);
    }
    m_thumbnailConverter->convertThumbnail(std::move(thumbnail), std::move(done));
}

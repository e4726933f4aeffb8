/*
 * Declares the ReviewFilters implementation backed by the filter catalogue. Its overrides go to
 * the shared FilterManager or to converters built for an item. The only state it holds is the
 * thumbnail converter and the item that converter was made for, which convertThumbnail replaces
 * whenever a different item arrives.
 */
#pragma once
#include "src/Classes/Review/ReviewFilters.h"

class MVPhotoConverter;

// The review side's filters from the filter catalogue (FilterManager) and the photo converter.
class CatalogueReviewFilters : public ReviewFilters {
public:
    bool isNoFilter(const std::shared_ptr<FilterItem>& item) const override;
    std::shared_ptr<FilterItem> noFilterItem() override;
    std::string nameOf(const std::shared_ptr<FilterItem>& item) const override;
    void generateRandoms() override;
    size_t randomsCount() const override;
    std::shared_ptr<FilterItem> randomItemAtIndex(size_t index) override;
    void clearPreviewThumbs() override;
    void setClearThumb(Image image) override;
    void variantThumbnail(const std::shared_ptr<FilterItem>& item, std::function<void(Image)> done) override;
    void convert(const std::shared_ptr<FilterItem>& item, Image image, std::function<void(Image)> done) override;
    // Through one converter kept for the last filter asked for.
    void convertThumbnail(const std::shared_ptr<FilterItem>& item, Image thumbnail,
                          std::function<void(Image)> done) override;

private:
    std::shared_ptr<MVPhotoConverter> converterFor(const std::shared_ptr<FilterItem>& item) const;

    // The item the cached converter was built for, compared by pointer.
    std::shared_ptr<FilterItem> m_thumbnailItem;
    std::shared_ptr<MVPhotoConverter> m_thumbnailConverter;
};

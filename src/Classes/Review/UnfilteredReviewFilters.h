/*
 * A null item stands for the single "no filter" variant. Every thumbnail request hands back the
 * stored clear thumbnail, and conversion returns the image unchanged; both call done
 * synchronously.
 */
#pragma once
#include "src/Classes/Review/ReviewFilters.h"

// The review side without a filter catalogue: one variant, "no filter", and no conversion.
class UnfilteredReviewFilters : public ReviewFilters {
public:
    // Any null item is the no-filter item, which matches what noFilterItem and randomItemAtIndex
    // return.
    bool isNoFilter(const std::shared_ptr<FilterItem>& item) const override { return !item; }
    std::shared_ptr<FilterItem> noFilterItem() override { return nullptr; }
    std::string nameOf(const std::shared_ptr<FilterItem>&) const override { return "None"; }
    void generateRandoms() override {}
    size_t randomsCount() const override { return 1; }
    std::shared_ptr<FilterItem> randomItemAtIndex(size_t) override { return nullptr; }
    void clearPreviewThumbs() override {}
    void setClearThumb(Image image) override { m_clearThumb = std::move(image); }
    void variantThumbnail(const std::shared_ptr<FilterItem>&, std::function<void(Image)> done) override { done(m_clearThumb); }
    void convert(const std::shared_ptr<FilterItem>&, Image image, std::function<void(Image)> done) override { done(std::move(image)); }

private:
    Image m_clearThumb;
};

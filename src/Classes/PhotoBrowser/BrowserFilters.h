#pragma once
#include <functional>
#include <memory>

#include "platform/graphics/Image.h"

class FilterItem;

// What the photo browser needs of the filters its entries are shown through: whether an entry has one, and its
// photo run through it.
class BrowserFilters {
public:
    virtual ~BrowserFilters() = default;

    // No filter at all, or the catalogue's "None" at its neutral adjustments (a variant of "None" with adjustments
    // of its own is a filter).
    virtual bool isNoFilter(const std::shared_ptr<FilterItem>& item) const = 0;
    // `image` through the filter of `item` by the photo converter (its size capped by the device): the answer
    // comes once, on the main queue, with a null image when the conversion failed. Callers skip this for no
    // filter.
    virtual void convert(const std::shared_ptr<FilterItem>& item, Image image, std::function<void(Image)> done) = 0;
};

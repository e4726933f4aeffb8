#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/graphics/Image.h"
#include "src/Classes/PhotoBrowser/BrowserFilters.h"

// The filter catalogue and the photo converter as the review screen uses them: besides what its photo browser
// needs, the random variants of filter mode and their thumbnails.
class ReviewFilters : public BrowserFilters {
public:
    // The catalogue's "None", the current filter after every reset.
    virtual std::shared_ptr<FilterItem> noFilterItem() = 0;
    // A short name for logs and reports.
    virtual std::string nameOf(const std::shared_ptr<FilterItem>& item) const = 0;

    virtual void generateRandoms() = 0;
    virtual size_t randomsCount() const = 0;
    // Null past the end.
    virtual std::shared_ptr<FilterItem> randomItemAtIndex(size_t index) = 0;
    virtual void clearPreviewThumbs() = 0;
    // The picture the variants' thumbnails are drawn from.
    virtual void setClearThumb(Image image) = 0;
    // A variant's thumbnail, drawn with its own adjustments; the answer comes once, on the main queue, with a
    // null image when it could not be drawn.
    virtual void variantThumbnail(const std::shared_ptr<FilterItem>& item, std::function<void(Image)> done) = 0;

    // A photo grid's thumbnail through the filter of `item`, answered like `convert`. Thumbnails are asked for many
    // at a time, each as soon as it is read, so the filter should be set up once for all of them.
    virtual void convertThumbnail(const std::shared_ptr<FilterItem>& item, Image thumbnail,
                                  std::function<void(Image)> done)
    {
        convert(item, std::move(thumbnail), std::move(done));
    }
};

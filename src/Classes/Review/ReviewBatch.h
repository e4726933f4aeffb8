#pragma once
#include <memory>
#include <vector>

#include "src/Classes/PhotoBrowser/PreviewEntry.h"
#include "src/Classes/Review/FilterPhotoItem.h"

class ReviewGrid;

// The photos deletion, saving and the share side act on: the photo browser's entries, or the grid's selection
// without them, each with the filter it is to go through. A save run reads its own copy. Main thread.
class ReviewBatch {
public:
    using Items = std::vector<std::shared_ptr<FilterPhotoItem>>;

    explicit ReviewBatch(const ReviewGrid& grid) : m_grid(grid) {}

    // The batch made anew from the browser's entries (the grid's selection without them).
    const Items& populateSelection(const std::vector<PreviewEntry>* entries);
    // One photo alone (the grid's quick save).
    void setSingle(std::shared_ptr<FilterPhotoItem> photo) { m_items = {std::move(photo)}; }
    const Items& items() const { return m_items; }
    void clear() { m_items.clear(); }

private:
    const ReviewGrid& m_grid;
    Items m_items;
};

/*
 * Rebuilds the batch from the browser's entries or from the grid's selection, pairing each photo
 * with its filter.
 */
#include "src/Classes/Review/ReviewBatch.h"

#include "src/Classes/Review/ReviewGrid.h"

const ReviewBatch::Items& ReviewBatch::populateSelection(const std::vector<PreviewEntry>* entries)
{
    m_items.clear();
    // A null pointer means there are no browser entries, so the grid's selected batch is taken as
    // it is.
    if (!entries) {
        m_items = m_grid.selectedBatch();
        return m_items;
    }
    for (const PreviewEntry& entry : *entries)
        if (entry.item)
            m_items.push_back(std::make_shared<FilterPhotoItem>(*entry.item, entry.filter));
    return m_items;
}

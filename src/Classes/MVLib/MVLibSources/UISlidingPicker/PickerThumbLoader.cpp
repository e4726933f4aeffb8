/*
 * Loads item thumbnails around the picker's visible items. Each scroll splits the preload count
 * before and after the visible range by the scroll's direction and speed. checkRange then hands
 * the old and kept ranges to forgetLeaving and requests the indexes newly in range. Requests are
 * queued in m_requests, which decides when each is issued to the picker's delegate, on a
 * background queue when m_backgroundLoad is set. The answer arrives through gotImage, which stores
 * the image and issues what follows. The spinner shows while there are items but no visible cell
 * has loaded.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerThumbLoader.h"

#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItemList.h"

#include <cmath>

// Gives flat indexes from screen + before ahead of the first visible item to screen + after past
// the last, clipped to the items. Visible 20..29, before 0 and after 15 over 40 items give
// location 20, length 20. A first path with no item leaves start at 0; a last with none leaves end
// −1 and length 0.
PickerRange PickerThumbLoader::rangeWithPreloadScreen(int screen, int before, int after)
{
    int start = 0, end = -1;
    auto& grid = m_picker.pickerView();
    auto first = grid.firstVisibleIndexPath();
    if (m_picker.getPickerItemAtIndexPath(first))
        start = std::max(0, m_picker.flatIndex(first) - screen - before);
    auto last = grid.lastVisibleIndexPath();
    if (m_picker.getPickerItemAtIndexPath(last))
        end = std::min(m_itemCount - 1, m_picker.flatIndex(last) + screen + after);
    return {start, std::max(0, end - start + 1)};
}

PickerRange PickerThumbLoader::visibleRange() { return rangeWithPreloadScreen(0, 0, 0); }

PickerRange PickerThumbLoader::adjustedRange()
{
    return rangeWithPreloadScreen(0, m_preloadCountBefore, m_preloadCountAfter);
}

// A move larger than fastScroll splits the preload evenly, with an odd count putting the extra
// after: 9 gives 4 before and 5 after. A forward move preloads only after, and a backward or zero
// move only before.
void PickerThumbLoader::scrolled(float position)
{
    float moved = position - m_previousPosition;
    m_previousPosition = position;
    if (std::fabs(moved) > UIFullScreenPicker::fastScroll) {
        m_preloadCountBefore = m_preloadCount / 2;
        m_preloadCountAfter = m_preloadCount - m_preloadCountBefore;
    } else if (moved > 0) {
        m_preloadCountBefore = 0;
        m_preloadCountAfter = m_preloadCount;
    } else {
        m_preloadCountBefore = m_preloadCount;
        m_preloadCountAfter = 0;
    }
    checkRange();
    checkAndShowSpinner();
}

void PickerThumbLoader::updateWithScreenPreloadCount()
{
    m_picker.pickerView().updateCells();
    checkRange();
}

void PickerThumbLoader::requestRange(const PickerRange& wanted, const PickerRange& kept, const PickerRange& visible)
{
    // Indexes kept from the previous range are not asked for again.
    auto request = [&](int index) {
        if (!kept.contains(index) && index < int(m_picker.items().size()))
            getImageForIndex(index, visible.contains(index));
    };
    if (m_picker.initialPosition() == 1)
        for (int index = wanted.location; index < wanted.end(); ++index)
            request(index);
    else
        for (int index = wanted.end() - 1; index >= wanted.location; --index)
            request(index);
}

void PickerThumbLoader::checkRange()
{
    PickerRange visible = visibleRange();
    PickerRange wanted = adjustedRange();
    // The overlap of the new and old ranges counts as kept; forgetLeaving gets the old range
    // before m_loadedRange is replaced.
    PickerRange kept = wanted.intersection(m_loadedRange);
    pickeritems::forgetLeaving(m_loadedRange, kept, m_picker.items(), m_requests);
    m_loadedRange = wanted;
    requestRange(wanted, kept, visible);
}

// The loader lives as long as its picker: a block that finds the picker alive finds the loader too.
void PickerThumbLoader::getImageForIndex(int index, bool first)
{
    // The block runs later on the main queue and holds the picker weakly; an index that has left
    // the loaded range or the items by then is dropped.
    std::weak_ptr<UIFullScreenPicker> weak = m_picker.shared_from_this();
    dispatch::mainQueue().async([this, weak, index, first] {
        auto self = weak.lock();
        if (!self || !m_loadedRange.contains(index) || index >= int(self->items().size()))
            return;
        auto& item = self->items()[size_t(index)];
        if (item->image()) {
            // A picture the owner gave the item before it was asked for shows at once: the grid is no longer
            // waiting, and the spinner says so.
            self->pickerView().setImage(item->image(), item->indexPath());
            checkAndShowSpinner();
            return;
        }
        if (!m_allowLoadImages)
            return;
        // Issued only when the request queue accepts the index.
        if (m_requests.add(index, first))
            issue(index);
    });
}

// The item and its crop step are taken here, on the main thread, so that a background question never reads
// the items while they change; a request whose item left the loaded range ends without a question.
void PickerThumbLoader::issue(int index)
{
    // Checked again because issue also runs from fetchNext, later than the request was queued.
    auto delegate = m_picker.delegate();
    const auto& items = m_picker.items();
    bool wanted = delegate && m_loadedRange.contains(index) && index < int(items.size());
    std::weak_ptr<UIFullScreenPicker> weak = m_picker.shared_from_this();
    if (!wanted) {
        // A request that is no longer wanted is still answered on a later main-queue turn, so the
        // queue moves on.
        dispatch::mainQueue().async([this, weak, index] {
            if (auto self = weak.lock()) {
                m_requests.answered(index);
                checkAndShowSpinner();
                fetchNext();
            }
        });
        return;
    }
    int cropping = items[size_t(index)]->cropping();
    auto ask = [weak, delegate, index, cropping] {
        if (auto self = weak.lock())
            delegate->fullPickerGetThumbForItemAtIndex(*self, unsigned(index), cropping);
    };
    // With background loading the delegate is asked off the main thread, with only the index and
    // the crop step copied in.
    if (m_backgroundLoad)
        dispatch::globalQueue(dispatch::Priority::Background).async(ask);
    else
        ask();
}

void PickerThumbLoader::gotImage(Image image, int index)
{
    // The image is stored only if its index is still loaded, but the request is marked answered
    // either way so that fetchNext can go on.
    std::weak_ptr<UIFullScreenPicker> weak = m_picker.weak_from_this();
    dispatch::mainQueue().async([this, weak, image = std::move(image), index] {
        auto self = weak.lock();
        if (!self)
            return;
        if (m_loadedRange.contains(index) && index < int(self->items().size())) {
            auto& item = self->items()[size_t(index)];
            item->setImage(image);
            self->pickerView().setImage(image, item->indexPath());
        }
        m_requests.answered(index);
        checkAndShowSpinner();
        fetchNext();
    });
}

void PickerThumbLoader::fetchNext()
{
    // Issues every index the queue hands out until it has none left.
    while (auto index = m_requests.next())
        issue(*index);
}

// Drops everything loaded and empties the loaded range, so checkRange requests the whole wanted
// range afresh.
void PickerThumbLoader::reloadItemsData()
{
    m_requests.clear();
    clearImages();
    m_itemCount = int(m_picker.items().size());
    m_loadedRange = {};
    checkRange();
    checkAndShowSpinner();
    checkAndShowNoItemsLabel();
}

void PickerThumbLoader::clearImages()
{
    for (auto& item : m_picker.items())
        item->setImage({});
    m_picker.pickerView().clearCellImages();
}

void PickerThumbLoader::setImage(Image image, size_t index)
{
    const auto& items = m_picker.items();
    // An image for an index outside the loaded range or the items is ignored.
    if (int(index) >= m_itemCount || !m_loadedRange.contains(int(index)) || index >= items.size())
        return;
    items[index]->setImage(image);
    m_picker.pickerView().setImage(image, items[index]->indexPath());
}

void PickerThumbLoader::setAllowLoadImages(bool allow)
{
    m_allowLoadImages = allow;
    // Nothing counts as kept, so every index in the range goes through getImageForIndex again
    // under the new setting.
    m_loadedRange = adjustedRange();
    requestRange(m_loadedRange, {}, visibleRange());
}

void PickerThumbLoader::checkAndShowSpinner()
{
    auto& spinner = m_picker.spinner();
    int loaded = m_picker.pickerView().numberOfVisibleCellsLoaded();
    // Shown when there are items but no visible cell has its image, which also hides the no-items
    // label; hidden once one loads or when there are no items. Each branch acts only on a change
    // of state.
    if (loaded == 0 && !m_picker.items().empty() && spinner.isHidden()) {
        spinner.setHidden(false);
        spinner.startAnimating();
        m_picker.noItemsLabel().setHidden(true);
    } else if ((loaded > 0 || m_picker.items().empty()) && !spinner.isHidden()) {
        spinner.setHidden(true);
        spinner.stopAnimating();
    }
}

void PickerThumbLoader::checkAndShowNoItemsLabel()
{
    if (!m_picker.items().empty()) {
        m_picker.noItemsLabel().setHidden(true);
        return;
    }
    // With no items, the spinner gives way to the no-items label.
    m_picker.spinner().setHidden(true);
    m_picker.spinner().stopAnimating();
    m_picker.noItemsLabel().setHidden(false);
}

// The loading side of the full-screen picker: which items keep thumbnails, the request line, the answers, the
// spinner and the "No items" label. All bookkeeping stays on the main thread.
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"

#include "platform/dispatch/Dispatch.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItemList.h"

#include <cmath>

using namespace ui;

PickerRange UIFullScreenPicker::rangeWithPreloadScreen(int screen, int before, int after)
{
    int start = 0, end = -1;
    auto first = m_pickerView->firstVisibleIndexPath();
    if (getPickerItemAtIndexPath(first))
        start = std::max(0, flatIndex(first) - screen - before);
    auto last = m_pickerView->lastVisibleIndexPath();
    if (getPickerItemAtIndexPath(last))
        end = std::min(m_itemCount - 1, flatIndex(last) + screen + after);
    return {start, std::max(0, end - start + 1)};
}

PickerRange UIFullScreenPicker::visibleRange() { return rangeWithPreloadScreen(0, 0, 0); }

PickerRange UIFullScreenPicker::adjustedRange()
{
    return rangeWithPreloadScreen(0, m_preloadCountBefore, m_preloadCountAfter);
}

void UIFullScreenPicker::pickerViewDidScroll(UIFullScreenPickerView&)
{
    stopPlaying();
    float position = m_pickerView->position();
    float moved = position - m_previousPosition;
    m_previousPosition = position;
    if (std::fabs(moved) > fastScroll) {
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
    if (auto delegate = m_delegate.lock())
        delegate->fullPickerDidScroll(*this, position);
}

void UIFullScreenPicker::setScrollPosition(float position) { m_pickerView->setScrollPosition(position); }

void UIFullScreenPicker::updateWithScreenPreloadCount()
{
    m_pickerView->updateCells();
    checkRange();
}

void UIFullScreenPicker::requestRange(const PickerRange& wanted, const PickerRange& kept, const PickerRange& visible)
{
    auto request = [&](int index) {
        if (!kept.contains(index) && index < int(m_items.size()))
            getImageForIndex(index, visible.contains(index));
    };
    if (m_initialPosition == 1)
        for (int index = wanted.location; index < wanted.end(); ++index)
            request(index);
    else
        for (int index = wanted.end() - 1; index >= wanted.location; --index)
            request(index);
}

void UIFullScreenPicker::checkRange()
{
    PickerRange visible = visibleRange();
    PickerRange wanted = adjustedRange();
    PickerRange kept = wanted.intersection(m_loadedRange);
    pickeritems::forgetLeaving(m_loadedRange, kept, m_items, m_requests);
    m_loadedRange = wanted;
    requestRange(wanted, kept, visible);
}

void UIFullScreenPicker::getImageForIndex(int index, bool first)
{
    std::weak_ptr<UIFullScreenPicker> weak = shared_from_this();
    dispatch::mainQueue().async([weak, index, first] {
        auto self = weak.lock();
        if (!self || !self->m_loadedRange.contains(index) || index >= int(self->m_items.size()))
            return;
        auto& item = self->m_items[size_t(index)];
        if (item->image()) {
            self->m_pickerView->setImage(item->image(), item->indexPath());
            return;
        }
        if (!self->m_allowLoadImages)
            return;
        if (self->m_requests.add(index, first))
            self->issue(index);
    });
}

// The item and its crop step are taken here, on the main thread, so that a background question never reads
// the items while they change; a request whose item left the loaded range ends without a question.
void UIFullScreenPicker::issue(int index)
{
    auto delegate = m_delegate.lock();
    bool wanted = delegate && m_loadedRange.contains(index) && index < int(m_items.size());
    std::weak_ptr<UIFullScreenPicker> weak = shared_from_this();
    if (!wanted) {
        dispatch::mainQueue().async([weak, index] {
            if (auto self = weak.lock()) {
                self->m_requests.answered(index);
                self->checkAndShowSpinner();
                self->fetchNext();
            }
        });
        return;
    }
    int cropping = m_items[size_t(index)]->cropping();
    auto ask = [weak, delegate, index, cropping] {
        if (auto self = weak.lock())
            delegate->fullPickerGetThumbForItemAtIndex(*self, unsigned(index), cropping);
    };
    if (m_backgroundLoad)
        dispatch::globalQueue(dispatch::Priority::Background).async(ask);
    else
        ask();
}

void UIFullScreenPicker::gotImage(Image image, int index)
{
    std::weak_ptr<UIFullScreenPicker> weak = weak_from_this();
    dispatch::mainQueue().async([weak, image = std::move(image), index] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_loadedRange.contains(index) && index < int(self->m_items.size())) {
            auto& item = self->m_items[size_t(index)];
            item->setImage(image);
            self->m_pickerView->setImage(image, item->indexPath());
        }
        self->m_requests.answered(index);
        self->checkAndShowSpinner();
        self->fetchNext();
    });
}

void UIFullScreenPicker::fetchNext()
{
    while (auto index = m_requests.next())
        issue(*index);
}

void UIFullScreenPicker::reloadItemsData()
{
    m_requests.clear();
    clearImages();
    m_itemCount = int(m_items.size());
    m_loadedRange = {};
    checkRange();
    checkAndShowSpinner();
    checkAndShowNoItemsLabel();
}

void UIFullScreenPicker::clearImages()
{
    for (auto& item : m_items)
        item->setImage({});
    m_pickerView->clearCellImages();
}

void UIFullScreenPicker::setImage(Image image, size_t index)
{
    if (int(index) >= m_itemCount || !m_loadedRange.contains(int(index)) || index >= m_items.size())
        return;
    m_items[index]->setImage(image);
    m_pickerView->setImage(image, m_items[index]->indexPath());
}

void UIFullScreenPicker::setAllowLoadImages(bool allow)
{
    m_allowLoadImages = allow;
    m_loadedRange = adjustedRange();
    requestRange(m_loadedRange, {}, visibleRange());
}

void UIFullScreenPicker::checkAndShowSpinner()
{
    int loaded = m_pickerView->numberOfVisibleCellsLoaded();
    if (loaded == 0 && !m_items.empty() && m_spinner->isHidden()) {
        m_spinner->setHidden(false);
        m_spinner->startAnimating();
        m_noItemsLabel->setHidden(true);
    } else if ((loaded > 0 || m_items.empty()) && !m_spinner->isHidden()) {
        m_spinner->setHidden(true);
        m_spinner->stopAnimating();
    }
}

void UIFullScreenPicker::checkAndShowNoItemsLabel()
{
    if (!m_items.empty()) {
        m_noItemsLabel->setHidden(true);
        return;
    }
    m_spinner->setHidden(true);
    m_spinner->stopAnimating();
    m_noItemsLabel->setHidden(false);
}

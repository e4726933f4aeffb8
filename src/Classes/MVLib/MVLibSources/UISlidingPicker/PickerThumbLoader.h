#pragma once
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerRange.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerThumbRequests.h"

#include <cstddef>

class UIFullScreenPicker;

// The loading side of the full-screen picker: which items keep thumbnails around the visible part of the grid,
// the request line to the delegate, the answers, the spinner and the "No items" label. Held by the picker it
// loads for; all bookkeeping stays on the main thread.
class PickerThumbLoader {
public:
    explicit PickerThumbLoader(UIFullScreenPicker& picker) : m_picker(picker) {}

    PickerRange visibleRange();
    PickerRange adjustedRange();
    PickerRange rangeWithPreloadScreen(int screen, int before, int after);
    PickerRange loadedRange() const { return m_loadedRange; }
    void checkRange();
    // The grid scrolled to `position`: preloads ahead of the movement, behind it or both ways when fast.
    void scrolled(float position);
    // Where the grid stands before a reload, so that the next scroll measures its movement from there.
    void rememberPosition(float position) { m_previousPosition = position; }
    void updateWithScreenPreloadCount();
    // Forgets every thumbnail and request, and asks again for the grid's items.
    void reloadItemsData();
    // Asks for the item's thumbnail (ahead of others when `first`) unless it has one.
    void getImageForIndex(int index, bool first);
    void gotImage(Image image, int index);
    void setImage(Image image, size_t index);
    void clearImages();
    void setAllowLoadImages(bool allow);
    bool allowLoadImages() const { return m_allowLoadImages; }
    // Drops the requests not yet asked, as when the picker hides.
    void clearWaiting() { m_requests.clearWaiting(); }

    const PickerThumbRequests& requests() const { return m_requests; }
    size_t maxLoadingAtOnce() const { return m_requests.maxOutstanding(); }
    void setMaxLoadingAtOnce(size_t count) { m_requests.setMaxOutstanding(count); }
    int preloadCount() const { return m_preloadCount; }
    void setPreloadCount(int count) { m_preloadCount = count; }
    bool backgroundLoad() const { return m_backgroundLoad; }
    void setBackgroundLoad(bool background) { m_backgroundLoad = background; }

private:
    void requestRange(const PickerRange& wanted, const PickerRange& kept, const PickerRange& visible);
    void issue(int index);
    void fetchNext();
    void checkAndShowSpinner();
    void checkAndShowNoItemsLabel();

    UIFullScreenPicker& m_picker;
    PickerThumbRequests m_requests{10};
    PickerRange m_loadedRange;
    int m_preloadCount = 20;
    int m_preloadCountBefore = 0;
    int m_preloadCountAfter = 0;
    int m_itemCount = 0;
    float m_previousPosition = 0;
    bool m_backgroundLoad = true;
    bool m_allowLoadImages = true;
};

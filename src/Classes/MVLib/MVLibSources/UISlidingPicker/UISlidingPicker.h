/*
 * Declares a one-row strip picker and the interface its owner implements. UISlidingPicker has a
 * private constructor and derives from enable_shared_from_this, so it is made only through create
 * and always lives in a shared_ptr. It owns the holder view, the scrolling strip, the buttons, the
 * spinner and the inline video. The strip asks it for the item count and reports cell, tap and
 * scroll events through the UISlidingPickerViewDelegate overrides. It asks its owner for
 * thumbnails and selection rules through UISlidingPickerDelegate, held by weak pointer. Items,
 * selected indexes and the loaded range are the state these paths share.
 */
#pragma once
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/UIElementsHolderView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerInlineVideo.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerRange.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerThumbRequests.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItem.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UISlidingPickerView.h"

#include <memory>
#include <optional>
#include <vector>

// Needed ahead of the delegate interface, whose methods take a UISlidingPicker& before the class
// is defined.
class UISlidingPicker;

// The strip picker's owner. It must draw thumbnails (the answer is the thumbnail) and decide what may be
// selected; the optional answers, left out (nullopt), leave the badge empty and the aspect unknown.
class UISlidingPickerDelegate {
public:
    virtual ~UISlidingPickerDelegate() = default;
    // Pure virtual, so every owner must answer; the returned image is the thumbnail shown for the
    // item at index.
    virtual Image slidingPickerGetThumbForItemAtIndex(UISlidingPicker&, int index, int cropping) = 0;
    virtual bool slidingPickerCanSelectItemAtSelectionIndex(UISlidingPicker&, unsigned selectionIndex) = 0;
    // The default, nullopt, leaves the selection badge empty.
    virtual std::optional<Image> slidingPickerImageForSelectingItemAtSelectionIndex(UISlidingPicker&, unsigned)
    {
        return std::nullopt;
    }
    // The default, nullopt, means the item's aspect is unknown.
    virtual std::optional<float> slidingPickerGetAspectRatioForItemAtIndex(UISlidingPicker&, int)
    {
        return std::nullopt;
    }
    // Does nothing by default, so owners that ignore selection totals need not override it.
    virtual void slidingPickerSelectionDataUpdated(UISlidingPicker&, double /*duration*/, unsigned /*photos*/,
                                                   unsigned /*videos*/)
    {
    }
    virtual void slidingPickerClickedItemAtIndex(UISlidingPicker&, int) {}
    virtual void slidingPickerAddedCell(UISlidingPicker&, UIPickerViewCell&, int) {}
    virtual void slidingPickerWillShow(UISlidingPicker&) {}
    virtual void slidingPickerDidHide(UISlidingPicker&) {}
};

// A one-row picker of photo and video items that slides or fades into a rectangle of a host view: lazy
// thumbnails, an ordered selection with badges drawn by the owner, crop-step buttons for wide selected items,
// inline video, and its own close button.
class UISlidingPicker : public std::enable_shared_from_this<UISlidingPicker>, public UISlidingPickerViewDelegate {
public:
    // Showing and Hiding are the in-between states while an animation runs; Hidden and Shown are
    // the resting states.
    enum class AnimationState { Hidden = 0, Showing = 1, Shown = 2, Hiding = 3 };
    static constexpr double fastScroll = 20;
    static constexpr float cropAspect = 0.75f;

    // The only way to construct a picker, since the constructor is private and
    // enable_shared_from_this needs a shared_ptr owner.
    static std::shared_ptr<UISlidingPicker> create(int cellWidth, int cellSpacing);
    ~UISlidingPicker() override;

    void showWithRect(const Rect& rect, ui::View& view, int animationType, uint32_t autoresizing);
    void hide(bool animated);
    // Always hides with animation.
    void closePicker() { hide(true); }
    AnimationState animationState() const { return m_animationState; }

    void setItems(std::vector<std::shared_ptr<UIPickerItem>> items, std::vector<int> selectedIndexes);
    const std::vector<std::shared_ptr<UIPickerItem>>& items() const { return m_items; }
    std::vector<std::shared_ptr<UIPickerItem>> getSelectedItems() const;
    const std::vector<int>& selectedIndexes() const { return m_selectedIndexes; }
    void setItemsData(const plist::Dict& data);
    plist::Dict getSelectedItemsData() const;
    void reloadData();
    void deselectAllItems();
    void clearImages();
    void gotImage(Image image, int index);
    void setImage(Image image, size_t index);
    void setItemSelected(bool select, int index);
    void showFrameViewItemAtIndex(int index);
    void stopPlaying() { m_video->stop(); }
    void setUpperCrop();
    void setLowerCrop();
    // An overlay's corner rectangle in a cell: 0.6 of its height, the picture's proportions, inset a little.
    Rect getControlRectForCellRect(const Rect& cellRect, const Image& image, bool alignLeft) const;

    // Held weakly, so the picker never keeps its owner alive; once the owner is gone, its
    // questions and events go unanswered.
    void setDelegate(std::weak_ptr<UISlidingPickerDelegate> delegate) { m_delegate = std::move(delegate); }
    // Caps how many thumbnail requests may be outstanding at once; the cap starts at 2, from
    // m_requests.
    size_t maxLoadingAtOnce() const { return m_requests.maxOutstanding(); }
    void setMaxLoadingAtOnce(size_t count) { m_requests.setMaxOutstanding(count); }
    bool initialPositionIsLeft() const { return m_initialPositionIsLeft; }
    void setInitialPositionIsLeft(bool left) { m_initialPositionIsLeft = left; }
    int preloadCount() const { return m_preloadCount; }
    void setPreloadCount(int count) { m_preloadCount = count; }
    bool backgroundLoad() const { return m_backgroundLoad; }
    void setBackgroundLoad(bool background) { m_backgroundLoad = background; }
    UISlidingPickerView& pickerView() const { return *m_pickerView; }
    UIElementsHolderView& holderView() const { return *m_holderView; }
    ui::Button& upButton() const { return *m_upButton; }
    ui::Button& downButton() const { return *m_downButton; }
    ui::ActivityIndicatorView& spinner() const { return *m_spinner; }
    PickerRange loadedRange() const { return m_loadedRange; }
    PickerRange screenRange() const;
    const PickerThumbRequests& requests() const { return m_requests; }
    UIPickerViewCell* playingCell() const { return m_video->playingCell(); }

    // The strip's questions and events
    int numberOfItemsInSlidingPicker(UISlidingPickerView&) override { return int(m_items.size()); }
    void pickerViewCellAddedForIndex(UISlidingPickerView&, int index) override;
    // Removed cells need no cleanup on this side, so the notification is ignored.
    void pickerViewCellRemovedForIndex(UISlidingPickerView&, int) override {}
    void updateWithScreenPreloadCount() override;
    void pickerViewWillUpdateCell(UISlidingPickerView&, UIPickerViewCell& cell, int index) override;
    void pickerViewDidSelectItemAtIndex(UISlidingPickerView&, int index) override;
    void pickerViewDidToggleSelectingItemAtIndex(UISlidingPickerView&, int index) override;
    void pickerViewDidActionItemAtIndex(UISlidingPickerView&, int index) override;
    void pickerViewDidScroll(UISlidingPickerView&) override;

private:
    // Private so that callers must use create.
    UISlidingPicker() = default;
    void build(int cellWidth, int cellSpacing);
    void calculatePreloadCount();
    PickerRange adjustedRange() const;
    void checkRange();
    void reloadItemsData();
    void getImageForIndex(int index, bool first);
    void issue(int index);
    void store(int index, const Image& image);
    void checkAndShowSpinner();
    void hideCropButtons();
    void selectionChanged();
    void hideCompleted();
    void recrop(int step);

    std::shared_ptr<UIElementsHolderView> m_holderView;
    std::shared_ptr<UISlidingPickerView> m_pickerView;
    std::shared_ptr<ui::Button> m_closeButton;
    std::shared_ptr<ui::Button> m_upButton;
    std::shared_ptr<ui::Button> m_downButton;
    std::vector<std::shared_ptr<UIPickerItem>> m_items;
    std::vector<int> m_selectedIndexes;
    // The 2 is the starting value reported by maxLoadingAtOnce.
    PickerThumbRequests m_requests{2};
    Rect m_showRect{0, 0, 100, 100};
    Rect m_holderShowRect;
    AnimationState m_animationState = AnimationState::Hidden;
    uint64_t m_animationGeneration = 0;   // an animation's end counts only while nothing else happened since
    int m_animationType = 0;
    std::shared_ptr<PickerInlineVideo> m_video;
    std::shared_ptr<ui::ActivityIndicatorView> m_spinner;
    std::weak_ptr<UISlidingPickerDelegate> m_delegate;
    bool m_initialPositionIsLeft = true;
    PickerRange m_loadedRange;
    int m_preloadCountLeft = 0;
    int m_preloadCountRight = 0;
    int m_screenPreloadCount = 0;
    // The starting value that preloadCount reports until setPreloadCount changes it.
    int m_preloadCount = 20;
    int m_itemCount = 0;
    float m_previousPosition = 0;
    int m_lastSelectedIndex = 0;
    bool m_backgroundLoad = true;
};

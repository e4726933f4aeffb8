#pragma once
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/UIElementsHolderView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerInlineVideo.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerRange.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerThumbLoader.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class UIFullScreenPicker;

// The picker's owner. It must draw thumbnails and decide what may be selected; everything else is a notice,
// except the three optional answers, whose absence (nullopt) lets the picker decide by itself.
class UIFullScreenPickerDelegate {
public:
    virtual ~UIFullScreenPickerDelegate() = default;
    // Asks for a thumbnail; the owner answers later with gotImage(image, index), once per request, from any
    // thread. With background loading this question comes on the background queue.
    virtual void fullPickerGetThumbForItemAtIndex(UIFullScreenPicker&, unsigned index, int cropping) = 0;
    // May the item take selection place `selectionIndex`?
    virtual bool fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker&, unsigned selectionIndex) = 0;

    virtual void fullPickerSelectionDataUpdated(UIFullScreenPicker&, double /*duration*/, unsigned /*photos*/,
                                                unsigned /*videos*/)
    {
    }
    virtual void fullPickerClickedItemAtIndex(UIFullScreenPicker&, unsigned) {}
    virtual void fullPickerDidActionItemAtIndex(UIFullScreenPicker&, unsigned) {}
    virtual void fullPickerDidModeItemAtIndex(UIFullScreenPicker&, unsigned) {}
    virtual void fullPickerDidRemoveItemAtIndex(UIFullScreenPicker&, unsigned, UIPickerViewCell*) {}
    virtual void fullPickerShowMenuForItemAtIndex(UIFullScreenPicker&, unsigned, UIPickerViewCell*) {}
    virtual void fullPickerAddedCell(UIFullScreenPicker&, UIPickerViewCell&, unsigned) {}
    virtual void fullPickerRemovedCell(UIFullScreenPicker&, UIPickerViewCell&, unsigned) {}
    virtual void fullPickerWillShow(UIFullScreenPicker&) {}
    virtual void fullPickerDidHide(UIFullScreenPicker&) {}
    virtual void fullPickerSecondaryAction(UIFullScreenPicker&) {}
    virtual void fullPickerDidScroll(UIFullScreenPicker&, float /*position*/) {}

    // No answer: the picker closes.
    virtual std::optional<bool> fullPickerCloseClicked(UIFullScreenPicker&) { return std::nullopt; }
    // No answer: the picker's allowRemove decides.
    virtual std::optional<bool> fullPickerCanRemoveItemAtIndex(UIFullScreenPicker&, unsigned) { return std::nullopt; }
    // No answer: the remove button has no picture.
    virtual std::optional<Image> fullPickerImageForDeletingItemAtIndex(UIFullScreenPicker&, unsigned)
    {
        return std::nullopt;
    }
};

// The full-screen thumbnail picker: a controller that owns a holder view with a grid of photo, video or filter
// items in sections, a top bar, a spinner and a "No items" label, and shows it in an owner's view. It keeps
// the items and an ordered selection, loads thumbnails lazily from its delegate around the visible part of the
// grid, and plays a video item inline in its cell.
class UIFullScreenPicker : public std::enable_shared_from_this<UIFullScreenPicker>,
                           public UIFullScreenPickerViewDelegate {
public:
    enum class AnimationState { Hidden = 0, Showing = 1, Shown = 2, Hiding = 3 };
    static constexpr size_t notFound = size_t(std::numeric_limits<int64_t>::max());
    static constexpr double slideDuration = 0.5;
    static constexpr double fadeDuration = 0.2;
    static constexpr double fastScroll = 20;   // points between two scroll events

    static std::shared_ptr<UIFullScreenPicker> create(int64_t orientation = 1);
    ~UIFullScreenPicker() override;

    // Showing and hiding
    void showInView(ui::View& view, int animationType);
    void showWithRectNoClose(const Rect& rect, ui::View& view, int animationType, uint32_t autoresizing);
    // The rounded showing: the holder a pill around `rect` (type 1 slides it in from the left, type 2 fades it
    // in; no other type shows anything), without the top bar, the close button at its right end.
    void showWithRect(const Rect& rect, ui::View& view, int animationType, uint32_t autoresizing);
    void hide(bool animated);
    bool isHidden() const
    {
        return m_animationState == AnimationState::Hidden || m_animationState == AnimationState::Hiding;
    }
    AnimationState animationState() const { return m_animationState; }

    // Items
    void setGroupedItems(std::vector<std::shared_ptr<UIPickerItem>> groups, std::vector<int> selectedIndexes);
    void setItemsData(const plist::Dict& data);
    plist::Dict getSelectedItemsData() const;
    std::shared_ptr<UIPickerItem> itemAtIndex(size_t index) const;
    size_t numberOfItems() const { return m_items.size(); }
    const std::vector<std::shared_ptr<UIPickerItem>>& items() const { return m_items; }
    std::shared_ptr<UIPickerItem> getPickerItemAtIndexPath(std::optional<ui::IndexPath> indexPath) override;
    // The flat index of that very record, or -1.
    int getPickerItemIndex(const UIPickerItem& item) const;
    // The flat index of the item at the grid's index path, or -1.
    int flatIndex(std::optional<ui::IndexPath> indexPath) const;
    void reloadData();
    void reloadDataNoPosKeep();

    // Selection
    bool selecting() const { return m_selecting; }
    void setSelecting(bool selecting);
    void setItemSelected(bool select, int index);
    void setItemSelectedSilenced(bool select, int index);
    void toggleItemSelectionAtIndex(int index);
    void toggleItemSelectionSilencedAtIndex(int index);
    void selectAllItems();
    void deselectAllItems();
    std::vector<std::shared_ptr<UIPickerItem>> getSelectedItems() const;
    const std::vector<int>& selectedIndexes() const { return m_selectedIndexes; }
    bool itemIsSelectedAtIndex(size_t index) const;
    size_t selectionIndexOfCellAtIndex(size_t index) const;
    void showFrameViewItemAtIndex(int index);
    void clearFrameView();

    // Remove buttons
    bool allowRemove() const { return m_allowRemove; }
    void setAllowRemove(bool allow) { m_allowRemove = allow; }
    bool hidesRemoveButtonsInSelectingMode() const { return m_hidesRemoveButtonsInSelectingMode; }
    void setHidesRemoveButtonsInSelectingMode(bool hides) { m_hidesRemoveButtonsInSelectingMode = hides; }
    bool showRemoveButtonsOnlyForSelected() const { return m_showRemoveButtonsOnlyForSelected; }
    void setShowRemoveButtonsOnlyForSelected(bool only) { m_showRemoveButtonsOnlyForSelected = only; }
    void updateCloseButtonForCell(UIPickerViewCell& cell, int index);

    // Toolbar
    void closePicker();
    void toggleThumbSize();
    void updateSecondaryActionButton();
    int thumbSize() const { return m_pickerView->thumbSize(); }
    void setThumbSize(int size);
    void setUpperCrop();
    void setLowerCrop();
    // An overlay's corner rectangle in a cell (see UIPickerViewCell), above the grid's title strip.
    Rect getControlRectForCellRect(const Rect& cellRect, const Image& image, bool alignLeft) const;

    // Inline video
    void stopPlaying() { m_video->stop(); }
    UIPickerViewCell* playingCell() const { return m_video->playingCell(); }

    // Thumbnail loading
    void gotImage(Image image, int index) { m_loader.gotImage(std::move(image), index); }
    void setImage(Image image, size_t index) { m_loader.setImage(std::move(image), index); }
    void clearImages() { m_loader.clearImages(); }
    void setAllowLoadImages(bool allow) { m_loader.setAllowLoadImages(allow); }
    bool allowLoadImages() const { return m_loader.allowLoadImages(); }
    PickerRange visibleRange() { return m_loader.visibleRange(); }
    PickerRange adjustedRange() { return m_loader.adjustedRange(); }
    PickerRange rangeWithPreloadScreen(int screen, int before, int after)
    {
        return m_loader.rangeWithPreloadScreen(screen, before, after);
    }
    PickerRange loadedRange() const { return m_loader.loadedRange(); }
    void checkRange() { m_loader.checkRange(); }
    void setScrollPosition(float position);
    const PickerThumbRequests& requests() const { return m_loader.requests(); }

    // Properties
    void setDelegate(std::weak_ptr<UIFullScreenPickerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<UIFullScreenPickerDelegate> delegate() const { return m_delegate.lock(); }
    size_t maxLoadingAtOnce() const { return m_loader.maxLoadingAtOnce(); }
    void setMaxLoadingAtOnce(size_t count) { m_loader.setMaxLoadingAtOnce(count); }
    int initialPosition() const { return m_initialPosition; }
    void setInitialPosition(int position) { m_initialPosition = position; }
    int preloadCount() const { return m_loader.preloadCount(); }
    void setPreloadCount(int count) { m_loader.setPreloadCount(count); }
    bool backgroundLoad() const { return m_loader.backgroundLoad(); }
    void setBackgroundLoad(bool background) { m_loader.setBackgroundLoad(background); }
    bool useFullPlayer() const { return m_useFullPlayer; }
    void setUseFullPlayer(bool use) { m_useFullPlayer = use; }
    UIFullScreenPickerView& pickerView() const { return *m_pickerView; }
    UIElementsHolderView& holderView() const { return *m_holderView; }
    ui::NavigationBar& toolbar() const { return *m_toolbar; }
    ui::Button& closeButton() const { return *m_closeButton; }
    ui::Button& secondaryActionButton() const { return *m_secondaryActionButton; }
    ui::ActivityIndicatorView& spinner() const { return *m_spinner; }
    ui::Label& noItemsLabel() const { return *m_noItemsLabel; }

    // The grid's questions and events
    int numberOfSectionsInPicker(UIFullScreenPickerView&) override;
    int pickerViewItemsCountInSection(UIFullScreenPickerView&, unsigned section) override;
    std::string pickerViewSectionTitle(UIFullScreenPickerView&, unsigned section) override;
    void pickerViewAddedCell(UIFullScreenPickerView&, UIPickerViewCell& cell, ui::IndexPath indexPath) override;
    void pickerViewRemovedCell(UIFullScreenPickerView&, UIPickerViewCell& cell, ui::IndexPath indexPath) override;
    void updateWithScreenPreloadCount() override { m_loader.updateWithScreenPreloadCount(); }
    void pickerViewDidSelectItemAtIndexPath(UIFullScreenPickerView& grid, ui::IndexPath indexPath) override;
    void pickerViewDidToggleSelectingItemAtIndexPath(UIFullScreenPickerView& grid, ui::IndexPath indexPath) override;
    void pickerViewDidActionItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath indexPath) override;
    void pickerViewDidModeItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath indexPath) override;
    void pickerViewDidRemoveItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath indexPath) override;
    void pickerViewShowMenuForItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath indexPath) override;
    void pickerViewWillUpdateCell(UIFullScreenPickerView& grid, UIPickerViewCell* cell,
                                  ui::IndexPath indexPath) override;
    void pickerViewDidScroll(UIFullScreenPickerView&) override;

protected:
    // A subclass makes itself through its own creation, then build().
    explicit UIFullScreenPicker(int64_t orientation);
    void build();
    // The grid the picker shows its items in; a subclass may make another kind.
    virtual std::shared_ptr<UIFullScreenPickerView> pickerViewClass(const Rect& frame, int64_t orientation) const;

private:
    // The end of a showing's animation: shown, unless a hide came first.
    std::function<void(bool)> showEnd();
    void hideCompleted();
    void selectionChanged();
    void updateSelectingMode();
    void refreshCellOfItem(int index);
    void recrop(int step);

    std::shared_ptr<UIElementsHolderView> m_holderView;
    std::shared_ptr<UIFullScreenPickerView> m_pickerView;
    std::shared_ptr<ui::NavigationBar> m_toolbar;
    std::shared_ptr<ui::Button> m_closeButton;
    std::shared_ptr<ui::Button> m_secondaryActionButton;
    std::shared_ptr<ui::Button> m_upButton;
    std::shared_ptr<ui::Button> m_downButton;
    std::vector<std::shared_ptr<UIPickerItem>> m_items;
    std::vector<std::shared_ptr<UIPickerItem>> m_groupedItems;
    std::vector<int> m_selectedIndexes;
    AnimationState m_animationState = AnimationState::Hidden;
    uint64_t m_showGeneration = 0;   // a show animation's end counts only for the showing that started it
    int m_animationType = 0;
    std::shared_ptr<PickerInlineVideo> m_video;
    std::shared_ptr<ui::ActivityIndicatorView> m_spinner;
    std::shared_ptr<ui::Label> m_noItemsLabel;
    std::weak_ptr<UIFullScreenPickerDelegate> m_delegate;
    int m_initialPosition = 0;
    Rect m_showRect;
    Rect m_holderShowRect;
    PickerThumbLoader m_loader{*this};
    int m_lastSelectedIndex = 0;
    bool m_allowRemove = false;
    bool m_useFullPlayer = false;
    bool m_selecting = false;
    bool m_hidesRemoveButtonsInSelectingMode = true;
    bool m_showRemoveButtonsOnlyForSelected = false;
    int64_t m_orientation;
};

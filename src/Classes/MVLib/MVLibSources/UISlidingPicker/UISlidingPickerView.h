/*
 * Declares the horizontal picker strip and the interface of its controller. The strip owns a
 * scroll view (m_holder) and is both that view's scroll delegate and the delegate of each cell it
 * makes, so scrolling and cell taps reach it through the override methods. It reaches its
 * controller through the weakly held UISlidingPickerViewDelegate, which also supplies the item
 * count. Only the items in m_loadedRange have cells, and they are kept in m_loadedCells in item
 * order.
 */
#pragma once
#include "platform/ui/views/ScrollView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerRange.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"

#include <memory>
#include <vector>

class UISlidingPickerView;

// What the strip asks of and tells its controller. The count, the cell reports and the size notice are
// required; the rest are notices.
class UISlidingPickerViewDelegate {
public:
    virtual ~UISlidingPickerViewDelegate() = default;
    virtual int numberOfItemsInSlidingPicker(UISlidingPickerView&) = 0;
    virtual void pickerViewCellAddedForIndex(UISlidingPickerView&, int index) = 0;
    virtual void pickerViewCellRemovedForIndex(UISlidingPickerView&, int index) = 0;
    virtual void updateWithScreenPreloadCount() = 0;
    virtual void pickerViewWillUpdateCell(UISlidingPickerView&, UIPickerViewCell&, int /*index*/) {}
    virtual void pickerViewDidSelectItemAtIndex(UISlidingPickerView&, int) {}
    virtual void pickerViewDidToggleSelectingItemAtIndex(UISlidingPickerView&, int) {}
    virtual void pickerViewDidActionItemAtIndex(UISlidingPickerView&, int) {}
    virtual void pickerViewDidScroll(UISlidingPickerView&) {}
};

// The strip of the sliding picker: one horizontally scrolling row of thumbnail cells that keeps cells only for
// the items in view, making and dropping them as it scrolls.
class UISlidingPickerView : public ui::View, public ui::ScrollViewDelegate, public UIPickerViewCellDelegate {
public:
    // The constructor is private, so every strip is made here and lives in a shared_ptr.
    static std::shared_ptr<UISlidingPickerView> create(const Rect& frame);

    // Held weakly, so the strip does not keep its controller alive.
    void setDelegate(std::weak_ptr<UISlidingPickerViewDelegate> delegate) { m_delegate = std::move(delegate); }
    ui::ScrollView& holder() const { return *m_holder; }
    int cellWidth() const { return m_cellWidth; }
    // This setter and the other setters below only store the value; nothing is laid out again in
    // them.
    void setCellWidth(int width) { m_cellWidth = width; }
    int cellSpacing() const { return m_cellSpacing; }
    void setCellSpacing(int spacing) { m_cellSpacing = spacing; }
    float titleHeight() const { return m_titleHeight; }
    void setTitleHeight(float height) { m_titleHeight = height; }
    float aspect() const { return m_aspect; }
    void setAspect(float aspect) { m_aspect = aspect; }
    PickerRange loadedRange() const { return m_loadedRange; }
    const std::vector<std::shared_ptr<UIPickerViewCell>>& loadedCells() const { return m_loadedCells; }

    void reloadData();
    void reloadDataFromBeginning();
    void reloadDataFromEnding();
    // The range with no preload screen and no extra items on either side.
    PickerRange visibleRange() const { return rangeWithPreloadScreen(0, 0, 0); }
    PickerRange rangeWithPreloadScreen(int screen, int left, int right) const;
    float position() const { return float(m_holder->contentOffset().x); }
    // Keeps the vertical offset at 0; position() reads only the horizontal offset.
    void setPosition(float position) { m_holder->setContentOffset({position, 0}); }
    UIPickerViewCell* getCellAtIndex(int index) const;
    void setImage(const Image& image, int index);
    void updateCellAtIndex(int index);
    void clearCellImages();
    int numberOfVisibleCellsLoaded() const;
    void showFrameViewItemAtIndex(int index);
    // Starts at -1, the initial value of m_cellBorderIndex.
    int framedIndex() const { return m_cellBorderIndex; }
    void updateContentSize();

    void setFrame(const Rect& frame) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void toggleSelectCell(UIPickerViewCell& cell) override;
    void selectCell(UIPickerViewCell& cell) override;
    void actionCell(UIPickerViewCell& cell) override;

private:
    explicit UISlidingPickerView(const Rect& frame);
    Rect cellFrame(int index) const;
    std::shared_ptr<UIPickerViewCell> makeCell(int index);
    void checkRange();
    void announce(int index);
    int indexOf(const UIPickerViewCell& cell) const;

    std::shared_ptr<ui::ScrollView> m_holder;
    std::vector<std::shared_ptr<UIPickerViewCell>> m_loadedCells;   // element k shows item range start + k
    PickerRange m_loadedRange;
    int m_itemCount = 0;
    std::shared_ptr<ui::View> m_cellBorder;
    std::weak_ptr<UISlidingPickerViewDelegate> m_delegate;
    int m_cellWidth = 100;
    int m_cellSpacing = 5;
    int m_cellBorderIndex = -1;
    float m_titleHeight = 20;
    float m_aspect = 1.0f;
    bool m_quiet = false;   // offsets set while reloading tell nobody
};

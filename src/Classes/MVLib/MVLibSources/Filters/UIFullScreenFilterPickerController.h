#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"

class FilterItem;
class UIFullScreenFilterPickerController;

class UIFullScreenFilterPickerControllerDelegate {
public:
    virtual ~UIFullScreenFilterPickerControllerDelegate() = default;
    virtual void filterPickerDidSelectFilterItem(UIFullScreenFilterPickerController&,
                                                 const std::shared_ptr<FilterItem>&)
    {
    }
    virtual void filterPickerDidSelectLibFromFilterItem(UIFullScreenFilterPickerController&,
                                                        const std::shared_ptr<FilterItem>&)
    {
    }
    virtual void filterPickerDidHide(UIFullScreenFilterPickerController&) {}
};

// A full-screen grid of the catalogue's random filter variants, one group "Randoms" with each cell titled by its
// filter's name, reporting the chosen variant to its delegate. Made with create(), which builds and fills the grid.
class UIFullScreenFilterPickerController : public UIFullScreenPickerDelegate,
                                           public std::enable_shared_from_this<UIFullScreenFilterPickerController> {
public:
    static std::shared_ptr<UIFullScreenFilterPickerController> create();
    ~UIFullScreenFilterPickerController() override;

    void setDelegate(std::weak_ptr<UIFullScreenFilterPickerControllerDelegate> delegate)
    {
        m_delegate = std::move(delegate);
    }
    const std::shared_ptr<UIFullScreenPicker>& picker() const { return m_picker; }
    const std::shared_ptr<FilterItem>& selectedItem() const { return m_selectedItem; }
    void setSelectedItem(std::shared_ptr<FilterItem> item) { m_selectedItem = std::move(item); }

    // Drops the grid (hidden at once) and, when asked, builds a new one.
    void aeFilterPicker(bool build);
    // New random variants, shown as the grid's one group.
    void updateFiltersPicker();
    void showInView(ui::View& view, int animationType);
    void hide(bool animated);
    // Selects the variant and tells the delegate.
    void setFilterWithIndex(int32_t index);
    // A negative index chooses the last variant, one at or past the count the first.
    void setSelectedItemFromIndex(int32_t index);
    // The variants selected in the grid, in selection order, then the chosen variant when it is not among them.
    std::vector<std::shared_ptr<FilterItem>> getSelectedFilterItems() const;

    // The grid's questions; those of any other picker are answered with nothing.
    void fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int cropping) override;
    bool fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker& picker, unsigned selectionIndex) override;
    void fullPickerAddedCell(UIFullScreenPicker& picker, UIPickerViewCell& cell, unsigned index) override;
    void fullPickerDidHide(UIFullScreenPicker& picker) override;
    std::optional<bool> fullPickerCanRemoveItemAtIndex(UIFullScreenPicker& picker, unsigned index) override;
    std::optional<Image> fullPickerImageForDeletingItemAtIndex(UIFullScreenPicker& picker, unsigned index) override;
    void fullPickerDidRemoveItemAtIndex(UIFullScreenPicker& picker, unsigned index, UIPickerViewCell* cell) override;

private:
    UIFullScreenFilterPickerController() = default;

    std::weak_ptr<UIFullScreenFilterPickerControllerDelegate> m_delegate;
    std::shared_ptr<UIFullScreenPicker> m_picker;
    std::shared_ptr<FilterItem> m_selectedItem;
};

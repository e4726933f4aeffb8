/*
 * Drives a full-screen picker grid showing FilterManager's random filter variants, acting as the
 * grid's delegate and forwarding choices to its own weakly held delegate. Cell n of the single
 * group maps to random variant n in FilterManager, so selection, titles and thumbnails are all
 * looked up by that index. Thumbnails are rendered by FilterManager with each variant's colour
 * adjustments and delivered back to the grid through a weak pointer. The FilterManager singleton's
 * randoms and preview thumbnails are shared state: they are regenerated on each update and cleared
 * when the grid hides.
 */
#include "src/Classes/MVLib/MVLibSources/Filters/UIFullScreenFilterPickerController.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Device.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/MVLibKeys.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/UIElementsHolderView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

namespace {

// Empty space in points before the first cell and after the last.
constexpr float s_margin = 44;

// Cell side and pitch in points, by device and by the larger-thumbnails setting.
Size cellSideAndPitch(bool isPad, bool largeThumbnails)
{
    // The first value is the cell side and the second the pitch from one cell to the next; their
    // difference becomes the gap between cells.
    if (isPad)
        return largeThumbnails ? Size{244, 256} : Size{120, 128};
    return largeThumbnails ? Size{154, 160} : Size{75, 80};
}

}

std::shared_ptr<UIFullScreenFilterPickerController> UIFullScreenFilterPickerController::create()
{
    // Its picker's thumbnail requests own it on a global queue while they run: whichever lets go last, it is torn down
    // on the main thread.
    auto controller = dispatch::destroyedOnMainThread(new UIFullScreenFilterPickerController());
    // The grid must be built first, because updateFiltersPicker regenerates the randoms but
    // returns before filling the grid when none exists.
    controller->aeFilterPicker(true);
    controller->updateFiltersPicker();
    return controller;
}

// Hides without animation so the grid does not stay on screen once its controller is gone.
UIFullScreenFilterPickerController::~UIFullScreenFilterPickerController()
{
    if (m_picker)
        m_picker->hide(false);
}

void UIFullScreenFilterPickerController::aeFilterPicker(bool build)
{
    // Hides the old grid before releasing it, so a rebuild never leaves a stale grid showing.
    if (m_picker) {
        m_picker->hide(false);
        m_picker.reset();
    }
    if (!build)
        return;
    // Any nonzero value of the previewThumbnail setting picks the larger cells.
    const bool large = UserDefaults::standardUserDefaults().integerForKey(mvkeys::previewThumbnail) != 0;
    const Size sideAndPitch = cellSideAndPitch(ui::Device::current().isPad(), large);
    const double side = sideAndPitch.width;
    const double pitch = sideAndPitch.height;
    m_picker = UIFullScreenPicker::create();
    m_picker->setHidesRemoveButtonsInSelectingMode(false);
    UIFullScreenPickerView& grid = m_picker->pickerView();
    grid.setTitleHeight(0);
    grid.setCellSize({side, side + 0});
    // The horizontal gap is pitch minus side and the vertical gap is half that. For example, a
    // phone with small thumbnails has a side of 75 and a pitch of 80, giving gaps of 5 and 2.5; a
    // pad with large thumbnails gives 12 and 6.
    grid.setCellSpacing({pitch - side, (pitch - side) * 0.5});
    grid.setStartMargin(s_margin);
    grid.setEndMargin(s_margin);
    m_picker->setAllowRemove(false);
    // The picker holds the controller only weakly, so it does not keep the controller alive.
    m_picker->setDelegate(weak_from_this());
    // Thumbnails are requested one at a time and not in the background.
    m_picker->setMaxLoadingAtOnce(1);
    m_picker->setBackgroundLoad(false);
    m_picker->setInitialPosition(0);
    m_picker->setThumbSize(1);
    grid.setClipsToBounds(true);
    grid.setBackgroundColor(Color::clear());
    m_picker->holderView().setBackgroundColor(Color::white(1));
    grid.setAspect(1.0f);
    // Selecting mode is what lets fullPickerCanSelectItemAtSelectionIndex allow selection.
    m_picker->setSelecting(true);
}

void UIFullScreenFilterPickerController::updateFiltersPicker()
{
    FilterManager& manager = FilterManager::instance();
    // Old thumbnails are dropped and new randoms generated before the cells are built, so that
    // each cell's row indexes the new set of variants.
    manager.clearPreviewThumbs();
    manager.generateRandoms();
    auto group = std::make_shared<UIPickerItem>();
    group->setType(UIPickerItem::typePhoto);
    group->setName("Randoms");
    std::vector<std::shared_ptr<UIPickerItem>> items;
    for (int32_t i = 0; i < manager.randomsCount(); ++i) {
        auto item = std::make_shared<UIPickerItem>();
        item->setType(UIPickerItem::typePhoto);
        // Section 0, row i. getSelectedFilterItems later reads the row back as the variant's
        // index.
        item->setIndexPath(ui::IndexPath{0, i});
        items.push_back(std::move(item));
    }
    group->setSubitems(std::move(items));
    // The randoms are regenerated even when there is no grid to show them.
    if (!m_picker)
        return;
    m_picker->setGroupedItems({group}, {});
    m_picker->holderView().setHidden(false);
}

void UIFullScreenFilterPickerController::showInView(ui::View& view, int animationType)
{
    if (m_picker)
        m_picker->showInView(view, animationType);
}

void UIFullScreenFilterPickerController::hide(bool animated)
{
    if (m_picker)
        m_picker->hide(animated);
}

void UIFullScreenFilterPickerController::setFilterWithIndex(int32_t index)
{
    setSelectedItemFromIndex(index);
    // The delegate is told even when the wrapped index gives a null item.
    if (auto delegate = m_delegate.lock())
        delegate->filterPickerDidSelectFilterItem(*this, m_selectedItem);
}

void UIFullScreenFilterPickerController::setSelectedItemFromIndex(int32_t index)
{
    // The index wraps at one end only. With 10 variants, -1 or -5 gives 9 and 10 or 12 gives 0.
    // With no variants, a negative index gives a null item.
    const int32_t count = FilterManager::instance().randomsCount();
    if (index < 0)
        index = count - 1;
    else if (index >= count)
        index = 0;
    m_selectedItem = index < 0 ? nullptr : FilterManager::instance().randomItemAtIndex(uint64_t(index));
}

std::vector<std::shared_ptr<FilterItem>> UIFullScreenFilterPickerController::getSelectedFilterItems() const
{
    std::vector<std::shared_ptr<FilterItem>> chosen;
    if (m_picker) {
        for (const auto& item : m_picker->getSelectedItems()) {
            // Items without an index path are skipped, as are rows for which FilterManager returns
            // no variant.
            if (!item->indexPath())
                continue;
            if (auto variant = FilterManager::instance().randomItemAtIndex(uint64_t(item->indexPath()->row)))
                chosen.push_back(std::move(variant));
        }
    }
    // Adds the chosen variant once, comparing by pointer, when the grid's selection does not
    // already include it.
    if (m_selectedItem && std::find(chosen.begin(), chosen.end(), m_selectedItem) == chosen.end())
        chosen.push_back(m_selectedItem);
    return chosen;
}

void UIFullScreenFilterPickerController::fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index,
                                                                          int)
{
    // Requests from any picker other than the current grid are ignored. The cropping argument is
    // not used.
    if (&picker != m_picker.get())
        return;
    auto variant = FilterManager::instance().randomItemAtIndex(index);
    // Held weakly, so a render that finishes after the grid has been dropped is discarded.
    std::weak_ptr<UIFullScreenPicker> grid = m_picker;
    FilterManager::instance().getImageForFilterItem(
        variant, false,
        [variant](MVFilter& filter) {
            const auto& adjust = filter.adjustFilter();
            adjust->setContrast(double(variant->adjustContrast()));
            adjust->setSaturation(double(variant->adjustSaturation()));
            adjust->setGamma(double(variant->adjustGamma()));
            adjust->setBrightness(double(variant->adjustBrightness()));
        },
        [grid, index](Image image) {
            if (auto picker = grid.lock())
                picker->gotImage(std::move(image), int(index));
        });
}

bool UIFullScreenFilterPickerController::fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker& picker, unsigned)
{
    // Any index may be selected whenever the picker is in selecting mode.
    return picker.selecting();
}

void UIFullScreenFilterPickerController::fullPickerAddedCell(UIFullScreenPicker& picker, UIPickerViewCell& cell,
                                                             unsigned index)
{
    if (&picker != m_picker.get())
        return;
    auto variant = FilterManager::instance().randomItemAtIndex(index);
    // The selected variant is matched by pointer, and its cell gets the frame that marks the
    // selection.
    if (variant && variant == m_selectedItem)
        picker.showFrameViewItemAtIndex(int(index));
    if (variant && cell.titleLabel())
        cell.titleLabel()->setText(variant->name());
}

void UIFullScreenFilterPickerController::fullPickerDidHide(UIFullScreenPicker& picker)
{
    if (&picker != m_picker.get())
        return;
    // Frees the shared preview thumbnails and the grid's images before telling the delegate.
    FilterManager::instance().clearPreviewThumbs();
    picker.clearImages();
    if (auto delegate = m_delegate.lock())
        delegate->filterPickerDidHide(*this);
}

std::optional<bool> UIFullScreenFilterPickerController::fullPickerCanRemoveItemAtIndex(UIFullScreenPicker&, unsigned)
{
    // Every item reports as removable.
    return true;
}

std::optional<Image> UIFullScreenFilterPickerController::fullPickerImageForDeletingItemAtIndex(UIFullScreenPicker&,
                                                                                               unsigned)
{
    // The image shown in place of a removed cell, sized for pad or phone.
    return UIImageExt::sizedImageNamed("mv_lib.png", ui::Device::current().isPad());
}

void UIFullScreenFilterPickerController::fullPickerDidRemoveItemAtIndex(UIFullScreenPicker& picker, unsigned index,
                                                                        UIPickerViewCell*)
{
    // Removing a cell does not drop its variant. It selects the variant at that index, wrapping as
    // setSelectedItemFromIndex does, passes it to the delegate's library callback, then hides the
    // grid with animation.
    if (&picker != m_picker.get())
        return;
    setSelectedItemFromIndex(int32_t(index));
    if (auto delegate = m_delegate.lock())
        delegate->filterPickerDidSelectLibFromFilterItem(*this, m_selectedItem);
    m_picker->hide(true);
}

/*
 * Builds and refills the review screen's full-screen picker and answers its delegate calls. One
 * picker serves two modes: photos and random filter variants. m_selectingPhotos decides which list
 * the indexes refer to. Each refill passes in the indexes to select, taken from the remembered
 * photo or filter selection. Each selection change goes through checkForSelectAllNone, which
 * updates that memory, the select-all flag and the bars. Thumbnails are requested one index at a
 * time and delivered back through a weak reference to the picker. Pressing a photo's remove button
 * opens the filter picker for that photo, and pressing a variant's remove button goes back to
 * photos using that variant.
 */
#include "src/Classes/Review/ReviewImages.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SymbolImage.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/UIImageExt.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewFilters.h"

#include <cmath>

namespace {

bool isPad() { return ui::Device::current().isPad(); }

// Builds a single group holding count photo items. Item i has index path section 0, row i, so
// picker indexes line up with the list they were built from.
std::shared_ptr<UIPickerItem> groupOf(const std::string& name, size_t count)
{
    auto group = std::make_shared<UIPickerItem>();
    group->setType(UIPickerItem::typePhoto);
    group->setName(name);
    std::vector<std::shared_ptr<UIPickerItem>> items;
    for (size_t i = 0; i < count; ++i) {
        auto item = std::make_shared<UIPickerItem>();
        item->setType(UIPickerItem::typePhoto);
        item->setIndexPath(ui::IndexPath{0, int(i)});
        items.push_back(std::move(item));
    }
    group->setSubitems(std::move(items));
    return group;
}

}

void ReviewImages::aeFilterPicker(bool build)
{
    // Any existing picker is hidden and detached first. Calling with build set to false therefore
    // only tears the picker down.
    if (m_picker) {
        m_picker->hide(false);
        m_picker->holderView().removeFromSuperview();
        m_picker.reset();
    }
    if (!build || !isViewLoaded())
        return;
    const Rect screen = ui::Screen::main().bounds();
    const float shorter = float(std::min(screen.width(), screen.height()));
    const bool large = UserDefaults::standardUserDefaults().integerForKey(keys::previewThumbnail) != 0;
    const double base = isPad() ? (large ? 256 : 128) : (large ? 160 : 80);
    const double ratio = shorter / base;
    // Fits a whole number of cells into the shorter screen side unless that side is within 0.1 of
    // a cell of the base size. For example, 375 points with base 80 gives a ratio of 4.6875, so
    // the width is 375/4 = 93.75, or 88.75 after spacing. With 320 points the ratio is exactly 4,
    // so the width is 80 − 5 = 75.
    double width = std::fmod(ratio, 1.0) > 0.1 ? shorter / std::floor(ratio) : base;
    const double spacing = isPad() ? 8 : 5;
    width -= spacing;

    m_picker = UIFullScreenPicker::create();
    m_picker->setHidesRemoveButtonsInSelectingMode(false);
    UIFullScreenPickerView& grid = m_picker->pickerView();
    grid.setTitleHeight(0);
    grid.setCellSize({width, width + grid.titleHeight()});
    grid.setCellSpacing({spacing, std::floor(spacing * 0.5)});
    grid.setStartMargin(0);
    grid.setEndMargin(0);
    m_picker->setAllowRemove(false);
    m_picker->setDelegate(std::static_pointer_cast<UIFullScreenPickerDelegate>(self()));
    // Thumbnails are loaded one at a time and not in the background. Batching of upcoming cells is
    // done in fullPickerGetThumbForItemAtIndex.
    m_picker->setMaxLoadingAtOnce(1);
    m_picker->setBackgroundLoad(false);
    m_picker->setInitialPosition(0);
    m_picker->setThumbSize(1);
    grid.setClipsToBounds(true);
    grid.setBackgroundColor(Color::clear());
    m_picker->holderView().setBackgroundColor(Color::black());
    grid.setAspect(1.0);
    m_picker->setSelecting(true);
    grid.setAccessibilityIdentifier("review-photos");

    // Requires the grid view to have a superview, which is dereferenced without a check.
    ui::View* container = m_gridView->superview();
    m_picker->showInView(*container, 0);
    // The picker is first shown in the container and then moved so its holder sits directly above
    // the grid view, which is then hidden.
    m_picker->holderView().removeFromSuperview();
    container->insertSubviewAbove(m_picker->holderView().shared_from_this(), *m_gridView);
    m_animatorView->setHidden(true);
    m_gridView->setHidden(true);
}

void ReviewImages::updatePhotosPicker()
{
    if (!m_picker)
        return;
    m_picker->setShowRemoveButtonsOnlyForSelected(true);
    const auto loaded = m_store.loadedPhotos();
    auto remembered = m_photoItems;
    std::vector<int> selected;
    // A remembered photo is matched by its full path and removed once matched. This way each
    // remembered entry selects at most one row, even when paths repeat.
    for (size_t i = 0; i < loaded.size(); ++i) {
        // The same photo is the same folder, also for a record kept from before the store was reloaded.
        auto match = std::find_if(remembered.begin(), remembered.end(), [&](const std::shared_ptr<PhotoItem>& photo) {
            return photo->photoFullPath() == loaded[i]->photoFullPath();
        });
        if (match == remembered.end())
            continue;
        remembered.erase(match);
        selected.push_back(int(i));
    }
    m_picker->setGroupedItems({groupOf("Photos", loaded.size())}, selected);
    // The memory is rebuilt from what the picker actually selected, so photos that are gone fall
    // out of it.
    m_photoItems = getSelectedPhotoItems();
    m_picker->holderView().setHidden(false);
}

void ReviewImages::updateFiltersPicker(bool regenerate)
{
    if (!m_picker)
        return;
    m_picker->setShowRemoveButtonsOnlyForSelected(false);
    m_filters->clearPreviewThumbs();
    // The remembered variants are matched by pointer, so after new randoms are generated, earlier
    // selections usually find no match.
    if (regenerate)
        m_filters->generateRandoms();
    auto remembered = m_filterItems;
    std::vector<int> selected;
    const size_t count = m_filters->randomsCount();
    for (size_t i = 0; i < count; ++i) {
        auto match = std::find(remembered.begin(), remembered.end(), m_filters->randomItemAtIndex(i));
        if (match == remembered.end())
            continue;
        remembered.erase(match);
        selected.push_back(int(i));
    }
    m_picker->setGroupedItems({groupOf("Randoms", count)}, selected);
    m_picker->holderView().setHidden(false);
}

void ReviewImages::switchToFilterMode(bool filter)
{
    // The mode flag is set first, because the refill and checkForSelectAllNone read it to decide
    // which list to use.
    m_selectingPhotos = !filter;
    if (m_picker)
        m_picker->clearImages();
    if (!filter) {
        setupNavBarAndToolBarForActionMode(m_isInActionMode);
        removeBackButtonToNavBar();
        updatePhotosPicker();
    } else {
        Analytics::shared().logEvent("filters_selected");
        setupNavBarAndToolBarForActionMode(m_isInActionMode);
        // Filter mode shows Back with the dice button; photo mode goes through
        // removeBackButtonToNavBar.
        addBackButtonToNavBar(true);
        updateFiltersPicker(true);
    }
    checkForSelectAllNone();
}

void ReviewImages::showFilterPickerFromItem(const std::shared_ptr<PhotoItem>& photo)
{
    Image thumb = photo ? photo->photoThumbCreateMissing(true) : Image();
    // If the photo has no thumbnail, the bundled clear image is used as the unfiltered preview.
    m_filters->setClearThumb(thumb ? thumb : UIImageExt::imageNamedNC("clear.jpg"));
    switchToFilterMode(true);
}

void ReviewImages::showFilterPicker()
{
    const auto loaded = m_store.loadedPhotos();
    // An index outside the loaded photos, including a negative one after the cast, gives a null
    // photo.
    showFilterPickerFromItem(size_t(m_selectedPhotoIndex) < loaded.size() ? loaded[size_t(m_selectedPhotoIndex)]
                                                                          : nullptr);
}

void ReviewImages::setFilterModeWithReload(const std::shared_ptr<PhotoItem>& photo)
{
    const auto loaded = m_store.loadedPhotos();
    // The photo is looked up by pointer first and by full path second. If neither finds it,
    // nothing changes.
    auto found = std::find(loaded.begin(), loaded.end(), photo);
    if (found == loaded.end()) {
        // A photo from before a reload: the store's record of the same number.
        found = std::find_if(loaded.begin(), loaded.end(), [&](const std::shared_ptr<PhotoItem>& p) {
            return photo && p->photoFullPath() == photo->photoFullPath();
        });
    }
    if (found == loaded.end())
        return;
    m_selectedPhotoIndex = int(found - loaded.begin());
    m_photoItems = getSelectedPhotoItems();
    showFilterPicker();
}

std::vector<std::shared_ptr<PhotoItem>> ReviewImages::getSelectedPhotoItems() const
{
    std::vector<std::shared_ptr<PhotoItem>> photos;
    if (!m_picker)
        return photos;
    const auto loaded = m_store.loadedPhotos();
    for (const auto& item : m_picker->getSelectedItems())
        if (item->indexPath() && size_t(item->indexPath()->row) < loaded.size())
            photos.push_back(loaded[size_t(item->indexPath()->row)]);
    return photos;
}

std::vector<std::shared_ptr<FilterItem>> ReviewImages::getSelectedFilterItems() const
{
    std::vector<std::shared_ptr<FilterItem>> variants;
    if (!m_picker)
        return variants;
    for (const auto& item : m_picker->getSelectedItems())
        if (item->indexPath())
            variants.push_back(m_filters->randomItemAtIndex(size_t(item->indexPath()->row)));
    return variants;
}

void ReviewImages::selectAllOrNone()
{
    if (!m_picker)
        return;
    // Toggles based on the flag that checkForSelectAllNone last computed.
    if (!m_isAllSelected) {
        m_picker->selectAllItems();
        Analytics::shared().logEvent("select_all_photos");
    } else {
        m_picker->deselectAllItems();
        Analytics::shared().logEvent("deselect_all_photos");
    }
    checkForSelectAllNone();
}

void ReviewImages::checkForSelectAllNone()
{
    // Every change of the selection passes here: the memory the picker is refilled from follows what the
    // screen shows, so a later refill never brings back a selection the user has since changed.
    if (m_selectingPhotos)
        m_photoItems = getSelectedPhotoItems();
    else
        m_filterItems = getSelectedFilterItems();
    const size_t selected = m_picker ? m_picker->selectedIndexes().size() : 0;
    const size_t all = m_selectingPhotos ? m_store.loadedPhotos().size() : m_filters->randomsCount();
    // For example, with no photos loaded and none selected, 0 == 0, so the flag counts as all
    // selected.
    m_isAllSelected = selected == all;
    setupNavBarAndToolBarForActionMode(m_isInActionMode);
}

// The picker's questions --------------------------------------------------------------------------------------

void ReviewImages::fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int)
{
    if (&picker != m_picker.get())
        return;
    std::weak_ptr<UIFullScreenPicker> weakPicker = m_picker;
    if (m_selectingPhotos) {
        const auto loaded = m_store.loadedPhotos();
        if (index >= loaded.size())
            return;
        // The grid asks for one thumbnail at a time: those it will ask for next (its loaded cells without a
        // picture, from this one on) are made in the same batch.
        std::vector<std::shared_ptr<PhotoItem>> next;
        const PickerRange loadedCells = picker.loadedRange();
        // The loop visits the loaded range after the index, wrapping around. For example, with
        // location 10, length 5 and index 12, the order is 13, 14, 10, 11. An index outside the
        // range adds nothing.
        for (int step = 1; loadedCells.contains(int(index)) && step < loadedCells.length; ++step) {
            const int cell = loadedCells.location + (int(index) - loadedCells.location + step) % loadedCells.length;
            const auto item = picker.itemAtIndex(size_t(cell));
            if (size_t(cell) < loaded.size() && item && !item->image())
                next.push_back(loaded[size_t(cell)]);
        }
        // The callback holds the picker weakly, so a thumbnail that arrives after the picker is
        // gone is dropped.
        m_gridThumbnails.thumbnail(m_filterItem, loaded[index], next, [weakPicker, index](Image image) {
            if (auto picker = weakPicker.lock())
                picker->gotImage(std::move(image), int(index));
        });
        return;
    }
    if (index >= m_filters->randomsCount())
        return;
    m_filters->variantThumbnail(m_filters->randomItemAtIndex(index), [weakPicker, index](Image image) {
        if (auto picker = weakPicker.lock())
            picker->gotImage(std::move(image), int(index));
    });
}

bool ReviewImages::fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker& picker, unsigned)
{
    // Selection is allowed only while the picker is in selecting mode.
    return picker.selecting();
}

void ReviewImages::fullPickerClickedItemAtIndex(UIFullScreenPicker& picker, unsigned index)
{
    if (&picker != m_picker.get())
        return;
    // The no-filter variant gives way to the first other variant chosen.
    if (!m_selectingPhotos && picker.selectedIndexes().size() == 2 && index != 0)
        picker.setItemSelectedSilenced(false, 0);
    checkForSelectAllNone();
}

std::optional<Image> ReviewImages::fullPickerImageForDeletingItemAtIndex(UIFullScreenPicker&, unsigned)
{
    // The remove button shows the filter artwork in photo mode and the library artwork in filter
    // mode.
    Image image = UIImageExt::sizedImageNamed(m_selectingPhotos ? "mv_filter.png" : "mv_lib.png", isPad());
    // A bundle without the artwork still shows a button to press.
    return image ? image : ui::systemSymbolImage(m_selectingPhotos ? "camera.filters" : "checkmark.circle", 26);
}

void ReviewImages::fullPickerDidRemoveItemAtIndex(UIFullScreenPicker&, unsigned index, UIPickerViewCell*)
{
    if (m_selectingPhotos) {
        // In photo mode the remove button opens the filter picker for that photo, after saving the
        // current selection.
        m_selectedPhotoIndex = int(index);
        m_photoItems = getSelectedPhotoItems();
        return showFilterPicker();
    }
    // An index outside the variants falls back to variant 0, which becomes the filter applied to
    // the photos.
    const size_t variant = index < m_filters->randomsCount() ? index : 0;
    m_filterItem = m_filters->randomItemAtIndex(variant);
    m_filterItems = getSelectedFilterItems();
    switchToFilterMode(false);
}

void ReviewImages::fullPickerDidModeItemAtIndex(UIFullScreenPicker&, unsigned index)
{
    const auto loaded = m_store.loadedPhotos();
    if (!m_selectingPhotos || index >= loaded.size())
        return;
    // A press and hold saves just that one photo with the current filter, replacing the batch.
    m_operatingItems = {std::make_shared<FilterPhotoItem>(*loaded[index], m_filterItem)};
    Analytics::shared().logEvent("press_hold_to_save");
    saveImagesToCameraRoll();
}

void ReviewImages::fullPickerDidHide(UIFullScreenPicker& picker)
{
    // Caches are cleared only for this screen's own picker, but any picker that hides drops its
    // images.
    if (&picker == m_picker.get()) {
        m_filters->clearPreviewThumbs();
        m_gridThumbnails.forgetMade();
    }
    picker.clearImages();
}

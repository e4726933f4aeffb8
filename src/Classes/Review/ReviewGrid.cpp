/*
 * Drives a full-screen picker that shows either the store's loaded photos through the current
 * filter or random filter variants of one photo. Each mode's selection is kept in memory
 * (m_photoItems, m_filterItems) so that a refill can restore it. Every fill bumps m_fill, and each
 * thumbnail answer carries the fill it was asked in, so late pictures for an older fill are
 * dropped. Pictures already shown are kept by what their cell shows and handed to matching cells
 * of the next fill. The picker's delegate calls come back here, and selection changes pass through
 * checkForSelectAllNone, which updates the memory and tells the host.
 */
#include "src/Classes/Review/ReviewGrid.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "platform/ui/views/View.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewFilters.h"
#include "src/Classes/Review/ReviewLayout.h"

#include <cmath>

namespace {

// One picker group named `name` whose `count` photo-type subitems have rows 0 to count-1 in
// section 0; later calls map these rows back to loaded photos or variants.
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

ReviewGrid::ReviewGrid(Host host, std::shared_ptr<ReviewFilters> filters, PhotoManager& store)
    : m_host(std::move(host)),
      m_filters(std::move(filters)),
      m_gridThumbnails(m_filters),
      m_store(store),
      m_filterItem(m_filters->noFilterItem())
{
}

void ReviewGrid::rebuild(ui::View* placeholder)
{
    // Bumping the fill counter makes any thumbnail answer still on its way for the old picker be
    // ignored.
    ++m_fill;
    m_cellsShow.clear();
    m_keptPictures.clear();
    if (m_picker) {
        m_picker->hide(false);
        m_picker->holderView().removeFromSuperview();
        m_picker.reset();
    }
    // Without a placeholder the grid stays without a picker, and the later calls that check
    // m_picker do nothing.
    if (!placeholder)
        return;
    const Rect screen = ui::Screen::main().bounds();
    const float shorter = float(std::min(screen.width(), screen.height()));
    const double base = ReviewLayout::thumbnailCellSize();
    const double ratio = shorter / base;
    // Cells fill the shorter screen side exactly when it holds the base size with more than a
    // tenth left over. Example: a 390-point side with a 100-point base gives a ratio of 3.9 and a
    // width of 390/3 = 130; a 305-point side gives 3.05, so the base 100 is kept. The spacing is
    // subtracted afterwards.
    double width = std::fmod(ratio, 1.0) > 0.1 ? shorter / std::floor(ratio) : base;
    const double spacing = isPad() ? 8 : 5;
    width -= spacing;

    m_picker = UIFullScreenPicker::create();
    m_picker->setHidesRemoveButtonsInSelectingMode(false);
    UIFullScreenPickerView& grid = m_picker->pickerView();
    grid.setTitleHeight(0);
    // With a title height of zero the cells are square.
    grid.setCellSize({width, width + grid.titleHeight()});
    // Vertical spacing is half the horizontal, rounded down: 4 on a pad, 2 otherwise.
    grid.setCellSpacing({spacing, std::floor(spacing * 0.5)});
    grid.setStartMargin(0);
    grid.setEndMargin(0);
    m_picker->setAllowRemove(false);
    // The picker holds only a weak reference, so it never keeps the grid alive.
    m_picker->setDelegate(weak_from_this());
    // The picker asks for one thumbnail at a time; the batching of neighbours in
    // fullPickerGetThumbForItemAtIndex is built around that.
    m_picker->setMaxLoadingAtOnce(1);
    m_picker->setBackgroundLoad(false);
    m_picker->setInitialPosition(0);
    m_picker->setThumbSize(1);
    grid.setClipsToBounds(true);
    grid.setBackgroundColor(Color::clear());
    m_picker->holderView().setBackgroundColor(Color::black());
    grid.setAspect(1.0);
    // Selecting from the start, so a tap toggles a cell's selection.
    m_picker->setSelecting(true);
    // The screen's own bars serve the picker: its bar would cover the first row, and its close button would take
    // the photos off the screen.
    m_picker->toolbar().setHidden(true);
    grid.setAccessibilityIdentifier("review-photos");

    // The placeholder must already be in a superview; the picker is shown there and then moved to
    // sit just above the placeholder.
    ui::View* container = placeholder->superview();
    m_picker->showInView(*container, 0);
    m_picker->holderView().removeFromSuperview();
    container->insertSubviewAbove(m_picker->holderView().shared_from_this(), *placeholder);
}

void ReviewGrid::reload()
{
    if (m_picker)
        m_picker->reloadData();
}

void ReviewGrid::empty(bool keepShownPictures)
{
    ++m_fill;
    // Keeping lets the next fill reuse the pictures; otherwise the kept pictures and the shown
    // photos are both dropped.
    if (keepShownPictures) {
        this->keepShownPictures();
    } else {
        m_keptPictures.clear();
        m_shownPhotos.clear();
    }
    m_cellsShow.clear();
    // Only an existing picker is emptied; the counter bump above still voids old answers either
    // way.
    if (m_picker)
        m_picker->setGroupedItems({}, {});
}

void ReviewGrid::keepShownPictures()
{
    if (!m_picker)
        return;
    // Only the cells about the visible part hold pictures: what is kept is a few screens' worth at most.
    const auto& items = m_picker->items();
    // Items and m_cellsShow are paired by index, and the shorter list bounds the loop. Pictures
    // are keyed by what the cell shows, so a cell showing the same filter and photo after a refill
    // gets the same picture.
    for (size_t index = 0; index < items.size() && index < m_cellsShow.size(); ++index)
        if (Image picture = items[index]->image())
            m_keptPictures[m_cellsShow[index]] = std::move(picture);
}

void ReviewGrid::fill(const std::string& group, std::vector<Shown> cells, std::vector<int> selected)
{
    ++m_fill;
    // Pictures are kept before the items are replaced, while the picker still holds the old cells.
    keepShownPictures();
    const size_t count = cells.size();
    // This expects a picker; every caller checks m_picker first.
    m_picker->setGroupedItems({groupOf(group, count)}, std::move(selected));
    m_cellsShow = std::move(cells);
    const auto& items = m_picker->items();
    for (size_t index = 0; index < items.size() && index < m_cellsShow.size(); ++index) {
        auto kept = m_keptPictures.find(m_cellsShow[index]);
        if (kept == m_keptPictures.end())
            continue;
        // The item's picture answers the grid's question for it before it is asked; the cell shows it now.
        items[index]->setImage(kept->second);
        m_picker->pickerView().setImage(kept->second, items[index]->indexPath());
    }
    // Kept pictures that no new cell matched are dropped.
    m_keptPictures.clear();
}

void ReviewGrid::updatePhotosPicker()
{
    if (!m_picker)
        return;
    m_picker->setShowRemoveButtonsOnlyForSelected(true);
    // Example: remembered {B, D} with loaded [A, B, C, D] selects rows 1 and 3. Each match is
    // erased from the copy, so one remembered photo selects at most one row even if two loaded
    // records share its path.
    const auto loaded = m_store.loadedPhotos();
    auto remembered = m_photoItems;
    std::vector<int> selected;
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
    std::vector<Shown> cells;
    for (const auto& photo : loaded)
        cells.emplace_back(m_filterItem, photo);
    fill("Photos", std::move(cells), std::move(selected));
    m_shownPhotos = loaded;
    // The memory is read back from the picker, so photos that are no longer loaded drop out of it.
    m_photoItems = getSelectedPhotoItems();
    m_picker->holderView().setHidden(false);
}

void ReviewGrid::updateFiltersPicker(bool regenerate)
{
    if (!m_picker)
        return;
    m_picker->setShowRemoveButtonsOnlyForSelected(false);
    // The old variants' thumbnails are cleared before a new set may be generated.
    m_filters->clearPreviewThumbs();
    if (regenerate)
        m_filters->generateRandoms();
    auto remembered = m_filterItems;
    std::vector<int> selected;
    const size_t count = m_filters->randomsCount();
    for (size_t i = 0; i < count; ++i) {
        // Variants are matched by pointer identity, so only items of the current set can be
        // selected again.
        auto match = std::find(remembered.begin(), remembered.end(), m_filters->randomItemAtIndex(i));
        if (match == remembered.end())
            continue;
        remembered.erase(match);
        selected.push_back(int(i));
    }
    std::vector<Shown> cells;
    // All variants are drawn from the one selected photo; without one the cells carry a null
    // photo.
    const auto photo = selectedPhoto();
    for (size_t i = 0; i < count; ++i)
        cells.emplace_back(m_filters->randomItemAtIndex(i), photo);
    fill("Randoms", std::move(cells), std::move(selected));
    m_picker->holderView().setHidden(false);
}

void ReviewGrid::switchToFilterMode(bool filter)
{
    // The mode flag changes first, because the refills and checkForSelectAllNone below read it.
    m_selectingPhotos = !filter;
    if (m_picker)
        m_picker->clearImages();
    if (!filter) {
        m_host.modeChanged(false);
        updatePhotosPicker();
    } else {
        Analytics::shared().logEvent("filters_selected");
        m_host.modeChanged(true);
        // A new set of variants, of which only "None" can have been chosen before: it is chosen, however filter
        // mode is entered (a screen's first set-up forgets what the folder's contents remembered).
        m_filterItems = {m_filters->noFilterItem()};
        updateFiltersPicker(true);
    }
    // Ends with the select-all check, which writes the new mode's memory and tells the host.
    checkForSelectAllNone();
}

void ReviewGrid::showFilterPickerFromItem(const std::shared_ptr<PhotoItem>& photo)
{
    // A missing photo, or a thumbnail that cannot be made, falls back to the bundle's "clear.jpg".
    Image thumb = photo ? photo->photoThumbCreateMissing(true) : Image();
    m_filters->setClearThumb(thumb ? thumb : UIImageExt::imageNamedNC("clear.jpg"));
    switchToFilterMode(true);
}

std::shared_ptr<PhotoItem> ReviewGrid::selectedPhoto() const
{
    const auto loaded = m_store.loadedPhotos();
    // A negative index becomes a huge size_t, so it also counts as out of range and gives null.
    return size_t(m_selectedPhotoIndex) < loaded.size() ? loaded[size_t(m_selectedPhotoIndex)] : nullptr;
}

void ReviewGrid::showFilterPicker() { showFilterPickerFromItem(selectedPhoto()); }

void ReviewGrid::setFilterModeWithReload(const std::shared_ptr<PhotoItem>& photo)
{
    const auto loaded = m_store.loadedPhotos();
    // The photo is looked for by pointer first and then by full path.
    auto found = std::find(loaded.begin(), loaded.end(), photo);
    if (found == loaded.end()) {
        // A photo from before a reload: the store's record of the same number.
        found = std::find_if(loaded.begin(), loaded.end(), [&](const std::shared_ptr<PhotoItem>& p) {
            return photo && p->photoFullPath() == photo->photoFullPath();
        });
    }
    // A photo that is not among the loaded ones leaves the grid as it was.
    if (found == loaded.end())
        return;
    m_selectedPhotoIndex = int(found - loaded.begin());
    // The browser's button comes while the grid is emptied off screen: then the remembered photos, which the
    // browser's toggles kept, are the selection.
    if (m_selectingPhotos && m_picker && m_picker->numberOfItems() > 0)
        m_photoItems = getSelectedPhotoItems();
    showFilterPicker();
}

std::vector<std::shared_ptr<PhotoItem>> ReviewGrid::getSelectedPhotoItems() const
{
    std::vector<std::shared_ptr<PhotoItem>> photos;
    if (!m_picker)
        return photos;
    const auto loaded = m_store.loadedPhotos();
    // Items without an index path, and rows past the loaded photos, are skipped.
    for (const auto& item : m_picker->getSelectedItems())
        if (item->indexPath() && size_t(item->indexPath()->row) < loaded.size())
            photos.push_back(loaded[size_t(item->indexPath()->row)]);
    return photos;
}

std::vector<std::shared_ptr<FilterItem>> ReviewGrid::getSelectedFilterItems() const
{
    std::vector<std::shared_ptr<FilterItem>> variants;
    if (!m_picker)
        return variants;
    for (const auto& item : m_picker->getSelectedItems())
        if (item->indexPath())
            variants.push_back(m_filters->randomItemAtIndex(size_t(item->indexPath()->row)));
    return variants;
}

void ReviewGrid::selectAllOrNone()
{
    if (!m_picker)
        return;
    // Acts on the last computed all-selected flag: with everything selected it clears the
    // selection, otherwise it selects all, so a partial selection becomes full.
    if (!m_isAllSelected) {
        m_picker->selectAllItems();
        Analytics::shared().logEvent("select_all_photos");
    } else {
        m_picker->deselectAllItems();
        Analytics::shared().logEvent("deselect_all_photos");
    }
    checkForSelectAllNone();
}

void ReviewGrid::checkForSelectAllNone()
{
    // Every change of the selection passes here: the memory the picker is refilled from follows what the
    // screen shows, so a later refill never brings back a selection the user has since changed.
    if (m_selectingPhotos)
        m_photoItems = getSelectedPhotoItems();
    else
        m_filterItems = getSelectedFilterItems();
    const size_t selected = m_picker ? m_picker->selectedIndexes().size() : 0;
    // Example: 5 loaded photos with 5 selected sets the flag, and 4 of 5 clears it; in filter mode
    // the number of variants is the whole. Zero selected out of zero also counts as all.
    const size_t all = m_selectingPhotos ? m_store.loadedPhotos().size() : m_filters->randomsCount();
    m_isAllSelected = selected == all;
    m_host.selectionChanged();
}

size_t ReviewGrid::selectedCount() const { return m_picker ? m_picker->selectedIndexes().size() : 0; }

void ReviewGrid::toggleRemembered(const PreviewEntry& entry)
{
    // Adds the value if it is absent and removes it if it is present; a null value is ignored.
    auto toggle = [](auto& memory, const auto& value) {
        if (!value)
            return;
        if (auto found = std::find(memory.begin(), memory.end(), value); found != memory.end())
            memory.erase(found);
        else
            memory.push_back(value);
    };
    if (m_selectingPhotos)
        toggle(m_photoItems, entry.item);
    else
        toggle(m_filterItems, entry.filter);
}

ReviewGrid::Batch ReviewGrid::selectedBatch() const
{
    // Photo mode pairs each selected photo with the current filter; filter mode pairs the one
    // selected photo with each selected variant and gives nothing when no photo is selected.
    Batch batch;
    if (m_selectingPhotos) {
        for (const auto& photo : getSelectedPhotoItems())
            batch.push_back(std::make_shared<FilterPhotoItem>(*photo, m_filterItem));
    } else if (auto photo = selectedPhoto()) {
        for (const auto& variant : getSelectedFilterItems())
            batch.push_back(std::make_shared<FilterPhotoItem>(*photo, variant));
    }
    return batch;
}

std::vector<PreviewEntry> ReviewGrid::previewEntries()
{
    std::vector<PreviewEntry> entries;
    if (!m_picker)
        return entries;
    if (!m_selectingPhotos) {
        m_filterItems = getSelectedFilterItems();
        std::shared_ptr<PhotoItem> photo = selectedPhoto();
        // In filter mode every entry shares the selected photo, which may be null.
        for (const auto& item : m_picker->getSelectedItems())
            entries.push_back({photo, m_filters->randomItemAtIndex(size_t(item->indexPath()->row)), true});
    } else {
        m_photoItems = getSelectedPhotoItems();
        const auto loaded = m_store.loadedPhotos();
        for (const auto& item : m_picker->getSelectedItems()) {
            const size_t row = size_t(item->indexPath()->row);
            if (row >= loaded.size())
                continue;
            // The no-filter item is passed as null, so the browser shows the photo unchanged.
            entries.push_back({loaded[row], m_filters->isNoFilter(m_filterItem) ? nullptr : m_filterItem, true});
        }
    }
    return entries;
}

void ReviewGrid::resetFilters()
{
    m_filterItem = m_filters->noFilterItem();
    // The remembered variants become just "None", so the next filter set starts with it chosen.
    m_filterItems = {m_filterItem};
}

void ReviewGrid::forgetSelection()
{
    m_filterItems.clear();
    m_photoItems.clear();
}

// The picker's questions --------------------------------------------------------------------------------------

void ReviewGrid::fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int)
{
    // Calls from a picker that is no longer the grid's own are ignored.
    if (&picker != m_picker.get())
        return;
    // An answer is for the fill that asked: one that comes after the grid was filled anew (the other mode, a new
    // set of variants, the photos again) would put its picture into the cell at the same place, which now shows
    // something else, and a person would choose by a picture that is not the item's.
    auto answer = [weakPicker = std::weak_ptr<UIFullScreenPicker>(m_picker), weakGrid = weak_from_this(), fill = m_fill,
                   index](Image image) {
        auto picker = weakPicker.lock();
        auto grid = weakGrid.lock();
        // Example: a picture asked for in fill 7 that arrives after a refill made it 8 is dropped.
        if (picker && grid && grid->m_fill == fill && grid->m_picker == picker)
            picker->gotImage(std::move(image), int(index));
    };
    if (m_selectingPhotos) {
        const auto loaded = m_store.loadedPhotos();
        if (index >= loaded.size())
            return;
        // The grid asks for one thumbnail at a time: those it will ask for next (its loaded cells without a
        // picture, from this one on) are made in the same batch.
        std::vector<std::shared_ptr<PhotoItem>> next;
        const PickerRange loadedCells = picker.loadedRange();
        for (int step = 1; loadedCells.contains(int(index)) && step < loadedCells.length; ++step) {
            // Walks the loaded range from the cell after the asked one, wrapping around. Example:
            // location 10, length 5, index 12: steps 1 to 4 visit cells 13, 14, 10 and 11 and keep
            // those still without a picture. An index outside the range adds nothing.
            const int cell = loadedCells.location + (int(index) - loadedCells.location + step) % loadedCells.length;
            const auto item = picker.itemAtIndex(size_t(cell));
            if (size_t(cell) < loaded.size() && item && !item->image())
                next.push_back(loaded[size_t(cell)]);
        }
        // The neighbours are passed so they can be made alongside the asked photo; this closure
        // answers only the asked cell.
        m_gridThumbnails.thumbnail(m_filterItem, loaded[index], next, std::move(answer));
        return;
    }
    if (index >= m_filters->randomsCount())
        return;
    // In filter mode the variant's own thumbnail is asked for, answered through the same fill
    // check.
    m_filters->variantThumbnail(m_filters->randomItemAtIndex(index), std::move(answer));
}

bool ReviewGrid::fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker& picker, unsigned)
{
    // Selecting is allowed only while the picker is in selecting mode.
    return picker.selecting();
}

void ReviewGrid::fullPickerClickedItemAtIndex(UIFullScreenPicker& picker, unsigned index)
{
    if (&picker != m_picker.get())
        return;
    // The no-filter variant gives way to the first other variant chosen.
    if (!m_selectingPhotos && picker.selectedIndexes().size() == 2 && index != 0)
        picker.setItemSelectedSilenced(false, 0);
    checkForSelectAllNone();
}

std::optional<Image> ReviewGrid::fullPickerImageForDeletingItemAtIndex(UIFullScreenPicker&, unsigned)
{
    // The per-cell button shows mv_filter in photo mode and mv_lib in filter mode, sized for pad
    // or phone.
    Image image = UIImageExt::sizedImageNamed(m_selectingPhotos ? "mv_filter.png" : "mv_lib.png", isPad());
    // A bundle without the artwork still shows a button to press.
    return image ? image : ui::systemSymbolImage(m_selectingPhotos ? "camera.filters" : "checkmark.circle", 26);
}

void ReviewGrid::fullPickerDidRemoveItemAtIndex(UIFullScreenPicker&, unsigned index, UIPickerViewCell*)
{
    // In photo mode the button saves the selection and opens the filter variants for that photo.
    if (m_selectingPhotos) {
        m_selectedPhotoIndex = int(index);
        m_photoItems = getSelectedPhotoItems();
        return showFilterPicker();
    }
    // In filter mode it makes that variant the current filter (row 0 past the end), saves the
    // variant selection and returns to photo mode.
    const size_t variant = index < m_filters->randomsCount() ? index : 0;
    m_filterItem = m_filters->randomItemAtIndex(variant);
    m_filterItems = getSelectedFilterItems();
    switchToFilterMode(false);
}

void ReviewGrid::fullPickerDidModeItemAtIndex(UIFullScreenPicker&, unsigned index)
{
    const auto loaded = m_store.loadedPhotos();
    // A long-press quick save works only in photo mode and only for a loaded row.
    if (!m_selectingPhotos || index >= loaded.size())
        return;
    Analytics::shared().logEvent("press_hold_to_save");
    m_host.quickSave(std::make_shared<FilterPhotoItem>(*loaded[index], m_filterItem));
}

void ReviewGrid::fullPickerDidHide(UIFullScreenPicker& picker)
{
    // The thumbnail caches are dropped only when the grid's own picker hides, but every hiding
    // picker's images are cleared.
    if (&picker == m_picker.get()) {
        m_filters->clearPreviewThumbs();
        m_gridThumbnails.forgetMade();
    }
    picker.clearImages();
}

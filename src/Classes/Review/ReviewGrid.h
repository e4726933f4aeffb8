#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"
#include "src/Classes/PhotoBrowser/PreviewEntry.h"
#include "src/Classes/Review/FilterPhotoItem.h"
#include "src/Classes/Review/ReviewGridThumbnails.h"

class PhotoManager;
class ReviewFilters;

namespace ui {
class View;
}

// The review screen's grid and what is selected in it: the run's photos, each drawn through the current
// filter, or in filter mode the random variants of one photo; the selection the grid is refilled with, the
// filter chosen from a variant, and the batch and preview entries the selection makes. Main thread; the photos'
// thumbnails are read on a background queue.
class ReviewGrid : public UIFullScreenPickerDelegate, public std::enable_shared_from_this<ReviewGrid> {
public:
    using Batch = std::vector<std::shared_ptr<FilterPhotoItem>>;

    // What the grid needs of the review screen.
    struct Host {
        // The selection changed: the bars follow.
        std::function<void()> selectionChanged;
        // Photos or filter mode: the bars follow (with the dice in filter mode).
        std::function<void(bool filterMode)> modeChanged;
        // A long press on a photo: saved at once through the current filter.
        std::function<void(std::shared_ptr<FilterPhotoItem> photo)> quickSave;
    };

    ReviewGrid(Host host, std::shared_ptr<ReviewFilters> filters, PhotoManager& store);

    // Builds the grid in place of `placeholder` (above it in its superview); none: the grid is only taken away.
    void rebuild(ui::View* placeholder);
    UIFullScreenPicker* picker() const { return m_picker.get(); }

    // Refills the grid with the store's photos or the variants (new ones when `regenerate`), the remembered
    // selection selected again.
    void updatePhotosPicker();
    void updateFiltersPicker(bool regenerate);
    // The grid of whichever mode it is in.
    void refresh() { m_selectingPhotos ? updatePhotosPicker() : updateFiltersPicker(false); }
    // The photos the grid listed when last filled with photos (also while filter mode shows one of them, or the
    // photo browser covers the screen), none once the screen left: what it shows, which is all Done may erase.
    const std::vector<std::shared_ptr<PhotoItem>>& shownPhotos() const { return m_shownPhotos; }
    void reload();
    // The screen went off screen: the grid lets its photos go. Covered for a while (by the photo browser), it keeps
    // the pictures it showed, which show again at once when it is refilled; left for good, it keeps none.
    void empty(bool keepShownPictures);

    void switchToFilterMode(bool filter);
    void showFilterPickerFromItem(const std::shared_ptr<PhotoItem>& photo);
    void showFilterPicker();
    // The photo browser's filter shortcut: filter mode for that photo (also a record from before a reload).
    void setFilterModeWithReload(const std::shared_ptr<PhotoItem>& photo);

    std::vector<std::shared_ptr<PhotoItem>> getSelectedPhotoItems() const;
    std::vector<std::shared_ptr<FilterItem>> getSelectedFilterItems() const;
    size_t selectedCount() const;
    void selectAllOrNone();
    // Every change of the selection passes here.
    void checkForSelectAllNone();
    // The photo browser toggled an entry: the remembered selection follows.
    void toggleRemembered(const PreviewEntry& entry);

    // The batch the selection makes, each photo with its filter.
    Batch selectedBatch() const;
    // The entries the photo browser opens with; the remembered selection is what they show.
    std::vector<PreviewEntry> previewEntries();

    // Each folder opens as it was shot: no filter ("None"), and nothing remembered.
    void resetFilters();
    void forgetSelection();

    bool selectingPhotos() const { return m_selectingPhotos; }
    bool isAllSelected() const { return m_isAllSelected; }
    const std::shared_ptr<FilterItem>& currentFilter() const { return m_filterItem; }

    // UIFullScreenPickerDelegate
    void fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int cropping) override;
    bool fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker& picker, unsigned selectionIndex) override;
    void fullPickerClickedItemAtIndex(UIFullScreenPicker& picker, unsigned index) override;
    void fullPickerDidModeItemAtIndex(UIFullScreenPicker& picker, unsigned index) override;
    void fullPickerDidRemoveItemAtIndex(UIFullScreenPicker& picker, unsigned index, UIPickerViewCell* cell) override;
    void fullPickerDidHide(UIFullScreenPicker& picker) override;
    std::optional<bool> fullPickerCanRemoveItemAtIndex(UIFullScreenPicker&, unsigned) override { return true; }
    std::optional<Image> fullPickerImageForDeletingItemAtIndex(UIFullScreenPicker& picker, unsigned index) override;

private:
    // What a cell shows: a photo through a filter (in filter mode, a variant of the photo filter mode shows).
    using Shown = std::pair<std::shared_ptr<FilterItem>, std::shared_ptr<PhotoItem>>;

    // The photo filter mode shows, if the store still holds it.
    std::shared_ptr<PhotoItem> selectedPhoto() const;
    // Fills the grid with one group of cells showing `cells`, `selected` selected: a cell that shows what a cell
    // showed before the refill has its picture at once, where it would otherwise be black until made again (for
    // as long as the machine takes, which a job running beside it makes long).
    void fill(const std::string& group, std::vector<Shown> cells, std::vector<int> selected);
    // The pictures the grid's cells hold now, kept for the next fill.
    void keepShownPictures();

    Host m_host;
    std::shared_ptr<ReviewFilters> m_filters;
    ReviewGridThumbnails m_gridThumbnails;
    PhotoManager& m_store;
    std::shared_ptr<UIFullScreenPicker> m_picker;
    std::vector<Shown> m_cellsShow;          // what each of the grid's items shows, as last filled
    std::map<Shown, Image> m_keptPictures;   // the pictures kept for the next fill
    std::vector<std::shared_ptr<PhotoItem>> m_shownPhotos;
    // The current filter, and the selections the grid is refilled with in each mode.
    std::shared_ptr<FilterItem> m_filterItem;
    std::vector<std::shared_ptr<FilterItem>> m_filterItems;
    std::vector<std::shared_ptr<PhotoItem>> m_photoItems;
    int m_selectedPhotoIndex = 0;
    // Counts the grid's fills: a thumbnail answers only the fill that asked for it.
    uint64_t m_fill = 0;
    bool m_selectingPhotos = true;
    bool m_isAllSelected = false;
};

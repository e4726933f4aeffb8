/*
 * Shows a full-screen picker over the store's photos in a window that fills the screen, with
 * thumbnails served from the store by a small delegate. The returned StorePicker holds the window,
 * the delegate and the picker together. The delegate's raw store pointer refers to `store`, which
 * must outlive it.
 */
#include "tools/scenephotos/StorePicker.h"

#include "platform/ui/app/Screen.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

void StoreThumbnails::fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int)
{
    // Counted atomically because the picker may ask from a thread other than the main one.
    ++asked;
    // The store's thumbnail for `index` goes back tagged with the same index. This works because
    // the items below are built in store order.
    picker.gotImage(store->photoThumbAtIndex(index, true), int(index));
}

StorePicker showStorePicker(PhotoManager& store, bool backgroundLoad, size_t maxLoadingAtOnce,
                            std::vector<int> selected)
{
    StorePicker shown;
    shown.window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    shown.window->makeKeyAndVisible();
    shown.owner = std::make_shared<StoreThumbnails>();
    shown.owner->store = &store;
    shown.picker = UIFullScreenPicker::create();
    shown.picker->setDelegate(shown.owner);
    shown.picker->setBackgroundLoad(backgroundLoad);
    shown.picker->setMaxLoadingAtOnce(maxLoadingAtOnce);
    shown.picker->pickerView().setCellSize({127, 127});
    shown.picker->pickerView().setCellSpacing({2, 2});
    shown.picker->pickerView().setStartMargin(44);   // the first row starts below the bar

    auto group = std::make_shared<UIPickerItem>();
    group->setType(UIPickerItem::typePhoto);
    group->setName("Photos");
    std::vector<std::shared_ptr<UIPickerItem>> items;
    // One item a photo, at section 0 and row i, so the picker's item index matches the store's
    // photo index.
    for (int i = 0; i < int(store.allPhotos().size()); ++i) {
        auto item = std::make_shared<UIPickerItem>();
        item->setType(UIPickerItem::typePhoto);
        item->setIndexPath(ui::IndexPath{0, i});
        items.push_back(item);
    }
    group->setSubitems(items);
    // `selected` holds picker indices in any order; they are handed over as given.
    shown.picker->setGroupedItems({group}, std::move(selected));
    shown.picker->showInView(*shown.window, 0);
    return shown;
}

#include "tools/screenshots/PickerScreenshot.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tools/scenephotos/ScenePhotos.h"

#include <cstdio>

namespace {

// Answers each thumbnail question from the store on the spot, as the review screen does.
struct StoreThumbnails : UIFullScreenPickerDelegate {
    PhotoManager* store = nullptr;
    void fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int) override
    {
        picker.gotImage(store->photoThumbAtIndex(index, true), int(index));
    }
    bool fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker&, unsigned) override { return true; }
};

}

bool savePickerScreenshot(const std::filesystem::path& file)
{
    auto folder = std::filesystem::temp_directory_path() / "zentrix-picker-screenshot";
    std::filesystem::remove_all(folder);
    PhotoManager store(folder);
    store.setThumbDim(512);   // as the application sets it at start-up
    store.setScreenDim(1024);
    if (auto added = addScenePhotos(store, 24); !added) {
        std::fprintf(stderr, "photos for the picker: %s\n", added.error().message.c_str());
        return false;
    }

    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    auto owner = std::make_shared<StoreThumbnails>();
    owner->store = &store;
    auto picker = UIFullScreenPicker::create();
    picker->setDelegate(owner);
    picker->setBackgroundLoad(false);
    picker->setMaxLoadingAtOnce(1);
    picker->pickerView().setCellSize({127, 127});
    picker->pickerView().setCellSpacing({2, 2});
    picker->pickerView().setStartMargin(44);

    auto group = std::make_shared<UIPickerItem>();
    group->setType(UIPickerItem::typePhoto);
    group->setName("Photos");
    std::vector<std::shared_ptr<UIPickerItem>> items;
    for (int i = 0; i < int(store.allPhotos().size()); ++i) {
        auto item = std::make_shared<UIPickerItem>();
        item->setType(UIPickerItem::typePhoto);
        item->setIndexPath(ui::IndexPath{0, i});
        items.push_back(item);
    }
    group->setSubitems(items);
    picker->setGroupedItems({group}, {4, 0, 7});
    picker->showInView(*window, 0);
    auto& loop = dispatch::RunLoop::main();
    loop.runUntil([&] { return picker->requests().outstanding().empty() && picker->requests().waiting().empty(); }, 30);
    loop.advance(1);

    auto written = ui::Renderer::writePNG(ui::Renderer::renderView(*window), file);
    std::filesystem::remove_all(folder);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", file.c_str(), written.error().message.c_str());
    return bool(written);
}

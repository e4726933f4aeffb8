#pragma once
#include "platform/ui/app/Window.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"

#include <atomic>
#include <memory>

class PhotoManager;

// Answers the picker's thumbnail questions from the store on the thread they come on.
struct StoreThumbnails : UIFullScreenPickerDelegate {
    PhotoManager* store = nullptr;
    std::atomic<int> asked{0};
    void fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int) override;
    bool fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker&, unsigned) override { return true; }
};

// The full-screen picker over every photo of the store, three 127-point cells a row, shown in a window of its
// own that fills the screen.
struct StorePicker {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<StoreThumbnails> owner;
    std::shared_ptr<UIFullScreenPicker> picker;
};
StorePicker showStorePicker(PhotoManager& store, bool backgroundLoad, size_t maxLoadingAtOnce,
                            std::vector<int> selected = {});

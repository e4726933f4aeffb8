/*
 * Builds a throwaway store of 24 scene photos in the temporary folder and shows the store picker
 * with three items selected. It runs the main loop until every thumbnail request has been served,
 * then renders only the picker's own window to a PNG.
 */
#include "tools/screenshots/PickerScreenshot.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/drawing/Renderer.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tools/scenephotos/ScenePhotos.h"
#include "tools/scenephotos/StorePicker.h"

#include <cstdio>

bool savePickerScreenshot(const std::filesystem::path& file)
{
    auto folder = std::filesystem::temp_directory_path() / "zentrix-picker-screenshot";
    // Clears what a previous run left, so the store starts empty and holds exactly the 24 photos
    // added below.
    std::filesystem::remove_all(folder);
    PhotoManager store(folder);
    store.setThumbDim(512);   // as the application sets it at start-up
    store.setScreenDim(1024);
    if (auto added = addScenePhotos(store, 24); !added) {
        std::fprintf(stderr, "photos for the picker: %s\n", added.error().message.c_str());
        return false;
    }

    // Loads in the foreground one at a time. The selection {4, 0, 7} is passed unsorted.
    StorePicker shown = showStorePicker(store, false, 1, {4, 0, 7});
    auto& picker = shown.picker;
    auto& loop = dispatch::RunLoop::main();
    // The loop runs until no thumbnail request is outstanding or waiting, with 30 as the limit,
    // and then advances 1 more so the last thumbnails are drawn.
    loop.runUntil([&] { return picker->requests().outstanding().empty() && picker->requests().waiting().empty(); }, 30);
    loop.advance(1);

    auto written = ui::Renderer::writePNG(ui::Renderer::renderView(*shown.window), file);
    // The folder is removed before the result is reported, whether the write succeeded or not.
    std::filesystem::remove_all(folder);
    if (!written)
        std::fprintf(stderr, "%s: %s\n", file.c_str(), written.error().message.c_str());
    return bool(written);
}

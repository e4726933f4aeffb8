// Scrolls the full-screen picker over a store of photos from top to bottom, one screen a step, twice: first
// while the store still has to make every thumbnail, then once the thumbnails exist. Prints the thumbnails
// requested and shown per second and the worst time a step waited for all its visible cells, and the rate at
// which vipsthumbnail makes the same 512-pixel thumbnails from the same files in one run, both warm (its process
// start-up taken off).
// Usage: picker_scroll_bench [photos (10000)] [folder for the store (the temporary folder)]
// Aim: every step of the second pass filled within one frame of 60 Hz; the first pass's rate at least
// vipsthumbnail's.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/DeviceModel.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "tools/scenephotos/ScenePhotos.h"
#include "tools/scenephotos/StorePicker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct Pass {
    double seconds = 0;
    int thumbnails = 0;
    double worstStep = 0;
    int steps = 0;
};

int visibleCells(UIFullScreenPicker& picker)
{
    int cells = 0;
    for (auto* row : picker.pickerView().holder().visibleCells())
        cells += int(static_cast<UIFullScreenPickerTableCell*>(row)->itemCells().size());
    return cells;
}

Pass scrollThrough(UIFullScreenPicker& picker, StoreThumbnails& owner)
{
    auto& loop = dispatch::RunLoop::main();
    Pass pass;
    owner.asked = 0;
    picker.reloadData();
    auto& table = picker.pickerView().holder();
    double screen = table.bounds().height();
    double end = table.maximumContentOffset().y;
    auto start = Clock::now();
    for (double y = table.minimumContentOffset().y;; y = std::min(end, y + screen)) {
        auto step = Clock::now();
        picker.setScrollPosition(float(y));
        loop.runUntil([&] { return picker.pickerView().numberOfVisibleCellsLoaded() >= visibleCells(picker); }, 60);
        pass.worstStep = std::max(pass.worstStep, since(step));
        ++pass.steps;
        if (y >= end)
            break;
    }
    loop.runUntil([&] { return picker.requests().outstanding().empty(); }, 60);
    pass.seconds = since(start);
    pass.thumbnails = owner.asked;
    return pass;
}

void removeThumbnails(const fs::path& root)
{
    for (auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "t.im" || entry.path().filename() == "tn_p.jpg")
            fs::remove(entry.path());
}

// One vipsthumbnail process over `files`; ends the benchmark with a message when it fails.
double vipsThumbnailBatch(const std::vector<std::string>& files)
{
    std::string command = "vipsthumbnail --size 512 -o 'tn_%s.jpg[Q=85]'";
    for (const std::string& file : files)
        command += " '" + file + "'";
    auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "vipsthumbnail failed (is libvips-tools installed?)\n");
        std::exit(1);
    }
    return since(start);
}

// vipsthumbnail over every photo, warm as our picker is: the files go in batches (a command line holds at most
// 128 KiB), and each batch's process start-up, timed as a run over the first file alone, is taken off.
double vipsThumbnails(const fs::path& root, int& count)
{
    std::vector<std::string> files;
    for (auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "p.im")
            files.push_back(entry.path().string());
    count = int(files.size());
    if (files.empty())
        return 0;
    constexpr size_t batchSize = 500;
    const double startUp = vipsThumbnailBatch({files.front()});
    double seconds = 0;
    for (size_t at = 0; at < files.size(); at += batchSize) {
        const std::vector<std::string> batch(files.begin() + long(at),
                                             files.begin() + long(std::min(files.size(), at + batchSize)));
        seconds += vipsThumbnailBatch(batch) - startUp;
    }
    return std::max(seconds, 1e-6);
}
}

int main(int argc, char** argv)
{
    int photos = argc > 1 ? std::atoi(argv[1]) : 10000;
    const BenchFolder folder("zentrix-picker-bench", argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path());
    const fs::path& root = folder.path();
    auto& loop = dispatch::RunLoop::main();
    loop.bindToCurrentThread();
    ui::DeviceModel::apply(ui::DeviceModel::defaultModel());

    PhotoManager store(root);
    store.setThumbDim(512);
    store.setScreenDim(1024);
    std::printf("making %d photos of the synthetic scene...\n", photos);
    // The smoke run's photos are a quarter of the camera's pixels, still larger than the thumbnails made of them.
    const int width = benchSmoke() ? 540 : 1080, height = benchSmoke() ? 720 : 1440;
    if (auto made = addScenePhotos(store, photos, width, height); !made) {
        std::fprintf(stderr, "%s\n", made.error().message.c_str());
        return 1;
    }
    removeThumbnails(root);

    StorePicker shown = showStorePicker(store, true, std::max(2u, std::thread::hardware_concurrency()));
    auto& picker = shown.picker;
    auto& owner = shown.owner;

    Pass cold = scrollThrough(*picker, *owner);
    Pass warm = scrollThrough(*picker, *owner);
    int vipsCount = 0;
    double vips = vipsThumbnails(root, vipsCount);

    std::printf("%-40s %8.1f thumbnails/s  (%d in %.2f s, %d steps, worst step %.1f ms)\n", "picker, thumbnails made",
                cold.thumbnails / cold.seconds, cold.thumbnails, cold.seconds, cold.steps, cold.worstStep * 1e3);
    std::printf("%-40s %8.1f thumbnails/s  (%d in %.2f s, %d steps, worst step %.1f ms; aim <= 16.7 ms)%s\n",
                "picker, thumbnails on disk", warm.thumbnails / warm.seconds, warm.thumbnails, warm.seconds, warm.steps,
                warm.worstStep * 1e3, warm.worstStep <= 1.0 / 60 ? "" : "  MISSED");
    double vipsRate = vipsCount / vips;
    std::printf("%-40s %8.1f thumbnails/s  (%d in %.2f s)\n", "vipsthumbnail, start-up taken off", vipsRate, vipsCount,
                vips);
    std::printf("decode rate against vipsthumbnail: %.2f (aim >= 1.0)%s\n", (cold.thumbnails / cold.seconds) / vipsRate,
                cold.thumbnails / cold.seconds >= vipsRate ? "" : "  MISSED");
    picker.reset();
    return 0;
}

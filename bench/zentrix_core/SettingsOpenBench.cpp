// Opening Settings over a photo store as a person has it (runs of photos) and over the same store with a link to a big
// tree put in it (/usr, else a tree made for the run): how long an opening holds the main thread, and how long until
// its two size rows show their figures. The two stores take the same time, since the count follows no link. Beside
// them, du's walk of each store as the count walks it (-sb) and following links (-sbL), which is what every opening
// walked, on the main thread, while the count followed them.
#include "bench/BenchFolder.h"
#include "bench/MachineLoad.h"
#include "bench/Smoke.h"
#include "bench/Timing.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/views/TableViewCell.h"
#include "src/Classes/SettingsView/SettingsSizes.h"
#include "src/Classes/SettingsView/SettingsView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Runs of photos, each photo a folder of a sparse picture and its thumbnail, as the store keeps them.
void makeStore(const fs::path& photos, int runs, int photosPerRun)
{
    for (int run = 1; run <= runs; ++run)
        for (int photo = 1; photo <= photosPerRun; ++photo) {
            char name[32];
            std::snprintf(name, sizeof name, "%04d/%04d", run, photo);
            const fs::path folder = photos / name;
            fs::create_directories(folder);
            std::ofstream(folder / "p.im").close();
            fs::resize_file(folder / "p.im", 3'000'000);
            std::ofstream(folder / "t.im") << std::string(20'000, 't');
        }
}

// A tree of `folders` folders of ten files each, standing for a person's big folder where none is at hand.
void makeTree(const fs::path& root, int folders)
{
    for (int folder = 0; folder < folders; ++folder) {
        const fs::path path = root / std::to_string(folder % 50) / std::to_string(folder);
        fs::create_directories(path);
        for (int file = 0; file < 10; ++file)
            std::ofstream(path / std::to_string(file)) << "x";
    }
}

struct Openings {
    double mainThread = 0;   // the median opening's hold of the main thread
    double figures = 0;      // the median time from the opening until the size rows show their figures
    std::string shown;       // what the store's row shows
};

// Opens a Settings screen over the home `home` `rounds` times, closing it between openings.
Openings open(const fs::path& home, int rounds)
{
    setenv("ZENTRIX_HOME", home.c_str(), 1);
    dispatch::RunLoop& runLoop = dispatch::RunLoop::main();
    auto window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    auto presenter = std::make_shared<ui::ViewController>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    SettingsView::Host host;
    host.machine = [] { return std::string("iPhone15,2"); };
    auto settings = SettingsView::create("SettingsView", host);
    std::vector<double> held, counted;
    for (int round = 0; round < rounds; ++round) {
        auto navigation = std::make_shared<ui::NavigationController>(settings);
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        const double start = now();
        presenter->presentViewController(navigation, false);
        runLoop.drain();
        held.push_back(now() - start);
        if (!runLoop.runUntil([&] { return !settings->sizes().counting(); }, 600)) {
            std::fprintf(stderr, "the sizes were never counted\n");
            std::exit(1);
        }
        counted.push_back(now() - start);
        presenter->dismissViewController(false);
        runLoop.drain();
    }
    Openings openings{median(held), median(counted), ""};
    if (auto path = settings->indexPathOfRow("Session Size"))
        if (ui::TableViewCell* cell = settings->tableView().cellForRowAtIndexPath(*path))
            openings.shown = cell->detailTextLabel().text();
    return openings;
}

// du's walk of `store` in seconds, with its options.
double du(const std::string& options, const fs::path& store)
{
    const std::string command = "du " + options + " '" + store.string() + "' >/dev/null 2>&1";
    return secondsOf([&] { (void)std::system(command.c_str()); });
}

}

int main()
{
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
    zlog::setSink([](zlog::Level, std::string_view) {});
    const bool smoke = benchSmoke();
    const BenchFolder folder("zentrix-settings-open-bench");
    setenv("ZENTRIX_PHOTO_LIBRARY", (folder.path() / "library").c_str(), 1);
    dispatch::RunLoop::main().bindToCurrentThread();

    const int runs = smoke ? 2 : 10, perRun = smoke ? 5 : 30, rounds = smoke ? 1 : 15;
    fs::path bigTree = "/usr";
    if (smoke || !fs::is_directory(bigTree)) {
        bigTree = folder.path() / "person";
        makeTree(bigTree, smoke ? 20 : 20'000);
    }
    const fs::path plain = folder.path() / "plain", linked = folder.path() / "linked";
    for (const fs::path& home : {plain, linked})
        makeStore(home / "Library/photos", runs, perRun);
    fs::create_directory_symlink(bigTree, linked / "Library/photos/0001/elsewhere");

    std::printf("a store of %d photos in %d runs; the linked store holds a link to %s; load %.1f\n", runs * perRun,
                runs, bigTree.c_str(), machineLoad());
    const Openings without = open(plain, rounds);
    const Openings with = open(linked, rounds);
    for (const auto& [name, openings] : {std::pair{"without the link", without}, std::pair{"with the link", with}})
        std::printf("%-17s an opening holds the main thread %.4f s, its sizes show after %.4f s (\"%s\")\n", name,
                    openings.mainThread, openings.figures, openings.shown.c_str());
    std::printf("with the link against without: %.2f x the main thread's hold, %.2f x the time to the figures\n",
                with.mainThread / std::max(without.mainThread, 1e-9), with.figures / std::max(without.figures, 1e-9));
    const fs::path store = linked / "Library/photos";
    std::printf("du of the linked store: %.4f s as the count walks it (-sb), %.4f s following links (-sbL)\n",
                du("-sb", store), du("-sbL", store));
    return 0;
}

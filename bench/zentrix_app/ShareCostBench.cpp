// What sharing costs on the simulated iPhone 15 Pro. First one 48 MP photo, a RAW photo (whose DNG is developed for
// each share) beside a processed one (a JPEG, decoded): the review opened on it and nothing shared, then mailed through
// the share sheet (its item the picture, attached as a JPEG; and with location tagging on, its item the photo's
// bytes), uploaded to the simulated Facebook, exported as a movie (a frame made of it), and every way out in one
// process (Mail and Save to Files with location tagging off and on, Instagram, Facebook, Export as Video, and the photo
// browser showing the photo whose screen copy is gone). Then a selection of eight photos (three JPEGs, a live and a
// portrait HEIC, two 12 MP and one 48 MP RAW photo) mailed, saved to Files and uploaded to Facebook in one process,
// with location tagging off (the items pictures) and on (the photos' bytes). The photos are shot once (the 48MP Mode
// shortcut for the 48 MP RAW photo); each share is then the application run with a script on a copy of that home, in
// a child process of its own, so that shares never share a peak: its peak resident memory (wait4's ru_maxrss), and the
// script's wall and processor time. Each figure stands beside its aim: every run at 1.2 GB or less, as a 48 MP shot,
// whatever the number of photos, and a share of the RAW photo no more than a few seconds (5) beyond the same share of
// the processed photo. The exit status is non-zero when a run fails.
//
//   share_cost_bench [<zentrix executable> [<runs of each share>]]
//
// Without arguments the executable is found from this program's place in the build folder and each share runs three
// times (the median time and the highest peak are shown). The smoke run ($ZENTRIX_BENCH_SMOKE) shoots the photos at
// the smallest size Settings offers (1.2 MP) and mails each once, and walks every way once with the processed photo.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "bench/Timing.h"
#include "bench/zentrix_app/ApplicationRun.h"

namespace {

namespace fs = std::filesystem;

constexpr double gigabyte = 1e9;
constexpr double peakAim = 1.2 * gigabyte;
constexpr double extraSecondsAim = 5;
constexpr char device[] = "iPhone16,1";

const std::string opened = "waitfor camera\n";
const std::string shutter = "waitfor camera\ntap captureButton\nwaitfor run-ended 600\n";
constexpr int small = 0, twelve = 3, fortyEight = 4;

// The shutter pressed once more, waiting for the store to hold `photos`.
std::string shot(int photos) { return shutter + "waitfor photos " + std::to_string(photos) + " 600\n"; }

// The 48MP Mode shortcut relaunches the capture screen in 48 MP with RAW on; the smoke run sets RAW on at its small
// size instead.
std::string fortyEightRawMode(bool smoke)
{
    return smoke ? cameraSettingsScript(small, true) : cameraSettingsScript(twelve, false) + "shortcut 48MP Mode\n";
}

struct Kind {
    const char* name;
    std::string shot;   // the script that takes the photo
};

std::vector<Kind> kinds(bool smoke)
{
    return {
        {"processed", opened + cameraSettingsScript(smoke ? small : fortyEight, false) + shot(1)},
        {"RAW", opened + fortyEightRawMode(smoke) + shot(1)},
    };
}

// The eight photos of a person's selection, shot in one run: three JPEGs, a live and a portrait photo (HEIC), two
// 12 MP RAW photos and a 48 MP one.
Kind eightPhotos(bool smoke)
{
    const int size = smoke ? small : twelve;
    auto setting = [&](const std::string& lines) {
        return lines
            + "tap settingsButton\nwaitfor view settings-table\ntap settings-done\nwaitfor view captureButton\n";
    };
    return {"eight",
            opened + cameraSettingsScript(size, false) + shot(1) + shot(2) + shot(3)
                + setting("set Key_IsLivePhotosOn true\n") + shot(4)
                + setting("set Key_IsLivePhotosOn false\nset Key_IsPortraitModeOn 1\n")
                + shot(5)
                // Portrait capture would make the sheet's items the photos' bytes: the share rows say which they are.
                + setting("set Key_IsPortraitModeOn 0\n") + cameraSettingsScript(size, true) + shot(6) + shot(7)
                + fortyEightRawMode(smoke) + shot(8)};
}

struct Share {
    const char* name;
    std::string script;
    // The RAW photo's share is timed against the processed photo's (a few seconds more); a run of many ways develops
    // the RAW photo once for each of them.
    bool timeAim = true;
};

// The review opened (its first opening shows its "Quick Save" hint) with every photo selected.
const std::string review = "waitfor view libraryButton\ntap libraryButton\nwaitfor view alert.Ok 600\npress Ok\n"
                           "waitfor view review-photos\ntap review-select-all\n";
const std::string sheet = "waitfor view review-share 600\ntap review-share\nwaitfor view activity.sheet 600\n";
const std::string mail = sheet + "press Mail\nwaitfor mail 600\nmail send\n";
const std::string files = sheet + "press Save to Files\n";
const std::string locationOn = "set IsGPSOn true\n";

std::string facebook(int photos)
{
    return sheet + "press Facebook\nsocialnetwork waitfor uploads " + std::to_string(photos) + " 600\n";
}

// Every way out of one photo, one after another in one process: what one way leaves behind weighs on the next.
std::string everyWay()
{
    const std::string movie = sheet
        + "press Export as Video\nwaitfor view exportOptionsTable 600\ntap exportVideoButton\n"
          "waitfor view alert.BACK 600\npress BACK\n";
    // The browser shows the photo itself once its screen copy is gone.
    const std::string browser = "waitfor view review-preview 600\nfile remove home/Library/photos/0001/0001/s.im\n"
                                "tap review-preview\nwaitfor view browser-back 600\ntap browser-back\n";
    return "install instagram\nsocialnetwork loggedin true\n" + review + mail + files + locationOn + mail + files
        + sheet + "press Instagram\n" + facebook(1) + movie + browser + "waitfor view review-share 600\n";
}

std::vector<Share> shares(bool smoke)
{
    const Share mailed{"Mail", review + mail};
    const Share every{"every way", everyWay(), false};
    if (smoke)
        return {mailed, every};
    return {
        {"review opened", review + "waitfor thumbnails review-photos 600\n"},
        mailed,
        // Location tagging on: the sheet's items are the photos' bytes, and Mail develops the DNG itself.
        {"Mail, location on", locationOn + review + mail},
        {"Facebook", "socialnetwork loggedin true\n" + review + facebook(1)},
        {"Export as Video",
         review + sheet + "press Export as Video\nwaitfor view exportOptionsTable 600\n"
             + "tap exportVideoButton\nwaitfor view alert.BACK 600\n"},
        every,
    };
}

// The selection of eight mailed, saved to Files and uploaded, with the items pictures and the photos' bytes.
std::vector<Share> sharesOfEight()
{
    const std::string ways =
        "socialnetwork loggedin true\n" + review + mail + files + facebook(8) + "waitfor view review-share 600\n";
    return {{"eight: Mail, Files, Facebook", ways}, {"eight, location on", locationOn + ways}};
}

struct Figures {
    double wall = 0, processor = 0, peak = 0;
    bool ran() const { return peak > 0; }
};

// The share run `runs` times on copies of the home `shotHome`, printed as a row of the table; false when a run fails.
bool measure(const fs::path& zentrix, const fs::path& scratch, const fs::path& shotHome, const Share& share,
             const char* photo, int runs, Figures& shown)
{
    std::vector<double> walls, processors;
    bool failed = false;
    for (int i = 0; i < runs; ++i) {
        // A copy of the home the photos were shot in, their files' second names kept.
        const fs::path folder = scratch / "share";
        fs::remove_all(folder);
        const std::string copy = "cp -a '" + shotHome.string() + "' '" + folder.string() + "'";
        if (std::system(copy.c_str()) != 0) {
            std::printf("cannot copy the %s photo's home\n", photo);
            return false;
        }
        const ApplicationRun run = runApplication(zentrix, folder, share.script, device);
        if (!run.ok) {
            std::printf("%-30s %-10s failed: %s\n", share.name, photo, run.why.c_str());
            failed = true;
            continue;
        }
        walls.push_back(run.wall);
        processors.push_back(run.processor);
        shown.peak = std::max(shown.peak, run.peak);
    }
    if (!walls.empty()) {
        shown.wall = median(walls);
        shown.processor = median(processors);
        std::printf("%-30s %-10s %12.2f %10.1f %14.1f\n", share.name, photo, shown.peak / gigabyte, shown.wall,
                    shown.processor);
        std::fflush(stdout);
    }
    return !failed;
}

void printPeakAim(const char* share, const Figures& figures, const char* photo)
{
    std::printf("  %-30s peak %.2f GB (%s), aim <= %.1f GB: %s\n", share, figures.peak / gigabyte, photo,
                peakAim / gigabyte, verdict(figures.peak <= peakAim));
}

}

int main(int argc, char** argv)
{
    const bool smoke = benchSmoke();
    const fs::path zentrix = applicationToRun(argc, argv);
    if (zentrix.empty())
        return 1;
    const int runs = runsAsked(argc, argv, smoke);
    printRunsHeading("one 48 MP photo and a selection of eight shared on the iPhone 15 Pro", "share", runs, smoke);
    std::fflush(stdout);

    const BenchFolder scratch("zentrix-share-cost");
    std::vector<Kind> photos = kinds(smoke);
    if (!smoke)
        photos.push_back(eightPhotos(smoke));
    for (const Kind& kind : photos) {
        const ApplicationRun shot = runApplication(zentrix, scratch.path() / kind.name, kind.shot, device);
        if (!shot.ok) {
            std::printf("the %s photo could not be taken: %s\n", kind.name, shot.why.c_str());
            return 1;
        }
    }

    std::printf("%-30s %-10s %12s %10s %14s\n", "share", "photo", "peak (GB)", "wall (s)", "processor (s)");
    std::fflush(stdout);
    const std::vector<Share> all = shares(smoke);
    // figures[share][kind] of the one photo's shares
    std::vector<std::vector<Figures>> figures(all.size(), std::vector<Figures>(2));
    bool failed = false;
    for (size_t s = 0; s < all.size(); ++s)
        for (size_t k = 0; k < 2; ++k)
            failed |= !measure(zentrix, scratch.path(), scratch.path() / photos[k].name, all[s], photos[k].name, runs,
                               figures[s][k]);
    const std::vector<Share> ofEight = smoke ? std::vector<Share>{} : sharesOfEight();
    std::vector<Figures> eight(ofEight.size());
    for (size_t s = 0; s < ofEight.size(); ++s)
        failed |= !measure(zentrix, scratch.path(), scratch.path() / photos[2].name, ofEight[s], photos[2].name, runs,
                           eight[s]);

    std::printf("aims, the RAW photo's share beside the processed photo's:\n");
    for (size_t s = 0; s < all.size(); ++s) {
        const Figures& processed = figures[s][0];
        const Figures& raw = figures[s][1];
        if (!raw.ran() || !processed.ran())
            continue;
        printPeakAim(all[s].name, raw, "RAW");
        printPeakAim(all[s].name, processed, "processed");
        if (!all[s].timeAim)
            continue;
        std::printf("  %-30s %.1f s, %.1f s beyond the processed photo's %.1f s, aim <= %.0f s beyond: %s\n",
                    all[s].name, raw.wall, raw.wall - processed.wall, processed.wall, extraSecondsAim,
                    verdict(raw.wall - processed.wall <= extraSecondsAim));
    }
    for (size_t s = 0; s < ofEight.size(); ++s)
        if (eight[s].ran())
            printPeakAim(ofEight[s].name, eight[s], "eight photos");
    return failed ? 1 : 0;
}

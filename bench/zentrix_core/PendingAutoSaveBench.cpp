// The auto-save's record of what it still has to save, as the next start finds it after a process that queued and
// saved many photos and was then killed: records of 12,000 and 48,000 lines (about 1 MB) and of the largest record
// read (16 MB; 200,000 lines of these take 14), each photo queued, half of them given up. Prints how long the resume
// takes in all (the record read and matched with the stored photos, on a queue of its own), how long the main thread is
// held by it at start, and how the time grows with the record's length: the ratios near the lengths' ratios (linear),
// not their squares.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "src/Classes/Capture/Shooting/PhotoAutoSaver.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

struct Timing {
    double seconds = 0;      // the whole resume
    double mainThread = 0;   // what the main thread spends before the screen may come up
    size_t bytes = 0;
    size_t resumed = 0;
};

// A record of `lines` lines over stored photos known only by their records (no files), resumed both ways.
std::optional<Timing> timedResume(const std::filesystem::path& folder, int lines)
{
    const std::filesystem::path home = folder / std::to_string(lines);
    PhotoManager store(home / "photos");
    const auto group = store.addGroupWithID(1);
    const int photos = lines * 2 / 3;   // each queued, every second one given up: "+" for each, "-" for half
    std::string text;
    for (int i = 0; i < photos; ++i) {
        const std::string photo = store.addPhotoWithID(i + 1, group)->photoFullPath().string();
        text += "+ " + photo + "\n";
        if (i % 2 == 1)
            text += "- " + photo + "\n";
    }
    const std::filesystem::path record = home / "PendingAutoSave.log";
    if (!files::writeAtomically(record, plist::Data(text.begin(), text.end())))
        return std::nullopt;
    const PhotoAutoSaver::Panel panel{[](size_t) {}, [] {}, {}};

    Timing timing;
    timing.bytes = text.size();
    {
        PhotoAutoSaver saver(panel, record);
        const double start = now();
        timing.resumed = saver.resumeUnfinished(store.allPhotos());
        timing.seconds = now() - start;
    }
    if (!files::writeAtomically(record, plist::Data(text.begin(), text.end())))
        return std::nullopt;
    PhotoAutoSaver saver(panel, record);
    std::optional<size_t> resumed;
    const double start = now();
    saver.resumeUnfinishedInBackground(store.allPhotos(), [&](size_t count) { resumed = count; });
    timing.mainThread = now() - start;
    if (!dispatch::RunLoop::main().runUntil([&] { return resumed.has_value(); }) || *resumed != timing.resumed)
        return std::nullopt;
    return timing;
}

}

int main()
{
    const BenchFolder folder("zentrix-pending-autosave-bench");
    zlog::setSink([](zlog::Level, std::string_view) {});
    const std::vector<int> lengths =
        benchSmoke() ? std::vector<int>{300, 1200} : std::vector<int>{12000, 48000, 200000};
    std::optional<Timing> first;
    for (int lines : lengths) {
        const std::optional<Timing> timing = timedResume(folder.path(), lines);
        if (!timing) {
            std::fprintf(stderr, "error: the resume of %d lines did not queue what the record left\n", lines);
            return 1;
        }
        if (!first)
            first = timing;
        std::printf("record of %d lines (%.1f MB): resumed %zu photos in %.3f s, the main thread held %.6f s; "
                    "%.1f times the first record's time for %.1f times its length\n",
                    lines, double(timing->bytes) / (1 << 20), timing->resumed, timing->seconds, timing->mainThread,
                    first->seconds > 0 ? timing->seconds / first->seconds : 0.0,
                    double(timing->bytes) / double(first->bytes));
    }
    return 0;
}

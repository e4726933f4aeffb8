// Makes a 1080p movie from 100 stored 12-megapixel photos with the movie writer of the export, and has the
// ffmpeg command-line tool make the same movie from the same JPEG files (image2 input, scaled and cropped to
// fill 1920 x 1080, libx264 at its default preset and quality, 30 frames per second); prints both times and
// their ratio.
//
// The export paces its photos 0.1 s apart on the main run loop; here the loop runs on a manual clock that is
// moved on at once, so both sides are timed for their work alone.
#include "bench/BenchFolder.h"
#include "bench/MachineLoad.h"
#include "bench/ProcessorTime.h"
#include "bench/Smoke.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/Export/VideoRecorder.h"
#include "src/Classes/PhotoManager/PhotoManager.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int photoCount = benchSmoke() ? 3 : 100;
const int photoWidth = benchSmoke() ? 640 : 4032;
const int photoHeight = benchSmoke() ? 480 : 3024;
const int resolutionCode = benchSmoke() ? 0 : 2;   // 640x360, or 1920x1080
const int frameRateCode = 3;                       // 30 frames per second

// A photo-like picture: smooth gradients with fine texture and a few edges, so the decoder and encoder work.
Bitmap photoLike(int width, int height, int seed)
{
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.pixel(x, y);
            const int texture = ((x * 7 + y * 13 + seed) * 2654435761u >> 27) & 15;
            p[0] = uint8_t(128 + 100 * std::sin((x + seed * 40) * 0.002) + texture);
            p[1] = uint8_t((y * 255 / height + texture) & 255);
            p[2] = uint8_t(((x / 300 + y / 300) % 2 ? 200 : 60) + texture);
            p[3] = 255;
        }
    return bitmap;
}

class Finish : public RecorderDelegate {
public:
    void didStopRecording(const fs::path&) override { done = 1; }
    void didFailRecording() override { done = 2; }
    std::atomic<int> done{0};
};

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}

int main()
{
    const BenchFolder folder("zentrix-export-bench");
    const fs::path& work = folder.path();
    paths::setHome(work / "home");
    paths::setPhotoLibrary(work / "library");
    fs::create_directories(work / "frames");

    PhotoManager store(paths::library() / "photos");
    store.setAddGroupFlag(true);
    VideoRecorder::Photos photos;
    // Four different pictures, each stored 25 times: a decoder gains nothing from seeing the same file twice.
    std::vector<plist::Data> jpegs;
    for (int seed = 0; seed < 4; ++seed) {
        auto jpeg = imageJPEGRepresentation(Image(photoLike(photoWidth, photoHeight, seed)), 0.9);
        if (!jpeg)
            return 1;
        jpegs.push_back(std::move(*jpeg));
    }
    for (int i = 0; i < photoCount; ++i) {
        auto item = store.addPhoto(jpegs[size_t(i % 4)], plist::Dict{{"time", 1.7e9 + i}});
        if (!item)
            return 1;
        photos.push_back(*item);
        char name[32];
        std::snprintf(name, sizeof name, "img%03d.jpg", i);
        fs::copy_file((*item)->photoFullPath(), work / "frames" / name);
    }

    dispatch::RunLoop::main().useManualClock(0);
    auto finish = std::make_shared<Finish>();
    auto recorder = VideoRecorder::create();
    recorder->setDelegate(finish);
    recorder->setImages(photos);
    recorder->setVidResolution(resolutionCode);
    recorder->setFrameRate(frameRateCode);
    recorder->setToMoviary(true);   // the movie is handed back, not copied into the photo library
    auto start = std::chrono::steady_clock::now();
    const double ourProcessorStart = processorSeconds(RUSAGE_SELF);
    recorder->startRecording("bench.mov");
    recorder->startAddingImages();
    while (!finish->done) {
        dispatch::RunLoop::main().runUntil([&] { return finish->done != 0; }, 0.001);
        dispatch::RunLoop::main().advance(0.1);
    }
    const double ours = seconds(start);
    const double ourProcessor = processorSeconds(RUSAGE_SELF) - ourProcessorStart;
    if (finish->done != 1) {
        std::fprintf(stderr, "the export failed\n");
        return 1;
    }

    const fs::path ffmpegMovie = work / "ffmpeg.mov";
    const Size size = VideoRecorder::resolutionToSize(resolutionCode, false);
    const std::string w = std::to_string(int(size.width)), h = std::to_string(int(size.height));
    const std::string command = "ffmpeg -nostdin -y -loglevel error -framerate 30 -i '"
        + (work / "frames/img%03d.jpg").string() + "' -vf scale=" + w + ":" + h
        + ":force_original_aspect_ratio=increase,crop=" + w + ":" + h + " -c:v libx264 -pix_fmt yuv420p '"
        + ffmpegMovie.string() + "'";
    start = std::chrono::steady_clock::now();
    const double theirProcessorStart = processorSeconds(RUSAGE_CHILDREN);
    const int status = std::system(command.c_str());
    const double theirs = seconds(start);
    const double theirProcessor = processorSeconds(RUSAGE_CHILDREN) - theirProcessorStart;
    if (status != 0) {
        std::fprintf(stderr, "ffmpeg could not make the movie (status %d)\n", status);
        return 1;
    }

    // On a busy machine the processor times tell the work apart better than the elapsed ones.
    std::printf("movie of %d photos (%dx%d) at %sx%s: export %.2f s (processor %.2f s), ffmpeg %.2f s (processor "
                "%.2f s), ratio %.2f (processor %.2f; aim <= 1.30; load %.1f)%s\n",
                photoCount, photoWidth, photoHeight, w.c_str(), h.c_str(), ours, ourProcessor, theirs, theirProcessor,
                ours / theirs, ourProcessor / theirProcessor, machineLoad(),
                ourProcessor / theirProcessor <= 1.3 ? "" : "  MISSED");
    recorder.reset();
    paths::setHome({});
    paths::setPhotoLibrary({});
    return 0;
}

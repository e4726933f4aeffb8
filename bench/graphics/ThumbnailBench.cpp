// Makes the photo store's screen copy (longer side 1024) and thumbnail (512), both JPEG at quality 0.85, from
// a 12-megapixel JPEG, and times vipsthumbnail making the same two sizes from the same file; prints the ratio.
#include "bench/BenchFolder.h"
#include "bench/Smoke.h"
#include "tests/support/TestImages.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/graphics/LargestPhoto.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A photo's worth of detail: smooth shapes plus sensor-like noise, so the JPEG holds as much as a camera's.
plist::Data photoJpeg(int width, int height)
{
    Bitmap bitmap = testimages::photoLikeBitmap(width, height);
    std::mt19937 random(12);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (size_t i = 0; i < bitmap.pixels.size(); ++i)
        if (i % 4 != 3)
            bitmap.pixels[i] = uint8_t(std::clamp(int(bitmap.pixels[i]) + noise(random), 0, 255));
    auto data = imageJPEGRepresentation(Image(std::move(bitmap)), 0.92);
    if (!data) {
        std::fprintf(stderr, "could not make the test photo: %s\n", data.error().message.c_str());
        std::exit(1);
    }
    return *data;
}

void writeOrDie(const fs::path& path, const plist::Data& data)
{
    if (auto written = files::writeAtomically(path, data); !written) {
        std::fprintf(stderr, "%s\n", written.error().message.c_str());
        std::exit(1);
    }
}

// The store's way: decode no larger than the screen copy needs, scale, encode; the thumbnail from the copy.
void makeCopies(const fs::path& photo, const fs::path& folder)
{
    auto data = files::readFile(photo, largestPhotoBytes);
    auto image = data ? Image::decode(*data, 1, 1024) : Result<Image>(data.error());
    auto screen = image ? imageScaledToFitUpright(*image, 1024) : image;
    auto screenData = screen ? imageJPEGRepresentation(*screen, 0.85) : Result<plist::Data>(screen.error());
    auto thumb = screen ? imageScaledToFitUpright(*screen, 512) : screen;
    auto thumbData = thumb ? imageJPEGRepresentation(*thumb, 0.85) : Result<plist::Data>(thumb.error());
    if (!thumbData || !screenData) {
        std::fprintf(stderr, "copies failed\n");
        std::exit(1);
    }
    writeOrDie(folder / "s.im", *screenData);
    writeOrDie(folder / "t.im", *thumbData);
}

void runVips(const fs::path& photo, const fs::path& folder)
{
    for (auto [size, name] : {std::pair{1024, "s_vips.jpg"}, std::pair{512, "t_vips.jpg"}}) {
        std::string command = "vipsthumbnail '" + photo.string() + "' --size " + std::to_string(size) + " -o '"
            + (folder / name).string() + "[Q=85]'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "vipsthumbnail failed (is libvips-tools installed?)\n");
            std::exit(1);
        }
    }
}

// The tool's start without work, to tell its process start-up from its image work.
void startVips()
{
    if (std::system("vipsthumbnail --vips-version > /dev/null") != 0)
        std::exit(1);
}

double medianMilliseconds(const std::function<void()>& work, int runs)
{
    std::vector<double> times;
    if (!benchSmoke())
        work();   // warm the caches and the page cache; the smoke run's figures mean nothing
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}

int main()
{
    const BenchFolder scratch("zentrix-thumbnail-bench");
    const fs::path& folder = scratch.path();
    fs::path photo = folder / "p.jpg";
    const bool smoke = benchSmoke();
    const int width = smoke ? 1200 : 4032, height = smoke ? 900 : 3024, runs = smoke ? 1 : 9;
    writeOrDie(photo, photoJpeg(width, height));

    double ours = medianMilliseconds([&] { makeCopies(photo, folder); }, runs);
    double vips = medianMilliseconds([&] { runVips(photo, folder); }, runs);
    double vipsStart = medianMilliseconds(startVips, runs);

    auto sizeOf = [&](const char* name) { return (unsigned long long)fs::file_size(folder / name); };
    std::printf("%.0f MP JPEG (%llu bytes) -> 1024 px screen copy + 512 px thumbnail, JPEG 0.85, median of %d\n",
                width * double(height) / 1e6, sizeOf("p.jpg"), runs);
    std::printf("  zentrix:       %7.1f ms  (%llu + %llu bytes)\n", ours, sizeOf("s.im"), sizeOf("t.im"));
    std::printf("  vipsthumbnail: %7.1f ms  (%llu + %llu bytes, two runs of the tool)\n", vips, sizeOf("s_vips.jpg"),
                sizeOf("t_vips.jpg"));
    std::printf("  vipsthumbnail start-up alone: %.1f ms a run\n", vipsStart);
    std::printf("  ratio zentrix / vipsthumbnail: %.2f (%.2f without the tool's two start-ups)\n", ours / vips,
                ours / std::max(1.0, vips - 2 * vipsStart));
    return 0;
}

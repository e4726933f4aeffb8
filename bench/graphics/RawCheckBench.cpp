// A camera's DNG (12 MP and 48 MP, as the phones write them) checked, as the store checks every RAW photo before it
// counts it saved, and developed, as a reader shows it: the check must stay a small fraction of the development in
// time and memory, for it runs on every save and share. Each runs in a child process of its own, so that the peak
// memory printed is that work's alone; times are the median of the rounds, processor and wall. Aims: the check takes
// at most a fifth of the development's processor time and a quarter of its peak memory.
#include "bench/BenchFolder.h"
#include "bench/ProcessorTime.h"
#include "bench/Smoke.h"
#include "tests/support/TestRawPhotos.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CameraRaw.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Figures {
    double wallMilliseconds = 0;
    double processorMilliseconds = 0;
    long peakKilobytes = 0;
};

// `work` run `rounds` times in a child process; the medians of its rounds and the child's peak resident memory.
Figures measuredInAChild(const std::function<bool()>& work, int rounds)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::vector<double> walls, processors;
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            const double processorStart = processorSeconds(RUSAGE_SELF);
            if (!work())
                ::_exit(2);
            processors.push_back((processorSeconds(RUSAGE_SELF) - processorStart) * 1e3);
            walls.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(walls.begin(), walls.end());
        std::sort(processors.begin(), processors.end());
        const double medians[2] = {walls[walls.size() / 2], processors[processors.size() / 2]};
        const bool written = ::write(pipeEnds[1], medians, sizeof medians) == ssize_t(sizeof medians);
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    double medians[2] = {};
    const bool read = ::read(pipeEnds[0], medians, sizeof medians) == ssize_t(sizeof medians);
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) {
        std::fprintf(stderr, "the measured work failed (status %d)\n", status);
        std::exit(1);
    }
    return {medians[0], medians[1], usage.ru_maxrss};
}

// Whether `read` (the check or the development, of the file open as its argument) takes the DNG; says why not.
template<typename Read>
bool takes(const char* act, const fs::path& dng, Read read)
{
    auto fd = files::openRegularFile(dng);
    if (!fd) {
        std::fprintf(stderr, "%s: %s\n", dng.c_str(), fd.error().message.c_str());
        return false;
    }
    auto result = read(fd->get());
    if (!result)
        std::fprintf(stderr, "the %s refused %s: %s\n", act, dng.c_str(), result.error().message.c_str());
    return bool(result);
}

// What the check may cost of the development, at the most.
constexpr double processorTimeAim = 0.2;
constexpr double peakMemoryAim = 0.25;

const char* metOrNot(double figure, double aim) { return figure <= aim ? "met" : "NOT MET"; }

}

int main()
{
    const BenchFolder scratch("zentrix-raw-check-bench");
    const bool smoke = benchSmoke();
    struct Size {
        int width, height;
    };
    const std::vector<Size> sizes =
        smoke ? std::vector<Size>{{256, 192}} : std::vector<Size>{{4032, 3024}, {8064, 6048}};
    const int checkRounds = smoke ? 1 : 7, developmentRounds = smoke ? 1 : 3;

    for (const Size& size : sizes) {
        const fs::path dng = scratch.path() / ("photo-" + std::to_string(size.width) + ".dng");
        if (auto written = files::writeAtomically(dng, testrawphotos::dng(size.width, size.height)); !written) {
            std::fprintf(stderr, "%s\n", written.error().message.c_str());
            return 1;
        }
        const Figures check = measuredInAChild(
            [&] { return takes("check", dng, [](int fd) { return cameraraw::checkSamples(fd); }); }, checkRounds);
        const Figures development =
            measuredInAChild([&] { return takes("development", dng, [](int fd) { return cameraraw::develop(fd); }); },
                             developmentRounds);
        std::printf("%.0f MP DNG (%ju bytes), median of %d checks and %d developments\n",
                    size.width * double(size.height) / 1e6, std::uintmax_t(fs::file_size(dng)), checkRounds,
                    developmentRounds);
        std::printf("  check:       %8.1f ms wall %8.1f ms processor, peak memory %6ld MB\n", check.wallMilliseconds,
                    check.processorMilliseconds, check.peakKilobytes / 1024);
        std::printf("  development: %8.1f ms wall %8.1f ms processor, peak memory %6ld MB\n",
                    development.wallMilliseconds, development.processorMilliseconds, development.peakKilobytes / 1024);
        const double timeShare = check.processorMilliseconds / std::max(0.001, development.processorMilliseconds);
        const double memoryShare = double(check.peakKilobytes) / double(std::max(1L, development.peakKilobytes));
        std::printf("  check / development: %.3f of the processor time (aim <= %.2f: %s), %.3f of the peak memory "
                    "(aim <= %.2f: %s)\n",
                    timeShare, processorTimeAim, metOrNot(timeShare, processorTimeAim), memoryShare, peakMemoryAim,
                    metOrNot(memoryShare, peakMemoryAim));
    }
    return 0;
}

// A camera's DNG (12 MP and 48 MP, as the phones write them) checked, as the store checks every RAW photo before it
// counts it saved, and developed, as a reader shows it: the check must stay a small fraction of the development in
// time and memory, for it runs on every save and share. Each is measured two ways side by side: in this process, LibRaw
// called directly as the application once did (the raw reader's own work), and as the application does it, through
// the raw reader program started for each. Each measure runs in a child process of its own, so that the peak memory
// printed is that work's alone (with the reader's: the most the two processes held at once); times are the median of
// the rounds, processor (the reader's included) and wall. Aims: the check takes at most a fifth of the development's
// processor time and a quarter of its peak memory; the reader's way takes at most 1.15 times the processor time of the
// direct way, and no more peak memory.
#include "bench/BenchFolder.h"
#include "bench/ProcessorTime.h"
#include "bench/Smoke.h"
#include "tests/support/TestRawPhotos.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/RawDirectories.h"
#include "platform/graphics/TiffLayout.h"
#include "platform/graphics/rawreading/LibRawReading.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Figures {
    double wallMilliseconds = 0;
    double processorMilliseconds = 0;
    long peakKilobytes = 0;         // the most the measured process and the reader it started held at once
    long readerPeakKilobytes = 0;   // the largest process it started (the raw reader)
};

// The resident memory of this process now, in kilobytes.
long residentKilobytes()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    long kilobytes = 0;
    char line[256];
    while (status && std::fgets(line, sizeof line, status))
        if (std::sscanf(line, "VmRSS: %ld kB", &kilobytes) == 1)
            break;
    if (status)
        std::fclose(status);
    return kilobytes;
}

// What of the reader's shared memory is left beside the picture while it is copied out (RawReaderProcess.cpp).
constexpr long kCopiedAtATimeKilobytes = 16 * 1024;

// `work` run `rounds` times in a child process; the medians of its rounds (its own processor time and that of the
// processes it started) and its peak resident memory, added to the largest of the processes it started.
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
        const long before = residentKilobytes();
        std::vector<double> walls, processors;
        auto processorNow = [] { return processorSeconds(RUSAGE_SELF) + processorSeconds(RUSAGE_CHILDREN); };
        for (int round = 0; round < rounds; ++round) {
            const auto start = std::chrono::steady_clock::now();
            const double processorStart = processorNow();
            if (!work())
                ::_exit(2);
            processors.push_back((processorNow() - processorStart) * 1e3);
            walls.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        std::sort(walls.begin(), walls.end());
        std::sort(processors.begin(), processors.end());
        rusage started{};
        ::getrusage(RUSAGE_CHILDREN, &started);
        const double figures[4] = {walls[walls.size() / 2], processors[processors.size() / 2],
                                   double(started.ru_maxrss), double(before)};
        const bool written = ::write(pipeEnds[1], figures, sizeof figures) == ssize_t(sizeof figures);
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    double figures[4] = {};
    const bool read = ::read(pipeEnds[0], figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) {
        std::fprintf(stderr, "the measured work failed (status %d)\n", status);
        std::exit(1);
    }
    // The reader runs while this process holds what it held before the work (it makes the picture's bitmap only once
    // the reader has ended); then this process holds the picture and what is left of the reader's shared memory, a
    // part copied at a time.
    const long reader = long(figures[2]), before = long(figures[3]);
    const long atOnce =
        reader > 0 ? std::max(before + reader, usage.ru_maxrss + kCopiedAtATimeKilobytes) : usage.ru_maxrss;
    return {figures[0], figures[1], atOnce, reader};
}

// The DNG's bytes as the checks of its directories read them, from its file.
tifflayout::ReadBytes readingFile(int fd)
{
    return [fd](uint64_t offset, uint8_t* into, size_t count) {
        return ::pread(fd, into, count, off_t(offset)) == ssize_t(count);
    };
}

uint64_t sizeOf(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? uint64_t(status.st_size) : 0;
}

// The check as the application once made it, LibRaw in its own process: the directories, then LibRaw's reading.
Result<void> checkedInProcess(int fd)
{
    const uint64_t bytes = sizeOf(fd);
    for (auto check : {rawdirectories::checkRawSamplesLaidOut, tifflayout::checkPicturesInFile,
                       rawdirectories::checkLibRawReadsThemAlike})
        if (Result<void> checked = check(readingFile(fd), bytes); !checked)
            return checked;
    return librawreading::checkSamples(fd, bytes);
}

// The development as the application once made it: the directories, then LibRaw developing into a bitmap of its own.
Result<Bitmap> developedInProcess(int fd)
{
    const uint64_t bytes = sizeOf(fd);
    for (auto check : {rawdirectories::checkRawSamplesLaidOut, rawdirectories::checkLibRawReadsThemAlike})
        if (Result<void> checked = check(readingFile(fd), bytes); !checked)
            return checked.error();
    Bitmap bitmap;
    const Result<librawreading::Developed> developed =
        librawreading::develop(fd, bytes, false, [&](int width, int height) {
            bitmap = Bitmap::uninitialised(width, height);
            return bitmap.pixels.data();
        });
    if (!developed)
        return developed.error();
    return bitmap;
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

// What the check may cost of the development, at the most; what the reader's way may cost of the direct way.
constexpr double processorTimeAim = 0.2;
constexpr double peakMemoryAim = 0.25;
constexpr double readerProcessorAim = 1.15;
constexpr double readerMemoryAim = 1.0;

const char* metOrNot(double figure, double aim) { return figure <= aim ? "met" : "NOT MET"; }

void print(const char* what, const Figures& figures)
{
    std::printf("  %-34s %8.1f ms wall %8.1f ms processor, peak memory %6ld MB", what, figures.wallMilliseconds,
                figures.processorMilliseconds, figures.peakKilobytes / 1024);
    if (figures.readerPeakKilobytes > 0)
        std::printf(" (the reader's %ld MB)", figures.readerPeakKilobytes / 1024);
    std::printf("\n");
}

// How the second costs against the first, in processor time and peak memory, against the aims.
void compare(const char* what, const Figures& first, const Figures& second, double timeAim, double memoryAim)
{
    const double timeShare = second.processorMilliseconds / std::max(0.001, first.processorMilliseconds);
    const double memoryShare = double(second.peakKilobytes) / double(std::max(1L, first.peakKilobytes));
    std::printf("  %s: %.3f of the processor time (aim <= %.2f: %s), %.3f of the peak memory (aim <= %.2f: %s)\n", what,
                timeShare, timeAim, metOrNot(timeShare, timeAim), memoryShare, memoryAim,
                metOrNot(memoryShare, memoryAim));
}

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
        const Figures checkInProcess =
            measuredInAChild([&] { return takes("check", dng, checkedInProcess); }, checkRounds);
        const Figures developmentInProcess =
            measuredInAChild([&] { return takes("development", dng, developedInProcess); }, developmentRounds);
        std::printf("%.0f MP DNG (%ju bytes), median of %d checks and %d developments\n",
                    size.width * double(size.height) / 1e6, std::uintmax_t(fs::file_size(dng)), checkRounds,
                    developmentRounds);
        print("check, in process:", checkInProcess);
        print("check, by the raw reader:", check);
        print("development, in process:", developmentInProcess);
        print("development, by the raw reader:", development);
        compare("check / development", development, check, processorTimeAim, peakMemoryAim);
        compare("the raw reader's check / in process", checkInProcess, check, readerProcessorAim, readerMemoryAim);
        compare("the raw reader's development / in process", developmentInProcess, development, readerProcessorAim,
                readerMemoryAim);
    }
    return 0;
}

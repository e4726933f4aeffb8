// A camera's DNG (12 MP and 48 MP, as the phones write them) checked, as the store checks every RAW photo before it
// counts it saved, and developed, as a reader shows it: the check must stay a small fraction of the development in
// time and memory, for it runs on every save and share. Each is measured two ways side by side: in this process, LibRaw
// called directly as the application once did (the raw reader's own work), and as the application does it, through
// the raw reader program started for each. Each round of each measure runs in a child process of its own, the two ways
// taking turns, so that a busy machine weighs on both alike and the peak memory is that round's alone; the figures are
// the medians of the rounds. Processor time is the reader's with the application's. Peak memory is the most the
// application and its reader held at once of their own memory (anonymous and shared: the heap, the picture), the pages
// of the files they map (their libraries' code, the same pages in every process that runs them) left out; beside it,
// the resident memory, which counts those pages once in each process. Aims: the check takes at most a fifth of the
// development's processor time and a quarter of its peak memory; the reader's way takes at most 1.15 times the
// processor time of the direct way, and no more peak memory.
#include "bench/BenchFolder.h"
#include "bench/ProcessorTime.h"
#include "bench/Smoke.h"
#include "tests/support/TestRawPhotos.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/CameraRaw.h"
#include "platform/graphics/RawDirectories.h"
#include "platform/graphics/TiffLayout.h"
#include "platform/graphics/rawreading/LibRawReading.h"
#include "platform/graphics/rawreading/RawReaderAnswer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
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
    // The most the measured process and the reader it started held at once, of their own (anonymous and shared) memory,
    // and of their resident memory, the pages of files (their libraries' code) with it; the reader's alone.
    long peakKilobytes = 0;
    long residentPeakKilobytes = 0;
    long readerPeakKilobytes = 0;
    long readerResidentPeakKilobytes = 0;
};

// What /proc/<process>/status says of a process's memory, in kilobytes, and its name.
struct Status {
    std::string name;
    long resident = 0, peak = 0, files = 0;   // VmRSS, VmHWM, RssFile
};

Status statusOf(const std::string& process)
{
    Status status;
    std::ifstream file("/proc/" + process + "/status");
    for (std::string line; std::getline(file, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string field = line.substr(0, colon), value = line.substr(colon + 1);
        if (field == "Name")
            status.name = value.substr(value.find_first_not_of(" \t"));
        else if (field == "VmRSS")
            status.resident = std::atol(value.c_str());
        else if (field == "VmHWM")
            status.peak = std::atol(value.c_str());
        else if (field == "RssFile")
            status.files = std::atol(value.c_str());
    }
    return status;
}

// The most resident memory of files the raw readers this process starts hold, looked at every few milliseconds while
// they run: the system tells a process's peak exactly once it has ended, but not how much of it was its libraries'
// code, the same pages of the same files as this process's. The watch's own processor time is told apart, to be taken
// from the work's.
class ReadersFiles {
public:
    ReadersFiles() : m_watcher([this] { watch(); }) {}
    ~ReadersFiles() { stop(); }
    struct Watched {
        long mostKilobytes = 0;
        double processorSeconds = 0;
    };
    Watched stop()
    {
        m_done = true;
        if (m_watcher.joinable())
            m_watcher.join();
        return {m_mostKilobytes, m_processorSeconds};
    }

private:
    void watch()
    {
        const std::string children = "/proc/self/task/" + std::to_string(::getpid()) + "/children";
        while (!m_done) {
            std::ifstream list(children);
            for (pid_t process = 0; list >> process;) {
                // Only once it is the reader: before its exec a process just started is this one.
                const Status status = statusOf(std::to_string(process));
                if (std::string("zentrix-raw-reader").starts_with(status.name) && status.name.size() >= 8)
                    m_mostKilobytes = std::max(m_mostKilobytes, status.files);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        timespec spent{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
        m_processorSeconds = double(spent.tv_sec) + double(spent.tv_nsec) / 1e9;
    }

    std::atomic<bool> m_done = false;
    long m_mostKilobytes = 0;        // the watcher's own until it is joined
    double m_processorSeconds = 0;   // likewise
    std::thread m_watcher;
};

// `work` run once in a child process: its processor time (with that of the processes it started) and wall time, and
// the most memory it held at once with the reader it started. The reader runs while the child holds what it held before
// the work; the child takes the picture out of the reader's shared memory once the reader has ended, a part at a time,
// giving back each part as its bitmap grows by it, so that its own peak covers that phase.
Figures measuredInAChild(const std::function<bool()>& work)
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
        const Status before = statusOf("self");
        auto processorNow = [] { return processorSeconds(RUSAGE_SELF) + processorSeconds(RUSAGE_CHILDREN); };
        ReadersFiles readersFiles;
        const auto start = std::chrono::steady_clock::now();
        const double processorStart = processorNow();
        if (!work())
            ::_exit(2);
        const double processorWithTheWatch = processorNow() - processorStart;
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const ReadersFiles::Watched watched = readersFiles.stop();
        const double processor = (processorWithTheWatch - watched.processorSeconds) * 1e3;
        const long readerFiles = watched.mostKilobytes;
        rusage started{};
        ::getrusage(RUSAGE_CHILDREN, &started);
        const Status after = statusOf("self");
        const double figures[] = {wall,
                                  processor,
                                  double(started.ru_maxrss),
                                  double(readerFiles),
                                  double(before.resident),
                                  double(before.resident - before.files),
                                  double(after.peak),
                                  double(after.peak - after.files)};
        const bool written = ::write(pipeEnds[1], figures, sizeof figures) == ssize_t(sizeof figures);
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeEnds[1]);
    double figures[8] = {};
    const bool read = ::read(pipeEnds[0], figures, sizeof figures) == ssize_t(sizeof figures);
    ::close(pipeEnds[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) {
        std::fprintf(stderr, "the measured work failed (status %d)\n", status);
        std::exit(1);
    }
    Figures measured{figures[0], figures[1], long(figures[7]), long(figures[6]), 0, 0};
    // The reader's peak (wait4's, its own once it has run its program) beside what the child held before the work.
    if (const long reader = long(figures[2]), readerFiles = long(figures[3]); reader > 0 && readerFiles > 0) {
        measured.readerResidentPeakKilobytes = reader;
        measured.readerPeakKilobytes = reader - readerFiles;
        measured.residentPeakKilobytes = std::max(long(figures[4]) + reader, measured.residentPeakKilobytes);
        measured.peakKilobytes = std::max(long(figures[5]) + measured.readerPeakKilobytes, measured.peakKilobytes);
    }
    return measured;
}

// The median of each figure of the rounds.
Figures medianOf(std::vector<Figures> rounds)
{
    auto median = [&](auto figure) {
        std::sort(rounds.begin(), rounds.end(),
                  [&](const Figures& a, const Figures& b) { return a.*figure < b.*figure; });
        return rounds[rounds.size() / 2].*figure;
    };
    return {median(&Figures::wallMilliseconds),    median(&Figures::processorMilliseconds),
            median(&Figures::peakKilobytes),       median(&Figures::residentPeakKilobytes),
            median(&Figures::readerPeakKilobytes), median(&Figures::readerResidentPeakKilobytes)};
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
    // LibRaw's rows of three bytes a pixel written where the bitmap's rows of four are, each then spread out from its
    // end once LibRaw's memory is given back.
    Bitmap bitmap;
    const Result<librawreading::Developed> developed =
        librawreading::develop(fd, bytes, false, [&](int width, int height) {
            bitmap = Bitmap::uninitialised(width, height);
            return librawreading::PictureRoom{bitmap.pixels.data(), bitmap.stride()};
        });
    if (!developed)
        return developed.error();
    for (int y = 0; y < bitmap.height; ++y)
        rawreaderanswer::spreadToRgbaInPlace(bitmap.row(y), size_t(bitmap.width));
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
    std::printf("  %-34s %8.1f ms wall %8.1f ms processor, peak memory %4ld MB (resident %4ld MB)", what,
                figures.wallMilliseconds, figures.processorMilliseconds, figures.peakKilobytes / 1024,
                figures.residentPeakKilobytes / 1024);
    if (figures.readerPeakKilobytes > 0)
        std::printf(", the reader's %ld MB (%ld MB)", figures.readerPeakKilobytes / 1024,
                    figures.readerResidentPeakKilobytes / 1024);
    std::printf("\n");
}

// The median of `figure` of the second rounds against the first's: of each round's against the round it took turns
// with, where they were measured in turns, so that what the machine's load did meanwhile weighs on both alike.
double shareOf(const std::vector<Figures>& first, const std::vector<Figures>& second, double (*figure)(const Figures&))
{
    if (first.size() != second.size())
        return figure(medianOf(second)) / std::max(1e-9, figure(medianOf(first)));
    std::vector<double> shares;
    for (size_t round = 0; round < first.size(); ++round)
        shares.push_back(figure(second[round]) / std::max(1e-9, figure(first[round])));
    std::sort(shares.begin(), shares.end());
    return shares[shares.size() / 2];
}

// How the second costs against the first, in processor time and peak memory, against the aims.
void compare(const char* what, const std::vector<Figures>& first, const std::vector<Figures>& second, double timeAim,
             double memoryAim)
{
    const double timeShare = shareOf(first, second, [](const Figures& f) { return f.processorMilliseconds; });
    const double memoryShare = shareOf(first, second, [](const Figures& f) { return double(f.peakKilobytes); });
    const long memoryMore = medianOf(second).peakKilobytes - medianOf(first).peakKilobytes;
    std::printf("  %s: %.3f of the processor time (aim <= %.2f: %s), %.3f of the peak memory, %+.1f MB (aim <= %.2f: "
                "%s)\n",
                what, timeShare, timeAim, metOrNot(timeShare, timeAim), memoryShare, double(memoryMore) / 1024,
                memoryAim, metOrNot(memoryShare, memoryAim));
}

// `rounds` rounds of each work, in turns, each first in every other round.
std::pair<std::vector<Figures>, std::vector<Figures>> inTurns(int rounds, const std::function<bool()>& first,
                                                              const std::function<bool()>& second)
{
    std::pair<std::vector<Figures>, std::vector<Figures>> measured;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            if ((round + turn) % 2 == 0)
                measured.first.push_back(measuredInAChild(first));
            else
                measured.second.push_back(measuredInAChild(second));
        }
    }
    return measured;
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
    const int checkRounds = smoke ? 1 : 25, developmentRounds = smoke ? 1 : 5;

    for (const Size& size : sizes) {
        const fs::path dng = scratch.path() / ("photo-" + std::to_string(size.width) + ".dng");
        if (auto written = files::writeAtomically(dng, testrawphotos::dng(size.width, size.height)); !written) {
            std::fprintf(stderr, "%s\n", written.error().message.c_str());
            return 1;
        }
        auto checkedByReader = [](int fd) { return cameraraw::checkSamples(fd); };
        auto developedByReader = [](int fd) { return cameraraw::develop(fd); };
        const auto [checksInProcess, checks] = inTurns(
            checkRounds, [&] { return takes("check", dng, checkedInProcess); },
            [&] { return takes("check", dng, checkedByReader); });
        const auto [developmentsInProcess, developments] = inTurns(
            developmentRounds, [&] { return takes("development", dng, developedInProcess); },
            [&] { return takes("development", dng, developedByReader); });
        std::printf("%.0f MP DNG (%ju bytes), median of %d checks and %d developments each way\n",
                    size.width * double(size.height) / 1e6, std::uintmax_t(fs::file_size(dng)), checkRounds,
                    developmentRounds);
        print("check, in process:", medianOf(checksInProcess));
        print("check, by the raw reader:", medianOf(checks));
        print("development, in process:", medianOf(developmentsInProcess));
        print("development, by the raw reader:", medianOf(developments));
        compare("check / development", developments, checks, processorTimeAim, peakMemoryAim);
        compare("the raw reader's check / in process", checksInProcess, checks, readerProcessorAim, readerMemoryAim);
        compare("the raw reader's development / in process", developmentsInProcess, developments, readerProcessorAim,
                readerMemoryAim);
    }
    return 0;
}

#include "platform/graphics/RawReaderProcess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/foundation/FileDescriptor.h"
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/rawreading/RawReaderAnswer.h"

extern char** environ;

namespace rawreaderprocess {

namespace fs = std::filesystem;
using namespace rawreaderanswer;

namespace {

constexpr char kProgramName[] = "zentrix-raw-reader";
constexpr double kDefaultTimeLimitSeconds = 120;
// Its processor time against its wall time: its threads (LibRaw's OpenMP) work side by side.
constexpr double kProcessorTimesWall = 4;
// The picture is taken out of the shared memory this many pixels at a time, each part given back as it is taken, so
// that the picture is never held twice: a part small enough to be spread while the processor's cache holds it, of
// whole pages of the shared memory.
constexpr size_t kPixelsTakenAtATime = size_t(1) << 18;

std::atomic<double> testTimeLimit = 0;
std::atomic<bool> testFaults = false;
std::mutex testProgramMutex;
fs::path testProgram;

bool isProgram(const fs::path& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

Result<fs::path> findProgram()
{
    if (const char* named = std::getenv("ZENTRIX_RAW_READER"); named && *named) {
        if (!isProgram(named))
            return makeError(std::string("DNG: the raw reader ") + named + " ($ZENTRIX_RAW_READER) is no program");
        return fs::path(named);
    }
    // An installed application has it beside it; one in a build tree finds it at the top of the build folder.
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    for (fs::path folder = executable.parent_path(); !error && !folder.empty(); folder = folder.parent_path()) {
        if (isProgram(folder / kProgramName))
            return folder / kProgramName;
        if (folder == folder.root_path())
            break;
    }
    return makeError(std::string("DNG: the raw reader (") + kProgramName + ") is neither beside " + executable.string()
                     + " nor in a folder above it, and $ZENTRIX_RAW_READER names none: RAW photos cannot be read");
}

// Descriptors of this process closed when they go; each made to close across an exec.
struct Pipe {
    files::FileDescriptor reading, writing;
};

Result<Pipe> makePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return makeError(std::string("DNG: the raw reader cannot be started: ") + std::strerror(errno), errno);
    return Pipe{files::FileDescriptor(ends[0]), files::FileDescriptor(ends[1])};
}

// `fd` again at a number above those the program is handed (0 to 5), so that placing one never overwrites another.
Result<files::FileDescriptor> aboveHandedNumbers(int fd)
{
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    if (moved < 0)
        return makeError(std::string("DNG: the raw reader cannot be started: ") + std::strerror(errno), errno);
    return files::FileDescriptor(moved);
}

std::string signalName(int signal)
{
    const char* name = sigabbrev_np(signal);
    return name ? std::string("SIG") + name : std::to_string(signal);
}

struct Outcome {
    bool timedOut = false;
    int status = 0;       // as waitpid gives it
    std::string answer;   // all the program wrote to its answer's pipe, up to the longest answer and one byte more
};

// Waits for the program's answer and its end, within `seconds`; kills it past them. Never leaves it running.
Outcome awaitEnd(pid_t child, int answerFd, double seconds)
{
    Outcome outcome;
    const int pidFd = int(::syscall(SYS_pidfd_open, child, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    bool answerOpen = true, ended = false;
    const size_t longest = sizeof(Header) + kLongestMessage + 1;
    while ((answerOpen || (!ended && pidFd >= 0)) && !outcome.timedOut) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.timedOut = true;
            break;
        }
        pollfd watched[2] = {{answerOpen ? answerFd : -1, POLLIN, 0}, {ended ? -1 : pidFd, POLLIN, 0}};
        const int ready = ::poll(watched, 2, int(std::min<int64_t>(left.count() + 1, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        if (watched[0].revents != 0) {
            char buffer[4096];
            const ssize_t got = ::read(answerFd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                answerOpen = false;
            else if (outcome.answer.size() < longest)
                outcome.answer.append(buffer, std::min(size_t(got), longest - outcome.answer.size()));
        }
        if (watched[1].revents != 0)
            ended = true;
    }
    if (outcome.timedOut || answerOpen)
        ::kill(child, SIGKILL);
    while (::waitpid(child, &outcome.status, 0) < 0 && errno == EINTR) {}
    if (pidFd >= 0)
        ::close(pidFd);
    return outcome;
}

// What went wrong with a program that gave no answer, or the answer it gave.
Result<Header> answerOf(const Outcome& outcome, double seconds, unsigned processorSeconds, std::string& message)
{
    if (outcome.timedOut)
        return makeError("DNG: the raw reader did not answer within " + std::to_string(int(seconds + 0.5))
                         + " s and was stopped");
    if (WIFSIGNALED(outcome.status)) {
        const int signal = WTERMSIG(outcome.status);
        if (signal == SIGXCPU)
            return makeError("DNG: the raw reader took more than its " + std::to_string(processorSeconds)
                             + " s of processor time and was stopped");
        return makeError("DNG: the raw reader ended by " + signalName(signal) + " reading the file");
    }
    if (!WIFEXITED(outcome.status) || WEXITSTATUS(outcome.status) != 0)
        return makeError("DNG: the raw reader failed reading the file (exit status "
                         + std::to_string(WEXITSTATUS(outcome.status)) + ")");
    Header header;
    if (outcome.answer.size() < sizeof header)
        return makeError("DNG: the raw reader's answer is no answer");
    std::memcpy(&header, outcome.answer.data(), sizeof header);
    if (header.magic != kMagic || header.ok > 1 || header.messageBytes > kLongestMessage
        || outcome.answer.size() != sizeof header + header.messageBytes || (header.ok == 1 && header.messageBytes != 0))
        return makeError("DNG: the raw reader's answer is no answer");
    message = outcome.answer.substr(sizeof header);
    return header;
}

// How the program's OpenMP threads wait for work: asleep. Spinning, their default, burns processor time in a process
// that lives a few seconds and whose threads wait between LibRaw's parallel loops, on a machine that has other work.
constexpr char kOpenMpWaiting[] = "OMP_WAIT_POLICY=passive";
// A development's blocks of hundreds of megabytes in the system's large pages where it gives them (glibc asks for
// transparent huge pages): a fault each 2 MB rather than each 4 KB, a tenth of its processor time. Not for a check,
// whose mosaic would hold up to 2 MB more of pages it never writes.
constexpr char kLargePages[] = "glibc.malloc.hugetlb=1";

// This process's environment as the program gets it for `act`: with its threads' waiting set, large pages for a
// development, and the test faults' variable only where a test lets the program act them out.
std::vector<std::string> readerEnvironment(std::string_view act)
{
    const bool developing = act != kCheck;
    const std::string_view ownNames[] = {kTestFaultsVariable, "OMP_WAIT_POLICY", "GLIBC_TUNABLES"};
    std::vector<std::string> environment;
    std::string tunables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable(*entry);
        const size_t equals = variable.find('=');
        const std::string_view name = variable.substr(0, equals);
        if (name == "GLIBC_TUNABLES" && equals != std::string_view::npos)
            tunables = variable.substr(equals + 1);
        if (std::find(std::begin(ownNames), std::end(ownNames), name) == std::end(ownNames))
            environment.emplace_back(variable);
    }
    environment.emplace_back(kOpenMpWaiting);
    if (developing)
        tunables += (tunables.empty() ? "" : ":") + std::string(kLargePages);
    if (!tunables.empty())
        environment.push_back("GLIBC_TUNABLES=" + tunables);
    if (testFaults)
        environment.push_back(std::string(kTestFaultsVariable) + "=1");
    return environment;
}

// Runs the program on the photo open as `photoFd`: `act` (RawReaderAnswer.h), the picture written to `pictureFd` for
// a development. Its answer, checked.
Result<Header> run(const char* act, int photoFd, int pictureFd)
{
    const Result<fs::path> found = rawreaderprocess::program();
    if (!found)
        return found.error();
    const std::string program = found->string();
    const double seconds = timeLimitSeconds();
    const unsigned processorSeconds = unsigned(std::max(1.0, seconds * kProcessorTimesWall));

    Result<Pipe> lifeline = makePipe();
    Result<Pipe> answer = lifeline ? makePipe() : Result<Pipe>(lifeline.error());
    if (!answer)
        return answer.error();
    // Each descriptor handed on is first placed above the numbers it is handed at.
    std::vector<files::FileDescriptor> handed;
    const std::pair<int, int> placed[] = {{lifeline->reading.get(), STDIN_FILENO},
                                          {photoFd, kPhotoFd},
                                          {answer->writing.get(), kAnswerFd},
                                          {pictureFd, kPictureFd}};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& [fd, at] : placed) {
        if (fd < 0)
            continue;
        Result<files::FileDescriptor> moved = aboveHandedNumbers(fd);
        if (!moved) {
            posix_spawn_file_actions_destroy(&actions);
            return moved.error();
        }
        posix_spawn_file_actions_adddup2(&actions, moved->get(), at);
        handed.push_back(std::move(*moved));
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Its own process group (a terminal's interrupt is the application's to answer), every signal as by default and
    // none blocked, whatever the calling thread has.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<std::string> environment = readerEnvironment(act);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string processorArgument = std::to_string(processorSeconds);
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(act),
                    const_cast<char*>(processorArgument.c_str()), nullptr};

    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, &attributes, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    handed.clear();
    lifeline->reading = files::FileDescriptor();
    answer->writing = files::FileDescriptor();
    if (spawned != 0)
        return makeError("DNG: the raw reader " + program + " cannot be started: " + std::strerror(spawned), spawned);
    // The lifeline's end stays open here until the program has ended: it ends with this process otherwise.
    const Outcome outcome = awaitEnd(child, answer->reading.get(), seconds);
    std::string message;
    Result<Header> header = answerOf(outcome, seconds, processorSeconds, message);
    if (!header)
        return header;
    if (header->ok == 0)
        return makeError(message.starts_with("DNG") ? message : "DNG: " + message);
    return header;
}

// A bitmap's memory in the system's large pages where it gives them (transparent huge pages asked for): written whole
// at once, a picture of tens or hundreds of megabytes costs a fault each 2 MB rather than each 4 KB, a third of the
// time its taking out takes. Only a block glibc maps on its own (32 MB and more), which goes back to the system with
// the bitmap, never a part of the heap that other blocks reuse.
void inLargePages(PixelBytes& pixels)
{
    constexpr size_t kMappedOnItsOwn = size_t(32) << 20;
    constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
    if (pixels.size() < kMappedOnItsOwn)
        return;
    const uintptr_t begin = (uintptr_t(pixels.data()) + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = (uintptr_t(pixels.data()) + pixels.size()) & ~(kLargePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// The picture the program wrote to `picture`, `width` x `height`, its pixels of three bytes read into the bitmap a part
// at a time, spread there into four, and given back.
Result<Bitmap> pictureOf(int picture, int width, int height)
{
    if (!decodelimits::checkPictureSize("DNG", width, height))
        return makeError("DNG: the raw reader's answer is no answer");
    const size_t pixels = size_t(width) * size_t(height);
    struct stat status {};
    if (::fstat(picture, &status) != 0 || uint64_t(status.st_size) != pixels * kPictureBytesPerPixel)
        return makeError("DNG: the raw reader's picture is not of the size it gives");
    Bitmap bitmap = Bitmap::uninitialised(width, height);
    inLargePages(bitmap.pixels);
    for (size_t at = 0; at < pixels;) {
        const size_t count = std::min(kPixelsTakenAtATime, pixels - at);
        const off_t offset = off_t(at * kPictureBytesPerPixel);
        // The part's three bytes a pixel read where the first of its four will be, then spread out from its end.
        uint8_t* part = bitmap.pixels.data() + at * 4;
        for (size_t got = 0; got < count * kPictureBytesPerPixel;) {
            const ssize_t n = ::pread(picture, part + got, count * kPictureBytesPerPixel - got, offset + off_t(got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return makeError("DNG: the raw reader's picture cannot be read");
            got += size_t(n);
        }
        spreadToRgbaInPlace(part, count);
        ::fallocate(picture, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, off_t(count * kPictureBytesPerPixel));
        at += count;
    }
    return bitmap;
}

}

Result<fs::path> program()
{
    {
        std::lock_guard lock(testProgramMutex);
        if (!testProgram.empty())
            return testProgram;
    }
    static const Result<fs::path> found = findProgram();
    return found;
}

void setProgramForTests(const fs::path& program)
{
    std::lock_guard lock(testProgramMutex);
    testProgram = program;
}

double timeLimitSeconds()
{
    if (const double forTests = testTimeLimit; forTests > 0)
        return forTests;
    if (const char* given = std::getenv("ZENTRIX_RAW_READER_TIME_LIMIT"); given && *given) {
        char* end = nullptr;
        const double seconds = std::strtod(given, &end);
        if (end && *end == 0 && seconds > 0 && seconds <= 24 * 3600)
            return seconds;
    }
    return kDefaultTimeLimitSeconds;
}

void setTimeLimitForTests(double seconds) { testTimeLimit = seconds; }

void setTestFaults(bool allowed) { testFaults = allowed; }

Result<void> check(int fd)
{
    Result<Header> answered = run(kCheck, fd, -1);
    if (!answered)
        return answered.error();
    return {};
}

Result<Bitmap> develop(int fd, bool halfSize)
{
    const int picture = ::memfd_create("zentrix-raw-picture", MFD_CLOEXEC);
    if (picture < 0)
        return makeError(std::string("DNG: no shared memory for the picture: ") + std::strerror(errno), errno);
    const files::FileDescriptor kept(picture);
    Result<Header> answered = run(halfSize ? kDevelopHalf : kDevelop, fd, picture);
    if (!answered)
        return answered.error();
    return pictureOf(picture, answered->width, answered->height);
}

}

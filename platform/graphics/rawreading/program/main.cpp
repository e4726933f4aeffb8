// The raw reader: LibRaw's check or development of one DNG, in a process of its own, so that whatever a crafted file
// does to LibRaw (a crash, a loop, memory without end) is that photo's error and never the application's. Started by
// the application for each photo (CameraRaw.cpp) with the photo's open file, the answer's pipe and the shared memory
// for the picture (RawReaderAnswer.h); bounded in memory and processor time before it reads a byte, its heap filled
// alike at every start, so that the same bytes develop into the same picture whatever LibRaw reads of memory it never
// set.
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/rawreading/LibRawReading.h"
#include "platform/graphics/rawreading/RawReaderAnswer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZENTRIX_RAW_READER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZENTRIX_RAW_READER_SANITIZED 1
#endif
#endif

namespace {

using namespace rawreaderanswer;

#ifdef ZENTRIX_RAW_READER_SANITIZED
constexpr bool kSanitized = true;
// The address sanitizer's allocator leaves glibc's filling aside and fills only a block's first 4 KB: every byte of
// every block, as glibc's is, so that a sanitized reader develops alike at every start too.
extern "C" const char* __asan_default_options() { return "max_malloc_fill_size=2147483647:malloc_fill_byte=90"; }
#else
constexpr bool kSanitized = false;
#endif

// Exit statuses of its own faults (an answer that cannot be written, a lifeline lost, wrong arguments).
constexpr int kNotAnswered = 70;
constexpr int kUsage = 64;

// The most memory a development of the largest picture decoded takes: LibRaw's mosaic (16 bits a sample) and its four
// 16-bit channels a pixel, with room for its tables and threads. The picture itself lies in the shared memory, bounded
// by the largest file it may write.
constexpr uint64_t kMemoryBytes = uint64_t(decodelimits::kMaxPixels) * (2 + 8) + (uint64_t(512) << 20);
constexpr uint64_t kPictureBytes = uint64_t(decodelimits::kMaxPixels) * 4;

// The byte glibc fills each block it hands out with (and its complement each block freed), the same at every start.
constexpr int kHeapFill = 0x5a;

bool writeAll(int fd, const void* bytes, size_t count)
{
    const auto* at = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
        const ssize_t n = ::write(fd, at, count);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
        count -= size_t(n);
    }
    return true;
}

[[noreturn]] void answer(const Result<void>& result, int width = 0, int height = 0)
{
    Header header;
    std::string message;
    if (result) {
        header.ok = 1;
        header.width = width;
        header.height = height;
    } else {
        message = result.error().message.substr(0, kLongestMessage);
        header.messageBytes = uint32_t(message.size());
    }
    const bool written =
        writeAll(kAnswerFd, &header, sizeof header) && writeAll(kAnswerFd, message.data(), message.size());
    ::_exit(written ? 0 : kNotAnswered);
}

void limit(int resource, uint64_t most)
{
    const rlimit bound{rlim_t(most), rlim_t(most)};
    ::setrlimit(resource, &bound);
}

// Its bounds, set before any byte of the photo is read: memory (what it writes to the heap; the sanitizers' builds,
// whose shadow memory is terabytes of address space, leave that to the parent's clock), processor time, the size of a
// file it writes (the shared memory of the picture), no core file.
void boundItself(unsigned processorSeconds)
{
    if (!kSanitized)
        limit(RLIMIT_DATA, kMemoryBytes);
    limit(RLIMIT_CPU, std::max(1u, processorSeconds));
    limit(RLIMIT_FSIZE, kPictureBytes);
    limit(RLIMIT_CORE, 0);
    // Nor a core for a handler the system pipes cores to, which takes no account of that limit.
    ::prctl(PR_SET_DUMPABLE, 0);
}

// Ends the process once the application's end of the lifeline closes: an application that ended, however, leaves no
// reader behind.
void watchLifeline()
{
    std::thread([] {
        char byte;
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                ::_exit(kNotAnswered);
        }
    }).detach();
}

// The fault a test asks of this photo: the marker its file ends with, where tests allow it.
std::string testFault(uint64_t fileBytes)
{
    const char* allowed = std::getenv(kTestFaultsVariable);
    if (!allowed || std::strcmp(allowed, "1") != 0)
        return {};
    char tail[64] = {};
    const size_t count = size_t(std::min<uint64_t>(fileBytes, sizeof tail - 1));
    if (::pread(kPhotoFd, tail, count, off_t(fileBytes - count)) != ssize_t(count))
        return {};
    const std::string text(tail, count);
    const size_t at = text.rfind(kFaultMarker);
    if (at == std::string::npos || text.back() != '\n')
        return {};
    return text.substr(at + std::strlen(kFaultMarker), text.size() - at - std::strlen(kFaultMarker) - 1);
}

void actOut(const std::string& fault)
{
    if (fault == kCrash) {
        ::raise(SIGSEGV);
    } else if (fault == kHang) {
        for (;;)
            ::pause();
    } else if (fault == kExcess) {
        // Memory taken as LibRaw's largest blocks are (mapped, written only as used) until the bound refuses more.
        constexpr size_t kBlock = size_t(64) << 20;
        for (uint64_t total = 0; total <= 16 * kMemoryBytes; total += kBlock)
            if (::mmap(nullptr, kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED)
                answer(makeError("DNG: not enough memory to read the picture"));
        // No bound held: the test hears of it as a photo read.
        answer({});
    } else if (fault == kGarble) {
        writeAll(kAnswerFd, "no answer", 9);
        ::_exit(0);
    }
}

}

int main(int argc, char** argv)
{
    ::mallopt(M_PERTURB, kHeapFill);
    watchLifeline();
    if (argc != 3)
        return kUsage;
    const std::string act = argv[1];
    const unsigned processorSeconds = unsigned(std::strtoul(argv[2], nullptr, 10));
    boundItself(processorSeconds);

    struct stat status {};
    if (::fstat(kPhotoFd, &status) != 0 || !S_ISREG(status.st_mode))
        answer(makeError("DNG: the file handed to the raw reader cannot be read"));
    const uint64_t fileBytes = uint64_t(status.st_size);
    actOut(testFault(fileBytes));

    if (act == kCheck)
        answer(librawreading::checkSamples(kPhotoFd, fileBytes));
    if (act != kDevelop && act != kDevelopHalf)
        return kUsage;
    void* mapped = MAP_FAILED;
    size_t mappedBytes = 0;
    const Result<librawreading::Developed> developed =
        librawreading::develop(kPhotoFd, fileBytes, act == kDevelopHalf, [&](int width, int height) -> uint8_t* {
            mappedBytes = size_t(width) * size_t(height) * 4;
            if (::ftruncate(kPictureFd, off_t(mappedBytes)) != 0)
                return nullptr;
            // Its pages made at once rather than at a fault each as the rows are written.
            mapped = ::mmap(nullptr, mappedBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, kPictureFd, 0);
            return mapped == MAP_FAILED ? nullptr : static_cast<uint8_t*>(mapped);
        });
    if (!developed)
        answer(developed.error());
    answer({}, developed->width, developed->height);
}

// The raw reader: LibRaw's check or development of one DNG, in a process of its own, so that whatever a crafted file
// does to LibRaw (a crash, a loop, memory without end) is that photo's error and never the application's. Started by
// the application for each photo (CameraRaw.cpp) with the photo's open file, the answer's pipe and the shared memory
// for the picture (RawReaderAnswer.h); bounded in memory and processor time before it reads a byte, its heap handing
// out zeros (ZeroedHeap.cpp), so that the same bytes develop into the same picture whatever LibRaw reads of memory it
// never set.
#include "platform/graphics/DecodeLimits.h"
#include "platform/graphics/rawreading/LibRawReading.h"
#include "platform/graphics/rawreading/RawReaderAnswer.h"
#include "platform/graphics/rawreading/program/Sanitizers.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace rawreaderanswer;

#ifdef ZENTRIX_RAW_READER_SANITIZED
constexpr bool kSanitized = true;
// The address sanitizer owns the heap and fills only a block's first 4 KB: every byte of every block, with zeros as
// the heap of the reader's other builds hands them out, so that a sanitized reader develops alike at every start too.
extern "C" const char* __asan_default_options() { return "max_malloc_fill_size=2147483647:malloc_fill_byte=0"; }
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
constexpr uint64_t kPictureBytes = uint64_t(decodelimits::kMaxPixels) * kPictureBytesPerPixel;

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

// Whether blocks of the heap taken again after others were written and freed come as zeros, as every block it hands
// out must (ZeroedHeap.cpp): the same size again, a block grown into the rest of a larger one freed, an aligned one.
bool heapHandsOutZeros()
{
    // Called through pointers the compiler cannot see through, so that no allocation or write is left out.
    void* (*volatile take)(size_t) = std::malloc;
    void* (*volatile grow)(void*, size_t) = std::realloc;
    void* (*volatile takeAligned)(size_t, size_t) = std::aligned_alloc;
    void (*volatile give)(void*) = std::free;
    auto dirtied = [&](size_t bytes) {
        void* block = take(bytes);
        if (block)
            std::memset(block, 0xff, bytes);
        return block;
    };
    auto zeros = [](const void* block, size_t bytes) {
        const auto* at = static_cast<const uint8_t*>(block);
        return at && std::all_of(at, at + bytes, [](uint8_t byte) { return byte == 0; });
    };
    bool allZeros = true;
    for (const size_t bytes : {size_t(24), size_t(1000), size_t(40000)}) {
        give(dirtied(bytes));
        void* again = take(bytes);
        allZeros = zeros(again, bytes) && allZeros;
        give(again);
    }
    void* larger = dirtied(8000);
    void* kept = take(16);   // keeps the larger block from the heap's top
    give(larger);
    void* grown = grow(take(1000), 6000);
    allZeros = zeros(grown, 6000) && allZeros;
    give(grown);
    give(dirtied(5000));
    void* aligned = takeAligned(64, 4096);
    allZeros = zeros(aligned, 4096) && allZeros;
    give(aligned);
    give(kept);
    return allZeros;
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
    } else if (fault == kDirtiedHeap) {
        if (!heapHandsOutZeros())
            answer(makeError("DNG: the raw reader's heap handed out a block it did not clear"));
    } else if (fault == kGarble) {
        writeAll(kAnswerFd, "no answer", 9);
        ::_exit(0);
    }
}

}

int main(int argc, char** argv)
{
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
    const Result<librawreading::Developed> developed =
        librawreading::develop(kPhotoFd, fileBytes, act == kDevelopHalf, [&](int width, int height) {
            const size_t stride = size_t(width) * kPictureBytesPerPixel;
            const size_t bytes = stride * size_t(height);
            if (::ftruncate(kPictureFd, off_t(bytes)) != 0)
                return librawreading::PictureRoom{};
            // Its pages made at once rather than at a fault each as the rows are written.
            void* mapped = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, kPictureFd, 0);
            if (mapped == MAP_FAILED)
                return librawreading::PictureRoom{};
            return librawreading::PictureRoom{static_cast<uint8_t*>(mapped), stride};
        });
    if (!developed)
        answer(developed.error());
    answer({}, developed->width, developed->height);
}

#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// What the raw reader program (rawreading/program) and the application that starts it say to each other: the
// descriptors it is handed, the arguments it takes, and its answer, a fixed header and a message written to the answer
// pipe before it exits. The picture a development makes goes through the shared memory it is handed, the header giving
// its size: LibRaw's rows of red, green and blue as LibRaw writes them, 3 bytes a pixel, which the application spreads
// into its bitmap's 4 as it takes them out. A picture of 4 bytes a pixel would hold a third more memory at the
// reader's peak, beside LibRaw's, and be written twice.
namespace rawreaderanswer {

// The descriptors the program reads and writes. Its standard input is the lifeline: the application holds its other
// end, and when that closes (the application ended, however) the program ends too.
inline constexpr int kPhotoFd = 3;     // the DNG, open for reading
inline constexpr int kAnswerFd = 4;    // the answer's pipe
inline constexpr int kPictureFd = 5;   // the shared memory (a memfd) a development writes its picture to

// Its arguments: what to do, and the processor time it may take in all (whole seconds).
inline constexpr char kCheck[] = "check";
inline constexpr char kDevelop[] = "develop";
inline constexpr char kDevelopHalf[] = "develop-half";

// The environment variable that lets a test make the program fail on a photo whose file ends with a fault's marker:
// only tests set it.
inline constexpr char kTestFaultsVariable[] = "ZENTRIX_RAW_READER_TEST_FAULTS";
inline constexpr char kFaultMarker[] = "zentrix raw reader test fault: ";   // followed by the fault and a newline
inline constexpr char kCrash[] = "crash";                                   // ends by SIGSEGV
inline constexpr char kHang[] = "hang";                                     // never answers
inline constexpr char kExcess[] = "excess";                                 // takes memory past its bound
inline constexpr char kGarble[] = "garble";                                 // answers what is no answer
// Takes blocks of its heap again after others were written and freed, and refuses the photo unless they come as zeros.
inline constexpr char kDirtiedHeap[] = "dirtied-heap";

inline constexpr uint32_t kMagic = 0x5a525732;   // "ZRW2"
inline constexpr uint32_t kLongestMessage = 4096;

inline constexpr size_t kPictureBytesPerPixel = 3;

struct Header {
    uint32_t magic = kMagic;
    uint32_t ok = 0;   // 1: checked, or developed into the picture of the size below
    int32_t width = 0;
    int32_t height = 0;
    uint32_t messageBytes = 0;   // the error's message that follows, when not ok
};

// `count` pixels of red, green and blue, the first 3 x `count` bytes at `pixels`, spread in place into pixels of red,
// green, blue and an opaque alpha, 4 x `count` bytes: from the last, each read (four bytes at once, the fourth the next
// pixel's, or past the last in the room the spread takes) before it is written.
inline void spreadToRgbaInPlace(uint8_t* pixels, size_t count)
{
    constexpr uint32_t opaque = std::endian::native == std::endian::little ? 0xff000000u : 0x000000ffu;
    for (size_t x = count; x-- > 0;) {
        uint32_t pixel;
        std::memcpy(&pixel, pixels + x * 3, 4);
        pixel |= opaque;
        std::memcpy(pixels + x * 4, &pixel, 4);
    }
}

}

#include "platform/av/media/asset/MovieBoxes.h"
#include "platform/foundation/FileDescriptor.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>

namespace movieboxestests {

using namespace av;

namespace {

class MovieBoxesTest : public TempHome {};

void put(std::string& bytes, uint64_t at, int width, uint64_t value)
{
    for (int i = width - 1; i >= 0; --i, value >>= 8)
        bytes[at + uint64_t(i)] = char(value & 0xff);
}

void putBox(std::string& bytes, uint64_t at, const char* type, uint64_t size, bool largeSize = false)
{
    put(bytes, at, 4, largeSize ? 1 : size);
    bytes.replace(at + 4, 4, type);
    if (largeSize)
        put(bytes, at + 8, 8, size);
}

}

// The boxes are read through a window of the file's first 64 KB: a movie whose moov is larger than that has boxes,
// and fields of them, that start inside the window and end past it. Each is read whole (the window moved), never
// short, which would take the whole movie for a damaged one.
TEST_F(MovieBoxesTest, AFieldAcrossTheReadWindowsEndIsReadWhole)
{
    constexpr uint64_t window = 65536;
    struct Case {
        const char* across;
        uint64_t at;   // where the box after the filler starts
        bool largeSize;
    };
    for (const Case& c :
         {Case{"the size", window - 2, false}, Case{"the type", window - 6, false},
          Case{"the 64-bit size", window - 10, true}, Case{"nothing: the next header", window, false}}) {
        SCOPED_TRACE(c.across);
        const uint64_t trakSize = 40;
        const uint64_t udta = c.at + trakSize;
        const uint64_t end = udta + 16;
        std::string bytes(end, '\0');
        putBox(bytes, 0, "moov", end);
        putBox(bytes, 8, "free", c.at - 8);
        putBox(bytes, c.at, "trak", trakSize, c.largeSize);
        put(bytes, c.at + trakSize - 8, 8, 0x0123456789abcdefULL);
        putBox(bytes, udta, "udta", 16);
        const std::filesystem::path file = home() / "large-moov.mov";
        std::ofstream(file, std::ios::binary) << bytes;
        files::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_GE(fd.get(), 0);

        MovieBoxes boxes(fd.get());
        const std::vector<MovieBox> top = boxes.children(0, end);
        ASSERT_EQ(top.size(), 1u);
        const std::vector<MovieBox> inside = boxes.children(top[0].payload, top[0].end);
        EXPECT_FALSE(boxes.failed());
        ASSERT_EQ(inside.size(), 3u);
        EXPECT_EQ(inside[1].type, "trak");
        EXPECT_EQ(inside[1].start, c.at);
        EXPECT_EQ(inside[1].payload, c.at + (c.largeSize ? 16 : 8));
        EXPECT_EQ(inside[1].end, udta);
        EXPECT_EQ(inside[2].type, "udta");
        EXPECT_EQ(inside[2].end, end);
        EXPECT_EQ(boxes.readUnsigned(c.at + trakSize - 8, 8), 0x0123456789abcdefULL);
        EXPECT_FALSE(boxes.failed());
    }
}

}

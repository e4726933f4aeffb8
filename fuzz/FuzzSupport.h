#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include <unistd.h>

#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/JpegCodec.h"

// What every harness shares: a broken promise between a reader and its writer stops the run (so libFuzzer
// keeps the input), log lines are dropped (bad input is expected by the million), and a scratch folder.
namespace fuzzsupport {

[[noreturn]] inline void fail(const std::string& what, const char* file, int line)
{
    std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", what.c_str(), file, line);
    std::abort();
}

inline void quietLog()
{
    zlog::setSink([](zlog::Level, std::string_view) {});
}

// A folder of this process's own, made once.
inline const std::filesystem::path& scratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zentrix-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            fail("no scratch folder", __FILE__, __LINE__);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// A folder of this process's own on a memory file system when there is one (/dev/shm), where a flush costs nothing:
// for harnesses whose readers write their files atomically, flushed, at every input. Made once, removed when the
// process ends.
inline const std::filesystem::path& fastScratchFolder()
{
    static const std::filesystem::path folder = [] {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        std::string pattern =
            ((std::filesystem::is_directory(memory, error) ? memory : std::filesystem::temp_directory_path())
             / "zentrix-fuzz-XXXXXX")
                .string();
        if (!mkdtemp(pattern.data()))
            fail("no scratch folder", __FILE__, __LINE__);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(fastScratchFolder(), ignored);
        });
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Two values are the same when they write the same bytes (so that a NaN equals itself).
inline bool sameValue(const plist::Value& a, const plist::Value& b)
{
    auto first = plist::serialize(a, plist::Format::Binary), second = plist::serialize(b, plist::Format::Binary);
    return first && second && *first == *second;
}

// A small JPEG of ours without metadata, for harnesses that write properties into a photo.
inline const plist::Data& smallPhoto()
{
    static const plist::Data jpeg = [] {
        Bitmap bitmap(16, 12);
        for (size_t i = 0; i < bitmap.pixels.size(); ++i)
            bitmap.pixels[i] = i % 4 == 3 ? 255 : uint8_t(i * 7);
        return *jpeg::encode(bitmap, 0.8);
    }();
    return jpeg;
}

// A property-list reader and its writer: what the reader accepts is written, read back and the same.
template<typename Parse, typename Serialize>
void checkPropertyListRoundTrip(std::span<const uint8_t> bytes, Parse parse, Serialize serialize);

// The value as XML text, for the message of a failed check.
inline std::string describe(const plist::Value& value)
{
    auto xml = plist::serialize(value, plist::Format::Xml);
    return xml ? std::string(xml->begin(), xml->end()) : "(no XML form: " + xml.error().message + ")";
}

}

#define FUZZ_CHECK(condition, what)                                                                                    \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzzsupport::fail((what), __FILE__, __LINE__);                                                           \
    } while (0)

template<typename Parse, typename Serialize>
void fuzzsupport::checkPropertyListRoundTrip(std::span<const uint8_t> bytes, Parse parse, Serialize serialize)
{
    auto value = parse(bytes);
    if (!value)
        return;
    auto written = serialize(*value);
    FUZZ_CHECK(written, "an accepted value is not written: " + written.error().message);
    auto back = parse(*written);
    FUZZ_CHECK(back, "written bytes do not read back: " + back.error().message);
    FUZZ_CHECK(sameValue(*value, *back),
               "the value read back differs:\n" + describe(*value) + "\nbecame\n" + describe(*back));
}

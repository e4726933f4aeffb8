// The Turbo recorder's sub-session list: the first four bytes are the recording's frame count (big-endian), the
// rest the list file. A list read has every record inside the recording, and is written and read back the same.
#include "FuzzSupport.h"
#include "platform/foundation/FileUtil.h"
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    const int64_t frames =
        int64_t(uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 | uint32_t(data[2]) << 8 | data[3]);
    const auto file = fuzzsupport::scratchFolder() / "subsessions";
    FUZZ_CHECK(files::writeAtomicallyUnflushed(file, {data + 4, size - 4}), "the input cannot be stored");
    const auto list = subsessionlist::read(file, frames);
    if (!list)
        return 0;
    FUZZ_CHECK(!list->empty(), "an empty list is read as one");
    for (const ZTSubSessionInfo& info : *list)
        FUZZ_CHECK(info.location <= uint64_t(frames) && info.length <= uint64_t(frames) - info.location,
                   "a record lies outside the recording");
    const auto copy = fuzzsupport::scratchFolder() / "subsessions-again";
    auto written = subsessionlist::write(*list, copy);
    FUZZ_CHECK(written, "a list read is not written again: " + written.error().message);
    const auto back = subsessionlist::read(copy, frames);
    FUZZ_CHECK(back && *back == *list, "the list written does not read back the same");
    return 0;
}

// Keyed archives, read strictly with one class of ours accepted (as the Turbo list's sub-sessions are):
// what the reader accepts, the archiver writes and the reader reads back the same.
#include "FuzzSupport.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"

namespace {

const KeyedUnarchiver& unarchiver()
{
    using Type = ArchiveValue::Type;
    static const KeyedUnarchiver reader({{"ZTSubSessionInfo",
                                          {{"Index", Type::Integer},
                                           {"Orientation", Type::Integer},
                                           {"Range", Type::Range},
                                           {"Name", Type::String},
                                           {"Scale", Type::Real}}}});
    return reader;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto value = unarchiver().unarchive({data, size});
    if (!value)
        return 0;
    auto written = KeyedArchiver::archivedData(*value);
    FUZZ_CHECK(written, "an accepted archive is not written: " + written.error().message);
    auto back = unarchiver().unarchive(*written);
    FUZZ_CHECK(back, "the archive written does not read back: " + back.error().message);
    auto again = KeyedArchiver::archivedData(*back);
    FUZZ_CHECK(again && *again == *written, "the archive read back differs");
    return 0;
}

// XML property lists: what the reader accepts, the writer writes and the reader reads back the same.
#include "FuzzSupport.h"
#include "platform/foundation/PlistXml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzsupport::checkPropertyListRoundTrip({data, size}, plist::xml::parse, plist::xml::serialize);
    return 0;
}

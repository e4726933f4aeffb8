// The maker's list of other applications, as XML from its server: every record read has a store number that
// is only digits (it names an icon file and goes into addresses), the list is in priority order, and it can be
// kept in the settings and read back the same.
#include "FuzzSupport.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"
#include "src/qxapps/qxapps.h"

#include <limits>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const plist::Array list = qxapps::parseApps(std::string(reinterpret_cast<const char*>(data), size));
    int64_t previous = std::numeric_limits<int64_t>::min();
    for (const plist::Value& record : list) {
        FUZZ_CHECK(links::isStoreIdentifier(record["appleid"].stringOr("")), "a record whose store number is not one");
        FUZZ_CHECK(record["appid"].isInteger() && record["appname"].isString(), "a record without its fields");
        const int64_t* priority = record["priority"].integerPtr();
        FUZZ_CHECK(priority && *priority >= previous, "the records are not in priority order");
        previous = *priority;
    }
    if (list.empty())
        return 0;
    auto kept = plist::serialize(plist::Value(list), plist::Format::Xml);
    FUZZ_CHECK(kept, "the list cannot be kept in the settings: " + kept.error().message);
    auto back = plist::parse(*kept);
    FUZZ_CHECK(back && fuzzsupport::sameValue(*back, plist::Value(list)), "the list kept reads back differently");
    return 0;
}

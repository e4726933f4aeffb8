// Remote notification payloads, as property lists (the form the system hands them over in): a payload names an
// address to follow only when it is a web or store page, and its store number is only digits.
#include "FuzzSupport.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"
#include "src/Classes/MakerServer/PushPayload.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto value = plist::parse({data, size});
    if (!value || !value->isDict())
        return 0;
    const PushPayload read = PushPayload::read(*value->dictPtr());
    const plist::Value aps = (*value)["aps"];
    if (!aps.isDict()) {
        FUZZ_CHECK(read.alert.empty() && read.param.empty() && read.value.empty() && !read.address,
                   "a payload without \"aps\" asks for something");
        return 0;
    }
    FUZZ_CHECK(read.alert == aps["alert"].stringOr("") && read.param == aps["param"].stringOr("")
                   && read.value == aps["value"].stringOr(""),
               "the payload's texts are not read as they are");
    if (read.address) {
        FUZZ_CHECK(links::isOpenable(*read.address), "a payload's address cannot be opened: " + *read.address);
        FUZZ_CHECK(
            *read.address == read.value
                || (links::isStoreIdentifier(read.value) && *read.address == PushPayload::storePageAddress(read.value)),
            "the address followed is not the payload's");
    }
    return 0;
}

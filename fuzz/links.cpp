// Links from outside (push notifications, promotion entries, the other-applications list) and the addresses
// the application is opened with: a link taken as openable is a whole, well-formed web or store address with a
// host, and a store number makes a store address that is openable too.
#include "FuzzSupport.h"
#include "platform/net/Url.h"
#include "platform/services/FlickrResponse.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"
#include "src/Classes/MakerServer/PushPayload.h"
#include "src/Classes/SignIns/FlickrSignIn.h"

#include <algorithm>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto url = net::Url::parse(text);
    if (url) {
        FUZZ_CHECK(text.find('\0') == std::string::npos, "an address with a NUL byte is parsed");
        const auto again = net::Url::parse(text);
        FUZZ_CHECK(again && again->scheme == url->scheme && again->host == url->host && again->path == url->path
                       && again->query == url->query && again->port == url->port,
                   "the same address parses differently");
    }
    const std::string scheme = links::schemeOf(text);
    if (!scheme.empty())
        FUZZ_CHECK(url && !url->host.empty(), "a scheme is named for an address without a host");
    if (links::isOpenable(text)) {
        FUZZ_CHECK(scheme == "http" || scheme == "https" || scheme == "itms-apps",
                   "an openable link of another scheme");
        FUZZ_CHECK(std::none_of(text.begin(), text.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; }),
                   "an openable link holds a blank or a control character");
    }
    if (links::isStoreIdentifier(text)) {
        FUZZ_CHECK(text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos,
                   "a store number that is not digits");
        FUZZ_CHECK(links::isOpenable(PushPayload::storePageAddress(text)), "a store page that cannot be opened");
    }
    // Flickr's sign-in answer comes back as an address of ours: what it gives is a token and verifier.
    const std::string callbackURL = FlickrSignIn::callbackURL;
    if (auto callback = flickr::extractOAuthCallback(text, callbackURL)) {
        FUZZ_CHECK(flickr::isTokenText(callback->token) && flickr::isTokenText(callback->verifier),
                   "a callback's token or verifier is not token text");
        FUZZ_CHECK(text.rfind(callbackURL + "?", 0) == 0, "a callback of another address is taken");
    }
    return 0;
}

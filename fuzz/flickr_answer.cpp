// What Flickr sends back; the first byte picks the reader.
//  even: a REST answer (XML), read into the dictionary callers look values up in; it can be kept as a property
//        list and read back the same, and the values the application reads are texts or absent.
//  odd:  an OAuth token answer (form-encoded); one taken holds a token and secret that look like ones, and its
//        pairs encoded again read back the same.
// The reader must stay linear in the answer's size: a slow input fails the run on its time-out.
#include "FuzzSupport.h"
#include "platform/services/FlickrResponse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::quietLog();
    return 0;
}

namespace {

void restAnswer(std::span<const uint8_t> bytes)
{
    const auto response = flickr::parseRestResponse(bytes);
    if (!response)
        return;
    auto kept = plist::serialize(plist::Value(*response), plist::Format::Binary);
    FUZZ_CHECK(kept, "an answer read cannot be kept as a property list: " + kept.error().message);
    auto back = plist::parse(*kept);
    FUZZ_CHECK(back && fuzzsupport::sameValue(*back, plist::Value(*response)),
               "the answer kept reads back differently");
    for (const char* path : {"stat", "err.code", "err.msg", "photoid._text", "user.username._text", "user.id"})
        (void)flickr::stringAtKeyPath(*response, path);
    (void)flickr::uploadedPhotoID(*response);
}

void tokenAnswer(std::span<const uint8_t> bytes)
{
    const auto items = flickr::parseTokenAnswer(bytes);
    if (!items)
        return;
    FUZZ_CHECK(flickr::isTokenText(flickr::valueOf(*items, "oauth_token"))
                   && flickr::isTokenText(flickr::valueOf(*items, "oauth_token_secret")),
               "a token answer is taken without a token and its secret");
    const std::string query = net::buildQuery(*items);
    auto back = net::parseQuery(query);
    FUZZ_CHECK(back && *back == *items, "the pairs encoded again read back differently");
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    if (data[0] % 2 == 0)
        restAnswer(rest);
    else
        tokenAnswer(rest);
    return 0;
}

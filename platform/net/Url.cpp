#include "platform/net/Url.h"

#include "platform/net/CurlHandle.h"

#include <memory>

namespace net {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::string part(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text)
        return {};
    std::string value = text;
    curl_free(text);
    return value;
}

}

Result<Url> Url::parse(const std::string& text)
{
    // The parser reads up to the first NUL: what follows one would pass unchecked to whoever opens the text.
    if (text.find('\0') != std::string::npos)
        return makeError("Malformed URL: it holds a NUL byte");
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        return makeError("Cannot parse a URL: out of memory");
    // Any scheme is accepted (the application's own "zentrix:" among them), as is a URL without a host.
    const unsigned flags = CURLU_NON_SUPPORT_SCHEME | CURLU_NO_AUTHORITY;
    if (CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, text.c_str(), flags); code != CURLUE_OK)
        return makeError("Malformed URL \"" + text + "\": " + curl_url_strerror(code));

    Url result;
    result.scheme = part(url.get(), CURLUPART_SCHEME);
    result.host = part(url.get(), CURLUPART_HOST);
    if (std::string port = part(url.get(), CURLUPART_PORT); !port.empty())
        result.port = std::stoi(port);
    result.path = part(url.get(), CURLUPART_PATH);
    result.query = part(url.get(), CURLUPART_QUERY);
    return result;
}
}

/*
 * Sorts outside addresses: schemeOf parses and lowercases a scheme, isOpenable admits only three
 * schemes from it, and isStoreIdentifier checks a store number on its own.
 */
#include "src/Classes/AppDelegate/OpenableLinks.h"

#include "platform/net/Url.h"

#include <algorithm>
#include <cctype>

namespace links {

std::string schemeOf(const std::string& address)
{
    Result<net::Url> url = net::Url::parse(address);
    // A failed parse or an empty host gives an empty scheme, which isOpenable refuses.
    if (!url || url->host.empty())
        return {};
    std::string scheme = url->scheme;
    // Lowercased, so "HTTP" matches too.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

bool isOpenable(const std::string& address)
{
    const std::string scheme = schemeOf(address);
    return scheme == "http" || scheme == "https" || scheme == "itms-apps";
}

bool isStoreIdentifier(const std::string& value)
{
    return !value.empty() && value.size() <= 20
        && std::all_of(value.begin(), value.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}

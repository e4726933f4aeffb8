/*
 * Decides whether an address may be opened by its lower-cased scheme, so a scheme written in
 * capitals still matches. schemeOf returns empty for addresses that fail to parse or have no host,
 * so those never match.
 */
#include "src/Classes/OpenableLinks.h"

#include "platform/net/Url.h"

#include <algorithm>
#include <cctype>

namespace links {

std::string schemeOf(const std::string& address)
{
    Result<net::Url> url = net::Url::parse(address);
    if (!url || url->host.empty()) return {};
    std::string scheme = url->scheme;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

bool isOpenable(const std::string& address)
{
    const std::string scheme = schemeOf(address);
    return scheme == "http" || scheme == "https" || scheme == "itms-apps";
}

}
